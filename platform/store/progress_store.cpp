/*
 * Keeps progress as keys with integer or text values in one SQLite table. open() tries the file
 * for writing, moves a damaged one aside and starts afresh, and otherwise falls back to reading
 * only or to a table in memory. Whichever connection results, prepareStatements readies the five
 * statements that later reads and writes share. Public calls that use the connection take mutex_,
 * and the helpers they share count on it being held. saveProblem_ and untold_ carry the reason why
 * saving fails to whoever asks.
 */
#include "platform/store/progress_store.h"

#include "platform/host/log.h"
#include "platform/store/damaged_file.h"
#include "platform/store/store_fault_vfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ll {
namespace {

namespace fs = std::filesystem;

// Only another program can hold the file's write lock (a second copy of the game is refused at
// open). A write waits this long for it and then fails as on a full disk: a frame lasts 16 ms, and
// a write must never freeze the game while, say, a backup tool reads the file in a transaction.
constexpr int kBusyTimeoutMs = 4;

// The value column has no declared type, so SQLite stores integers and texts as they are given,
// and the getters can go by the stored type. openFile edits the first "TABLE" in this text to make
// its temporary variant.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS progress(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// --- Helpers ----------------------------------------------------------------------------------

// An empty view may carry a null pointer, which SQLite would bind as NULL instead of "".
const char* textData(std::string_view text) { return text.data() ? text.data() : ""; }

std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// Keys and texts in the write trace: one line each, whatever bytes they hold.
std::string traceEscaped(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Plain char may be signed; a byte such as 0xC3 would then be negative and c >> 4 would
        // index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        // The space, '=', '"' and '\' are escaped too because trace lines use them as separators
        // and marks: "a b" is shown as a\x20b.
        if (c > 0x20 && c < 0x7f && c != '\\' && c != '=' && c != '"') {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Runs sql, handing each result row to onRow; returns SQLite's result code, with its message in
// error on failure.
int query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow,
          std::string& error) {
    // Stays null when preparing fails, which sqlite3_finalize accepts, so both outcomes share one
    // way out.
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (onRow) onRow(statement);
        }
        // Callers compare with SQLITE_OK only, so a statement that ran to its end is reported that
        // way.
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    // The message is copied before sqlite3_finalize, a further call on the connection that may
    // change it.
    if (rc != SQLITE_OK) error = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return rc;
}

std::string columnText(sqlite3_stmt* statement, int column) {
    // The text is fetched first so that sqlite3_column_bytes counts its UTF-8 form. The copy is
    // needed because SQLite's pointer is valid only until the statement is stepped or reset. A
    // NULL column comes back as an empty string.
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

} // namespace

// Adds nothing to StoreFaultVfs. It must be a complete type before the constructor and destructor
// below, which create and destroy it.
struct ProgressStore::FaultVfs : StoreFaultVfs {};

// --- ProgressStore ----------------------------------------------------------------------------

ProgressStore::ProgressStore() : vfs_(std::make_unique<FaultVfs>()) { installFaultVfs(*vfs_); }

// The connection goes through this VFS, so it has to be closed before the VFS is removed. mutex_
// is not taken: nothing else may be using the store by now.
ProgressStore::~ProgressStore() {
    closeLocked();
    removeFaultVfs(*vfs_);
}

// Built on the first call, once even if several threads get here together; no file is touched
// before open().
ProgressStore& ProgressStore::instance() {
    static ProgressStore store;
    return store;
}

// A relative XDG_DATA_HOME is ignored. Next come HOME, the user database's home directory and
// finally the current directory. With only HOME=/home/player set, the result is
// /home/player/.local/share/lifeline/progress.db.
std::string ProgressStore::defaultPath() {
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        std::string home;
        const char* env = std::getenv("HOME");
        if (env && *env) {
            home = env;
        } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir) {
            home = user->pw_dir;
        } else {
            home = ".";
        }
        base = fs::path(home) / ".local" / "share";
    }
    return (base / "lifeline" / "progress.db").string();
}

