// Another program at work on the notes file: SQLite's own command-line shell, a process of its
// own, fed one statement at a time. It waits for the notes program's locks as any SQLite
// program does. run() returns once the shell has run the statement; a statement the shell
// refuses fails the current test with the shell's message. Texts go in as hexadecimal bytes,
// so that no text can change what a statement does.
#pragma once

#include <QProcess>

#include <string>
#include <string_view>

namespace reliability {

class SqliteShell {
public:
    explicit SqliteShell(const std::string& path);
    ~SqliteShell();
    SqliteShell(const SqliteShell&) = delete;
    SqliteShell& operator=(const SqliteShell&) = delete;

    // Runs the statements (one or more, each ending in ";") and waits until they are done.
    void run(const std::string& sql);
    // Kills the shell outright (SIGKILL) and waits for it to end: a transaction it had begun
    // is neither committed nor rolled back, and its journal stays.
    void kill();

    // A UTF-8 text as an SQL expression of exactly those bytes.
    static std::string text(std::string_view utf8);

private:
    QProcess process_;
    int sequence_ = 0;
};

}  // namespace reliability
