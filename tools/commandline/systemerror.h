// A system error (an errno value) in the tools' language: the causes a user can act on in
// Chinese words, any other as the system words it, with its number.
#pragma once

#include <string>

namespace commandline {

std::string systemErrorText(int error);

}  // namespace commandline