// Returns true only for a store that can save. After false the store may still be usable,
// read-only or in memory, and mode() tells which. Opening again first closes the previous store
// and forgets its messages.
bool ProgressStore::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    closeLocked();
    path_ = path;
    movedAside_.clear();
    heldElsewhere_ = false;
    saveProblem_.clear();
    untold_.clear();
    toldSinceSuccess_ = false;
    const char* traceSwitch = std::getenv("LIFELINE_TRACE_STORE");
    trace_ = traceSwitch && std::string_view(traceSwitch) == "1";

    std::string reason;
    if (path.empty()) {
        reason = "no path was given";
    } else {
        std::error_code ec;
        const fs::path parent = fs::path(path).parent_path();
        // A bare file name has an empty parent, meaning the current directory, which needs no
        // creating.
        if (!parent.empty()) fs::create_directories(parent, ec);
        if (ec) {
            reason = "cannot create the directory " + parent.string() + ": " + ec.message();
        } else if (!lockFile(path)) {
            // This case has no fallback: db_ stays null, so reads give their defaults and writes
            // are refused. heldByAnotherCopy() tells it from the other failures.
            heldElsewhere_ = true;
            Log::error("Progress store: another running copy of the game is using " + path +
                       "; this one opens nothing");
            return false;
        } else {
            OpenOutcome outcome = openFile(path, true, reason);
            if (outcome == OpenOutcome::Damaged) {
                std::string aside;
                std::string moveError;
                if (moveDamagedAside(path, aside, moveError)) {
                    movedAside_ = aside;
                    Log::error("Progress store: " + path + " is damaged (" + reason +
                               "); moved it aside to " + aside + " and started a fresh store");
                    // The lock went along with the old file; the fresh one needs its own.
                    unlockFile();
                    // Another copy can create and lock a new file under this name right after the
                    // rename. movedAside_ is already set, so the old file's new place is known
                    // even then.
                    if (!lockFile(path)) {
                        heldElsewhere_ = true;
                        Log::error("Progress store: another running copy of the game took " + path);
                        return false;
                    }
                    outcome = openFile(path, true, reason);
                    // Only one file is moved aside per open; a second finding of damage counts as
                    // a plain failure.
                    if (outcome == OpenOutcome::Damaged) outcome = OpenOutcome::Failed;
                } else {
                    reason = "it is damaged (" + reason + ") and could not be moved aside: " + moveError;
                    outcome = OpenOutcome::Failed;
                }
            }
            if (outcome == OpenOutcome::Ok) {
                mode_ = Mode::Writable;
                Log::info("Progress store: using " + path);
                return true;
            }
            // A sound file that cannot be written: show what it holds, save nothing.
            std::string readReason;
            // Only Failed leads here, since a damaged file was dealt with above. readReason is
            // dropped: what the player needs to know is why writing failed, and that is still in
            // reason.
            if (outcome == OpenOutcome::Failed && fs::is_regular_file(path, ec) &&
                openFile(path, false, readReason) == OpenOutcome::Ok) {
                mode_ = Mode::ReadOnly;
                // saveProblem_ keeps the reason for as long as saving is impossible, while untold_
                // holds it for a single handover by takeSaveProblemToTell().
                saveProblem_ = reason;
                untold_ = reason;
                Log::error("Progress store: cannot write to " + path + " (" + reason +
                           "); the saved progress is read from it, but nothing of this run can be saved");
                return false;
            }
        }
    }
    // openFile leaves no connection behind when it fails, so the lock can go; the store in memory
    // needs none.
    unlockFile();
    Log::error("Progress store: cannot use " + (path.empty() ? std::string("a file") : path) + " (" +
               reason + "); progress of this run is kept in memory only and will not be saved");
    // If this fails too, mode_ is still Closed from the start of open().
    if (openMemory()) mode_ = Mode::Memory;
    saveProblem_ = reason;
    untold_ = reason;
    return false;
}

// Returns false only when another holder has the lock. Otherwise it returns true, with lockFd_
// holding the lock's descriptor or left at -1 when there is nothing to lock.
bool ProgressStore::lockFile(const std::string& file) {
#ifdef __EMSCRIPTEN__
    // One page, one copy of the game: the browser's file system has no other process.
    (void)file;
    return true;
#else
    // A flock belongs to the open file, not to the process, so a descriptor left over from an
    // earlier lock would refuse the new one.
    unlockFile();
    // Creating the file here gives a new store something to lock before SQLite sees it. Where
    // writing is denied, a read-only descriptor does as well, because flock asks for no write
    // access.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A file that cannot even be opened is for SQLite to report; there is nothing to share.
    if (fd < 0) return true;
    // A device or a pipe is not reported as held by another copy; openFile refuses it with a
    // message of its own.
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return true;
    }
    int rc;
    do {
        // LOCK_NB answers at once instead of waiting for the other copy to quit. The kernel drops
        // the lock with its descriptor, so a killed game leaves none behind.
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return false;
    }
    // Other failures (a file system without locks) leave the file unshared but usable.
    lockFd_ = fd;
    return true;
