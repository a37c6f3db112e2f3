// Test hook of the whole-file save: runs after the temporary file is written and flushed, before the
// rename. Tests only.
#pragma once

namespace Platform {

// The hook returns whether the save goes on; false makes it fail as a refused rename would. Null removes it.
void SetAtomicWriteHook(bool (*hook)());

}  // namespace Platform
