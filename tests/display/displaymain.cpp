// main() of the display tests: one X session for the whole run, and at a test's first failure
// the windows that were up, by name, and a picture of the screen in the failures folder beside
// the test's build output.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "desktop.h"
#include "displaysession.h"

namespace display {

namespace {

const XSession* runningSession = nullptr;

class FailureReport final : public testing::EmptyTestEventListener {
public:
    explicit FailureReport(const XSession& session) : desktop_(session) {}

    void OnTestStart(const testing::TestInfo& test) override {
        testName_ = std::string(test.test_suite_name()) + "." + test.name();
        std::replace(testName_.begin(), testName_.end(), '/', '.');
        reported_ = false;
    }

    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed() || reported_) {
            return;
        }
        reported_ = true;
        try {
            std::fprintf(stderr, "Windows up:\n%s", desktop_.describeWindows().c_str());
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "Windows up: unknown (%s)\n", failure.what());
        }
        const std::filesystem::path folder(FAILURE_FOLDER);
        std::filesystem::create_directories(folder);
        const std::string picture = (folder / (testName_ + ".png")).string();
        if (desktop_.session().grabScreen().save(QString::fromStdString(picture))) {
            std::fprintf(stderr, "The screen: %s\n", picture.c_str());
        }
    }

private:
    Desktop desktop_;
    std::string testName_;
    bool reported_ = false;
};

}  // namespace

const XSession& session() {
    return *runningSession;
}

}  // namespace display

int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<display::XSession> session;
    try {
        session = std::make_unique<display::XSession>();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    display::runningSession = session.get();
    // gtest owns the listeners it is given.
    testing::UnitTest::GetInstance()->listeners().Append(new display::FailureReport(*session));
    return RUN_ALL_TESTS();
}