#endif
}

void ProgressStore::unlockFile() {
    // Closing the descriptor drops the flock. SQLite's own locks sit on its own descriptors and are
    // gone by now: this runs after its connection is closed.
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

// Runs its checks before it asks for any change: kind of file, header, integrity, schema, table
// layout. Damaged tells open() to move the file aside, while Failed means the file stays where it
// is. On failure reason is set and the connection is closed; on success adopt() takes the
// connection over.
ProgressStore::OpenOutcome ProgressStore::openFile(const std::string& file, bool writable, std::string& reason) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) {
            reason = "it is not a regular file";
            return OpenOutcome::Failed;
        }
        const uintmax_t size = fs::file_size(file, ec);
        if (ec) {
            reason = "cannot read its size: " + ec.message();
            return OpenOutcome::Failed;
        }
        // lockFile may have just created the file, so zero bytes mean a new store and not a
        // damaged one.
        if (size > 0) {
            if (::access(file.c_str(), R_OK) != 0) {
                reason = std::string("cannot read it: ") + std::strerror(errno);
                return OpenOutcome::Failed;
            }
            reason = storeHeaderProblem(file, size);
            if (!reason.empty()) return OpenOutcome::Damaged;
        }
    }
    if (!vfs_->registered) {
        reason = "SQLite has no file system layer";
        return OpenOutcome::Failed;
    }

    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's own locking of the connection; mutex_ already lets one caller at a
    // time use it.
    const int flags = (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, vfs_->name.c_str());
    const std::string folder = fs::path(file).parent_path().string();
    if (!writable && rc == SQLITE_OK && ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0 &&
        !pathExists(file + "-shm") && !pathExists(file + "-wal")) {
        // In a folder the game cannot write, SQLite cannot make the shared-memory file a WAL
        // database needs even for reading. Nothing else can be writing there either (no log file
        // exists), so the file is read as it stands.
        sqlite3_close_v2(db);
        // Nulled because the next open may fail, and fail() closes whatever db holds.
        db = nullptr;
        std::string uri = "file:";
        for (const char c : file) {
            // In a URI '?' starts the parameters, '#' the fragment and '%' an escape, so a file
            // named a?b is written a%3Fb. The buffer holds the '%', two digits and the closing
            // NUL.
            if (c == '?' || c == '#' || c == '%') {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
                uri += escaped;
            } else {
                uri += c;
            }
        }
        // immutable=1 makes SQLite skip its locks and its checks for changes, which is right only
        // for a file nobody writes; hence the conditions above.
        uri += "?immutable=1";
        rc = sqlite3_open_v2(uri.c_str(), &db, flags | SQLITE_OPEN_URI, vfs_->name.c_str());
    }
    // The code picks the outcome, so a check that passes SQLITE_CORRUPT or SQLITE_NOTADB sends the
    // file aside even though SQLite reported no error. The message arrives as a string copy, since
    // closing the connection ends the life of SQLite's own text.
    auto fail = [&](int code, const std::string& what, const std::string& message) {
        reason = what + ": " + message;
        sqlite3_close_v2(db);
        return isDamageCode(code) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    };
    if (rc != SQLITE_OK)
        return fail(rc, "SQLite cannot open it", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // Extended codes keep the primary code in their low byte, which is all isDamageCode looks at:
    // SQLITE_CORRUPT_INDEX is 779, or 3 * 256 + 11, and 11 is SQLITE_CORRUPT.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file has passed its checks, closing must not write a checkpoint into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The file is data, never code: no schema of its own may run functions or change the file
    // behind the game's back.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // SQLite quietly opens a write-protected file for reading when asked for both, so the open
    // above can succeed without write access. SQLITE_READONLY is not a damage code, so open() goes
    // on to try reading.
    if (writable && sqlite3_db_readonly(db, "main") == 1)
        return fail(SQLITE_READONLY, "it is read-only", "no write access");

    std::string error;
    rc = query(db, "PRAGMA trusted_schema = OFF", nullptr, error);
    if (rc != SQLITE_OK) return fail(rc, "cannot turn off its trusted schema", error);
    std::vector<std::string> problems;
    rc = query(db, "PRAGMA quick_check", [&](sqlite3_stmt* row) {
        // Problems come as rows, a row may hold several lines; headings start with "***".
        const std::string text = columnText(row, 0);
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            // A sound file answers with the single row "ok". The text "*** in database main ***",
            // a newline and "Page 3: never used" counts as one problem.
            if (!line.empty() && line != "ok" && line.rfind("***", 0) != 0) problems.push_back(line);
            start = end + 1;
        }
    }, error);
    if (rc != SQLITE_OK) return fail(rc, "cannot read it", error);
    if (!problems.empty()) {
        std::string summary = problems.front();
        // Three problems are reported as the first one "and 2 more problems".
        if (problems.size() > 1) summary += " and " + std::to_string(problems.size() - 1) + " more problems";
        // The query itself succeeded here, so the damage code has to be supplied by hand.
        return fail(SQLITE_CORRUPT, "the integrity check failed", summary);
    }

    int schemaObjects = 0;
    int progressTables = 0;
    std::string codeObject;
    rc = query(db,
               "SELECT (SELECT count(*) FROM sqlite_schema),"
               " (SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'progress'),"
               " (SELECT type || ' ' || name FROM sqlite_schema WHERE type IN ('trigger', 'view') LIMIT 1)",
               [&](sqlite3_stmt* row) {
                   schemaObjects = sqlite3_column_int(row, 0);
                   progressTables = sqlite3_column_int(row, 1);
                   // NULL, and so an empty string, when there is no trigger or view. The type is a
                   // single word, so cutting at the first space below keeps a name with spaces
                   // whole.
                   codeObject = columnText(row, 2);
               },
               error);
    if (rc != SQLITE_OK) return fail(rc, "cannot read its tables", error);
    // The game never makes triggers or views: one in the file was put there to change what the
    // game's writes do (or what its reads see).
    if (!codeObject.empty())
        return fail(SQLITE_NOTADB, "it carries a " + codeObject.substr(0, codeObject.find(' ')) + " the game never makes",
                    codeObject.substr(codeObject.find(' ') + 1));
    // A database without any objects is accepted as a new store; only one that holds other things
    // and no progress table is turned away.
    if (progressTables == 0 && schemaObjects > 0)
        return fail(SQLITE_NOTADB, "it is a database of another kind", "it has no progress table");
    if (progressTables == 1) {
        bool keyColumn = false;
        bool valueColumn = false;
        int columns = 0;
        // pk is a column's 1-based place in the primary key and 0 outside it, so 1 for key and 0
        // for value mean that key alone is the primary key. The order of the columns does not
        // matter.
        rc = query(db, "SELECT name, pk FROM pragma_table_info('progress')", [&](sqlite3_stmt* row) {
            ++columns;
            const std::string name = columnText(row, 0);
            const int primary = sqlite3_column_int(row, 1);
            keyColumn = keyColumn || (name == "key" && primary == 1);
            valueColumn = valueColumn || (name == "value" && primary == 0);
        }, error);
        if (rc != SQLITE_OK) return fail(rc, "cannot read its progress table", error);
        if (columns != 2 || !keyColumn || !valueColumn)
            return fail(SQLITE_NOTADB, "its progress table has an unexpected layout",
                        "expected the columns key (primary key) and value");
    }

    if (!writable) {
        // Nothing saved yet: an empty table of this connection's own answers the reads.
        if (progressTables == 0) {
            std::string temp = kCreateTable;
            // The temporary table lives outside the file, so a read-only connection may create it,
            // and the plain name progress in the prepared statements finds it.
            temp.replace(temp.find("TABLE"), 5, "TEMP TABLE");
            rc = query(db, temp.c_str(), nullptr, error);
            if (rc != SQLITE_OK) return fail(rc, "cannot start an empty table", error);
        }
        return adopt(db, reason);
    }

    std::string journalMode;
    rc = query(db, "PRAGMA journal_mode = WAL",
               [&](sqlite3_stmt* row) { journalMode = columnText(row, 0); }, error);
    if (rc != SQLITE_OK) return fail(rc, "cannot switch it to WAL mode", error);
    if (journalMode != "wal")
        Log::error("Progress store: " + file + " runs in journal mode " + journalMode +
                   " because WAL is not available there");
    // WAL with synchronous=NORMAL: a commit is in the operating system once the write returns,
    // which survives the game being killed; only checkpoints wait for the disk.
    rc = query(db, "PRAGMA synchronous = NORMAL", nullptr, error);
    if (rc != SQLITE_OK) return fail(rc, "cannot set its synchronous mode", error);
    if (progressTables == 0) {
        rc = query(db, kCreateTable, nullptr, error);
        if (rc != SQLITE_OK) return fail(rc, "cannot create the progress table", error);
    }
    // Another program in the middle of a write: the game would wait for it at every save.
    rc = query(db, "BEGIN IMMEDIATE", nullptr, error);
    // Taking the write lock and releasing it changes no data. A busy file gives SQLITE_BUSY once
    // the timeout has passed, which is not a damage code, so the file stays in place and open()
    // tries to read it.
    if (rc != SQLITE_OK) return fail(rc, "another program is writing to it", error);
    rc = query(db, "COMMIT", nullptr, error);
    if (rc != SQLITE_OK) return fail(rc, "cannot write to it", error);
    return adopt(db, reason);
}

