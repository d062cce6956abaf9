#include "writefailure.h"

#include <sqlite3.h>

#include <cerrno>

#include "storeerror.h"

namespace {

const QString kReadOnly =
    QStringLiteral("数据库文件或它所在的文件夹是只读的（写保护），无法写入。");
const QString kBusy = QStringLiteral("另一个程序正在使用数据库文件，请稍后再试。");
const QString kDiskFull = QStringLiteral("磁盘已满，请腾出空间后再试。");
const QString kDiskError = QStringLiteral("读写磁盘时出错，请检查磁盘。");

// A failure of the file, told apart by what the store learnt of it.
QString fileFailureCause(int systemError, const QString& otherwise) {
    return systemError == EACCES ? kReadOnly : otherwise;
}

}  // namespace

QString writeFailureCause(const std::exception& failure) {
    const auto* storeFailure = dynamic_cast<const store::StoreError*>(&failure);
    if (storeFailure == nullptr) {
        return {};
    }
    // The primary code: the extended ones say more than the user can act on.
    switch (storeFailure->resultCode() & 0xff) {
        case SQLITE_READONLY:
            return kReadOnly;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return kBusy;
        case SQLITE_FULL:
            return kDiskFull;
        case SQLITE_IOERR:
            return fileFailureCause(storeFailure->systemError(), kDiskError);
        case SQLITE_CANTOPEN:
            return fileFailureCause(storeFailure->systemError(), {});
        default:
            return {};
    }
}
