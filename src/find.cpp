#include "find.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <exception>

#include "failuretext.h"
#include "notesfile.h"
#include "notetable.h"
#include "notetext.h"
#include "plainkey.h"
#include "windowlook.h"

Tfin* fin = nullptr;

namespace {

using namespace Qt::StringLiterals;

constexpr QSize kClientSize(258, 133);
constexpr QPoint kScreenPosition(382, 220);
const QColor kWindowColour(255, 209, 87);

constexpr QStringView kCaption = u"查找...";
constexpr QStringView kScopeLabel = u"查找范围:";
constexpr QStringView kTitleScope = u"题目";
constexpr QStringView kContentScope = u"内容";
constexpr QStringView kKeywordLabel = u"关键字:";
constexpr QStringView kFindFirstCaption = u"从第一个开始查找(&F)";
constexpr QStringView kFindNextCaption = u"查找下一个(&N)";

constexpr auto kNotFoundFromFirst = u"查找完毕,尚未找到您所需的内容!";
constexpr auto kNotFoundNext = u"查找完毕,尚无您所需要的内容";
constexpr auto kSearchFailed = u"查找发生错误,请检查关键字是否有错";

// What a screen reader calls the keyword box; the label beside it is not tied to it.
constexpr auto kKeywordAccessibleName = u"关键字";

// The frame drawn around the choices and the buttons: one black pixel, and the window's
// background shows through inside it.
QFrame* createShape(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* shape = new QFrame(parent);
    shape->setObjectName(name);
    shape->setGeometry(geometry);
    shape->setFrameShape(QFrame::Box);
    shape->setFrameShadow(QFrame::Plain);
    shape->setLineWidth(1);
    QPalette palette = shape->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    shape->setPalette(palette);
    shape->setAttribute(Qt::WA_TransparentForMouseEvents);
    return shape;
}

QLabel* createLabel(QWidget* parent, const QString& name, const QString& text,
                    const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

QToolButton* createSpeedButton(QWidget* parent, const QString& name, const QString& caption,
                               const QRect& geometry) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);  // the & in the caption gives the button its Alt shortcut
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(geometry);
    return button;
}

}  // namespace

Tfin::Tfin(platform::Dialogs& dialogs, store::NoteTable& notes, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), notes_(notes) {
    createLayout();
    connectSignals();
}

void Tfin::createLayout() {
    // A plain top-level window rather than a tool window: tool windows lose their minimise
    // button under several window managers.
    platform::applyWindowLook(*this, {u"fin"_s, kCaption.toString(), u":/pictures/find.png"_s,
                                      Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                                          Qt::WindowStaysOnTopHint,
                                      kClientSize, kWindowColour, kScreenPosition});
    // Closing the search window only hides it; it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The frames come first so that the controls they surround are drawn over them.
    createLabel(this, u"Label1"_s, kScopeLabel.toString(), QRect(8, 16, 54, 12));
    createShape(this, u"Shape1"_s, QRect(64, 8, 185, 33));
    che1 = new QRadioButton(kTitleScope.toString(), this);
    che1->setObjectName(u"che1"_s);
    che1->setGeometry(88, 16, 49, 17);
    che1->setChecked(true);
    che2 = new QRadioButton(kContentScope.toString(), this);
    che2->setObjectName(u"che2"_s);
    che2->setGeometry(184, 16, 49, 17);

    createLabel(this, u"Label2"_s, kKeywordLabel.toString(), QRect(8, 59, 42, 12));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setAccessibleName(QString::fromUtf16(kKeywordAccessibleName));
    Edit1->setGeometry(56, 56, 193, 20);

    createShape(this, u"Shape2"_s, QRect(88, 80, 129, 25));
    SpeedButton1 = createSpeedButton(this, u"SpeedButton1"_s, kFindFirstCaption.toString(),
                                     QRect(88, 80, 129, 25));
    createShape(this, u"Shape3"_s, QRect(88, 104, 129, 25));
    SpeedButton2 = createSpeedButton(this, u"SpeedButton2"_s, kFindNextCaption.toString(),
                                     QRect(88, 104, 129, 25));

    setTabOrder(che1, che2);
    setTabOrder(che2, Edit1);
    che1->setFocus();
}

