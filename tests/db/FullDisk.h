#pragma once

#include "utils/AtomicFile.h"

#include <sqlite3.h>

#include <atomic>

namespace kelvaro::test {

// A full disk under the engine: an SQLite file layer over the default one that, while switched
// on, refuses writes with SQLITE_FULL to the files of one kind (the stored database or its
// journal). Registered as the default, so the save thread's connection goes through it.
namespace fulldisk {

inline std::atomic<int> failingKind{0}; // SQLITE_OPEN_MAIN_DB, SQLITE_OPEN_MAIN_JOURNAL or 0 (off)
inline std::atomic<int> allowance{
    0}; // writes of that kind still let through before the disk is full
inline std::atomic<int> refusedWrites{0};
inline sqlite3_vfs* real = nullptr;
inline sqlite3_vfs shim{};
inline sqlite3_io_methods methods{};

struct File {
    sqlite3_file base;
    int kind;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

inline File* self(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

inline int xWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (self(f)->kind == failingKind && allowance-- <= 0) {
        ++refusedWrites;
        return SQLITE_FULL;
    }
    return self(f)->real()->pMethods->xWrite(self(f)->real(), data, amount, offset);
}

inline int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = self(f);
    file->base.pMethods = nullptr;
    file->kind = flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL);
    const int rc = real->xOpen(real, name, file->real(), flags, outFlags);
    if (file->real()->pMethods != nullptr) {
        file->base.pMethods = &methods;
    }
    return rc;
}

inline void install() {
    real = sqlite3_vfs_find(nullptr);
    shim = *real;
    shim.zName = "fulldisk";
    shim.szOsFile = int(sizeof(File)) + real->szOsFile;
    shim.xOpen = xOpen;
    // Version 1 of the file methods: no memory mapping, no shared memory (rollback journal).
    methods.iVersion = 1;
    methods.xClose = [](sqlite3_file* f) {
        return self(f)->real()->pMethods->xClose(self(f)->real());
    };
    methods.xRead = [](sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
        return self(f)->real()->pMethods->xRead(self(f)->real(), out, amount, offset);
    };
    methods.xWrite = xWrite;
    methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        return self(f)->real()->pMethods->xTruncate(self(f)->real(), size);
    };
    methods.xSync = [](sqlite3_file* f, int flags) {
        return self(f)->real()->pMethods->xSync(self(f)->real(), flags);
    };
    methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        return self(f)->real()->pMethods->xFileSize(self(f)->real(), size);
    };
    methods.xLock = [](sqlite3_file* f, int level) {
        return self(f)->real()->pMethods->xLock(self(f)->real(), level);
    };
    methods.xUnlock = [](sqlite3_file* f, int level) {
        return self(f)->real()->pMethods->xUnlock(self(f)->real(), level);
    };
    methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return self(f)->real()->pMethods->xCheckReservedLock(self(f)->real(), out);
    };
    methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return self(f)->real()->pMethods->xFileControl(self(f)->real(), op, arg);
    };
    methods.xSectorSize = [](sqlite3_file* f) {
        return self(f)->real()->pMethods->xSectorSize(self(f)->real());
    };
    methods.xDeviceCharacteristics = [](sqlite3_file* f) {
        return self(f)->real()->pMethods->xDeviceCharacteristics(self(f)->real());
    };
    sqlite3_vfs_register(&shim, 1);
}

} // namespace fulldisk

// Fills the disk for the stored database (or its journal) and for whole-image writes; 0 frees it.
inline void setDiskFull(int kind, int allowance = 0) {
    fulldisk::allowance = allowance;
    fulldisk::failingKind = kind;
    testing::setAtomicWritesFail(kind != 0);
}

} // namespace kelvaro::test
