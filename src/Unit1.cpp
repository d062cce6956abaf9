#include "Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSessionManager>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

#include "add.h"
#include "datagrid.h"
#include "dbpath.h"
#include "failuretext.h"
#include "find.h"
#include "notetext.h"
#include "plainkey.h"
#include "speedbutton.h"
#include "splitter.h"
#include "windowlook.h"

Tform1* form1 = nullptr;

namespace {

using namespace Qt::StringLiterals;

constexpr QSize kClientSize(633, 427);
constexpr int kCoolBarHeight = 61;
constexpr int kStatusBarHeight = 19;
constexpr int kGridWidth = 169;
constexpr int kRowHeight = 17;
constexpr int kIndicatorWidth = 14;
// The content view keeps at least this width; a grid dragged narrower than it vanishes.
constexpr int kMinimumPaneWidth = 30;

const QColor kWindowColour(207, 182, 78);
const QColor kCoolBarColour(255, 209, 87);
const QColor kFixedAreaColour(177, 202, 147);
const QColor kContentTextColour(48, 144, 207);

constexpr QStringView kCaption = u"Ruxel备忘录";
const QString kCountLine = u"现在共有内容:%1条"_s;
constexpr QStringView kAskQuit = u"真的要退出吗?";
const QString kAskDelete = u"真的要删除\"%1\"这个内容吗?"_s;
constexpr QStringView kDeleted = u"删除成功";
constexpr QStringView kAskDeleteAll = u"真的要全部删除吗?";
constexpr QStringView kAllDeleted = u"已经全部删除";
const QString kUnguarded =
    u"无法确认本程序是否已经在运行：%1。本程序照常启动；请不要同时运行两个。"_s;
// A content this large is read on another thread: SQLite gathers about a gigabyte a second.
constexpr std::size_t kReadApartBytes = 4 * 1024 * 1024;
// How often a warning due after a box looks whether the box has gone.
constexpr int kWarningAfterBoxMs = 100;
constexpr QStringView kDiskErrorAfterWrite =
    u"这次写入已经保存在文件中，但磁盘在写入之后报告了一个错误，断电时它可能丢失。请检查磁盘。";

// The most of a title the delete question names: far more than a title typed here holds, and
// what a box's line can show; a longer one from elsewhere is named by its start.
constexpr qsizetype kQuestionTitleMost = 200;

// What a screen reader calls the controls that show no caption of their own.
constexpr auto kGridAccessibleName = u"笔记列表";
constexpr auto kContentAccessibleName = u"笔记内容";

// The title as the delete question names it: whole, or its start cut at a whole character as
// the user sees it, and an ellipsis. A box laying out a title of megabytes froze the program
// for a minute.
QString titleForQuestion(const QString& title) {
    if (title.size() <= kQuestionTitleMost) {
        return title;
    }
    // Graphemes are found in the start alone: over the whole title that too takes long.
    constexpr qsizetype kLookAhead = 16;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, title.constData(),
                                  std::min(title.size(), kQuestionTitleMost + kLookAhead));
    graphemes.setPosition(kQuestionTitleMost);
    if (!graphemes.isAtBoundary()) {
        graphemes.toPreviousBoundary();
    }
    return title.first(std::max<qsizetype>(graphemes.position(), 0)) + u'…';
}

}  // namespace

