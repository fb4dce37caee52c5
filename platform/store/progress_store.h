#pragma once
// The persistent key-value store that keeps the player's progress between runs of the game.
//
// Data model: one SQLite table, one row per key. A key is any text (case-sensitive, compared
// byte for byte, the empty text included) and holds either a 32-bit signed integer or a text,
// never both: setInt over a key that holds a text replaces the text, and setText over an integer
// replaces the integer. A getter only answers for its own kind: getInt of a key that holds a text
// yields 0 (or the given default), getText of a key that holds an integer yields "" (or the
// default). hasKey is true for either kind. A value that some other program left in the file and
// that is neither a 32-bit integer nor a text reads as absent.
//
// Durability: every write is its own SQLite transaction, committed before the call returns; a
// Batch of writes is one transaction, so after a crash either all of them are there or none. The
// file runs in WAL mode with synchronous=NORMAL: a commit is complete once its frames are written
// to the WAL file in the operating system, so a killed or crashed game loses no write that
// returned true, with no fsync per write. Only a power loss can drop the last few commits; the
// file stays consistent even then.
//
// Sharing: one running copy of the game per file. The store holds an exclusive advisory lock
// (flock) on the file while it is open; a second copy's open finds it taken and opens nothing
// (heldByAnotherCopy() tells so), and the game refuses to start instead of two copies overwriting
// each other's progress. Another program that writes to the file (SQLite's own write lock) is
// waited for a few milliseconds at most: a write never holds up a frame longer, and fails instead.
//
// Bad files: at open the file is checked (its header, PRAGMA quick_check, and the table layout).
// A damaged file, or a database that is not a progress store, is renamed to
// "<path>.damaged-YYYYMMDD-HHMMSS[-N]" next to it (together with its -wal, -shm and -journal
// companions, which get the same new name plus their suffix), never overwritten nor deleted, and
// a fresh store starts at the path. A sound file the game cannot write (a read-only file or
// folder, a full disk, another program holding its write lock) is opened read-only: the saved
// progress reads as it is and every write fails, as on a full disk. If no file can be used at all
// (a directory in the way, no path), the store runs in memory for this run so the game keeps
// going. mode() tells which, saveProblem() why progress cannot be saved, and the error is logged
// once at open. Files carrying triggers or views (which would change what a write does) count as
// damaged, and the connection runs with SQLite's defensive settings. The header check and the
// moving aside are in damaged_file.h.
//
// Failures: no call throws. A write that fails returns false, logs an error naming the key and
// SQLite's message, and leaves everything stored before untouched. Reads that fail return the
// default. While the store is not open, reads return the defaults and writes return false with
// an error line.
//
// Tracing: with the environment variable LIFELINE_TRACE_STORE=1 at open, every write is logged
// at info level before it starts and once it has committed ("storing KEY=VALUE", "stored
// KEY=VALUE", "deleting KEY", "deleted KEY", "clearing every key", "cleared every key"; a batch
// is one line each, "storing K1=V1 K2=V2 ..." and "stored K1=V1 K2=V2 ..."; an
// integer value as digits, a text in double quotes; in keys and texts every byte outside
// printable ASCII, a space, '\\', '=' and '"' are written as \xHH). Crash tests read it to know
// which writes the game saw complete.
//
// Threads: the game calls the store from its main thread; every call takes the store's mutex
// anyway, so a background loader may read safely.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ll {

class ProgressStore {
public:
    enum class Mode {
        Closed,     // not open: reads give defaults, writes fail
        Writable,   // on disk, writes are kept
        ReadOnly,   // on disk, the saved progress reads as it is, every write fails
        Memory,     // no usable file: writes are kept in memory for this run only
    };

    // Several writes that are stored together or not at all.
    class Batch {
    public:
        Batch& setInt(std::string_view key, int32_t value);
        Batch& setText(std::string_view key, std::string_view value);
        bool empty() const { return writes_.empty(); }

    private:
        friend class ProgressStore;
        struct Write {
            std::string key;
            bool isText = false;
            int32_t number = 0;
            std::string text;
        };
        std::vector<Write> writes_;
    };

    ProgressStore();
    ~ProgressStore();
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    // The process-wide store the game uses.
    static ProgressStore& instance();

    // $XDG_DATA_HOME/lifeline/progress.db, or $HOME/.local/share/lifeline/progress.db when
    // XDG_DATA_HOME is unset, empty or not absolute. When HOME is unset or empty too, the home
    // directory comes from the user database, and failing that the current directory stands in.
    static std::string defaultPath();

