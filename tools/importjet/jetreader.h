// Reads an Access/Jet file (Jet 3 or Jet 4) through libmdb, read-only. JetDatabase owns the
// libmdb handle and chooses how text is decoded into UTF-8: a Jet 3 file's text is in the
// code page its header names (or the one given), a Jet 4 file's in UTF-16. JetTable reads
// one table's fields and records in the file's order.
//
// Every failure is an ImportError naming the file, table or field: a missing or unreadable
// file, a file that is not a Jet database, an unknown character set, a field of a kind this
// tool cannot convert, a damaged record, and a table that yields fewer records than it
// declares (so that a damaged file is never half imported).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion.h"
#include "value.h"

namespace importjet {

struct JetField {
    std::string name;
    JetKind kind = JetKind::Text;
    int textSize = 0;  // characters, for Text
};

class JetTable;

class JetDatabase {
public:
    // charset: the iconv name of a Jet 3 file's code page, instead of the one its header
    // names; refused for a Jet 4 file, whose text is Unicode.
    JetDatabase(const std::string& path, const std::optional<std::string>& charset);
    ~JetDatabase();
    JetDatabase(const JetDatabase&) = delete;
    JetDatabase& operator=(const JetDatabase&) = delete;

    // The user's tables, in the file's order; system tables (MSys...) are left out.
    std::vector<std::string> userTables() const;
    // The table's name as the file spells it, matched without regard to letter case as
    // Access does; system tables too, when named. nullopt when there is none.
    std::optional<std::string> findTable(std::string_view name) const;

    JetTable openTable(const std::string& name);

private:
    struct Handle;  // libmdb's handle, whose header stays out of this one

    std::string path_;
    std::unique_ptr<Handle> handle_;
};

class JetTable {
public:
    ~JetTable();
    JetTable(JetTable&&) noexcept;
    JetTable& operator=(JetTable&&) = delete;
    JetTable(const JetTable&) = delete;
    JetTable& operator=(const JetTable&) = delete;

    const std::string& name() const noexcept;
    const std::vector<JetField>& fields() const noexcept;

    // Reads the next record into values, one per field; false after the last one.
    bool next(std::vector<Value>& values);
    // How many records the table's definition says it holds; for telling how far a copy is.
    long recordCount() const noexcept;

private:
    friend class JetDatabase;
    struct Reader;  // the libmdb table and what reading it needs
    explicit JetTable(std::unique_ptr<Reader> reader);

    std::unique_ptr<Reader> reader_;
};

}  // namespace importjet