Tform1::Tform1(platform::Dialogs& dialogs, const QString& executablePath, int progressDelayMs,
               const QString& lockFolder, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      instanceGuard_(QString::fromUtf16(platform::kApplicationTitle), lockFolder),
      longWork_(progressDelayMs) {
    table1.setWorkRunner(&longWork_);
    createLayout();
    createBindings();
    connectSignals();
    FormCreate(executablePath);
}

Tform1::~Tform1() {
    // The grid must let go of the model before the model, a member, goes.
    grid1->setModel(nullptr);
}

void Tform1::createLayout() {
    platform::applyWindowLook(*this,
                              {u"form1"_s, kCaption.toString(), u":/pictures/app.png"_s,
                               Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint,
                               kClientSize, kWindowColour, std::nullopt});

    auto* client = new QWidget(this);
    setCentralWidget(client);
    // The border cannot be dragged, but a maximised window (or one a tiling window manager
    // sizes) is larger: the tool bar spans it and the panes below fill it.
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);

    CoolBar1 = new QFrame(client);
    CoolBar1->setObjectName(u"CoolBar1"_s);
    CoolBar1->setFixedHeight(kCoolBarHeight);
    clientLayout->addWidget(CoolBar1);
    platform::paintBackground(*CoolBar1, kCoolBarColour);
    createToolbar();

    Splitter2 = new platform::Splitter(Qt::Horizontal, client);
    Splitter2->setObjectName(u"Splitter2"_s);
    clientLayout->addWidget(Splitter2, 1);
    Splitter2->setHandleWidth(1);
    Splitter2->setStyleSheet(
        u"QSplitter::handle { background-color: %1; }"_s.arg(kFixedAreaColour.name()));

    grid1 = new platform::DataGrid(kRowHeight, kIndicatorWidth, Splitter2);
    grid1->setObjectName(u"grid1"_s);
    grid1->setAccessibleName(QString::fromUtf16(kGridAccessibleName));
    // Any width down to nothing: the splitter takes away a grid dragged too narrow.
    grid1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    grid1->setShowGrid(false);
    grid1->setWordWrap(false);
    grid1->setStyleSheet(
        u"QTableView::item { border-bottom: 1px solid palette(mid); }"
        "QHeaderView::section, QTableCornerButton::section {"
        " background-color: %1; border: 1px solid palette(mid); border-width: 0 1px 1px 0; }"_s.arg(
            kFixedAreaColour.name()));
    grid1->horizontalHeader()->setHighlightSections(false);
    grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    DBMemo1 = new ContentView(Splitter2);
    DBMemo1->setObjectName(u"DBMemo1"_s);
    DBMemo1->setAccessibleName(QString::fromUtf16(kContentAccessibleName));
    DBMemo1->setReadOnly(true);
    DBMemo1->setMinimumWidth(kMinimumPaneWidth);
    QPalette memoPalette = DBMemo1->palette();
    memoPalette.setColor(QPalette::Text, kContentTextColour);
    DBMemo1->setPalette(memoPalette);

    // The style sheets above cut the panes off from the window's font. Without it again they
    // would draw in the default face, which has no Chinese, and look up a fallback face for
    // every Chinese character each time they lay out text.
    for (QWidget* pane : std::initializer_list<QWidget*>{grid1, grid1->horizontalHeader(),
                                                         grid1->verticalHeader(), DBMemo1}) {
        pane->setFont(font());
    }

    Splitter2->setCollapsible(0, true);
    Splitter2->setCollapsible(1, false);
    // Room the window gains or loses goes to the content: the grid keeps its width.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({kGridWidth, kClientSize.width() - kGridWidth - 1});

    auto* bar = new QStatusBar(this);
    bar->setObjectName(u"bar"_s);
    bar->setFixedHeight(kStatusBarHeight);
    bar->setSizeGripEnabled(false);
    barPanel0 = new QLabel(bar);
    barPanel0->setObjectName(u"barPanel0"_s);
    bar->addWidget(barPanel0, 1);
    setStatusBar(bar);

    grid1->setFocus();
}

void Tform1::createToolbar() {
    struct ButtonPlace {
        QToolButton* Tform1::*button;
        const char16_t* name;
        const char16_t* caption;
        const char16_t* picture;
        int left;
        int width;
    };
    static constexpr ButtonPlace kButtons[] = {
        {&Tform1::btnnew, u"btnnew", u"添加(&A)", u":/pictures/new.png", 0, 49},
        {&Tform1::btnedit, u"btnedit", u"修改(&E)", u":/pictures/edit.png", 49, 49},
        {&Tform1::btnfind, u"btnfind", u"查找(&F)", u":/pictures/find.png", 98, 49},
        {&Tform1::btndel, u"btndel", u"删除(&D)", u":/pictures/delete.png", 168, 49},
        {&Tform1::btndelall, u"btndelall", u"全部删除", u":/pictures/deleteall.png", 217, 56},
    };
    for (const ButtonPlace& place : kButtons) {
        auto* button = new platform::SpeedButton(CoolBar1);
        button->setObjectName(QString::fromUtf16(place.name));
        button->setText(QString::fromUtf16(place.caption));
        button->setIcon(QIcon(QString::fromUtf16(place.picture)));
        button->setIconSize(QSize(32, 32));
        button->setGeometry(place.left, 0, place.width, 57);
        this->*place.button = button;
    }

    // A drawn separator between the third and the fourth button; it resizes nothing.
    Splitter1 = new QFrame(CoolBar1);
    Splitter1->setObjectName(u"Splitter1"_s);
    Splitter1->setFrameShape(QFrame::VLine);
    Splitter1->setFrameShadow(QFrame::Sunken);
    Splitter1->setGeometry(153, -8, 6, 73);
}