ProgressStore::OpenOutcome ProgressStore::adopt(sqlite3* db, std::string& reason) {
    // The file has passed its checks, so closing may again fold the WAL back into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Set before preparing because prepareStatements works on db_, and closeLocked can then close
    // the connection if that fails.
    db_ = db;
    std::string error;
    if (!prepareStatements(error)) {
        closeLocked();
        reason = "cannot prepare its statements: " + error;
        return OpenOutcome::Failed;
    }
    return OpenOutcome::Ok;
}

// Uses the same table and statements as a file, so the other methods work unchanged for this run.
// The null VFS name selects SQLite's default one, which leaves the fault layer out.
bool ProgressStore::openMemory() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    std::string error;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        rc = query(db, kCreateTable, nullptr, error);
    } else {
        // db is null when SQLite could not even allocate the connection; the text then comes from
        // the code alone.
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    if (rc == SQLITE_OK) {
        db_ = db;
        if (prepareStatements(error)) return true;
        closeLocked();
    } else {
        sqlite3_close_v2(db);
    }
    Log::error("Progress store: cannot even start a store in memory (" + error +
               "); reads give defaults and writes fail");
    return false;
}

// Stops at the first failure and leaves the statements made so far to closeLocked, which both
// callers run.
bool ProgressStore::prepareStatements(std::string& error) {
    struct Entry {
        sqlite3_stmt** statement;
        const char* sql;
    };
    const Entry entries[] = {
        {&get_, "SELECT value FROM progress WHERE key = ?1"},
        {&upsert_, "INSERT INTO progress(key, value) VALUES(?1, ?2)"
                   " ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&delete_, "DELETE FROM progress WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM progress"},
        {&keys_, "SELECT key FROM progress ORDER BY key"},
    };
    for (const Entry& entry : entries) {
        // The persistent flag tells SQLite that the statement will be kept and reused for a long
        // time.
        if (sqlite3_prepare_v3(db_, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, entry.statement, nullptr) !=
            SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

void ProgressStore::close() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

// The order matters. Statements are finalized first, because sqlite3_close_v2 puts off the real
// closing while any remain. The file lock goes last, so that no other copy gets in while SQLite
// may still be writing its checkpoint. With nothing open, every step does nothing, so repeated
// calls are fine.
void ProgressStore::closeLocked() {
    for (sqlite3_stmt** statement : {&get_, &upsert_, &delete_, &deleteAll_, &keys_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    mode_ = Mode::Closed;
    unlockFile();
}

bool ProgressStore::isOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

// False in memory mode even though writes succeed there: they are gone when the store closes.
bool ProgressStore::isPersistent() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr && mode_ == Mode::Writable;
}

ProgressStore::Mode ProgressStore::mode() const {
    std::lock_guard lock(mutex_);
    return db_ ? mode_ : Mode::Closed;
}

std::string ProgressStore::saveProblem() const {
    std::lock_guard lock(mutex_);
    return saveProblem_;
}

// Hands a problem out once. Setting toldSinceSuccess_ stops noteWrite from queuing another until a
// write has succeeded, so a disk that stays full is not announced at every save.
std::string ProgressStore::takeSaveProblemToTell() {
    std::lock_guard lock(mutex_);
    if (untold_.empty()) return {};
    toldSinceSuccess_ = true;
    return std::exchange(untold_, std::string());
}

bool ProgressStore::heldByAnotherCopy() const {
    std::lock_guard lock(mutex_);
    return heldElsewhere_;
}

std::string ProgressStore::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

std::string ProgressStore::movedAsidePath() const {
    std::lock_guard lock(mutex_);
    return movedAside_;
}

// Returns get_ standing on the found row; the caller reads its columns and must then reset it.
// Null means a missing key, a closed store or a logged error, with nothing left to reset. All
// lookups share this one statement, so mutex_ must be held until the reset.
sqlite3_stmt* ProgressStore::findValue(std::string_view key) const {
    if (!get_) return nullptr;
    // SQLITE_STATIC makes SQLite keep the caller's pointer instead of a copy. That is enough
    // because the key outlives the step and each lookup binds anew.
    int rc = sqlite3_bind_text64(get_, 1, textData(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(get_);
        if (rc == SQLITE_ROW) return get_;
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK)
        Log::error("Progress store: could not read " + quoted(key) + " from " +
                   location() + ": " + sqlite3_errstr(rc));
    sqlite3_reset(get_);
    return nullptr;
}

int32_t ProgressStore::getInt(std::string_view key) const { return getInt(key, 0); }

int32_t ProgressStore::getInt(std::string_view key, int32_t fallback) const {
    std::lock_guard lock(mutex_);
    int32_t result = fallback;
    if (sqlite3_stmt* row = findValue(key)) {
        // The type is checked first because sqlite3_column_int64 would convert a stored text such
        // as "12" to a number.
        if (sqlite3_column_type(row, 0) == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(row, 0);
            // A stored 3000000000 does not fit in 32 bits and gives the fallback instead of a
            // wrapped number.
            if (value >= INT32_MIN && value <= INT32_MAX) result = static_cast<int32_t>(value);
        }
        sqlite3_reset(row);
    }
    return result;
}

std::string ProgressStore::getText(std::string_view key) const { return getText(key, {}); }

std::string ProgressStore::getText(std::string_view key, std::string_view fallback) const {
    std::lock_guard lock(mutex_);
    std::string result(fallback);
    if (sqlite3_stmt* row = findValue(key)) {
        // An integer is not turned into text here; it gives the fallback, just as a text does in
        // getInt.
        if (sqlite3_column_type(row, 0) == SQLITE_TEXT) result = columnText(row, 0);
        sqlite3_reset(row);
    }
    return result;
}

bool ProgressStore::hasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* row = findValue(key);
    if (!row) return false;
    // Read before the reset, after which the row is gone. A NULL, real or blob value counts as no
    // key, since neither getter would return it.
    const int type = sqlite3_column_type(row, 0);
    sqlite3_reset(row);
    return type == SQLITE_INTEGER || type == SQLITE_TEXT;
}

// Lists keys whatever type their values have, so hasKey can be false for one of them. If a step
// fails midway, the error is logged and the keys read so far are returned.
std::vector<std::string> ProgressStore::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    if (!keys_) return result;
    int rc;
    while ((rc = sqlite3_step(keys_)) == SQLITE_ROW) result.push_back(columnText(keys_, 0));
    if (rc != SQLITE_DONE)
        Log::error("Progress store: could not list the keys of " +
                   location() + ": " + sqlite3_errmsg(db_));
    sqlite3_reset(keys_);
    return result;
}

// Leaves saveProblem_ and untold_ alone: there is no connection to take a message from, and what
// open() noted still holds.
bool ProgressStore::writeRefused(std::string_view key, const char* what) const {
    Log::error(std::string("Progress store: could not ") + what + " " + quoted(key) +
               ": the store is not open");
    return false;
}

// In this mode saveProblem_ is still the reason open() found, because no write gets as far as
// noteWrite.
bool ProgressStore::readOnlyRefused(std::string_view key, const char* what) const {
    Log::error(std::string("Progress store: could not ") + what + " " + quoted(key) + " in " + location() +
               ": it is open read-only in this run (" + saveProblem_ + ")");
    return false;
}

void ProgressStore::noteWrite(bool ok) {
    if (ok) {
        // In memory mode a write that succeeds has still saved nothing to disk, so the reason
        // stays.
        if (mode_ == Mode::Writable) saveProblem_.clear();
        // untold_ is left as it is, so a problem nobody has fetched yet is still told after a
        // later success.
        toldSinceSuccess_ = false;
        return;
    }
    saveProblem_ = sqlite3_errmsg(db_);
    // Only the first of a row of failures is queued. If a failure is fetched, a second follows,
    // then a success and a third failure, the first and the third are told and the second only
    // updates saveProblem_.
    if (!toldSinceSuccess_ && untold_.empty()) untold_ = saveProblem_;
}

// Steps a statement the caller has bound and leaves it reset either way, because SQLite refuses to
// bind to one still in use. A success is not noted here; the callers do that.
bool ProgressStore::runWrite(sqlite3_stmt* statement, std::string_view key, const char* what) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(statement);
        return true;
    }
    Log::error(std::string("Progress store: could not ") + what + " " + quoted(key) + " in " +
               location() + ": " + sqlite3_errmsg(db_));
    // Takes its text from the connection's last error, so it runs before the reset.
    noteWrite(false);
    sqlite3_reset(statement);
    return false;
}

// The text is not copied, so it must stay alive until the statement has been stepped. key serves
// only the message, which has to name the entry when the value is what failed.
bool ProgressStore::bindText(sqlite3_stmt* statement, int index, std::string_view text,
                             std::string_view key) {
    const int rc =
        sqlite3_bind_text64(statement, index, textData(text), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) return true;
    // Only a text beyond SQLite's size limit gets here; stepping now would write a stale binding.
    Log::error("Progress store: could not store " + quoted(key) + " in " + location() + ": " +
               sqlite3_errstr(rc));
    sqlite3_clear_bindings(statement);
    return false;
}

void ProgressStore::trace(const char* step, std::string_view key, const std::string& value) const {
    if (!trace_) return;
    std::string line = step;
    // A null pointer means there is no key, as in deleteAll; an empty key that has a pointer still
    // gets its space.
    if (key.data()) line += " " + traceEscaped(key);
    // Deletions pass an empty value and get no '='. A stored empty text arrives as two quotes, so
    // it is still shown.
    if (!value.empty()) line += "=" + value;
    Log::info(line);
}

bool ProgressStore::setInt(std::string_view key, int32_t value) {
    std::lock_guard lock(mutex_);
    if (!db_) return writeRefused(key, "store");
    if (mode_ == Mode::ReadOnly) return readOnlyRefused(key, "store");
    if (!bindText(upsert_, 1, key, key)) return false;
    sqlite3_bind_int(upsert_, 2, value);
    const std::string shown = trace_ ? std::to_string(value) : std::string();
    // The two trace lines enclose the write: "storing" without a matching "stored" marks one that
    // failed or was cut short.
    trace("storing", key, shown);
    // Outside a transaction each statement commits by itself, so success here means the value is
    // committed.
    if (!runWrite(upsert_, key, "store")) return false;
    noteWrite(true);
    trace("stored", key, shown);
    return true;
}

bool ProgressStore::setText(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    if (!db_) return writeRefused(key, "store");
    if (mode_ == Mode::ReadOnly) return readOnlyRefused(key, "store");
    // If the value cannot be bound, bindText clears the key's binding as well, and nothing is
    // stepped.
    if (!bindText(upsert_, 1, key, key) || !bindText(upsert_, 2, value, key)) return false;
    const std::string shown = trace_ ? "\"" + traceEscaped(value) + "\"" : std::string();
    trace("storing", key, shown);
    if (!runWrite(upsert_, key, "store")) return false;
    noteWrite(true);
    trace("stored", key, shown);
    return true;
}

// Deleting a key that is not there succeeds, because a DELETE that matches no row also ends with
// SQLITE_DONE.
bool ProgressStore::deleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!db_) return writeRefused(key, "delete");
    if (mode_ == Mode::ReadOnly) return readOnlyRefused(key, "delete");
    if (!bindText(delete_, 1, key, key)) return false;
    trace("deleting", key, {});
    if (!runWrite(delete_, key, "delete")) return false;
    noteWrite(true);
    trace("deleted", key, {});
    return true;
}

