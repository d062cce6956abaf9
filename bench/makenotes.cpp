// makenotes PATH COUNT: fills the empty notes file at PATH (as newdb makes it) with COUNT
// generated notes, in one transaction, for the benchmarks. The notes come from a fixed seed
// and note i is the same in every file, so a smaller file is the start of a larger one.
// Titles mix Chinese words and ASCII and stay within 50 GBK bytes (25 Chinese characters);
// contents run from a few hundred to about four thousand bytes, lines joined by CR LF.
// Fails, with SQLite's message, on a file that is not an empty notes file or cannot be
// written; a failed run leaves the file without notes (the transaction rolls back).
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "database.h"
#include "statement.h"
#include "storeerror.h"
#include "transaction.h"

namespace {

constexpr std::uint64_t kSeed = 0x4e6f746573u;  // fixed: the files are the same on every run
constexpr std::size_t kTitleMaxGbkBytes = 50;
constexpr double kContentMinBytes = 200;
constexpr double kContentMaxBytes = 4000;

constexpr const char* kInsertNote = R"sql(INSERT INTO c ("题目", "内容") VALUES (?, ?))sql";
constexpr const char* kCountNotes = "SELECT count(*) FROM c";

// The benchmarks' no-match keyword starts with 火星: no word below may contain it.
constexpr std::string_view kWords[] = {
    "会议", "记录", "项目", "计划", "学习",   "笔记", "读书",   "工作", "总结", "购物", "清单",
    "旅行", "日记", "想法", "问题", "解决",   "方案", "数据库", "备份", "密码", "提醒", "生日",
    "电话", "地址", "客户", "需求", "设计",   "测试", "发布",   "版本", "周报", "月报", "预算",
    "报销", "合同", "面试", "课程", "作业",   "考试", "菜谱",   "健身", "电影", "音乐", "书单",
    "随笔", "灵感", "待办", "事项", "服务器", "配置", "部署",   "网络", "安全", "接口", "文档",
    "翻译", "英语", "单词", "语法", "历史",   "经济", "市场",   "销售", "财务", "报表", "季度",
    "目标", "进度", "风险", "质量", "改进",   "流程", "培训",   "团队", "同事", "朋友", "家人",
    "孩子", "学校", "医院", "银行", "保险",   "房租", "水电",   "快递", "天气", "周末", "假期",
    "春节", "中秋", "早上", "下午", "明天",   "上周", "今年",   "重要",
};
constexpr std::string_view kConnectors[] = {
    "的",   "和",   "要",   "在",   "把",   "已经", "还没有", "需要",
    "可以", "不要", "先",   "再",   "关于", "以及", "或者",   "因为",
    "所以", "但是", "如果", "然后", "记得", "准备", "安排",   "检查",
};
constexpr std::string_view kAsciiWords[] = {
    "Qt",     "SQLite",   "C++",   "TODO",    "OK",       "email",  "Linux", "git",
    "commit", "review",   "build", "release", "meeting",  "notes",  "draft", "v2.1",
    "PDF",    "Excel",    "Word",  "WiFi",    "password", "backup", "API",   "bug",
    "fix",    "deadline", "plan",  "budget",  "report",   "Python", "HTTP",  "server",
};
constexpr std::string_view kClauseEnds[] = {"，", "，", "、", "；", "：", " "};
constexpr std::string_view kSentenceEnds[] = {"。", "。", "！", "？"};

// xoshiro256** seeded by splitmix64: the same numbers on every platform and library.
class Random {
public:
    explicit Random(std::uint64_t seed) {
        for (auto& word : state_) {
            seed += 0x9E3779B97F4A7C15u;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
            word = z ^ (z >> 31);
        }
    }

    std::uint64_t next() {
        const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

    // A number in [0, bound); the bias of the remainder is far too small to matter here.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }

    // A number in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    template <typename Array>
    std::string_view pick(const Array& choices) {
        return choices[below(std::size(choices))];
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<std::uint64_t, 4> state_{};
};

// Width of UTF-8 text in GBK: one byte for ASCII, two for each Chinese character.
std::size_t gbkWidth(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            width += 1;
        } else if ((byte & 0xC0) != 0x80) {
            width += 2;
        }
    }
    return width;
}

void appendNumber(std::string& text, std::uint64_t number) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    text.append(digits.data(), end);
}

