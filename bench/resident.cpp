/*
 * Looks up one labelled line in /proc/PID/status for both readings and converts it to MiB,
 * throwing when the process or the line is absent.
 */
#include "resident.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

double statusMiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The label must open the line. For "VmHWM: 20480 kB" the stream skips the blanks, reads
        // 20480 and yields 20 MiB.
        if (line.rfind(field, 0) == 0) {
            std::istringstream fields(line.substr(field.size()));
            double kibibytes = 0;
            fields >> kibibytes;
            return kibibytes / 1024.0;
        }
    }
    throw std::runtime_error("no " + field + " for process " + std::to_string(pid));
}

}  // namespace

double peakResidentMiB(pid_t pid) {
    return statusMiB(pid, "VmHWM:");
}

double residentMiB(pid_t pid) {
    return statusMiB(pid, "VmRSS:");
}

void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench
