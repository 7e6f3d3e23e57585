// The program in its host: its command line in UTF-8, and the console of the
// command prompt it was started from.
#pragma once
#include <string>
#include <vector>

// The arguments after the program's own name, in UTF-8. On Windows they are
// read from the wide-character command line: argv there is in the ANSI code
// page, which cannot hold every name.
std::vector<std::string> programArguments(int argc, char** argv);

// A Windows program of the window subsystem starts without standard streams;
// started from a command prompt, it writes them to that prompt's console
// (--help, --version, the messages), where they do not go elsewhere already
// (a file, a pipe). Nothing on other hosts.
void useStartingConsole();
