/*
 * Splits Windows-style command lines and starts programs through posix_spawn, either waiting for
 * them or detached, and adjusts execute permissions. Both starters go through
 * SpawnProgramOrScript, which calls Spawn and retries under /bin/sh for batch files and
 * interpreter-less scripts. QuoteArgument produces text that SplitCommandLine reads back
 * unchanged.
 */
#include "platform/process_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/text.h"

extern char** environ;

namespace torvik {
namespace {

bool HasBatchExtension(const std::string& program)
{
    for (const char* extension : {".bat", ".cmd"}) {
        const size_t length = std::strlen(extension);
        // The name must have at least one character before the extension, so ".bat" alone does not
        // count.
        if (program.size() > length && SameText(program.substr(program.size() - length), extension)) {
            return true;
        }
    }
    return false;
}

// Starts the program; the child's pid, or -errno when it could not be started.
pid_t Spawn(const std::vector<std::string>& arguments, bool searchPath, const posix_spawn_file_actions_t* actions,
            const posix_spawnattr_t* attributes)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    const int error = searchPath ? posix_spawnp(&child, argv[0], actions, attributes, argv.data(), environ)
                                 : posix_spawn(&child, argv[0], actions, attributes, argv.data(), environ);
    // posix_spawn returns its error rather than setting errno; negating it keeps pids positive and
    // errors negative.
    return error == 0 ? child : -error;
}

// A file the system would not execute is run by the shell only when it reads as text: a
// program for another system (a Windows executable, say) is not a script.
bool ReadsAsText(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char start[512];
    const ssize_t count = read(fd, start, sizeof start);
    close(fd);
    // A read error, or a zero byte among the first 512 bytes, means binary; an empty file counts
    // as text.
    return count >= 0 && std::memchr(start, '\0', static_cast<size_t>(count)) == nullptr;
}

// Spawn, with a script that has no interpreter line (or a batch file) run by /bin/sh.
pid_t SpawnProgramOrScript(std::vector<std::string> arguments, bool searchPath,
                           const posix_spawn_file_actions_t* actions = nullptr,
                           const posix_spawnattr_t* attributes = nullptr)
{
    const bool batch = HasBatchExtension(arguments[0]);
    // Batch files are never spawned directly; -ENOENT only routes them to the shell.
    pid_t child = batch ? -ENOENT : Spawn(arguments, searchPath, actions, attributes);
    // With a PATH search, arguments[0] is a bare name that ReadsAsText could not open, so the
    // shell is tried without that check.
    if ((child == -ENOEXEC && (searchPath || ReadsAsText(arguments[0]))) || (child < 0 && batch)) {
        // For example, ["x.bat", "a"] becomes ["/bin/sh", "x.bat", "a"]: the shell reads the file
        // and gets "a" as its first parameter.
        arguments.insert(arguments.begin(), "/bin/sh");
        child = Spawn(arguments, false, actions, attributes);
    }
    return child;
}

}  // namespace

// Trace of a\\"b c": the two backslashes before the quote give one backslash, the quote opens
// grouping, and the blank stays inside it, so the result is one argument, a\b c.
std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (c == '\\') {
            size_t backslashes = 0;
            while (i < commandLine.size() && commandLine[i] == '\\') {
                ++backslashes;
                ++i;
            }
            inArgument = true;
            if (i < commandLine.size() && commandLine[i] == '"') {
                current.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    current += '"';
                    continue;
                }
                --i;  // the quote itself is handled by the next round
            } else {
                current.append(backslashes, '\\');
                // The while loop has already stepped past the backslashes, so --i keeps the for
                // loop's ++i from skipping the next character.
                --i;
            }
            continue;
        }
        if (c == '"') {
            // Setting inArgument here makes "" yield an empty argument.
            inArgument = true;
            quoted = !quoted;
            continue;
        }
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                arguments.push_back(current);
                current.clear();
                inArgument = false;
            }
            continue;
        }
        inArgument = true;
        current += c;
    }
    if (inArgument) {
        arguments.push_back(current);
    }
    return arguments;
}

int Executa_E_Aguarda(const std::string& commandLine, int /*showMode*/)
{
    const std::vector<std::string> arguments = SplitCommandLine(commandLine);
    if (arguments.empty()) {
        return -1;
    }
    const pid_t child = SpawnProgramOrScript(arguments, arguments[0].find('/') == std::string::npos);
    if (child < 0) {
        return -1;
    }
    int status = 0;
    pid_t waited;
    // Retrying on EINTR keeps a signal from losing the child's status.
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::string QuoteArgument(const std::string& argument)
{
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote, backslashes are doubled too.
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

int StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Its own session: the application stays when the updater's terminal or group goes.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    }
    std::vector<std::string> line{program};
    line.insert(line.end(), arguments.begin(), arguments.end());
    const pid_t child = SpawnProgramOrScript(line, false, &actions, &attributes);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Turns Spawn's negated errno back into a positive errno.
    return child < 0 ? -child : 0;
}

int GiveExecutePermission(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return errno;
    }
    const mode_t mode = status.st_mode & 07777;
    // For example, 0644 becomes 0755 because the read bits shifted right by 2 become execute bits,
    // and 0600 becomes 0700; the 07777 mask keeps the setuid, setgid and sticky bits.
    const mode_t wanted = mode | S_IXUSR | ((mode & (S_IRGRP | S_IROTH)) >> 2);
    return wanted == mode || chmod(path.c_str(), wanted) == 0 ? 0 : errno;
}

}  // namespace torvik
