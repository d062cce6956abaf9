/*
 * Turns the exception of a failed write into a sentence for the user, chosen by the store's
 * classification of its cause.
 */
#include "writefailure.h"

#include "failurecause.h"
#include "storeerror.h"

QString writeFailureCause(const std::exception& failure) {
    // A null result means another exception type, which has no cause to classify.
    const auto* storeFailure = dynamic_cast<const store::StoreError*>(&failure);
    if (storeFailure == nullptr) {
        return {};
    }
    switch (store::failureCause(*storeFailure)) {
        case store::FailureCause::WriteProtected:
            return QStringLiteral("数据库文件或它所在的文件夹是只读的（写保护），无法写入。");
        case store::FailureCause::HeldByAnotherProgram:
            return QStringLiteral("另一个程序正在使用数据库文件，请稍后再试。");
        case store::FailureCause::DiskFull:
            return QStringLiteral("磁盘已满，请腾出空间后再试。");
        case store::FailureCause::DiskFailed:
            return QStringLiteral("读写磁盘时出错，请检查磁盘。");
        // Named instead of a default, so compiler switch warnings can catch an unhandled cause.
        case store::FailureCause::Unknown:
            break;
    }
    return {};
}
