// A process's resident memory as Linux reports it in /proc: the peak since it started, or
// since the peak was last reset.
#pragma once

#include <sys/types.h>

namespace bench {

double peakResidentMiB(pid_t pid);
double residentMiB(pid_t pid);
// Starts this process's peak afresh from what it holds now.
void resetPeakResident();

}  // namespace bench
