// How many processors this process may run on: those it is allowed (taskset, a container's
// CPU set, Windows' affinity mask), which may be fewer than the machine has. At least 1. One
// source file for each operating system.
#pragma once

#include <cstddef>

namespace store {

std::size_t usableProcessors();

}  // namespace store
