// What the program's windows tell the user, written out once for every window test. The tests
// keep this copy apart from the program's own constants, so that a typo in the program fails
// them. Plain UTF-8 and no Qt: the user model's plain reference works in std::string.
#pragma once

#include <string>

namespace testsupport::texts {

// The editor.
inline constexpr const char* kAdded = "添加成功!";
inline constexpr const char* kModified = "修改成功!";
inline constexpr const char* kBlank = "题目或内容不能为空";
inline constexpr const char* kDuplicate = "该题目已经存在,请更改题目";
inline constexpr const char* kSavedAsNew =
    "这条笔记已被其他程序修改或删除，您的修改已另存为一条新笔记";
inline constexpr const char* kWriteFailed = "在添加过程中发生错误,请检查您的内容是否过多";
// Its second line, when SQLite's result code tells why the write failed.
inline constexpr const char* kBecauseReadOnly =
    "数据库文件或它所在的文件夹是只读的（写保护），无法写入。";
inline constexpr const char* kBecauseBusy = "另一个程序正在使用数据库文件，请稍后再试。";
inline constexpr const char* kBecauseDiskFull = "磁盘已满，请腾出空间后再试。";
inline constexpr const char* kBecauseDiskError = "读写磁盘时出错，请检查磁盘。";
inline std::string writeFailedBecause(const char* cause) {
    return std::string(kWriteFailed) + "\n" + cause;
}
// After the success of an add, a modify or a delete the disk failed once it was in the file.
inline constexpr const char* kDiskErrorAfterWrite =
    "这次写入已经保存在文件中，但磁盘在写入之后报告了一个错误，断电时它可能丢失。请检查磁盘。";

// The delete commands.
inline constexpr const char* kDeleted = "删除成功";
inline constexpr const char* kChangedElsewhere = "这条笔记已被其他程序修改，没有删除任何内容";
inline constexpr const char* kAllDeleted = "已经全部删除";
inline constexpr const char* kAskDeleteAll = "真的要全部删除吗?";
inline std::string askDelete(const std::string& title) {
    return "真的要删除\"" + title + "\"这个内容吗?";
}

// The search window.
inline constexpr const char* kNotFoundFromFirst = "查找完毕,尚未找到您所需的内容!";
inline constexpr const char* kNotFoundNext = "查找完毕,尚无您所需要的内容";
inline constexpr const char* kSearchFailed = "查找发生错误,请检查关键字是否有错";

// The main window: the close question, the count line, and the error box of a command run
// while the store holds no open table.
inline constexpr const char* kAskQuit = "真的要退出吗?";
inline std::string countLine(int count) {
    return "现在共有内容:" + std::to_string(count) + "条";
}
inline constexpr const char* kTableNotOpen = "表 c 没有打开.";

}  // namespace testsupport::texts
