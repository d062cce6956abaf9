/*
 * Turns an errno value into a message through one switch, whose default adds strerror's text to
 * the number.
 */
#include "systemerror.h"

#include <cerrno>
#include <cstring>

namespace commandline {

// Pass a value saved right after the failing call, since later calls may change errno.
std::string systemErrorText(int error) {
    switch (error) {
        case ENOENT:
            return "没有这个文件或文件夹";
        case EACCES:
        case EPERM:
            return "没有权限";
        case EROFS:
            return "磁盘是只读的";
        case ENOSPC:
            return "磁盘已满";
#ifdef EDQUOT
        // Guarded because not every platform defines EDQUOT.
        case EDQUOT:
            return "超出了磁盘配额";
#endif
        case EIO:
            return "磁盘读写出错";
        case EEXIST:
            return "文件已经存在";
        case ENOTDIR:
            return "路径中有一部分不是文件夹";
        case EISDIR:
            return "这是一个文件夹";
        case ENAMETOOLONG:
            return "文件名太长";
        case EBUSY:
            return "文件正被别的程序使用";
        default:
            return "系统错误 " + std::to_string(error) + "（" + std::strerror(error) + "）";
    }
}

}  // namespace commandline
