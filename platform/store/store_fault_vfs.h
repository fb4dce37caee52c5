#pragma once
// The progress store's test-only fault layer: a thin SQLite file-system layer (VFS) over the
// default one. It only forwards, except that a write reports a full disk while `failWrites` is on
// or once `room` bytes have been written, so tests and scenarios see SQLite's real failure path
// (the store's setWriteFailureForTesting and setDiskRoomForTesting). Each store has a layer of
// its own, registered under a name of its own and never as the default.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace ll {

struct StoreFaultVfs {
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    std::string name;   // what sqlite3_open_v2 is given to open a file through the layer
    std::atomic<bool> failWrites{false};
    // Bytes the disk still takes before it is full; negative: no limit.
    std::atomic<int64_t> room{-1};
    bool registered = false;
};

// Registers `shim` over the default VFS; `registered` tells whether that worked.
void installFaultVfs(StoreFaultVfs& shim);
// Unregisters it again (nothing when it was never registered).
void removeFaultVfs(StoreFaultVfs& shim);

} // namespace ll
