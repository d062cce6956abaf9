// import-jet's work from its arguments to its exit status, as its main() runs it, so that a
// test can run the tool itself in its own process: 0 when the import is done, 1 when it failed,
// 2 when the tool was misused; what it says goes to `out` and `err`. An interruption (Ctrl-C,
// SIGTERM, SIGHUP) is told on `err`, then thrown on as Interrupted, for main() to end as the
// signal would have. The target is moved into place through `folder`.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "folder.h"

namespace importjet {

int runImportJet(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
                 const Folder& folder);

}  // namespace importjet
