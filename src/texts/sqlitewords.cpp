#include "sqlitewords.h"

#include <sqlite3.h>

#include "fileformat.h"

std::string sqliteFailureInWords(int resultCode, std::string_view sqliteMessage) {
    // The primary code: the extended ones say more than the user can act on.
    switch (resultCode & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "另一个程序正在使用它，请稍后再试";
        case SQLITE_NOTADB:
            return "它不是数据库文件（" + std::string(store::kNewNotesFileTool) +
                   " 可以新建一个空的笔记文件）";
        case SQLITE_CORRUPT:
            return "它已经损坏";
        case SQLITE_READONLY:
            return "它是只读的（写保护）";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "没有权限";
        case SQLITE_CANTOPEN:
            return "无法打开它";
        case SQLITE_FULL:
            return "磁盘已满";
        case SQLITE_IOERR:
            return "读写磁盘时出错";
        case SQLITE_NOMEM:
            return "内存不足";
        case SQLITE_INTERRUPT:
            return "操作被中断";
        case SQLITE_CONSTRAINT:
            // The file's own rule, often a trigger's message: its words are the file's.
            return "文件中的约束拒绝了这次写入（" + std::string(sqliteMessage) + "）";
        default:
            return "SQLite 报告了错误 " + std::to_string(resultCode) + "（" +
                   std::string(sqliteMessage) + "）";
    }
}
