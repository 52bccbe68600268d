/*
 * Puts a layer between SQLite and its default file layer that forwards each call and can return an
 * I/O error in its place. Opening a file builds a wrapper around the real one, and the wrapper's
 * method table sends later calls through the functions here. Writes, syncs and locks ask
 * shouldFail first, which counts them against the armed fault. That fault lives in one state for
 * the whole process, shared by all files and connections, so only one can be armed at a time and
 * just one FaultyFiles should exist at once.
 */
#include "faulty_vfs.h"

#include <cstring>
#include <stdexcept>

namespace korva::testing {
namespace {

// The armed fault and its progress: count rises with each operation of the armed kind, and fired
// stays set from the failure until the next arm() or a new layer.
struct State {
    Fault kind = Fault::None;
    int nth = 0;
    int count = 0;
    bool fired = false;
};
State state;

sqlite3_vfs* realVfs = nullptr;
// SQLite keeps the pointer it is given at registration, so this object has static storage.
sqlite3_vfs faultyVfs;

// True when this operation is the one to fail (or a write after a failed one).
bool shouldFail(Fault kind) {
    // Operations of another kind leave the count alone, so arm(Sync, 2) means the second sync
    // however many writes come between.
    if (state.kind != kind) return false;
    // Tested before the count goes up, so writes refused after the first failure are not counted.
    if (state.fired && kind == Fault::Write) return true;
    // With nth = 2 the first call makes count 1 and passes, and the second makes it 2 and fails. A
    // third sync or lock makes it 3 and passes again.
    if (++state.count != state.nth) return false;
    state.fired = true;
    return true;
}

struct File {
    // Must stay the first member: SQLite only knows a sqlite3_file pointer, and realOf casts that
    // same address back to File.
    sqlite3_file base;
    sqlite3_file* real;  // the default layer's file, allocated right behind
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int xClose(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
    return realOf(f)->pMethods->xRead(realOf(f), p, n, off);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    // Returns before the real write, so none of the bytes of a failed write reach the file.
    if (shouldFail(Fault::Write)) return SQLITE_IOERR_WRITE;
    return realOf(f)->pMethods->xWrite(realOf(f), p, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    // A truncate is refused once a write has failed, but it never counts as a write and cannot set
    // off the fault itself.
    if (state.kind == Fault::Write && state.fired) return SQLITE_IOERR_TRUNCATE;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    if (shouldFail(Fault::Sync)) return SQLITE_IOERR_FSYNC;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int xLock(sqlite3_file* f, int level) {
    // Shared-memory locks in xShmLock use the same count, so the nth lock may be of either sort.
    if (shouldFail(Fault::Lock)) return SQLITE_IOERR_LOCK;
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int xUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    // Only taking a lock can fail; releasing one always works.
    if ((flags & SQLITE_SHM_LOCK) && shouldFail(Fault::Lock)) return SQLITE_IOERR_SHMLOCK;
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p) {
    return realOf(f)->pMethods->xFetch(realOf(f), off, n, p);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), off, p); }

// Version 3 tells SQLite that the shared-memory and fetch methods are present. The wrappers
// forward them without a check, so the default layer's files must have them too.
const sqlite3_io_methods methods = {3,
                                    xClose,
                                    xRead,
                                    xWrite,
                                    xTruncate,
                                    xSync,
                                    xFileSize,
                                    xLock,
                                    xUnlock,
                                    xCheckReservedLock,
                                    xFileControl,
                                    xSectorSize,
                                    xDeviceCharacteristics,
                                    xShmMap,
                                    xShmLock,
                                    xShmBarrier,
                                    xShmUnmap,
                                    xFetch,
                                    xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<File*>(file);
    // f + 1 is the first byte after the wrapper. SQLite allocates szOsFile bytes per file, which
    // the constructor makes large enough for both parts.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    // SQLite calls xClose on any file whose pMethods is set, even after a failed open, so it stays
    // null until the real open has succeeded.
    f->base.pMethods = nullptr;
    // The real layer gets its own vfs pointer, not the wrapper's, since it may read its private
    // data through it.
    int rc = realVfs->xOpen(realVfs, name, f->real, flags, outFlags);
    if (rc == SQLITE_OK && f->real->pMethods) f->base.pMethods = &methods;
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return realVfs->xDelete(realVfs, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return realVfs->xAccess(realVfs, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return realVfs->xFullPathname(realVfs, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); }
void xDlError(sqlite3_vfs*, int n, char* out) { realVfs->xDlError(realVfs, n, out); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return realVfs->xDlSym(realVfs, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { realVfs->xDlClose(realVfs, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return realVfs->xRandomness(realVfs, n, out); }
int xSleep(sqlite3_vfs*, int us) { return realVfs->xSleep(realVfs, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return realVfs->xGetLastError(realVfs, n, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return realVfs->xCurrentTimeInt64(realVfs, out); }

}  // namespace

FaultyFiles::FaultyFiles() {
    // A null name asks for the current default. This has to happen before the registration below,
    // or the layer would find itself and forward to itself without end.
    realVfs = sqlite3_vfs_find(nullptr);
    if (!realVfs) throw std::runtime_error("no default SQLite file layer");
    std::memset(&faultyVfs, 0, sizeof faultyVfs);
    // Version 2 covers the table up to xCurrentTimeInt64; the system-call entries of version 3 are
    // not filled in.
    faultyVfs.iVersion = 2;
    // Room for the wrapper and the real file in one block. With 8-byte pointers File takes 16
    // bytes, so the real file starts at byte 16.
    faultyVfs.szOsFile = static_cast<int>(sizeof(File)) + realVfs->szOsFile;
    faultyVfs.mxPathname = realVfs->mxPathname;
    faultyVfs.zName = "korva-faulty";
    faultyVfs.xOpen = xOpen;
    faultyVfs.xDelete = xDelete;
    faultyVfs.xAccess = xAccess;
    faultyVfs.xFullPathname = xFullPathname;
    faultyVfs.xDlOpen = xDlOpen;
    faultyVfs.xDlError = xDlError;
    faultyVfs.xDlSym = xDlSym;
    faultyVfs.xDlClose = xDlClose;
    faultyVfs.xRandomness = xRandomness;
    faultyVfs.xSleep = xSleep;
    faultyVfs.xCurrentTime = xCurrentTime;
    faultyVfs.xGetLastError = xGetLastError;
    faultyVfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    state = State{};
    if (sqlite3_vfs_register(&faultyVfs, 1) != SQLITE_OK)
        throw std::runtime_error("cannot register the faulty file layer");
}

FaultyFiles::~FaultyFiles() {
    // Cleared first, so a file still open through the layer has its calls passed on without
    // faults.
    state = State{};
    sqlite3_vfs_unregister(&faultyVfs);
    // Registering a layer that is already known is allowed in SQLite; the 1 makes it the default
    // again.
    sqlite3_vfs_register(realVfs, 1);
}

// Count and fired start afresh, so a test can arm several faults in turn. An nth beyond the
// operations that follow never fails and merely counts them.
void FaultyFiles::arm(Fault kind, int nth) { state = State{kind, nth, 0, false}; }
// Only the kind is cleared, so fired() and counted() can still be read afterwards.
void FaultyFiles::disarm() { state.kind = Fault::None; }
bool FaultyFiles::fired() const { return state.fired; }
// For writes this stops at the failing one: after arm(Write, 3) has fired it stays 3 however many
// more are refused.
int FaultyFiles::counted() const { return state.count; }

}  // namespace korva::testing
