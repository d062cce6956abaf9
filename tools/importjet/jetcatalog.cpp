/*
 * Rebuilds the handle's catalog by reading MSysObjects as an ordinary table. A hand-made catalog
 * entry points libmdb at that table's fixed page, four columns are bound to buffers, and a row
 * that describes a table becomes a new entry in the handle's catalog. The catalog the handle held
 * before is freed first.
 */
#include "jetcatalog.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace importjet {

namespace {

// Where every Jet file keeps the definition of MSysObjects.
constexpr int kSystemObjectsPage = 2;
// Jet's object ids carry flags in their top byte; the rest is the table's definition page.
constexpr long kPageOfId = 0x00FFFFFF;
constexpr int kTypeWithoutFlags = 0x7F;

struct FreeTable {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

}  // namespace

bool readTableCatalog(MdbHandle* mdb) {
    mdb_free_catalog(mdb);
    mdb->catalog = g_ptr_array_new();
    mdb->num_catalog = 0;

    // Declared before the table that is read through it, so that it outlives that table.
    MdbCatalogEntry systemObjects{};
    systemObjects.mdb = mdb;
    systemObjects.object_type = MDB_TABLE;
    systemObjects.table_pg = kSystemObjectsPage;
    std::snprintf(systemObjects.object_name, sizeof(systemObjects.object_name), "%s",
                  "MSysObjects");

    // The bound buffers outlive the table that writes into them.
    std::vector<char> id(mdb->bind_size);
    std::vector<char> name(mdb->bind_size);
    std::vector<char> type(mdb->bind_size);
    std::vector<char> flags(mdb->bind_size);
    const std::unique_ptr<MdbTableDef, FreeTable> table(mdb_read_table(&systemObjects));
    if (!table || mdb_read_columns(table.get()) == nullptr) {
        return false;
    }
    // libmdb writes the bound columns as text, hence atoi() and atol() below.
    for (const auto& [column, buffer] :
         {std::pair{"Id", &id}, {"Name", &name}, {"Type", &type}, {"Flags", &flags}}) {
        if (mdb_bind_column_by_name(table.get(), const_cast<gchar*>(column), buffer->data(),
                                    nullptr) == -1) {
            return false;
        }
    }
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        const int objectType = std::atoi(type.data());
        if (objectType != MDB_TABLE) {
            continue;
        }
        // Allocated by GLib, as mdb_free_catalog() releases the entries the same way.
        auto* entry = static_cast<MdbCatalogEntry*>(g_malloc0(sizeof(MdbCatalogEntry)));
        entry->mdb = mdb;
        std::snprintf(entry->object_name, sizeof(entry->object_name), "%s", name.data());
        entry->object_type = objectType & kTypeWithoutFlags;
        // The id comes as a signed number: "-2147483643" ends in the bits 0x80000005, and the mask
        // leaves page 5.
        entry->table_pg = std::atol(id.data()) & kPageOfId;
        entry->flags = std::atol(flags.data());
        ++mdb->num_catalog;
        g_ptr_array_add(mdb->catalog, entry);
    }
    return true;
}

}  // namespace importjet
