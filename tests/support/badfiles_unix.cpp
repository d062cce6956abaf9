#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "badfiles.h"

namespace testsupport {

std::vector<BadFile> specialBadFiles() {
    return {
        // Reading either waits for ever: for a writer, or for the end of endless bytes.
        {"Fifo",
         [](const std::string& path) {
             if (::mkfifo(path.c_str(), 0600) != 0) {
                 throw std::runtime_error("cannot make the FIFO " + path);
             }
         },
         {"命名管道（FIFO）", "，不是普通文件，"}},
        {"CharacterDevice",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         {"字符设备", "不是普通文件"}},
    };
}

const char* nullDevicePath() {
    return "/dev/null";
}

}  // namespace testsupport
