#include "xsession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>

#include <bit>
#include <memory>
#include <stdexcept>
#include <string>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace display {

namespace {

constexpr int kStartTimeoutMs = 20000;
constexpr int kStopTimeoutMs = 5000;
constexpr int kPollMs = 20;

// A window that goes while the test looks at it is no reason to end the test, which Xlib's
// own handler would do: the call that met the error returns a failure instead.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

struct DestroyImage {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// One colour channel of a pixel, scaled to 0-255 whatever the visual's depth.
int channel(unsigned long pixel, unsigned long mask) {
    const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
    const unsigned long largest = mask >> std::countr_zero(mask);
    return static_cast<int>(value * 255 / largest);
}

QImage toImage(const XImage& image) {
    QImage result(image.width, image.height, QImage::Format_RGB32);
    // XGetPixel takes no const image, though it only reads.
    auto& readable = const_cast<XImage&>(image);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(&readable, x, y);
            result.setPixel(x, y,
                            qRgb(channel(pixel, image.red_mask), channel(pixel, image.green_mask),
                                 channel(pixel, image.blue_mask)));
        }
    }
    return result;
}

// What a server wrote, for the message when it does not come up. Their output goes to files:
// a pipe nobody reads would stop them once full.
std::string logOf(const std::string& path) {
    QFile log(QString::fromStdString(path));
    return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
}

void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(kStopTimeoutMs)) {
        process.kill();
        process.waitForFinished(kStopTimeoutMs);
    }
}

}  // namespace

XSession::XSession() {
    try {
        startServer();
        startWindowManager();
    } catch (...) {
        stop();
        throw;
    }
}

XSession::~XSession() {
    stop();
}

// Xvfb chooses a free display number itself and writes it to its output once it takes
// connections.
void XSession::startServer() {
    server_.setStandardErrorFile(QString::fromStdString(runtime_.file("Xvfb.log")));
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
    server_.waitForStarted(kStartTimeoutMs);
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!server_.canReadLine() && server_.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        server_.waitForReadyRead(kPollMs);
    }
    if (!server_.canReadLine()) {
        server_.kill();
        server_.waitForFinished(kStopTimeoutMs);
        throw std::runtime_error("Xvfb did not start: " + server_.errorString().toStdString() +
                                 "\n" + logOf(runtime_.file("Xvfb.log")));
    }
    const QString name = u':' + QString::fromLatin1(server_.readLine().trimmed());
    connection_ = XOpenDisplay(name.toLatin1().constData());
    if (connection_ == nullptr) {
        throw std::runtime_error("cannot connect to Xvfb on " + name.toStdString());
    }
    XSetErrorHandler(ignoreError);

    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("DISPLAY"), name);
    environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                        QString::fromStdString(runtime_.path().string()));
}

// Openbox has taken over once it owns the screen's window manager selection.
void XSession::startWindowManager() {
    windowManager_.setProcessEnvironment(environment_);
    windowManager_.setStandardOutputFile(QString::fromStdString(runtime_.file("openbox.log")));
    windowManager_.setProcessChannelMode(QProcess::MergedChannels);
    windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    windowManager_.waitForStarted(kStartTimeoutMs);
    const Atom selection = XInternAtom(connection_, "WM_S0", False);
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (XGetSelectionOwner(connection_, selection) == None) {
        // Waiting for its end is what makes QProcess notice one, without an event loop.
        if (windowManager_.waitForFinished(kPollMs) || deadline.hasExpired()) {
            throw std::runtime_error(
                "openbox did not start: " + windowManager_.errorString().toStdString() + "\n" +
                logOf(runtime_.file("openbox.log")));
        }
    }
}

// The connection goes first: Xlib ends the process when its server goes away under it.
void XSession::stop() {
    if (connection_ != nullptr) {
        XCloseDisplay(connection_);
        connection_ = nullptr;
    }
    stopProcess(windowManager_);
    stopProcess(server_);
}

bool XSession::isViewable(WindowId window) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(connection_, window, &attributes) &&
           attributes.map_state == IsViewable;
}

std::optional<QPoint> XSession::origin(WindowId window) const {
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(connection_, window, DefaultRootWindow(connection_), 0, 0, &x, &y,
                               &child)) {
        return std::nullopt;
    }
    return QPoint(x, y);
}

QImage XSession::grab(WindowId window) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(connection_, window, &attributes) ||
        attributes.map_state != IsViewable) {
        return {};
    }
    const std::unique_ptr<XImage, DestroyImage> image(XGetImage(
        connection_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap));
    return image ? toImage(*image) : QImage();
}

QImage XSession::grabScreen() const {
    return grab(DefaultRootWindow(connection_));
}

}  // namespace display