void Tform1::createBindings() {
    grid1->setModel(&DataSource1);
    grid1->installEventFilter(this);
    // What the grid is about to show or act on must be the file as it is now, changes by
    // other programs included.
    connect(grid1, &platform::DataGrid::refreshWanted, this,
            [this] { table1.refreshIfChangedElsewhere(); });
    // The titles are what the narrow grid is for: their column, wherever the file has it, is
    // kept readable.
    connect(&DataSource1, &QAbstractItemModel::modelReset, this,
            [this] { grid1->keepColumnReadable(table1.titleField()); });
}

void Tform1::connectSignals() {
    connect(btnnew, &QToolButton::clicked, this, &Tform1::btnnewClick);
    connect(btnedit, &QToolButton::clicked, this, &Tform1::btneditClick);
    connect(btnfind, &QToolButton::clicked, this, &Tform1::btnfindClick);
    connect(btndel, &QToolButton::clicked, this, &Tform1::btndelClick);
    connect(btndelall, &QToolButton::clicked, this, &Tform1::btndelallClick);
    connect(grid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { gridRowChanged(current.row()); });
    connect(&DataSource1, &NoteModel::currentRowChanged, this, &Tform1::cursorMoved);
    connect(&DataSource1, &NoteModel::currentReadable, this, &Tform1::showContent);
    // A large note read on another thread may meet a lock as any read does: read again later.
    connect(DBMemo1, &ContentView::readFailed, this, [this] {
        contentShown_.reset();
        QTimer::singleShot(NoteModel::kReadAgainMs, this, &Tform1::showContent);
    });
    // The file another program put in place of the one shown is opened as at start.
    connect(&DataSource1, &NoteModel::fileReplaced, this, [this] {
        if (table1.isOpen()) {
            writeRecordCount();
        } else {
            barPanel0->clear();
        }
    });
    connect(&DataSource1, &NoteModel::diskErrorAfterWrite, this, &Tform1::warnOfDiskErrorAfterWrite,
            Qt::QueuedConnection);
    connect(Splitter2, &QSplitter::splitterMoved, this, [this](int gridWidth) {
        // A grid dragged this narrow would show nothing useful: it goes altogether.
        if (gridWidth > 0 && gridWidth <= kMinimumPaneWidth) {
            Splitter2->setSizes({0, Splitter2->width()});
        }
    });
    // Logging off or shutting down asks too; No keeps the program, and with it the session.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (manager.allowsInteraction() && !FormCloseQuery()) {
            manager.cancel();
        }
        manager.release();
    });
}

void Tform1::FormCreate(const QString& executablePath) {
    if (!instanceGuard_.isFirstInstance()) {
        // Another copy is running: this one ends at once, without a word.
        terminateRequested_ = true;
        return;
    }
    if (const QString why = instanceGuard_.unguardedBecause(); !why.isEmpty()) {
        dialogs_.message(kUnguarded.arg(why));
    }
    // The store takes paths as UTF-8 on every system, as SQLite does.
    databasePath_ = store::databasePathFor(executablePath.toStdString());
    try {
        ado.open(databasePath_);
        table1.open();
        writeRecordCount();
    } catch (const std::exception& failure) {
        dialogs_.error(failureText(failure));
    }
}