bool ProgressStore::deleteAll() {
    std::lock_guard lock(mutex_);
    if (!db_) {
        Log::error("Progress store: could not delete all keys: the store is not open");
        return false;
    }
    if (mode_ == Mode::ReadOnly) {
        Log::error("Progress store: could not delete all keys in " + location() + ": it is open read-only in this run (" +
                   saveProblem_ + ")");
        return false;
    }
    trace("clearing every key", {}, {});
    // Stepped directly instead of through runWrite, whose message needs a key to name.
    if (sqlite3_step(deleteAll_) == SQLITE_DONE) {
        sqlite3_reset(deleteAll_);
        noteWrite(true);
        trace("cleared every key", {}, {});
        return true;
    }
    Log::error("Progress store: could not delete all keys in " + location() + ": " + sqlite3_errmsg(db_));
    noteWrite(false);
    sqlite3_reset(deleteAll_);
    return false;
}

ProgressStore::Batch& ProgressStore::Batch::setInt(std::string_view key, int32_t value) {
    // Key and text are copied, so the caller's strings need not live until write(). Nothing is
    // checked before then, and a key added twice ends with its later value because the writes run
    // in order.
    writes_.push_back({std::string(key), false, value, {}});
    return *this;
}

ProgressStore::Batch& ProgressStore::Batch::setText(std::string_view key, std::string_view value) {
    writes_.push_back({std::string(key), true, 0, std::string(value)});
    return *this;
}

