// The one X session of a run of the display tests: started by main() before the first test,
// stopped after the last.
#pragma once

#include "xsession.h"

namespace display {

const XSession& session();

}  // namespace display
