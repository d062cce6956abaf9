/*
 * Starts a child process and gathers its standard output as trimmed lines in lines_. waitFor()
 * walks those lines with seen_, which carries over between calls, so successive waits match in the
 * order of printing. kill() ends the child and then takes in the complete lines still buffered.
 */
#include "reportingprocess.h"

namespace reliability {

namespace {

constexpr int kTimeoutMs = 20000;

}  // namespace

ReportingProcess::ReportingProcess(const QString& program, const QStringList& arguments) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, arguments);
}

ReportingProcess::~ReportingProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kTimeoutMs);
    }
}

void ReportingProcess::readLines() {
    while (process_.canReadLine()) {
        lines_.push_back(process_.readLine().trimmed());
    }
}

bool ReportingProcess::waitFor(const QByteArray& line) {
    for (;;) {
        readLines();
        for (; seen_ < lines_.size(); ++seen_) {
            if (lines_[seen_] == line) {
                // Steps past the match, so a second wait for the same text needs the child to
                // print it again.
                ++seen_;
                return true;
            }
        }
        // The limit starts afresh with each new output, so a child that keeps printing other lines
        // is waited for without end.
        if (!process_.waitForReadyRead(kTimeoutMs)) {
            readLines();
            return false;
        }
    }
}

void ReportingProcess::kill() {
    process_.kill();
    process_.waitForFinished(kTimeoutMs);
    readLines();
    // A last line without its line break was cut off by the kill.
    process_.readAll();
}

bool ReportingProcess::killed() const {
    return process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::CrashExit;
}

}  // namespace reliability
