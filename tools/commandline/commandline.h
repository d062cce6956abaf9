// What the command-line tools take from and give to their console, alike on every system: the
// arguments as UTF-8 (on Windows from the wide command line, never the ANSI code page), and
// output that the console shows as UTF-8.
#pragma once

#include <string>
#include <vector>

namespace commandline {

// The arguments after the program's name; also sets the console's output to UTF-8 where the
// system asks for that.
std::vector<std::string> utf8Arguments(int argc, char* argv[]);

}  // namespace commandline