void Tform1::reopenIfClosed() {
    if (table1.isOpen() || databasePath_.empty()) {
        return;
    }
    try {
        ado.open(databasePath_);
        table1.open();
    } catch (const std::exception&) {
        ado.close();
        return;
    }
    writeRecordCount();
}

void Tform1::writeRecordCount() {
    barPanel0->setText(kCountLine.arg(table1.count()));
}

void Tform1::comeBack() {
    // What the editor showed of a note read apart goes with it: megabytes, it may be.
    table1.keepShownApart({});
    setEnabled(true);
    show();
    raise();
    activateWindow();
}

void Tform1::showBehindEditor() {
    // Disabled: a command of this window would refill or hide the editor that holds the note.
    setEnabled(false);
    show();
}

// The grid moved: the cursor follows, settling a pending record first. When that fails
// the error box tells why and the grid goes back to where the cursor stands.
void Tform1::gridRowChanged(int row) {
    if (!table1.isOpen() || row < 0 || row == DataSource1.currentRow() ||
        DataSource1.isChangingRows()) {
        return;
    }
    try {
        // The move first settles a pending record. When that moves the cursor, the move ends
        // there: a written new note is current, and the row asked for may no longer be the
        // one the user saw when other programs' changes had to wait for the settling.
        const int settledFrom = table1.currentRow();
        table1.settle();
        if (table1.currentRow() != settledFrom) {
            cursorMoved(table1.currentRow());
            return;
        }
        table1.moveTo(row);
    } catch (const std::exception& failure) {
        dialogs_.error(failureText(failure));
        cursorMoved(DataSource1.currentRow());
    }
}

// Told once the command that wrote has said what it did ("添加成功!" and the like), not over
// its box.
void Tform1::warnOfDiskErrorAfterWrite() {
    if (QApplication::activeModalWidget() != nullptr) {
        QTimer::singleShot(kWarningAfterBoxMs, this, &Tform1::warnOfDiskErrorAfterWrite);
        return;
    }
    dialogs_.message(kDiskErrorAfterWrite.toString());
}

// The cursor moved or its record changed: the grid and the content view follow.
void Tform1::cursorMoved(int row) {
    if (row >= 0) {
        const int column = std::max(grid1->currentIndex().column(), 0);
        const QModelIndex current = DataSource1.index(row, column);
        if (grid1->currentIndex() != current) {
            grid1->setCurrentIndex(current);
        }
        grid1->scrollTo(current);
    } else {
        grid1->setCurrentIndex({});
    }
    showContent();
}

// The current note's content in the content view. The view reads the note only when it may
// show something else than it does: a note of hundreds of megabytes is not read again when
// the window comes back or another note changes; and the view lays it out anew only when it
// differs from what it shows.
void Tform1::showContent() {
    const ShownContent now{DataSource1.currentRow(), DataSource1.changeCount()};
    if (contentShown_ == now) {
        return;
    }
    const bool sameNote = contentShown_ && contentShown_->row == now.row;
    if (std::optional<store::ValueReader> apart =
            DataSource1.currentContentApart(kReadApartBytes)) {
        contentShown_ = now;
        DBMemo1->showApart(std::move(*apart), sameNote);
        return;
    }
    std::string content = DataSource1.currentStoredContent();
    // A note that could not be read is read again when asked next.
    contentShown_ = DataSource1.currentUnread() ? std::nullopt : std::optional(now);
    DBMemo1->showStored(std::move(content));
}

// The window comes back (from the editor, say): it shows the file as it is now, other
// programs' changes included, and the values an editor whose write the file refused left in
// a pending record, which were not announced.
void Tform1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!table1.isOpen() || table1.refreshIfChangedElsewhere()) {
        return;
    }
    if (table1.hasPending()) {
        DataSource1.rereadCurrent();
    } else {
        // A note that could not be read while another program held the file shows now.
        showContent();
    }
}

