// For fuzz targets: the report handler that answers every failed check and report with Ignore.
#pragma once

#include "space/foundation/base/error_report.h"

namespace FuzzReports {

// Broken input is expected to fail checks and raise reports; the process carries on as after Ignore, so that
// the target goes on to the code after the report.
inline void IgnoreReport(int) {}

} // namespace FuzzReports
