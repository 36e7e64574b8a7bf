// The capture database's files reach the disk through a thin layer over SQLite's
// own file layer that honours the file layer's injected faults (sys::Fault), so
// that a test can give the database a full disk, which it cannot make otherwise.
#pragma once

namespace orvane {

// The name of that layer for sqlite3_open_v2, registered on first use; it does
// exactly what SQLite's default layer does while no fault is set.
const char* faultAwareVfs();

}  // namespace orvane