bool Tform1::eventFilter(QObject* watched, QEvent* event) {
    const std::optional<int> key = platform::plainKeyPress(*event);
    if (watched != grid1 || !key) {
        return QMainWindow::eventFilter(watched, event);
    }
    // The read-only grid takes no typed characters: a button's letter alone presses it.
    switch (*key) {
        case Qt::Key_A:
            btnnew->click();
            return true;
        case Qt::Key_E:
            btnedit->click();
            return true;
        case Qt::Key_F:
            btnfind->click();
            return true;
        case Qt::Key_D:
            btndel->click();
            return true;
        case Qt::Key_Escape:
            if (table1.isOpen()) {
                table1.cancel();
            }
            return true;
        default:
            return false;
    }
}

void Tform1::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // The search window may still be up; the program ends with the main window all the same.
    QCoreApplication::quit();
}

bool Tform1::FormCloseQuery() {
    return dialogs_.confirm(kAskQuit.toString());
}

void Tform1::btnnewClick() {
    reopenIfClosed();
    hide();
    fin->close();
    ad->openForAdd();
}

void Tform1::btneditClick() {
    reopenIfClosed();
    // Read the note first: a store that is not open fails here, before any window changes. A
    // large content is read and laid out as long work, which the user may stop.
    QString title;
    QString content;
    std::optional<Tad::PreparedContent> prepared;
    try {
        table1.refreshIfChangedElsewhere();
        if (std::optional<store::ValueReader> apart =
                DataSource1.currentContentApart(kReadApartBytes)) {
            // The title alone: reading the record would gather its content too.
            const std::optional<store::ValueReader> titleApart =
                table1.readerApart(table1.titleField(), 0);
            std::string storedTitle =
                titleApart ? titleApart->read() : table1.shownText(table1.titleField());
            title = notetext::fromStore(storedTitle);
            prepared = ad->prepareContent(longWork_, *apart);
            // The note is changed only while the file holds it as the editor shows it.
            store::FieldValues shownApart;
            if (titleApart) {
                shownApart.emplace_back(table1.titleField(), std::move(storedTitle));
            }
            shownApart.emplace_back(table1.contentField(), std::move(prepared->stored));
            table1.keepShownApart(std::move(shownApart));
        } else {
            title = notetext::fromStore(table1.fieldText(table1.titleField()));
            content = notetext::linesShown(table1.fieldText(table1.contentField()));
            table1.keepShownApart({});
        }
    } catch (const store::WorkStopped&) {
        return;
    } catch (const std::exception& failure) {
        dialogs_.error(failureText(failure));
        return;
    }
    hide();
    fin->close();
    if (prepared) {
        ad->openForModify(title, std::move(*prepared));
    } else {
        ad->openForModify(title, content);
    }
}

void Tform1::btnfindClick() {
    reopenIfClosed();
    fin->show();
    fin->raise();
    fin->activateWindow();
}

void Tform1::btndelClick() {
    reopenIfClosed();
    try {
        const QString title =
            titleForQuestion(notetext::fromStore(table1.fieldText(table1.titleField())));
        // Yes deletes the note the question named, as it was then, whatever the windows show
        // by the time it is answered.
        const std::optional<store::NoteTable::ShownRecord> asked = table1.currentRecord();
        if (!dialogs_.confirm(kAskDelete.arg(title))) {
            return;
        }
        if (asked) {
            table1.remove(*asked);
        } else {
            table1.remove();
        }
        writeRecordCount();
        dialogs_.message(kDeleted.toString());
    } catch (const store::NoteChangedElsewhere& changed) {
        // Not a failure but a note the user did not see: they are told, and see it now.
        dialogs_.message(failureText(changed));
    } catch (const store::FileReplaced& replaced) {
        dialogs_.message(failureText(replaced));
    } catch (const std::exception&) {
        // Deleting stays silent when it fails; what was deleted stays deleted.
    }
}

void Tform1::btndelallClick() {
    reopenIfClosed();
    try {
        if (!dialogs_.confirm(kAskDeleteAll.toString())) {
            return;
        }
        table1.first();
        table1.removeAll();
        writeRecordCount();
        dialogs_.message(kAllDeleted.toString());
    } catch (const store::FileReplaced& replaced) {
        // Not the file the user agreed to empty: nothing is deleted, and they are told.
        dialogs_.message(failureText(replaced));
    } catch (const std::exception&) {
        // As for one note: a failure ends the command silently.
    }
}
