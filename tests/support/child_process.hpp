// Runs a program with its arguments, its output and errors written to files
// (or dropped when no file is named), and answers its exit code, -1 when it
// could not start or did not exit normally.
#pragma once

#include "sim/control.hpp"

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
// POSIX leaves it to the program to declare this. It is handed to posix_spawn so that the child
// gets the environment of the test.
extern char** environ;
#endif

#ifdef _WIN32

namespace child_process_detail {

// One argument quoted as the C runtime splits a command line.
inline std::wstring quoted(const std::wstring& argument)
{
    // The quotes are put round every argument, so that empty ones and those with spaces arrive
    // whole.
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character is known, since they are special only
        // before a quote. Before a quote each is doubled and one more escapes the quote, so one
        // backslash and a quote become three backslashes and a quote. Before other characters they
        // stay as they are.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

inline HANDLE output_file(const std::filesystem::path& file)
{
    // The handle must be inheritable, or the child could not write to it.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(file.empty() ? L"NUL" : file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace child_process_detail

inline int run_program(const std::vector<std::string>& arguments, const std::filesystem::path& out = {},
                       const std::filesystem::path& err = {})
{
    std::wstring command;
    for (const std::string& argument : arguments) {
        if (!command.empty()) command.push_back(L' ');
        command += child_process_detail::quoted(sim::paths::from_utf8(argument).wstring());
    }
    HANDLE out_handle = child_process_detail::output_file(out);
    HANDLE err_handle = child_process_detail::output_file(err);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out_handle;
    startup.hStdError = err_handle;
    PROCESS_INFORMATION process{};
    // CreateProcessW may change the command line in place, hence the writable buffer. The first
    // TRUE after the null attributes lets the child inherit the output handles.
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The child has its own copies by now, so these are closed whether or not it started.
    CloseHandle(out_handle);
    CloseHandle(err_handle);
    if (!started) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    const BOOL got = GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return got ? static_cast<int>(code) : -1;
}

#else

// Takes the arguments by value because argv needs writable characters. The pointers lead into
// these strings, which must stay unchanged until posix_spawn returns.
inline int run_program(std::vector<std::string> arguments, const std::filesystem::path& out = {},
                       const std::filesystem::path& err = {})
{
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string out_file = out.empty() ? "/dev/null" : out.string();
    const std::string err_file = err.empty() ? "/dev/null" : err.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // argv[0] must be a path, as posix_spawn does not search PATH.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif
