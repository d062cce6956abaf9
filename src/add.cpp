#include "add.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

#include "ansilineedit.h"
#include "confirm.h"
#include "longwork.h"
#include "memobox.h"
#include "memodocument.h"
#include "notesfile.h"
#include "notetable.h"
#include "notetext.h"
#include "storeerror.h"
#include "valuereader.h"
#include "windowlook.h"
#include "writefailure.h"

Tad* ad = nullptr;

namespace {

using namespace Qt::StringLiterals;

constexpr QSize kClientSize(405, 407);
// The title box takes at most this many bytes of GB2312 text as the user types.
constexpr qsizetype kTitleMaxBytes = 50;
// A content of this many characters or more is converted for the store as long work.
constexpr qsizetype kConvertApartCharacters = 1024 * 1024;

// What a screen reader calls the boxes; the labels beside them are not tied to them.
constexpr auto kTitleAccessibleName = u"题目";
constexpr auto kContentAccessibleName = u"内容";

constexpr QStringView kCaption = u"welcome";
constexpr QStringView kTitleLabel = u"题目:";
constexpr QStringView kContentLabel = u"内容:";
constexpr QStringView kCancelCaption = u"取消(&C)";

constexpr QStringView kBlankMessage = u"题目或内容不能为空";
constexpr QStringView kDuplicateMessage = u"该题目已经存在,请更改题目";
constexpr QStringView kAddedMessage = u"添加成功!";
constexpr QStringView kModifiedMessage = u"修改成功!";
constexpr QStringView kSavedAsNewMessage =
    u"这条笔记已被其他程序修改或删除，您的修改已另存为一条新笔记";
constexpr QStringView kFailureMessage = u"在添加过程中发生错误,请检查您的内容是否过多";
// The file the editor was to write is no longer at its place: what happened, and what the
// confirm button does when it is pressed again. %1 the file, %2 the button's caption.
const QString kReplacedMessage =
    u"数据库文件 %1 已被另一个文件替换，这条笔记没有写入任何文件。主窗口现在显示的是新的文件；"
    "这条笔记还在这里，再按“%2”会把它作为一条新笔记写入新的文件。"_s;
const QString kUnopenableMessage =
    u"数据库文件 %1 已被另一个文件替换，这条笔记没有写入任何文件。新的文件现在无法打开；"
    "这条笔记还在这里，再按“%2”会再试一次。"_s;
const QString kMovedAwayMessage =
    u"找不到数据库文件 %1：它已被移走或删除，这条笔记没有写入任何文件。这条笔记还在这里；"
    "把文件放回原处后再按“%2”，就会写入它。"_s;

// Blank when nothing is left after cutting characters of code 0 to 32 from both ends: spaces,
// tabs, line breaks and control characters only. A full-width space is not blank.
bool isBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 32; });
}

// A box's whole text with its lines joined by LF. The raw text is read rather than
// toPlainText(), which would turn no-break spaces into plain ones.
QString memoText(const QTextDocument& document) {
    QString text = document.toRawText();
    // One pass: a note of megabytes is read on the window's thread.
    std::replace_if(
        text.begin(), text.end(),
        [](QChar c) { return c == QChar::ParagraphSeparator || c == QChar::LineSeparator; },
        QChar(u'\n'));
    return text;
}

}  // namespace

Tad::Tad(platform::Dialogs& dialogs, store::NoteTable& notes, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), notes_(notes) {
    createLayout();
    connectSignals();
}

