// The processor time the calling thread has used, one source file for each operating system.
// A statement is stopped for burning this, never for the time a slow disk keeps it waiting.
#pragma once

#include <chrono>

namespace store {

std::chrono::nanoseconds threadCpuTime();

}  // namespace store
