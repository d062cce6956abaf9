/*
 * Runs a child process with CreateProcessW inside a job object and gathers its exit code and
 * output. Both run and runWithMemoryCap go through runInJob, where a cap of 0 means none. It opens
 * inheritable files for the three standard streams, builds the command line and the environment
 * block in UTF-16, starts the child suspended, puts it in the job and then lets it run. The output
 * files are read back after the wait.
 */
#include "process.h"

#include <windows.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "tempdir.h"

namespace importjettest {

namespace {

// The "::" is needed: inside this struct, plain CloseHandle names the struct itself and not the
// Win32 function.
struct CloseHandle {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, CloseHandle>;

// Converts in two calls, the first only to learn the length. As the text's size is passed and not
// -1, that length counts no closing zero. Empty text returns early because MultiByteToWideChar
// fails on a size of 0.
std::wstring wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                          size);
    return result;
}

// Must be called right after the failing call, since a later Win32 call may replace the thread's
// last error.
std::string systemErrorText() {
    return "system error " + std::to_string(::GetLastError());
}

// One word of a command line as the C runtime splits it again: quoted when it holds a space or
// a quote, its backslashes doubled where a quote follows them.
std::wstring quoted(const std::wstring& word) {
    // An empty word needs quotes too, or it would vanish from the command line.
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) {
        return word;
    }
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows their meaning. Before a quote,
        // n of them become 2n + 1, the last one escaping the quote: one becomes three. Before
        // another character they stay as they are.
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, L'\\');
    return result + L"\"";
}

// The environment block of this process with the changes made: NAME=value strings, each ended by
// a zero, the block by another.
std::wstring environmentWith(const Environment& changes) {
    std::wstring block;
    const std::unique_ptr<wchar_t, decltype(&::FreeEnvironmentStringsW)> strings(
        ::GetEnvironmentStringsW(), &::FreeEnvironmentStringsW);
    for (const wchar_t* entry = strings.get(); *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring variable(entry);
        // Windows keeps per-drive folders as variables whose names start with "=".
        const std::wstring name = variable.substr(0, variable.find(L'=', 1));
        bool changed = false;
        for (const auto& [set, value] : changes.set) {
            // Windows ignores the case of variable names, so setting "Path" must also drop an
            // inherited "PATH".
            changed = changed || _wcsicmp(wide(set).c_str(), name.c_str()) == 0;
        }
        for (const std::string& unset : changes.unset) {
            changed = changed || _wcsicmp(wide(unset).c_str(), name.c_str()) == 0;
        }
        if (!changed) {
            block += variable + L'\0';
        }
    }
    for (const auto& [name, value] : changes.set) {
        block += wide(name) + L'=' + wide(value) + L'\0';
    }
    return block + L'\0';
}

Handle inheritableFile(const std::string& path, DWORD access, DWORD creation) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Sharing for reading and writing lets contents open the output files while runInJob still
    // holds its own handles to them.
    HANDLE file = ::CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherited, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure with this value and not with null, so a test of the Handle for
    // null would miss it.
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open " + path + ": " + systemErrorText());
    }
    return Handle(file);
}

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the program in a job of its own, which a memory cap, when given, limits.
RunResult runInJob(const std::string& program, const std::vector<std::string>& arguments,
                   const Environment& environment, std::size_t memoryCap) {
    const testsupport::TempDir outputs;
    const Handle in = inheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
    const Handle out = inheritableFile(outputs.file("out"), GENERIC_WRITE, CREATE_ALWAYS);
    const Handle err = inheritableFile(outputs.file("err"), GENERIC_WRITE, CREATE_ALWAYS);

    std::wstring commandLine = quoted(wide(program));
    for (const std::string& argument : arguments) {
        commandLine += L' ' + quoted(wide(argument));
    }
    std::wstring block = environmentWith(environment);

    const Handle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        throw std::runtime_error("cannot make a job: " + systemErrorText());
    }
    if (memoryCap > 0) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
        // This limit holds for each process in the job by itself, not for their sum.
        limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        limit.ProcessMemoryLimit = memoryCap;
        ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limit,
                                  sizeof(limit));
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    PROCESS_INFORMATION started{};
    // With no application name given, the program is the first word of the command line.
    // CreateProcessW may write into that string, hence the mutable buffer. Starting suspended
    // keeps the program from running any code before it is in the job.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr,
                          &startup, &started)) {
        throw std::runtime_error("cannot run " + program + ": " + systemErrorText());
    }
    const Handle process(started.hProcess);
    const Handle thread(started.hThread);
    ::AssignProcessToJobObject(job.get(), process.get());
    ::ResumeThread(thread.get());

    RunResult result;
    const DWORD limitMs = static_cast<DWORD>(kRunTimeLimit.count() * 1000);
    // TerminateProcess returns before the process is gone; the second wait ensures that it has
    // ended before its exit code and output are read.
    if (::WaitForSingleObject(process.get(), limitMs) == WAIT_TIMEOUT) {
        ::TerminateProcess(process.get(), 1);
        ::WaitForSingleObject(process.get(), INFINITE);
        result.hung = true;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    result.status = static_cast<int>(code);
    result.out = contents(outputs.file("out"));
    result.err = contents(outputs.file("err"));
    return result;
}

}  // namespace

bool RunResult::exitedWith(int code) const {
    // A hung run is ended with exit code 1, so without the check of hung it would pass for a
    // program that exited with 1.
    return !hung && status == code;
}

std::string RunResult::describe() const {
    if (hung) {
        return "killed after " + std::to_string(kRunTimeLimit.count()) + " s: it hung";
    }
    std::ostringstream how;
    // Hexadecimal makes a crash's code recognisable: a status of -1073741819 is shown as
    // 0xc0000005.
    how << "exit code " << status << " (0x" << std::hex << static_cast<unsigned>(status) << ")";
    return how.str() + "; stdout: " + out + "; stderr: " + err;
}

RunResult run(const std::string& program, const std::vector<std::string>& arguments,
              const Environment& environment) {
    return runInJob(program, arguments, environment, 0);
}

RunResult runWithMemoryCap(const std::string& program, const std::vector<std::string>& arguments,
                           std::size_t bytes) {
    return runInJob(program, arguments, {}, bytes);
}

}  // namespace importjettest