void Tad::createLayout() {
    platform::applyWindowLook(
        *this,
        {u"ad"_s, kCaption.toString(), u":/pictures/edit.png"_s,
         Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint,
         kClientSize, palette().color(QPalette::Button), std::nullopt});

    Label1 = new QLabel(this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setGeometry(8, 12, 30, 12);
    Label1->setText(kTitleLabel.toString());

    Label2 = new QLabel(this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setGeometry(8, 44, 30, 12);
    Label2->setText(kContentLabel.toString());

    edittm = new platform::AnsiLineEdit(kTitleMaxBytes, this);
    edittm->setObjectName(u"edittm"_s);
    edittm->setAccessibleName(QString::fromUtf16(kTitleAccessibleName));
    edittm->setGeometry(40, 8, 361, 20);

    Memo1 = new MemoBox(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setAccessibleName(QString::fromUtf16(kContentAccessibleName));
    Memo1->setGeometry(40, 48, 361, 313);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Both scroll bars always, as a memo with both shows them: greyed while not needed.
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Enter starts a new line; Tab goes on to the next control.
    Memo1->setTabChangesFocus(true);

    BitBtn1 = new QPushButton(QIcon(u":/pictures/ok.png"_s), QString::fromUtf16(kAddCaption), this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setGeometry(240, 376, 81, 25);
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);

    BitBtn2 = new QPushButton(QIcon(u":/pictures/cancel.png"_s), kCancelCaption.toString(), this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn2->setGeometry(320, 376, 81, 25);
    // Enter on the focused cancel button presses it, as on any focused button; Esc does not.
    BitBtn2->setAutoDefault(true);

    setTabOrder(edittm, Memo1);
    setTabOrder(Memo1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    edittm->setFocus();
}

void Tad::connectSignals() {
    connect(BitBtn1, &QPushButton::clicked, this, &Tad::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tad::BitBtn2Click);
    // The window is no dialog, so the default button is pressed here: Enter in the title box.
    connect(edittm, &QLineEdit::returnPressed, BitBtn1, &QPushButton::click);
}

void Tad::openForAdd() {
    showInMode(kAddCaption);
}

void Tad::openForModify(const QString& title, const QString& content) {
    edittm->showText(title);
    Memo1->setPlainText(content);
    // As the boxes hold them: a box that still holds this was not changed, and is not written.
    filledTitle_ = edittm->text();
    filledContent_ = memoText(*Memo1->document());
    showInMode(kEditCaption);
}

// Read, converted and laid into a document of the box's kind on the runner's thread; the
// window's thread then only hands the document to the box.
Tad::PreparedContent Tad::prepareContent(store::WorkRunner& runner,
                                         const store::ValueReader& reader) {
    const QFont font = Memo1->font();
    const QTextOption textOption = Memo1->document()->defaultTextOption();
    QThread* const windowThread = QCoreApplication::instance()->thread();
    store::WorkProgress progress(0);
    PreparedContent prepared;
    runner.run(store::WorkKind::Read, true, progress, [&] {
        std::string stored;
        try {
            stored = reader.read();
        } catch (const store::StoreError&) {
            // A read that waited for another program's lock when the user stopped it.
            if (progress.stopRequested()) {
                throw store::WorkStopped();
            }
            throw;
        }
        if (progress.stopRequested()) {
            throw store::WorkStopped();
        }
        std::unique_ptr<QTextDocument> document =
            memoDocument(notetext::linesShown(stored), font, textOption);
        prepared.stored = std::move(stored);
        if (progress.stopRequested()) {
            throw store::WorkStopped();
        }
        // Only the thread a document lives in may give it to another.
        document->moveToThread(windowThread);
        prepared.document = std::move(document);
    });
    return prepared;
}

void Tad::openForModify(const QString& title, PreparedContent content) {
    edittm->showText(title);
    filledTitle_ = edittm->text();
    filledContent_.reset();
    contentEdited_ = false;
    // Shown before the box takes the document, in the same turn of the window: the first
    // showing lays the box out again, at no cost while it holds the small document it had.
    showInMode(kEditCaption);
    QTextDocument* const previous = preparedDocument_;
    preparedDocument_ = content.document.release();
    preparedDocument_->setParent(Memo1);
    Memo1->setDocument(preparedDocument_);
    if (auto* const layout =
            qobject_cast<MemoDocumentLayout*>(preparedDocument_->documentLayout())) {
        layout->showLineCounts();
    }
    // Every change to a document's text passes through this signal: typing, pasting, cutting,
    // an undo or a redo. Connected once the box has the document, which is not an edit.
    connect(preparedDocument_, &QTextDocument::contentsChange, this,
            [this] { contentEdited_ = true; });
    delete previous;
}

void Tad::showInMode(const char16_t* caption) {
    BitBtn1->setText(QString::fromUtf16(caption));
    // The title box first, every time, whatever had the focus when the editor was last left:
    // the window gives the focus back to its focus widget when it is activated.
    edittm->setFocus();
    show();
    raise();
    activateWindow();
}

void Tad::BitBtn1Click() {
    // A file moved away and put back is found again before the boxes are checked against it.
    emit fileNeeded();
    try {
        const QString title = edittm->text();
        QString content = memoText(*Memo1->document());
        if (isBlank(title) || isBlank(content)) {
            dialogs_.message(kBlankMessage.toString());
            return;
        }
        const bool addMode = BitBtn1->text() == QStringView(kAddCaption);
        const store::Confirmed confirmed = store::confirm(
            notes_, addMode ? store::ConfirmMode::Add : store::ConfirmMode::Modify,
            {[&] { return notetext::toStore(title); }, title != filledTitle_},
            {[&] { return storedContent(std::move(content)); }, contentChanged(content)});
        if (confirmed == store::Confirmed::Duplicate) {
            dialogs_.message(kDuplicateMessage.toString());
            return;
        }
        emit written();
        dialogs_.message((confirmed == store::Confirmed::WrittenAsNew ? kSavedAsNewMessage
                          : addMode                                   ? kAddedMessage
                                                                      : kModifiedMessage)
                             .toString());
        emptyBoxes();
        emit finished();
        hide();
    } catch (const store::FileReplaced& replaced) {
        // The boxes keep their text for the file now shown, where the note is pending as new,
        // or for the file when it is back at its place.
        if (replaced.now() == store::FileReplaced::Now::OpenedInstead) {
            emit otherFileOpened();
            raise();
            activateWindow();
        }
        dialogs_.message(fileGoneMessage(replaced));
    } catch (const std::exception& failure) {
        // The note stays pending in the store; the user still has the text to try again.
        const QString cause = writeFailureCause(failure);
        dialogs_.message(kFailureMessage.toString() + (cause.isEmpty() ? u""_s : u'\n' + cause));
    }
}

// The box's text as the store keeps it. That of a note of megabytes is converted as long work,
// the windows alive meanwhile: a hundred megabytes take about 0.2 s. The box's text is let go
// of there, before the note is written: the write holds the note twice more.
std::string Tad::storedContent(QString content) {
    if (content.size() < kConvertApartCharacters) {
        return notetext::linesStored(content);
    }
    std::string stored;
    notes_.runAsLongWork(store::WorkKind::Write, [&] {
        stored = notetext::linesStored(content);
        content = QString();
    });
    return stored;
}

// Against what modify filled the box with; a box filled apart by whether the user edited it:
// a change typed and then undone counts as a change, and writes the text back as the box
// holds it.
bool Tad::contentChanged(const QString& content) const {
    return filledContent_ ? content != *filledContent_ : contentEdited_;
}

QString Tad::fileGoneMessage(const store::FileReplaced& replaced) const {
    const QString button = BitBtn1->text().remove(u'&').section(u'(', 0, 0);
    const QString& message = [&replaced]() -> const QString& {
        switch (replaced.now()) {
            case store::FileReplaced::Now::OpenedInstead:
                return kReplacedMessage;
            case store::FileReplaced::Now::Unopenable:
                return kUnopenableMessage;
            case store::FileReplaced::Now::Nothing:
                break;
        }
        return kMovedAwayMessage;
    }();
    return message.arg(QDir::toNativeSeparators(QString::fromStdString(replaced.path())), button);
}

void Tad::BitBtn2Click() {
    emptyBoxes();
    emit finished();
    // hide(), not close(): closing would run the cancel a second time.
    hide();
}

// The title-bar close button and Alt+F4 give up as the cancel button does, so the main window
// comes back rather than leaving the program with no window at all.
void Tad::closeEvent(QCloseEvent* event) {
    if (isVisible()) {
        emptyBoxes();
        emit finished();
    }
    event->accept();
}

void Tad::emptyBoxes() {
    edittm->showText({});
    filledTitle_.clear();
    filledContent_ = QString();
    contentEdited_ = false;
    if (Memo1->document()->characterCount() < kConvertApartCharacters) {
        Memo1->clear();
        return;
    }
    // A box of megabytes is emptied by handing it an empty document; the full one is taken
    // apart in a later turn of the window, which emptying it in place would add to this one.
    QTextDocument* const full = Memo1->document();
    auto* const empty = new QTextDocument(Memo1);
    empty->setDocumentLayout(new QPlainTextDocumentLayout(empty));
    empty->setDefaultFont(Memo1->font());
    // The box deletes a document of its own that it lets go of, at once.
    full->setParent(nullptr);
    Memo1->setDocument(empty);
    preparedDocument_ = empty;
    emptiedDocument_.reset(full);
    QTimer::singleShot(0, this, [this] { emptiedDocument_.reset(); });
}