// A title such as "项目周报 Qt 第 1234 篇": words, now and then an ASCII word or a date, and
// the note's number, which keeps every title unique as the program's editor does.
std::string makeTitle(Random& random, std::uint64_t number) {
    std::string suffix = random.below(2) == 0 ? " #" : " 第";
    appendNumber(suffix, number);
    if (suffix[1] != '#') {
        suffix += "篇";
    }
    std::string title;
    const std::size_t words = 1 + random.below(5);
    for (std::size_t i = 0; i < words; ++i) {
        std::string next(random.pick(kWords));
        switch (random.below(6)) {
            case 0:
                next.insert(0, 1, ' ').insert(0, random.pick(kAsciiWords));
                if (!title.empty()) {
                    next.insert(0, 1, ' ');
                }
                break;
            case 1:
                next += random.pick(kConnectors);
                break;
            default:
                break;
        }
        if (gbkWidth(title) + gbkWidth(next) + gbkWidth(suffix) > kTitleMaxGbkBytes) {
            break;
        }
        title += next;
    }
    return title + suffix;
}

void appendClause(Random& random, std::string& text) {
    const std::size_t words = 2 + random.below(5);
    for (std::size_t i = 0; i < words; ++i) {
        switch (random.below(8)) {
            case 0:
                text += ' ';
                text += random.pick(kAsciiWords);
                text += ' ';
                break;
            case 1:
                appendNumber(text, random.below(10000));
                break;
            case 2:
            case 3:
                text += random.pick(kConnectors);
                break;
            default:
                text += random.pick(kWords);
                break;
        }
    }
}

// Sentences of clauses, a few to a line, until the note reaches a length drawn evenly on a
// log scale between the bounds: most notes are short, some run to thousands of bytes.
std::string makeContent(Random& random) {
    const double logMin = std::log(kContentMinBytes);
    const double logMax = std::log(kContentMaxBytes);
    const auto target =
        static_cast<std::size_t>(std::exp(logMin + random.unit() * (logMax - logMin)));
    std::string content;
    content.reserve(target + 128);
    while (content.size() < target) {
        const std::size_t clauses = 1 + random.below(3);
        for (std::size_t i = 0; i < clauses; ++i) {
            appendClause(random, content);
            content += i + 1 < clauses ? random.pick(kClauseEnds) : random.pick(kSentenceEnds);
        }
        if (random.below(3) == 0 && content.size() < target) {
            content += "\r\n";
        }
    }
    return content;
}

void requireEmptyTable(store::Database& db, const std::string& path) {
    store::Statement count(db.handle(), kCountNotes);
    if (!count.step() || count.int64(0) != 0) {
        throw std::runtime_error(path + " already holds notes; makenotes fills an empty file");
    }
}

void fillNotes(const std::string& path, std::uint64_t count) {
    store::Database db;
    db.open(path);
    requireEmptyTable(db, path);
    store::Statement insert(db.handle(), kInsertNote);
    Random random(kSeed);
    store::Transaction transaction(db);
    for (std::uint64_t i = 0; i < count; ++i) {
        insert.bind(1, makeTitle(random, i + 1));
        insert.bind(2, makeContent(random));
        try {
            insert.run();
        } catch (const store::StoreError& failure) {
            throw std::runtime_error("cannot insert note " + std::to_string(i + 1) + ": " +
                                     failure.what());
        }
    }
    transaction.commit();
}

bool parseCount(std::string_view text, std::uint64_t& count) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc{} && end == text.data() + text.size() && count > 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::uint64_t count = 0;
    if (argc != 3 || !parseCount(argv[2], count)) {
        std::cerr << "usage: makenotes PATH COUNT\n"
                     "  fills the empty notes file at PATH (made by newdb) with COUNT > 0 notes\n";
        return 2;
    }
    try {
        fillNotes(argv[1], count);
    } catch (const std::exception& failure) {
        std::cerr << "makenotes: " << failure.what() << '\n';
        return 1;
    }
    std::cout << "makenotes: " << count << " notes written to " << argv[1] << '\n';
    return 0;
}