void Tfin::connectSignals() {
    connect(SpeedButton1, &QToolButton::clicked, this, &Tfin::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tfin::SpeedButton2Click);
    // Enter in Edit1 is deliberately left unconnected: it starts no search.
    che1->installEventFilter(this);
    che2->installEventFilter(this);
}

// An option button takes no typed characters, so while one has the focus the buttons'
// letters alone press them, in either case.
bool Tfin::eventFilter(QObject* watched, QEvent* event) {
    const std::optional<int> key = platform::plainKeyPress(*event);
    if ((watched != che1 && watched != che2) || !key) {
        return QWidget::eventFilter(watched, event);
    }
    switch (*key) {
        case Qt::Key_F:
            SpeedButton1->click();
            return true;
        case Qt::Key_N:
            SpeedButton2->click();
            return true;
        default:
            return false;
    }
}

int Tfin::scopeField() const {
    return che1->isChecked() ? notes_.titleField() : notes_.contentField();
}

std::string Tfin::keyword() const {
    // UTF-8: matching its bytes matches whole characters, never a run that starts or ends
    // inside one.
    return notetext::toStore(Edit1->text());
}

// The keyword box is disabled while a search runs, so that it is not typed into meanwhile.
// It is enabled again however the search ends: by the guard this returns at the latest, after
// what the search had to say, or before a failure's message.
QScopeGuard<std::function<void()>> Tfin::keywordBoxDisabled() {
    // Disabling the box takes the focus away from it; it gets it back once enabled.
    keywordHadFocus_ = focusWidget() == Edit1;
    Edit1->setEnabled(false);
    return QScopeGuard<std::function<void()>>([this] { enableKeywordBox(); });
}

void Tfin::enableKeywordBox() {
    Edit1->setEnabled(true);
    if (keywordHadFocus_) {
        Edit1->setFocus();
        keywordHadFocus_ = false;
    }
}

// The first note from fromRow on whose scope field holds the keyword becomes current;
// without one the last note does, where stepping through to the end leaves the cursor.
bool Tfin::moveToMatchOrLast(int fromRow) const {
    if (const std::optional<int> found = notes_.findContaining(scopeField(), keyword(), fromRow)) {
        notes_.moveTo(*found);
        return true;
    }
    notes_.last();
    return false;
}

// Scans every note for the keyword. What ends current is what stepping through the notes
// one by one from the first would leave: the first match, or else the last note. The scan
// settles a pending record first, as moving to the first note does, so a new note that
// was being written is posted and searched too.
void Tfin::SpeedButton1Click() {
    const auto enabledAgain = keywordBoxDisabled();
    try {
        if (moveToMatchOrLast(0)) {
            return;
        }
    } catch (const store::WorkStopped&) {
        // Stopped by the user: the cursor stays where it was, and nothing is said.
        return;
    } catch (const store::FileReplaced& replaced) {
        // Not the notes the user sees: no search, and they are told.
        dialogs_.message(failureText(replaced));
        return;
    } catch (const std::exception&) {
        // A failure leaves the cursor wherever it stood when the failure came, and is told
        // with the box enabled.
        enableKeywordBox();
        dialogs_.message(QString::fromUtf16(kSearchFailed));
    }
    dialogs_.message(QString::fromUtf16(kNotFoundFromFirst));
}

// Scans only the notes after the current one. The pending record is settled before the
// current row is taken: a posted new note becomes current, and as the last note it has
// nothing after it; a dropped one leaves the cursor on the row it stood on, and the scan
// starts after that row. Without a match the last note ends current, as stepping through
// to the end would leave it; when the current note was already the last, or the store is
// empty, nothing moves.
void Tfin::SpeedButton2Click() {
    const auto enabledAgain = keywordBoxDisabled();
    try {
        // "After the current note" among the notes as the file holds them now.
        notes_.refreshIfChangedElsewhere();
        notes_.settle();
        if (moveToMatchOrLast(notes_.currentRow() + 1)) {
            return;
        }
    } catch (const store::WorkStopped&) {
        return;
    } catch (const store::FileReplaced& replaced) {
        dialogs_.message(failureText(replaced));
        return;
    } catch (const std::exception&) {
        enableKeywordBox();
    }
    dialogs_.message(QString::fromUtf16(kNotFoundNext));
}