// Stores the whole batch in one transaction, so either all of its values are kept or none.
bool ProgressStore::write(const Batch& batch) {
    std::lock_guard lock(mutex_);
    // An empty batch succeeds even on a closed store, and the front() below needs at least one
    // entry.
    if (batch.writes_.empty()) return true;
    const std::string& first = batch.writes_.front().key;
    if (!db_) return writeRefused(first, "store");
    if (mode_ == Mode::ReadOnly) return readOnlyRefused(first, "store");
    std::string shown;
    if (trace_) {
        for (const Batch::Write& w : batch.writes_) {
            if (!shown.empty()) shown += ' ';
            shown += traceEscaped(w.key) + "=" + (w.isText ? "\"" + traceEscaped(w.text) + "\"" : std::to_string(w.number));
        }
    }
    auto fail = [&] {
        std::string keys;
        for (const Batch::Write& w : batch.writes_) keys += (keys.empty() ? "" : ", ") + quoted(std::string_view(w.key));
        Log::error("Progress store: could not store " + keys + " together in " + location() + ": " + sqlite3_errmsg(db_) +
                   "; none of them was kept");
        noteWrite(false);
        // SQLite may already have rolled back by itself, for instance on a full disk, or BEGIN may
        // have failed. Autocommit is then on and a ROLLBACK would only be an error.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    // IMMEDIATE takes the write lock now, so a busy file fails here before any row has been
    // touched.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    if (trace_) Log::info("storing " + shown);
    for (const Batch::Write& w : batch.writes_) {
        bool bound = bindText(upsert_, 1, w.key, w.key);
        if (bound && w.isText) bound = bindText(upsert_, 2, w.text, w.key);
        if (bound && !w.isText) sqlite3_bind_int(upsert_, 2, w.number);
        if (!bound) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            noteWrite(false);
            return false;
        }
        const int rc = sqlite3_step(upsert_);
        // Reset before the result is examined, because the next round binds to the same statement;
        // rc keeps the outcome of the step.
        sqlite3_reset(upsert_);
        if (rc != SQLITE_DONE) return fail();
    }
    // A COMMIT that fails can leave the transaction open; fail() sees that autocommit is off and
    // rolls back.
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    noteWrite(true);
    if (trace_) Log::info("stored " + shown);
    return true;
}

// Takes no lock itself, as its callers hold mutex_. In memory mode path_ still names the file that
// could not be used, so messages must not show it.
std::string ProgressStore::location() const { return mode_ == Mode::Memory ? std::string("memory") : path_; }

void ProgressStore::setWriteFailureForTesting(bool fail) {
    // The flag is atomic, so it can be switched without mutex_ even while another thread is
    // writing.
    vfs_->failWrites.store(fail, std::memory_order_relaxed);
}

// Every negative count is stored as -1, so -5 and -1 mean the same; 0 is kept as 0.
void ProgressStore::setDiskRoomForTesting(int64_t bytes) { vfs_->room.store(bytes < 0 ? -1 : bytes); }

} // namespace ll
