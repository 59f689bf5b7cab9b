#pragma once
// A disk that fills up on demand, for tests on real database files: while a FullDisk is full,
// every write SQLite makes through the operating system's files answers SQLITE_FULL, as SQLite's
// own file layer answers a write that met ENOSPC; reads, locks and the shared-memory index go on.
// It is SQLite's default file layer, wrapped, for the fixture's lifetime: connections opened
// before it was made and after it went keep the plain one. A file opened through it may outlive
// it (a store its tasks still hold): the wrapper lives as long as the process and, the fixture
// gone, passes every write on.
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace velmo {

class FullDisk {
public:
    FullDisk() : layer_(Layer::shared()) {
        layer_.full = false;
        if (sqlite3_vfs_register(&layer_.vfs, 1) != SQLITE_OK) throw std::runtime_error("could not wrap SQLite's file layer");
    }
    ~FullDisk() {
        layer_.full = false;
        sqlite3_vfs_register(layer_.real, 1);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void fill() { layer_.full = true; }
    void free() { layer_.full = false; }
    [[nodiscard]] bool isFull() const { return layer_.full.load(); }
    // Writes refused in this process so far.
    [[nodiscard]] int refusedWrites() const { return layer_.refused.load(); }

private:
    // The wrapped file: our methods first, the real file after them.
    struct File {
        sqlite3_file base;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    struct Layer {
        sqlite3_vfs* real = nullptr;
        sqlite3_vfs vfs{};
        sqlite3_io_methods methods{};
        std::once_flag madeMethods;
        std::atomic<bool> full{false};
        std::atomic<int> refused{0};

        // Made once and never destroyed: files opened through it may be closed at any time.
        static Layer& shared() {
            static Layer* const layer = [] {
                sqlite3_initialize();
                auto* made = new Layer;
                made->real = sqlite3_vfs_find(nullptr);
                if (!made->real) throw std::runtime_error("no default SQLite file layer");
                made->vfs = *made->real;
                made->vfs.zName = "velmo-full-disk";
                made->vfs.szOsFile = static_cast<int>(sizeof(File)) + made->real->szOsFile;
                made->vfs.pAppData = made;
                made->vfs.xOpen = &FullDisk::open;
                return made;
            }();
            return *layer;
        }
    };

    static File* wrapped(sqlite3_file* file) { return reinterpret_cast<File*>(file); }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* layer = static_cast<Layer*>(vfs->pAppData);
        File* own = wrapped(file);
        std::memset(own, 0, sizeof(File));
        const int opened = layer->real->xOpen(layer->real, name, own->real(), flags, outFlags);
        if (opened != SQLITE_OK) return opened;
        // Every file of the default layer shares one set of methods: ours are made from the first.
        std::call_once(layer->madeMethods, [layer, real = own->real()->pMethods] { makeMethods(layer->methods, *real); });
        own->base.pMethods = &layer->methods;
        return SQLITE_OK;
    }

    static void makeMethods(sqlite3_io_methods& methods_, const sqlite3_io_methods& real) {
        methods_ = real;
        methods_.xClose = &FullDisk::close;
        methods_.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return wrapped(f)->real()->pMethods->xRead(wrapped(f)->real(), data, amount, offset);
        };
        methods_.xWrite = &FullDisk::write;
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return wrapped(f)->real()->pMethods->xTruncate(wrapped(f)->real(), size);
        };
        methods_.xSync = [](sqlite3_file* f, int flags) {
            return wrapped(f)->real()->pMethods->xSync(wrapped(f)->real(), flags);
        };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return wrapped(f)->real()->pMethods->xFileSize(wrapped(f)->real(), size);
        };
        methods_.xLock = [](sqlite3_file* f, int lock) {
            return wrapped(f)->real()->pMethods->xLock(wrapped(f)->real(), lock);
        };
        methods_.xUnlock = [](sqlite3_file* f, int lock) {
            return wrapped(f)->real()->pMethods->xUnlock(wrapped(f)->real(), lock);
        };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return wrapped(f)->real()->pMethods->xCheckReservedLock(wrapped(f)->real(), out);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return wrapped(f)->real()->pMethods->xFileControl(wrapped(f)->real(), op, arg);
        };
        methods_.xSectorSize = [](sqlite3_file* f) {
            return wrapped(f)->real()->pMethods->xSectorSize(wrapped(f)->real());
        };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return wrapped(f)->real()->pMethods->xDeviceCharacteristics(wrapped(f)->real());
        };
        methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return wrapped(f)->real()->pMethods->xShmMap(wrapped(f)->real(), page, size, extend, out);
        };
        methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return wrapped(f)->real()->pMethods->xShmLock(wrapped(f)->real(), offset, n, flags);
        };
        methods_.xShmBarrier = [](sqlite3_file* f) { wrapped(f)->real()->pMethods->xShmBarrier(wrapped(f)->real()); };
        methods_.xShmUnmap = [](sqlite3_file* f, int deleting) {
            return wrapped(f)->real()->pMethods->xShmUnmap(wrapped(f)->real(), deleting);
        };
        methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
            return wrapped(f)->real()->pMethods->xFetch(wrapped(f)->real(), offset, amount, out);
        };
        methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* at) {
            return wrapped(f)->real()->pMethods->xUnfetch(wrapped(f)->real(), offset, at);
        };
    }

    static int close(sqlite3_file* file) {
        File* own = wrapped(file);
        const int closed = own->real()->pMethods ? own->real()->pMethods->xClose(own->real()) : SQLITE_OK;
        own->base.pMethods = nullptr;
        return closed;
    }

    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        File* own = wrapped(file);
        Layer& layer = Layer::shared();
        if (layer.full) {
            ++layer.refused;
            return SQLITE_FULL;
        }
        return own->real()->pMethods->xWrite(own->real(), data, amount, offset);
    }

    Layer& layer_;
};

}  // namespace velmo
