/*
 * Runs SQL in a child sqlite3 process that stays open between calls, so a transaction begun in one
 * run() can be ended in a later one. Each run() writes its statements followed by a SELECT of a
 * numbered marker, then reads lines until that marker comes back. Problems are reported as gtest
 * failures, not thrown.
 */
#include "sqliteshell.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

namespace reliability {

namespace {

constexpr int kTimeoutMs = 20000;
// How long the shell waits for another connection's lock.
constexpr int kShellWaitMs = 5000;

}  // namespace

SqliteShell::SqliteShell(const std::string& path) {
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        ADD_FAILURE() << "the sqlite3 shell is not installed";
        return;
    }
    // Error messages must arrive on the same channel as the marker, or run() would not see them.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(shell, {QStringLiteral("-batch"), QString::fromStdString(path)});
    if (!process_.waitForStarted(kTimeoutMs)) {
        ADD_FAILURE() << "the sqlite3 shell did not start";
        return;
    }
    run(".timeout " + std::to_string(kShellWaitMs) + "\n");
}

SqliteShell::~SqliteShell() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    // End of input makes the shell quit by itself; it is killed only if that takes longer than the
    // timeout.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(kTimeoutMs)) {
        process_.kill();
        process_.waitForFinished(kTimeoutMs);
    }
}

void SqliteShell::run(const std::string& sql) {
    if (process_.state() != QProcess::Running) {
        ADD_FAILURE() << "the sqlite3 shell is not running: " << sql;
        return;
    }
    // The marker's line comes once everything before it has been run.
    const std::string marker = "done-" + std::to_string(++sequence_);
    // The line break before SELECT ends a dot command such as .timeout, which takes up its whole
    // line.
    process_.write((sql + "\nSELECT '" + marker + "';\n").c_str());
    std::string said;
    for (;;) {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(kTimeoutMs)) {
                ADD_FAILURE() << "the sqlite3 shell did not finish: " << sql << "\n" << said;
                return;
            }
        }
        const std::string line = process_.readLine().trimmed().toStdString();
        if (line == marker) {
            break;
        }
        said += line + "\n";
    }
    // Whatever is printed before the marker counts as a refusal, so a statement that returns rows
    // fails too.
    if (!said.empty()) {
        ADD_FAILURE() << "the sqlite3 shell refused: " << sql << "\n" << said;
    }
}

void SqliteShell::kill() {
    process_.kill();
    process_.waitForFinished(kTimeoutMs);
}

std::string SqliteShell::text(std::string_view utf8) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex = "CAST(X'";
    for (const char byte : utf8) {
        // char may be signed, and a negative value would index outside kDigits. Byte 0xC3 gives 12
        // and 3, so "c3" is appended.
        const auto value = static_cast<unsigned char>(byte);
        hex += kDigits[value >> 4];
        hex += kDigits[value & 0xF];
    }
    return hex + "' AS TEXT)";
}

}  // namespace reliability
