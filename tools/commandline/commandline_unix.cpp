#include "commandline.h"

namespace commandline {

// Arguments are bytes here, as the file calls take them.
std::vector<std::string> utf8Arguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace commandline
