// A helper process of the crash tests that reports how far it is, a line at a time, on its
// output: started for the object's life, killed outright when the test says so, every line it
// printed kept in order. Its error output goes to the test's.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <vector>

namespace reliability {

class ReportingProcess {
public:
    ReportingProcess(const QString& program, const QStringList& arguments);
    // Kills it when it still runs.
    ~ReportingProcess();
    ReportingProcess(const ReportingProcess&) = delete;
    ReportingProcess& operator=(const ReportingProcess&) = delete;

    // Waits for the line; false when the process ends, or says nothing for long, first.
    bool waitFor(const QByteArray& line);
    // SIGKILL: no chance to finish what it was doing or to clean up. The lines it had printed
    // are read.
    void kill();
    // True when it ended by the kill rather than by itself.
    bool killed() const;
    const std::vector<QByteArray>& lines() const { return lines_; }

private:
    void readLines();

    QProcess process_;
    std::vector<QByteArray> lines_;
    std::size_t seen_ = 0;  // lines waitFor() has looked at
};

}  // namespace reliability
