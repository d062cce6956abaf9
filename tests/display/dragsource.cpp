// Plays another program that text is dragged from: a small window titled "drag source" at
// X,Y on the screen that starts a drag of TEXT (text/plain) when the left button goes down
// in it.
//   dragsource TEXT X Y
// Tells what happens on its output, a line each, so that a test can wait for it: "dragging"
// when the drag has started, "accepted" when the window under the pointer has said it takes
// the drop, "dropped copy" or "dropped none" when the drag is over. Ends when its input
// closes.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWidget>

#include <unistd.h>
#include <cstdio>

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class DragSource final : public QWidget {
public:
    explicit DragSource(QString text) : text_(std::move(text)) {
        setWindowTitle(QStringLiteral("drag source"));
        resize(160, 80);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        auto* payload = new QMimeData;  // the drag owns it
        payload->setText(text_);
        // On the heap: the target asks for the text after exec() has returned, and Qt's X
        // drag then reads it from the drag, which Qt deletes once it is done with it.
        auto* drag = new QDrag(this);
        drag->setMimeData(payload);
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            if (action != Qt::IgnoreAction) {
                say("accepted");
            }
        });
        say("dragging");
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        say(done == Qt::CopyAction ? "dropped copy" : "dropped none");
    }

private:
    QString text_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: dragsource TEXT X Y\n");
        return 2;
    }
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.move(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
    source.show();
    // The test ends it by closing its input.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&input] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return application.exec();
}
