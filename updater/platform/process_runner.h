// Starting other programs: from a Windows-style command line and waiting for them, or
// detached, as the shell starts an application.
#pragma once

#include <string>
#include <vector>

namespace torvik {

// Splits a command line the way Windows programs read theirs: blanks separate
// arguments, double quotes group them, a backslash escapes a quote (2n backslashes
// before a quote give n and the quote groups; 2n + 1 give n and a literal quote).
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts the program the command line names (searched on PATH when it has no "/"),
// with the updater's environment and working directory, and waits for it without a
// time limit. A ".bat" or ".cmd" file, or a script the system cannot execute by
// itself, is run by /bin/sh. showMode is the start-up window state asked for (0 =
// hidden); programs here open no window unless they choose to, so it changes nothing.
// Returns the exit code, or -1 when the program cannot be started or did not end
// normally (killed by a signal).
int Executa_E_Aguarda(const std::string& commandLine, int showMode);

// The argument quoted so that SplitCommandLine reads it back as one argument, unchanged
// (blanks, quotes and backslashes included).
std::string QuoteArgument(const std::string& argument);

// Starts the program (a path) with the arguments, in workingFolder, and does not wait:
// the program runs in a session of its own and outlives the updater. A script without
// an interpreter line is run by /bin/sh. Returns 0 when it started, otherwise the
// errno of the failure (ENOENT: no such file; EACCES: not executable; ...).
int StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder);

// Gives the file execute permission wherever it may be read (the owner at least), as a
// program delivered as a plain file needs. Returns 0 or errno.
int GiveExecutePermission(const std::string& path);

}  // namespace torvik
