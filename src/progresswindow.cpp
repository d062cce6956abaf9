#include "progresswindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <thread>

#include "dialogs.h"
#include "windowlook.h"

namespace {

using namespace Qt::StringLiterals;

constexpr QStringView kDeleting = u"正在删除...";
constexpr QStringView kSearching = u"正在查找...";
constexpr QStringView kCounting = u"正在统计笔记...";
constexpr QStringView kReading = u"正在读取这条笔记...";
constexpr QStringView kWriting = u"正在写入这条笔记...";
constexpr QStringView kStop = u"取消";

// How often the bar shows how far the work is.
constexpr int kBarIntervalMs = 50;
// The bar's steps: tenths of a percent.
constexpr int kBarSteps = 1000;

// Esc and the close button stop the work as 取消 does; work that may not be stopped cannot be
// closed or escaped either.
class ProgressDialog final : public QProgressDialog {
public:
    explicit ProgressDialog(bool canStop) : canStop_(canStop) {}

    // Esc: the dialog's own reject() would only hide it and leave the work running.
    void reject() override {
        if (canStop_) {
            emit canceled();
        }
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (canStop_) {
            QProgressDialog::closeEvent(event);
        } else {
            event->ignore();
        }
    }

private:
    bool canStop_;
};

// While it lives, the program's windows other than the progress window take no input and
// cannot be closed: no command can start while the work runs, not even before the progress
// window appears. Nor does a box take a drop from another program: the editor's boxes would
// change under a write of what they held.
class InputBlocker final : public QObject {
public:
    explicit InputBlocker(const QWidget& progress) : progress_(progress) {
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override { qApp->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isInput(event->type()) || isProgressWindow(watched)) {
            return false;
        }
        if (event->type() == QEvent::Close) {
            event->ignore();
        }
        return true;
    }

private:
    // Input reaches the progress window's own window first (a QWindow, not a widget), then
    // its widgets, and Esc its shortcut: all must pass, or 取消, Esc and the close button
    // would do nothing.
    bool isProgressWindow(const QObject* watched) const {
        if (const auto* window = qobject_cast<const QWindow*>(watched)) {
            return window == progress_.windowHandle();
        }
        for (const QObject* object = watched; object != nullptr; object = object->parent()) {
            if (object == &progress_) {
                return true;
            }
        }
        return false;
    }

    static bool isInput(QEvent::Type type) {
        switch (type) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::InputMethod:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
            case QEvent::Close:
                return true;
            default:
                return false;
        }
    }

    const QWidget& progress_;
};

class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

int barValue(const store::WorkProgress& progress) {
    const auto done = std::min(progress.done(), progress.total());
    return static_cast<int>(done * kBarSteps / progress.total());
}

// How far the work is, or - while its step cannot tell - a bar that only shows it is busy.
void showHowFar(QProgressDialog& dialog, const store::WorkProgress& progress) {
    const int most = progress.stepUntold() ? 0 : kBarSteps;
    if (dialog.maximum() != most) {
        dialog.setRange(0, most);
    }
    if (most != 0) {
        dialog.setValue(barValue(progress));
    }
}

}  // namespace

QString ProgressWindow::label(store::WorkKind kind) {
    switch (kind) {
        case store::WorkKind::DeleteAll:
        case store::WorkKind::Delete:
            return kDeleting.toString();
        case store::WorkKind::Search:
            return kSearching.toString();
        case store::WorkKind::Read:
            return kReading.toString();
        case store::WorkKind::Write:
            return kWriting.toString();
        case store::WorkKind::Count:
            break;
    }
    return kCounting.toString();
}

void ProgressWindow::run(store::WorkKind kind, bool canStop, store::WorkProgress& progress,
                         const std::function<void()>& work) {
    const BusyPointer busy;
    ProgressDialog dialog(canStop);
    dialog.setObjectName(u"progress"_s);
    dialog.setWindowTitle(QString::fromUtf16(platform::kApplicationTitle));
    dialog.setWindowModality(Qt::ApplicationModal);
    // Above every window, as the boxes are: the main window itself stays on top.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog.setLabelText(label(kind));
    if (canStop) {
        dialog.setCancelButtonText(kStop.toString());
    } else {
        dialog.setCancelButton(nullptr);
    }
    // Shown by the timer below, never by the dialog's own guess of the time left.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    const bool measured = progress.total() > 0;
    dialog.setRange(0, measured ? kBarSteps : 0);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        if (canStop) {
            progress.requestStop();
        }
    });
    const InputBlocker blocker(dialog);

    QEventLoop loop;
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &dialog, [&dialog] {
        dialog.adjustSize();
        platform::centreOnScreen(dialog);
        dialog.show();
    });
    showTimer.start(delayMs_);
    QTimer barTimer;
    if (measured) {
        QObject::connect(&barTimer, &QTimer::timeout, &dialog,
                         [&] { showHowFar(dialog, progress); });
        barTimer.start(kBarIntervalMs);
    }

    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!finished.load()) {
        loop.exec();
    }
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}
