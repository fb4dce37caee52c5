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
// Durability: every write is its own SQLite transaction, committed before the call returns. The
// file runs in WAL mode with synchronous=NORMAL: a commit is complete once its frames are written
// to the WAL file in the operating system, so a killed or crashed game loses no write that
// returned true, with no fsync per write. Only a power loss can drop the last few commits; the
// file stays consistent even then.
//
// Sharing: a second running copy of the game on the same file waits (busy timeout) for the other
// one's write to finish instead of failing; SQLite's locking keeps the file consistent.
//
// Bad files: at open the file is checked (its header, PRAGMA quick_check, and the table layout).
// A damaged file, or a database that is not a progress store, is renamed to
// "<path>.damaged-YYYYMMDD-HHMMSS[-N]" next to it (together with its -wal, -shm and -journal
// companions, which get the same new name plus their suffix), never overwritten nor deleted, and
// a fresh store starts at the path. If no file can be used at all (unwritable directory, a
// directory in the way, a read-only file), the store runs in memory for this run so the game
// keeps going; isPersistent() tells which, and the error is logged once at open.
//
// Failures: no call throws. A write that fails returns false, logs an error naming the key and
// SQLite's message, and leaves everything stored before untouched. Reads that fail return the
// default. While the store is not open, reads return the defaults and writes return false with
// an error line.
//
// Tracing: with the environment variable LIFELINE_TRACE_STORE=1 at open, every write is logged
// at info level before it starts and once it has committed ("storing KEY=VALUE", "stored
// KEY=VALUE", "deleting KEY", "deleted KEY", "clearing every key", "cleared every key"; an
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

    // While true, every write to the store's files fails inside SQLite as on a full disk, so
    // writes return false and nothing stored before is lost. Applies to the on-disk store.
    void setWriteFailureForTesting(bool fail);

private:
    enum class OpenOutcome { Ok, Damaged, Failed };
    struct FaultVfs;

    OpenOutcome openFile(const std::string& file, std::string& reason);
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
    bool persistent_ = false;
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
