// newdb PATH: creates an empty notes file at PATH, with table c ("题目" VARCHAR(50),
// "内容" TEXT) and the counter the program keeps the number of notes in. Both fields are
// declared with text affinity, so a title such as "0123" stays text. An existing file is never
// overwritten. `newdb --help` tells how to use it; a word starting with "-" that it does not
// know is refused, lest a mistyped option become a file's name (`newdb -- -x.mdb` names a
// file "-x.mdb").
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "commandline.h"
#include "database.h"
#include "fileaccess.h"
#include "notesfile.h"
#include "storeerror.h"
#include "storefailurewords.h"
#include "systemerror.h"
#include "transaction.h"

namespace {

constexpr const char* kUsage =
    "用法：newdb 路径\n"
    "在“路径”处新建一个空的笔记文件（表 c，字段“题目”和“内容”），供 Ruxel备忘录 打开。\n"
    "已有的文件不会被覆盖。\n";

int createNotesFile(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::exists(
            std::filesystem::symlink_status(store::nativePath(path), ignored))) {
        std::cerr << "newdb：" << path << " 已经存在，没有改动它。\n";
        return 1;
    }
    // Made exclusively, so that two runs cannot both think they made it.
    if (const int failed = store::createNewFile(path); failed != 0) {
        std::cerr << "newdb：无法新建 " << path << "：" << commandline::systemErrorText(failed)
                  << "。\n";
        return 1;
    }
    try {
        store::Database database;
        database.open(path);
        // Table and counter together: a file is never left with one of them only.
        store::Transaction transaction(database);
        database.exec(store::createNotesTable().c_str());
        database.exec(store::createRowCounter().c_str());
        transaction.commit();
    } catch (const store::StoreError& failure) {
        std::cerr << "newdb：无法在 " << path << " 中建立表 c：" << storeFailureInWords(failure)
                  << "。\n";
        std::filesystem::remove(store::nativePath(path), ignored);
        return 1;
    }
    std::cout << "已新建空的笔记文件 " << path << "。\n";
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> words = commandline::utf8Arguments(argc, argv);
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    const bool endsOptions = !words.empty() && words[0] == "--";
    if (endsOptions) {
        words.erase(words.begin());
    }
    if (!endsOptions && words.size() == 1 && words[0].starts_with("-")) {
        std::cerr << "newdb：不认识的选项 " << words[0] << "。\n" << kUsage;
        return 2;
    }
    if (words.size() != 1) {
        std::cerr << kUsage;
        return 2;
    }
    return createNotesFile(words[0]);
}
