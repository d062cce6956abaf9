/*
 * Opens a Jet file through libmdb and gives one table's records as typed values. JetDatabase
 * checks the path, opens the file, sets the text's character set and reads the catalog, in that
 * order, as later steps rest on earlier ones. openTable() builds a Reader with the table's
 * definition, fields and buffers; JetTable::next() then fetches a record, takes it apart and
 * converts its fields through readField(). A JetTable borrows the database's libmdb handle, so the
 * JetDatabase must outlive it.
 */
#include "jetreader.h"

#include "libmdb.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "fileaccess.h"
#include "fileformat.h"
#include "foldedname.h"
#include "importerror.h"
#include "jetcatalog.h"
#include "jetcharset.h"
#include "systemerror.h"

namespace importjet {

namespace {

// A row's start on its page without the flags libmdb keeps in the upper bits.
constexpr int kRowOffsetMask = 0x1fff;
// A long value's length in its 12-byte header, without the flags that say where it is kept.
constexpr std::uint32_t kLongValueLengthMask = 0x3fffffff;

// A special file in the source's place, in words for the message that refuses it.
const char* describe(store::SpecialFile kind) {
    switch (kind) {
        case store::SpecialFile::Folder:
            return "文件夹";
        case store::SpecialFile::Fifo:
            return "FIFO（命名管道）";
        case store::SpecialFile::CharacterDevice:
            return "字符设备";
        case store::SpecialFile::BlockDevice:
            return "块设备";
        case store::SpecialFile::Socket:
            return "套接字";
        case store::SpecialFile::Other:
            break;
    }
    return "特殊文件";
}

// Only a regular file is read: opening a FIFO waits for a writer, for ever.
void checkSource(const std::string& path) {
    std::error_code error;
    // status() follows links, so a link whose target is gone is reported as missing too.
    if (!std::filesystem::exists(std::filesystem::status(store::nativePath(path), error))) {
        throw ImportError(path + " 不存在");
    }
    if (const std::optional<store::SpecialFile> special = store::specialFileAt(path)) {
        throw ImportError(path + " 是" + describe(*special) + "，不是数据库文件");
    }
    // Opened only to learn the system's reason when the file cannot be read; nothing is read from
    // this stream.
    std::ifstream file(store::nativePath(path), std::ios::binary);
    if (!file) {
        throw ImportError("无法读取 " + path + "：" + commandline::systemErrorText(errno));
    }
    switch (store::fileFormatOf(path)) {
        case store::FileFormat::Jet:
            return;
        case store::FileFormat::Sqlite:
            throw ImportError(path +
                              " 不是 Access/Jet 数据库，而已经是 SQLite 数据库："
                              "程序可以直接打开它，不必转换");
        case store::FileFormat::Other:
            throw ImportError(path + " 不是 Access/Jet 数据库");
    }
}

// Jet writes its files a page at a time: one that ends inside a page was cut short (a copy or
// a download that stopped), and libmdb would read what is missing as if it were there.
void requireWholePages(const std::string& path, std::uint64_t pageSize) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(store::nativePath(path), error);
    // With pages of 4096 bytes, a file of 10000 bytes has 1808 left over and is refused. A size
    // that cannot be found out is let pass, and a page size of 0 is kept out of the division.
    if (!error && pageSize != 0 && size % pageSize != 0) {
        throw ImportError(path + " 不完整：它在一页的中间结束（" + std::to_string(size) +
                          " 个字节，不是 " + std::to_string(pageSize) +
                          " 的整数倍），可能复制或下载时被截断了");
    }
}

// For nullopt, openTable() refuses the whole table rather than leave the field out.
std::optional<JetKind> kindOf(int mdbType) {
    switch (mdbType) {
        case MDB_BOOL:
            return JetKind::Boolean;
        case MDB_BYTE:
            return JetKind::Byte;
        case MDB_INT:
            return JetKind::Integer;
        case MDB_LONGINT:
            return JetKind::LongInteger;
        case MDB_MONEY:
            return JetKind::Currency;
        case MDB_FLOAT:
            return JetKind::Single;
        case MDB_DOUBLE:
            return JetKind::Double;
        case MDB_DATETIME:
            return JetKind::DateTime;
        case MDB_BINARY:
            return JetKind::Binary;
        case MDB_TEXT:
            return JetKind::Text;
        case MDB_OLE:
            return JetKind::Ole;
        case MDB_MEMO:
            return JetKind::Memo;
        case MDB_REPID:
            return JetKind::Guid;
        case MDB_NUMERIC:
            return JetKind::Decimal;
        default:
            return std::nullopt;  // attachments and multi-valued fields of later versions
    }
}

// The bytes' value as an unsigned little-endian number.
std::uint64_t littleEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    // Starts at the last byte, the most significant: 34 12 gives 0x12 first, then 0x1234. The
    // result holds at most 8 bytes.
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// The pointers are borrowed from the handle's catalog and last as long as it does. System tables
// are among them; userTables() filters those out.
std::vector<MdbCatalogEntry*> tableEntries(MdbHandle* mdb) {
    std::vector<MdbCatalogEntry*> entries;
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE) {
            entries.push_back(entry);
        }
    }
    return entries;
}

}  // namespace

