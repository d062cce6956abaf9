// main() of the GUI tests: a QApplication as the program makes it, and a check after every
// test that no window of it is left on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

class NoWindowLeft : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo& test) override {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                std::fprintf(stderr, "%s left the window '%s' (%s) on screen\n", test.name(),
                             qPrintable(widget->windowTitle()), widget->metaObject()->className());
                failed = true;
                widget->close();
            }
        }
    }
    bool failed = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    // Tests never need a display, not even when the build lists them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvesh"));
    testing::InitGoogleTest(&argc, argv);
    auto* check = new NoWindowLeft;  // gtest owns the listeners it is given
    testing::UnitTest::GetInstance()->listeners().Append(check);
    const int result = RUN_ALL_TESTS();
    return result != 0 || check->failed ? 1 : 0;
}
