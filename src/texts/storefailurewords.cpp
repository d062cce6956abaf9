/*
 * Turns a store failure into a Chinese sentence for the user, choosing the wording by its kind and
 * filling it from its facts. A failure that wraps another puts the inner one's words after a
 * colon, for which storeFailureInWords and why call each other down the chain of causes. SQLite's
 * own errors are left to sqliteFailureInWords.
 */
#include "storefailurewords.h"

#include <string_view>
#include <vector>

#include "dbpath.h"
#include "fileaccess.h"
#include "fileformat.h"
#include "notesfile.h"
#include "sqlitewords.h"
#include "storeerror.h"

namespace {

using store::Failure;

// "表 c".
std::string table() {
    return "表 " + std::string(store::kTableName);
}

// The separator goes only between names, so one name stands alone and an empty list gives an empty
// text.
std::string joined(const std::vector<std::string>& names, std::string_view separator) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : std::string(separator)) + name;
    }
    return text;
}

// A special file in the notes file's place.
const char* describe(store::SpecialFile kind) {
    switch (kind) {
        case store::SpecialFile::Folder:
            return "一个文件夹";
        case store::SpecialFile::Fifo:
            return "一个命名管道（FIFO）";
        case store::SpecialFile::CharacterDevice:
            return "一个字符设备";
        case store::SpecialFile::BlockDevice:
            return "一个块设备";
        case store::SpecialFile::Socket:
            return "一个套接字";
        // Shares the general wording below with a number that matches no enumerator, so the
        // function returns a text for whatever it is given.
        case store::SpecialFile::Other:
            break;
    }
    return "一个特殊文件";
}

// Whole seconds are shown as seconds and anything else in milliseconds: 5000 gives "5 秒", 1500
// gives "1500 毫秒".
std::string duration(std::int64_t milliseconds) {
    return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " 秒"
                                    : std::to_string(milliseconds) + " 毫秒";
}

std::string newFileAdvice() {
    return "（" + std::string(store::kNewNotesFileTool) + " 可以新建一个空的笔记文件）";
}

// Why a failure that came of another one happened: that one in words, or the failure from
// outside the store that it carries.
std::string why(const store::StoreError& failure) {
    // Without a cause the message is used as it stands, in whatever language it came.
    return failure.cause() != nullptr ? storeFailureInWords(*failure.cause())
                                      : failure.facts().message;
}

}  // namespace

std::string storeFailureInWords(const store::StoreError& failure) {
    // What facts.number means depends on the kind: a SpecialFile value, a time in milliseconds,
    // the largest number of notes, or the number of a row or field. Code that throws a kind must
    // fill the facts its case reads here.
    const store::FailureFacts& facts = failure.facts();
    const std::string file = "数据库文件 " + facts.path;
    // There is no default case, so a compiler that checks switches over enums can point out a kind
    // added without its words.
    switch (failure.kind()) {
        case Failure::Sqlite:
            return sqliteFailureInWords(facts.resultCode, facts.message);
        case Failure::FileMissing:
            return "找不到" + file;
        case Failure::SpecialFile:
            return file + " 是" + describe(static_cast<store::SpecialFile>(facts.number)) +
                   "，不是普通文件，无法打开";
        case Failure::JetFile:
            return file + " 是 Access/Jet 格式，需要先转换：" +
                   std::string(store::kJetImporterName) +
                   " 旧文件.mdb 新文件.mdb，再把新文件改名为 " +
                   std::string(store::kDatabaseFileName);
        case Failure::CannotOpen:
            // A cause of SQLITE_BUSY gives "无法打开数据库文件 …：另一个程序正在使用它，请稍后再试"; the "它" of the inner
            // sentence refers to the file named before the colon.
            return "无法打开" + file + "：" + why(failure);
        case Failure::CannotRead:
            return "无法读取" + file + "：" + why(failure);
        case Failure::NotDefensive:
            return "无法读取" + file + "：SQLite 不能以防御模式打开它";
        case Failure::StatementStopped:
            return "一条语句运行超过 " + duration(facts.number) +
                   "，已被停止（文件中可能有一个不会结束的触发器）。它没有写入任何内容，文件完好";
        case Failure::NoNotesTable:
            return file + " 中没有" + table();
        case Failure::NotATable:
            // The name here is the type SQLite reported, such as "view", not the name of a table.
            return file + " 中的 " + std::string(store::kTableName) + " 不是表，而是 " + facts.name;
        case Failure::WithoutRowid:
            return file + " 中的" + table() + " 没有 rowid（WITHOUT ROWID），无法使用";
        case Failure::RowidsShadowed:
            // The three names come from the list the schema reader tries, so the message cannot
            // drift from the check; it relies on that list having at least three entries.
            return file + " 中的" + table() + " 有名为 " + std::string(store::kRowidNames[0]) +
                   "、" + std::string(store::kRowidNames[1]) + " 和 " +
                   std::string(store::kRowidNames[2]) +
                   " 的字段，无法区分各条记录（SQLite 用这三个名字称呼行号）";
        case Failure::MissingNoteFields:
            // The first list holds the required fields that were not found, one or both of them;
            // the second holds every field the table does have, so the user can recognise the
            // file.
            return file + " 中的" + table() + " 没有字段 " + joined(facts.names, " 和 ") +
                   "，它的字段是：" + joined(facts.otherNames, "、") + "；它不是笔记表" +
                   newFileAdvice();
        case Failure::TooManyNotes:
            // The number is the limit, not how many notes the file has.
            return file + " 中的笔记多于本程序能显示的 " + std::to_string(facts.number) +
                   " 条，无法打开";
        case Failure::ConnectionClosed:
            return "数据库没有打开";
        case Failure::TableClosed:
            return table() + " 没有打开";
        case Failure::TableBusy:
            return table() + " 正忙";
        case Failure::NoSuchRow:
            // The number is shown unchanged, so whoever throws this decides whether counting
            // starts at 0 or 1.
            return "没有第 " + std::to_string(facts.number) + " 条记录";
        case Failure::NoSuchFieldNumber:
            return table() + " 没有第 " + std::to_string(facts.number) + " 号字段";
        case Failure::NoSuchField:
            return table() + " 没有字段 " + facts.name;
        case Failure::NothingPending:
            return "没有正在编辑的记录，不能给字段 " + facts.name + " 赋值";
        case Failure::NothingToDelete:
            return table() + " 中没有记录可以删除";
        case Failure::CannotWrite:
            return "无法写入" + file + "：" + why(failure);
        case Failure::ChangedBySchema:
            return "文件中的触发器或约束改变了这次写入所做的事，这次写入已经撤销，文件完好";
        case Failure::ChangedElsewhere:
            return "这条笔记已被其他程序修改，没有删除任何内容";
        case Failure::Replaced:
            return file +
                   " 已被另一个文件替换，没有写入任何内容。现在显示的是这个新的文件，请查看后再试";
        case Failure::ReplacedUnopenable:
            // The cause tells why the new file could not be opened, not why the write was given
            // up.
            return file + " 已被另一个文件替换或已被移走，没有写入任何内容。新的文件无法打开：" +
                   why(failure);
        case Failure::Stopped:
            return "已取消";
    }
    // Reached only when the kind matches no case above; the code and message are then the best
    // description left.
    return sqliteFailureInWords(facts.resultCode, facts.message);
}