    // Opens (or creates, with its parent directories) the store at path, closing any store open
    // before. Returns true when the store is on disk at path (a damaged file there was moved
    // aside first); false when it fell back to memory for this run. Either way the store is open
    // afterwards, unless even memory failed.
    bool open(const std::string& path);
    // Closes the store; reads return defaults and writes fail until the next open.
    void close();
    bool isOpen() const;
    // True when writes reach the file; false when not open or running in memory.
    bool isPersistent() const;
    // The path given to the last open (also when the store fell back to memory), "" before that.
    std::string path() const;
    // Where the last open moved a damaged file, "" when it moved nothing.
    std::string movedAsidePath() const;
    Mode mode() const;
    // Why progress cannot be saved, "" while it can: set when the store opened read-only or in
    // memory, and by a write that failed; cleared by a write that succeeds.
    std::string saveProblem() const;
    // What to tell the player about saving, once: the problem of the open (read-only, memory) or
    // of a write that failed, even if a later write went through (what that write held is lost);
    // "" when there is nothing new. Once told, further failures are not told again until a write
    // has succeeded in between.
    std::string takeSaveProblemToTell();
    // True when the last open found another running copy of the game using the file, and so
    // opened nothing.
    bool heldByAnotherCopy() const;

    // The integer under key: 0 or fallback when the key is absent or holds a text.
    int32_t getInt(std::string_view key) const;
    int32_t getInt(std::string_view key, int32_t fallback) const;
    // The text under key: "" or fallback when the key is absent or holds an integer.
    std::string getText(std::string_view key) const;
    std::string getText(std::string_view key, std::string_view fallback) const;
    // True when the key holds an integer or a text.
    bool hasKey(std::string_view key) const;
    // Every key in the store, sorted byte-wise.
    std::vector<std::string> keys() const;

    // Writes: true once the change is committed, false (with an error line) when it failed.
    bool setInt(std::string_view key, int32_t value);
    bool setText(std::string_view key, std::string_view value);
    // Removing an absent key succeeds and changes nothing.
    bool deleteKey(std::string_view key);
    bool deleteAll();
    // Every write of the batch in one transaction: true once all of them are committed; false
    // (with an error line) when any fails, and then none of them is stored.
    bool write(const Batch& batch);

    // While true, every write to the store's files fails inside SQLite as on a full disk, so
    // writes return false and nothing stored before is lost. Applies to the on-disk store, through
    // the store's own file-system layer (store_fault_vfs.h).
    void setWriteFailureForTesting(bool fail);
    // The disk takes `bytes` more bytes of the store's writes and is full after that (negative: no
    // limit again), so a write fails part of the way through.
    void setDiskRoomForTesting(int64_t bytes);

private:
    enum class OpenOutcome { Ok, Damaged, Failed };
    struct FaultVfs;

    OpenOutcome openFile(const std::string& file, bool writable, std::string& reason);
    // Makes an opened connection the store's (its statements prepared); closes it on failure.
    OpenOutcome adopt(sqlite3* db, std::string& reason);
    // The single-copy lock on file; false when another process holds it.
    bool lockFile(const std::string& file);
    void unlockFile();
    // A write that cannot happen while the store is read-only; logs and returns false.
    bool readOnlyRefused(std::string_view key, const char* what) const;
    // Notes the outcome of a write for saveProblem().
    void noteWrite(bool ok);
    bool openMemory();
    bool prepareStatements(std::string& reason);
    void closeLocked();
    bool runWrite(sqlite3_stmt* statement, std::string_view key, const char* what);
    bool writeRefused(std::string_view key, const char* what) const;
    bool bindText(sqlite3_stmt* statement, int index, std::string_view text, std::string_view key);
    // The write trace (see above); `step` is "storing", "stored", "deleting", ...
    void trace(const char* step, std::string_view key, const std::string& value) const;
    // The path for messages, or "memory" when the store is not on disk.
    std::string location() const;
    // Looks the key up; returns the row's statement positioned on the value, or null.
    sqlite3_stmt* findValue(std::string_view key) const;

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    Mode mode_ = Mode::Closed;
    bool heldElsewhere_ = false;
    int lockFd_ = -1;
    std::string saveProblem_;
    std::string untold_;          // the next thing takeSaveProblemToTell hands out
    bool toldSinceSuccess_ = false;
    bool trace_ = false;
    std::string path_;
    std::string movedAside_;
    std::unique_ptr<FaultVfs> vfs_;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
};

} // namespace ll
