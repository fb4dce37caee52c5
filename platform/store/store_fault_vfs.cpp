/*
 * Puts a layer between SQLite and its default VFS so that writes can be made to fail on demand.
 * installFaultVfs fills in a sqlite3_vfs whose pAppData points back at the StoreFaultVfs, and
 * registers it. shimOpen follows that pointer, opens the real file and hands SQLite the kShimIo
 * table, so later calls on the file arrive here and go on to the real one. shimWrite reads the
 * failure switches from the shared StoreFaultVfs at each write, so a change also reaches files
 * that are already open.
 */
#include "platform/store/store_fault_vfs.h"

namespace ll {
namespace {

// SQLite allocates szOsFile bytes per file: this struct first, then the real VFS's own file object
// directly behind it. `base` must stay the first member, because SQLite only holds a sqlite3_file*
// and the functions here cast it back to ShimFile*.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    StoreFaultVfs* shim;
};

sqlite3_file* realFile(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }
sqlite3_vfs* realVfs(sqlite3_vfs* vfs) { return static_cast<StoreFaultVfs*>(vfs->pAppData)->real; }

int shimClose(sqlite3_file* f) {
    sqlite3_file* r = realFile(f);
    return r->pMethods->xClose(r);
}
int shimRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* r = realFile(f);
    return r->pMethods->xRead(r, buffer, amount, offset);
}
int shimWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    StoreFaultVfs* shim = reinterpret_cast<ShimFile*>(f)->shim;
    // Checked before the room is touched, so a write refused by the switch uses none of it.
    if (shim->failWrites.load(std::memory_order_relaxed)) return SQLITE_FULL;
    // Takes the bytes out of `room` before writing, so two threads cannot both spend the same
    // ones. With room 100, a write of 60 leaves 40; another 60 is refused and leaves the 40, which
    // a write of 40 can still use. At 0 the limit still holds; only a negative value skips the
    // loop. A failed exchange reloads `room`, and the size is checked again.
    for (int64_t room = shim->room.load(); room >= 0;) {
        if (room < amount) return SQLITE_FULL;
        if (shim->room.compare_exchange_weak(room, room - amount)) break;
    }
    sqlite3_file* r = realFile(f);
    return r->pMethods->xWrite(r, buffer, amount, offset);
}
// Works even while writes are refused, and gives nothing back to `room`: the limit counts bytes
// written, not the size of the file.
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_file* r = realFile(f);
    return r->pMethods->xTruncate(r, size);
}
int shimSync(sqlite3_file* f, int flags) {
    sqlite3_file* r = realFile(f);
    return r->pMethods->xSync(r, flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) {
    sqlite3_file* r = realFile(f);
    return r->pMethods->xFileSize(r, size);
}
int shimLock(sqlite3_file* f, int level) {
    sqlite3_file* r = realFile(f);
    return r->pMethods->xLock(r, level);
}
int shimUnlock(sqlite3_file* f, int level) {
    sqlite3_file* r = realFile(f);
    return r->pMethods->xUnlock(r, level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out) {
    sqlite3_file* r = realFile(f);
    return r->pMethods->xCheckReservedLock(r, out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
    sqlite3_file* r = realFile(f);
    return r->pMethods->xFileControl(r, op, arg);
}
int shimSectorSize(sqlite3_file* f) {
    sqlite3_file* r = realFile(f);
    return r->pMethods->xSectorSize(r);
}
int shimDeviceCharacteristics(sqlite3_file* f) {
    sqlite3_file* r = realFile(f);
    return r->pMethods->xDeviceCharacteristics(r);
}
int shimShmMap(sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
    sqlite3_file* r = realFile(f);
    // kShimIo claims version 3 for each file, so SQLite may call this even when the real file has
    // only version 1 methods. Those tables end before xShmMap, and reading the pointer would run
    // past them.
    if (r->pMethods->iVersion < 2) return SQLITE_IOERR;
    return r->pMethods->xShmMap(r, page, pageSize, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* r = realFile(f);
    if (r->pMethods->iVersion < 2) return SQLITE_IOERR;
    return r->pMethods->xShmLock(r, offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) {
    sqlite3_file* r = realFile(f);
    if (r->pMethods->iVersion >= 2) r->pMethods->xShmBarrier(r);
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag) {
    sqlite3_file* r = realFile(f);
    // Without shared memory methods nothing can have been mapped, so there is nothing to undo and
    // this succeeds.
    if (r->pMethods->iVersion < 2) return SQLITE_OK;
    return r->pMethods->xShmUnmap(r, deleteFlag);
}
int shimFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    sqlite3_file* r = realFile(f);
    // A null pointer together with SQLITE_OK means that no mapping is available, and SQLite then
    // reads the page through xRead instead.
    if (r->pMethods->iVersion < 3) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return r->pMethods->xFetch(r, offset, amount, out);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    sqlite3_file* r = realFile(f);
    if (r->pMethods->iVersion < 3) return SQLITE_OK;
    return r->pMethods->xUnfetch(r, offset, p);
}

// Filled in by position, so the order must match sqlite3_io_methods exactly. One constant table
// serves all files; what differs per file lives in ShimFile.
const sqlite3_io_methods kShimIo = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = static_cast<StoreFaultVfs*>(vfs->pAppData);
    auto* shimFile = reinterpret_cast<ShimFile*>(file);
    // SQLite calls xClose only on a file whose pMethods is set. It stays null until the real open
    // has succeeded, so a failed open is never closed through the shim.
    shimFile->base.pMethods = nullptr;
    shimFile->real = reinterpret_cast<sqlite3_file*>(shimFile + 1);
    shimFile->real->pMethods = nullptr;
    shimFile->shim = shim;
    int rc = shim->real->xOpen(shim->real, name, shimFile->real, flags, outFlags);
    // A real VFS may set its methods even when the open fails, and the file must then still be
    // closed. SQLite sees null methods on the outer file and will not do it, so it happens here.
    if (shimFile->real->pMethods) {
        if (rc == SQLITE_OK)
            shimFile->base.pMethods = &kShimIo;
        else
            shimFile->real->pMethods->xClose(shimFile->real);
    }
    return rc;
}
// Like the forwarders below, passes the real VFS as the first argument and not `v`: the real
// functions look for their own data in the VFS they are given.
int shimDelete(sqlite3_vfs* v, const char* name, int syncDir) {
    return realVfs(v)->xDelete(realVfs(v), name, syncDir);
}
int shimAccess(sqlite3_vfs* v, const char* name, int flags, int* out) {
    return realVfs(v)->xAccess(realVfs(v), name, flags, out);
}
int shimFullPathname(sqlite3_vfs* v, const char* name, int size, char* out) {
    return realVfs(v)->xFullPathname(realVfs(v), name, size, out);
}
void* shimDlOpen(sqlite3_vfs* v, const char* name) { return realVfs(v)->xDlOpen(realVfs(v), name); }
void shimDlError(sqlite3_vfs* v, int size, char* out) { realVfs(v)->xDlError(realVfs(v), size, out); }
void (*shimDlSym(sqlite3_vfs* v, void* handle, const char* symbol))(void) {
    return realVfs(v)->xDlSym(realVfs(v), handle, symbol);
}
void shimDlClose(sqlite3_vfs* v, void* handle) { realVfs(v)->xDlClose(realVfs(v), handle); }
int shimRandomness(sqlite3_vfs* v, int size, char* out) {
    return realVfs(v)->xRandomness(realVfs(v), size, out);
}
int shimSleep(sqlite3_vfs* v, int micros) { return realVfs(v)->xSleep(realVfs(v), micros); }
int shimCurrentTime(sqlite3_vfs* v, double* out) { return realVfs(v)->xCurrentTime(realVfs(v), out); }
int shimGetLastError(sqlite3_vfs* v, int size, char* out) {
    return realVfs(v)->xGetLastError ? realVfs(v)->xGetLastError(realVfs(v), size, out) : 0;
}
int shimCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) {
    return realVfs(v)->xCurrentTimeInt64(realVfs(v), out);
}
int shimSetSystemCall(sqlite3_vfs* v, const char* name, sqlite3_syscall_ptr call) {
    return realVfs(v)->xSetSystemCall(realVfs(v), name, call);
}
sqlite3_syscall_ptr shimGetSystemCall(sqlite3_vfs* v, const char* name) {
    return realVfs(v)->xGetSystemCall(realVfs(v), name);
}
const char* shimNextSystemCall(sqlite3_vfs* v, const char* name) {
    return realVfs(v)->xNextSystemCall(realVfs(v), name);
}

} // namespace

// SQLite keeps pointers to `shim.vfs`, to the text of `shim.name` and, through pAppData, to `shim`
// itself. The struct must therefore stay at its address, with its name unchanged, until
// removeFaultVfs.
void installFaultVfs(StoreFaultVfs& shim) {
    static std::atomic<int> counter{0};
    shim.real = sqlite3_vfs_find(nullptr);
    if (!shim.real) return;
    shim.name = "ll-progress-" + std::to_string(counter.fetch_add(1));
    sqlite3_vfs& v = shim.vfs;
    // Promises no more than the real VFS has. With a real version of 2, the 64-bit clock below is
    // set but the system call functions stay null.
    v.iVersion = shim.real->iVersion < 3 ? shim.real->iVersion : 3;
    // Room for both parts of the file object that shimOpen lays out.
    v.szOsFile = static_cast<int>(sizeof(ShimFile)) + shim.real->szOsFile;
    v.mxPathname = shim.real->mxPathname;
    v.zName = shim.name.c_str();
    v.pAppData = &shim;
    v.xOpen = shimOpen;
    v.xDelete = shimDelete;
    v.xAccess = shimAccess;
    v.xFullPathname = shimFullPathname;
    v.xDlOpen = shimDlOpen;
    v.xDlError = shimDlError;
    v.xDlSym = shimDlSym;
    v.xDlClose = shimDlClose;
    v.xRandomness = shimRandomness;
    v.xSleep = shimSleep;
    v.xCurrentTime = shimCurrentTime;
    v.xGetLastError = shimGetLastError;
    if (v.iVersion >= 2) v.xCurrentTimeInt64 = shimCurrentTimeInt64;
    if (v.iVersion >= 3) {
        v.xSetSystemCall = shimSetSystemCall;
        v.xGetSystemCall = shimGetSystemCall;
        v.xNextSystemCall = shimNextSystemCall;
    }
    shim.registered = sqlite3_vfs_register(&v, 0) == SQLITE_OK;
}

void removeFaultVfs(StoreFaultVfs& shim) {
    // Takes the layer off SQLite's list only. Files still open keep their pointer to `shim`, so it
    // has to outlive them.
    if (shim.registered) sqlite3_vfs_unregister(&shim.vfs);
    shim.registered = false;
}

} // namespace ll
