// The list of a Jet file's tables, read from its system table MSysObjects into libmdb's
// catalog as libmdb's own reading does, but without each object's properties: nothing here
// needs them, and libmdb's parser of them loops for ever on damaged data, taking memory until
// the system has none (a record of length 0 in a file cut short).
#pragma once

#include "libmdb.h"

namespace importjet {

// False when MSysObjects cannot be read; the catalog is then empty.
bool readTableCatalog(MdbHandle* mdb);

}  // namespace importjet