// Owns the libmdb handle. When JetDatabase's constructor throws after mdb_open(), this member is
// already built and is still destroyed, so the file is closed then too.
struct JetDatabase::Handle {
    MdbHandle* mdb = nullptr;

    Handle() = default;
    ~Handle() {
        if (mdb != nullptr) {
            mdb_close(mdb);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// The state behind a JetTable: mdb is borrowed from the JetDatabase, table is owned.
// longValueBuffers has an entry for each column, left empty unless the column is Memo or OLE.
// libmdb keeps the addresses of the filled ones, so these must not be resized once bound.
struct JetTable::Reader {
    struct FreeTable {
        void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
    };

    MdbHandle* mdb = nullptr;
    std::string path;
    std::string name;
    std::unique_ptr<MdbTableDef, FreeTable> table;
    std::vector<JetField> fields;
    // libmdb reads long values (Memo, OLE) in chunks into the column's bound buffer.
    std::vector<std::vector<char>> longValueBuffers;
    // Includes the record at hand, so messages count from 1; at the end of the scan it is compared
    // with the count in the table's definition.
    unsigned long recordsRead = 0;

    MdbColumn* column(std::size_t index) const {
        return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index));
    }
    Value readField(const MdbField& cracked);
    std::string readLongValue(std::size_t index, const unsigned char* header);
    std::string decodeText(const char* bytes, std::size_t size) const;
    // Lies past the end of the list of fields, so that failRecord() names no field.
    static constexpr std::size_t kWholeRecord = static_cast<std::size_t>(-1);
    [[noreturn]] void failRecord(std::size_t index, const std::string& problem) const;
};

JetDatabase::JetDatabase(const std::string& path, const std::optional<std::string>& charset)
    : path_(path), handle_(std::make_unique<Handle>()) {
    checkSource(path);
    handle_->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (handle_->mdb == nullptr) {
        throw ImportError(path + " 看起来是 Access/Jet 数据库，但无法读取，可能已经损坏");
    }
    MdbHandle* mdb = handle_->mdb;
    // Possible only now: the page size differs between Jet versions, and libmdb finds it out when
    // it opens the file.
    requireWholePages(path, mdb->fmt->pg_size);

    readTextAsUtf8(mdb, charset, path);

    if (!readTableCatalog(mdb)) {
        throw ImportError("无法读取 " + path + " 中的表的列表，文件可能已经损坏");
    }
}

// Defaulted here, where Handle is complete, as unique_ptr needs that to delete it.
JetDatabase::~JetDatabase() = default;

std::vector<std::string> JetDatabase::userTables() const {
    std::vector<std::string> names;
    for (MdbCatalogEntry* entry : tableEntries(handle_->mdb)) {
        if (mdb_is_user_table(entry)) {
            names.emplace_back(entry->object_name);
        }
    }
    return names;
}

// Searches system tables as well and returns the catalog's own spelling. openTable() needs that
// spelling, because it compares names exactly. names and entries keep the same order, so an index
// into one fits the other.
std::optional<std::string> JetDatabase::findTable(std::string_view name) const {
    const auto entries = tableEntries(handle_->mdb);
    std::vector<std::string_view> names;
    for (const MdbCatalogEntry* entry : entries) {
        names.emplace_back(entry->object_name);
    }
    if (const auto found = indexOfName(names, name)) {
        return entries[*found]->object_name;
    }
    return std::nullopt;
}

JetTable JetDatabase::openTable(const std::string& name) {
    MdbHandle* mdb = handle_->mdb;
    MdbCatalogEntry* found = nullptr;
    for (MdbCatalogEntry* entry : tableEntries(mdb)) {
        if (entry->object_name == name) {
            found = entry;
        }
    }
    const std::string where = path_ + " 中的表 " + name;
    if (found == nullptr) {
        throw ImportError(path_ + " 中没有表 " + name);
    }
    auto reader = std::make_unique<JetTable::Reader>();
    reader->mdb = mdb;
    reader->path = path_;
    reader->name = name;
    reader->table.reset(mdb_read_table(found));
    if (!reader->table || mdb_read_columns(reader->table.get()) == nullptr) {
        throw ImportError("无法读取 " + where + " 的定义，文件可能已经损坏");
    }
    MdbTableDef* table = reader->table.get();
    // libmdb copies a long value's chunk from a page into this buffer, so it must hold at least a
    // page.
    const std::size_t bufferSize = std::max<std::size_t>(mdb->bind_size, MDB_PGSIZE);
    reader->longValueBuffers.resize(table->num_cols);
    for (std::size_t i = 0; i < table->num_cols; ++i) {
        MdbColumn* column = reader->column(i);
        const auto kind = kindOf(column->col_type);
        if (!kind) {
            throw ImportError(where + " 的字段 " + std::string(column->name) +
                              " 的类型无法转换（附件或多值字段，libmdb 类型 " +
                              std::to_string(column->col_type) + "）");
        }
        // Jet 4 counts a text field's size in bytes of UTF-16.
        const int textSize = IS_JET3(mdb) ? column->col_size : column->col_size / 2;
        // For a Jet 4 text field, a column size of 100 bytes is thus recorded as 50.
        reader->fields.push_back(JetField{column->name, *kind, textSize});
        if (*kind == JetKind::Memo || *kind == JetKind::Ole) {
            auto& buffer = reader->longValueBuffers[i];
            buffer.resize(bufferSize);
            // Columns are numbered from 1 here, but from 0 in the Reader's lists. The other kinds
            // need no binding, as readField() takes them from the page itself.
            mdb_bind_column(table, static_cast<int>(i) + 1, buffer.data(), nullptr);
        }
    }
    mdb_rewind_table(table);
    return JetTable(std::move(reader));
}

JetTable::JetTable(std::unique_ptr<Reader> reader) : reader_(std::move(reader)) {}
JetTable::~JetTable() = default;
// The table moved from has no Reader left, so its other methods must not be called.
JetTable::JetTable(JetTable&&) noexcept = default;

const std::string& JetTable::name() const noexcept {
    return reader_->name;
}

const std::vector<JetField>& JetTable::fields() const noexcept {
    return reader_->fields;
}

// The count in the table's definition, known before a record is read; next() checks at the end
// that the scan has reached it.
long JetTable::recordCount() const noexcept {
    return static_cast<long>(reader_->table->num_rows);
}

// Fills values in the order of fields(), replacing what they held, and returns false after the
// last record. Records must be taken in sequence: the page and the row number that libmdb keeps
// from the fetch are used again below.
bool JetTable::next(std::vector<Value>& values) {
    Reader& r = *reader_;
    MdbTableDef* table = r.table.get();
    if (!mdb_fetch_row(table)) {
        // libmdb ends a scan quietly on a page it cannot read.
        if (r.recordsRead != table->num_rows) {
            throw ImportError(r.path + " 中的表 " + r.name + " 有 " +
                              std::to_string(table->num_rows) + " 条记录，只能读出 " +
                              std::to_string(r.recordsRead) + " 条，文件可能已经损坏");
        }
        return false;
    }
    ++r.recordsRead;
    // The record just fetched, taken apart again for what libmdb does not keep: which of
    // its fields are NULL, and where each field's bytes are.
    int start = 0;
    std::size_t size = 0;
    // mdb_fetch_row() has already moved cur_row past the row it read, hence the - 1.
    if (mdb_find_row(r.mdb, static_cast<int>(table->cur_row) - 1, &start, &size) != 0) {
        r.failRecord(Reader::kWholeRecord, "在它的页上找不到");
    }
    std::array<MdbField, MDB_MAX_COLS> cracked{};
    // The mask leaves the offset alone: 0x4FA0 becomes 0x0FA0.
    const int count = mdb_crack_row(table, start & kRowOffsetMask, size, cracked.data());
    if (count != static_cast<int>(table->num_cols)) {
        r.failRecord(Reader::kWholeRecord, "无法分解为各个字段");
    }
    values.assign(table->num_cols, Value{});
    for (int i = 0; i < count; ++i) {
        // Placed by the column's number, not by its position in cracked; at() throws for a number
        // beyond the table's columns.
        values.at(static_cast<std::size_t>(cracked[i].colnum)) = r.readField(cracked[i]);
    }
    return true;
}

// Converts one field from its bytes in mdb->pg_buf, so the record's page must still be loaded
// there. The order of the tests matters: Boolean comes before NULL, as its value is the NULL bit,
// and the bounds are checked before the bytes are used.
Value JetTable::Reader::readField(const MdbField& cracked) {
    const auto index = static_cast<std::size_t>(cracked.colnum);
    const JetKind kind = fields.at(index).kind;
    // Jet keeps a Yes/No field in the row's NULL bitmap: set means Yes.
    if (kind == JetKind::Boolean) {
        return std::int64_t{cracked.is_null ? 0 : 1};
    }
    if (cracked.is_null) {
        return std::monostate{};
    }
    // On a page of 4096 bytes, a field of 10 bytes at 4090 would end at 4100 and is refused.
    if (cracked.start < 0 || cracked.siz < 0 ||
        cracked.start + cracked.siz > static_cast<int>(mdb->fmt->pg_size)) {
        failRecord(index, "超出了它所在的页");
    }
    const unsigned char* bytes = mdb->pg_buf + cracked.start;
    const auto size = static_cast<std::size_t>(cracked.siz);
    // Called before a kind of fixed size is read, so that a short field is reported instead of
    // being read with its neighbour's bytes. A longer field is accepted.
    const auto require = [&](std::size_t needed) {
        if (size < needed) {
            failRecord(index, "只有 " + std::to_string(size) + " 个字节，应有 " +
                                  std::to_string(needed) + " 个");
        }
    };
    switch (kind) {
        case JetKind::Boolean:
            break;
        case JetKind::Byte:
            require(1);
            return std::int64_t{bytes[0]};
        case JetKind::Integer:
            require(2);
            // Narrowed to the signed type before it is widened: the bytes FF FF are 65535 as read,
            // and -1 after the cast.
            return std::int64_t{static_cast<std::int16_t>(littleEndian(bytes, 2))};
        case JetKind::LongInteger:
            require(4);
            return std::int64_t{static_cast<std::int32_t>(littleEndian(bytes, 4))};
        case JetKind::Currency:
            require(8);
            // Handed on as the stored whole number, not by way of a double, which could not hold
            // every 64-bit value exactly.
            return exactNumber(currencyText(static_cast<std::int64_t>(littleEndian(bytes, 8))));
        case JetKind::Single:
            require(4);
            // The four bytes are the float's bits: 0x3F800000 is 1.0, where a numeric cast would
            // give 1065353216.
            return floatingValue(singleValue(
                std::bit_cast<float>(static_cast<std::uint32_t>(littleEndian(bytes, 4)))));
        case JetKind::Double:
            require(8);
            return floatingValue(std::bit_cast<double>(littleEndian(bytes, 8)));
        case JetKind::DateTime: {
            require(8);
            const double days = std::bit_cast<double>(littleEndian(bytes, 8));
            if (auto text = dateText(days)) {
                return *std::move(text);
            }
            return floatingValue(days);  // no date Jet allows: kept as it is stored
        }
        case JetKind::Binary:
            return Blob{std::string(reinterpret_cast<const char*>(bytes), size)};
        case JetKind::Text:
            return decodeText(reinterpret_cast<const char*>(bytes), size);
        case JetKind::Memo: {
            // The chunks are joined before decoding, so that a character divided between two of
            // them is decoded whole. A size of 0 has no header to follow and gives empty text, not
            // NULL.
            const std::string encoded = size == 0 ? std::string() : readLongValue(index, bytes);
            return decodeText(encoded.data(), encoded.size());
        }
        case JetKind::Ole:
            return Blob{size == 0 ? std::string() : readLongValue(index, bytes)};
        case JetKind::Guid: {
            require(16);
            std::array<unsigned char, 16> guid{};
            std::memcpy(guid.data(), bytes, guid.size());
            return guidText(guid);
        }
        case JetKind::Decimal: {
            require(17);
            MdbColumn* decimal = column(index);
            // libmdb reads the number from its page buffer, so it is given the offset and not the
            // bytes. The string it allocates is released with g_free(), also when exactNumber()
            // throws.
            const std::unique_ptr<char, decltype(&g_free)> text(
                mdb_numeric_to_string(mdb, cracked.start, decimal->col_scale, decimal->col_prec),
                g_free);
            return exactNumber(text.get());
        }
    }
    return std::monostate{};
}

// Gathers a Memo or OLE value that libmdb delivers in chunks through the column's bound buffer.
// The header is copied out first, so that it stays the same while libmdb loads the value's other
// pages.
std::string JetTable::Reader::readLongValue(std::size_t index, const unsigned char* header) {
    std::array<char, MDB_MEMO_OVERHEAD> pointer{};
    std::memcpy(pointer.data(), header, pointer.size());
    // The bytes 10 00 00 80 read as 0x80000010, and the mask leaves a length of 16.
    const std::uint64_t declared = littleEndian(header, 4) & kLongValueLengthMask;
    const std::vector<char>& buffer = longValueBuffers.at(index);
    MdbColumn* longColumn = column(index);

    std::string value;
    value.reserve(declared);
    std::size_t chunk = mdb_ole_read(mdb, longColumn, pointer.data(), buffer.size());
    // A chunk of 0 ends the value, and one larger than the buffer is not accepted. For 5000
    // declared bytes in chunks of 4000 and 1000, the loop runs twice and stops at the declared
    // length without asking for a third.
    while (chunk > 0 && chunk <= buffer.size()) {
        value.append(buffer.data(), chunk);
        if (value.size() >= declared) {
            break;
        }
        chunk = mdb_ole_read_next(mdb, longColumn, pointer.data());
    }
    // Too many bytes are refused like too few, so a value whose chunks do not add up to its
    // header's length is never returned.
    if (value.size() != declared) {
        failRecord(index, "只能读出一部分（" + std::to_string(declared) + " 个字节中的 " +
                              std::to_string(value.size()) + " 个）");
    }
    return value;
}

// Turns text in the source's encoding into UTF-8 with what readTextAsUtf8() has set up on the
// handle, which must therefore have run before.
std::string JetTable::Reader::decodeText(const char* bytes, std::size_t size) const {
    if (size == 0) {
        return {};
    }
    // Room for the longest UTF-8 that size bytes in any of the source's encodings make.
    std::string text(size * 4 + 16, '\0');
    const int length = mdb_unicode2ascii(mdb, bytes, size, text.data(), text.size());
    // Cuts the buffer to what was written: 10 bytes get room for 56, of which perhaps 5 are used.
    // A negative length counts as 0.
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

void JetTable::Reader::failRecord(std::size_t index, const std::string& problem) const {
    const std::string field = index < fields.size() ? "的字段 " + fields[index].name + " " : "";
    throw ImportError(path + " 中的表 " + name + " 的第 " + std::to_string(recordsRead) +
                      " 条记录" + field + problem + "，文件可能已经损坏");
}

}  // namespace importjet
