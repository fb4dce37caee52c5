// What the store does with the file it is given: damaged files are kept aside, unusable places
// fall back to memory, new places are created.
#include "platform/store/progress_store.h"

#include "tests/unit/platform/store/store_test_support.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace ll::test {
namespace {

namespace fs = std::filesystem;

// A real store file with enough rows to span many pages, returned as bytes.
std::string healthyStoreBytes(const std::string& scratch) {
    {
        // The inner block ends the store's life before the file is read back, so the bytes are
        // taken after its destructor has run.
        ProgressStore store;
        EXPECT_TRUE(store.open(scratch));
        // 300 texts of 1500 bytes make 450,000 bytes, more than 109 pages of 4096, so cutting or
        // scribbling has plenty of pages to hit.
        for (int i = 0; i < 300; ++i) store.setText("key" + std::to_string(i), std::string(1500, 'a' + i % 26));
        for (int i = 0; i < 300; ++i) store.setInt("int" + std::to_string(i), i);
    }
    return readFile(scratch);
}

// Runs plain SQL on a new database file and returns its bytes.
std::string foreignDatabaseBytes(const std::string& scratch, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(scratch.c_str(), &db);
    // One call runs every statement in the string, and each commits on its own as no transaction
    // is opened, so the rows are in the database before it is closed and read.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return readFile(scratch);
}

struct DamageCase {
    // Becomes part of the test's name through printCase, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    // Returns the damaged bytes rather than placing them; a case that needs a real database first
    // builds it at the scratch path, away from the path under test.
    std::function<std::string(const std::string& scratch)> make;
};

std::string printCase(const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; }

const std::vector<DamageCase>& damageCases() {
    // Built on first call, because the suite instantiation below asks for the cases during static
    // initialization.
    static const std::vector<DamageCase> cases = {
        {"TextFile",
         [](const std::string&) {
             std::string text;
             for (int i = 0; i < 200; ++i) text += "playerCash=5000\nlevelTwo=1\n";
             return text;
         }},
        {"ShortTextFile", [](const std::string&) { return std::string("hi\n"); }},
        {"RandomBytes",
         [](const std::string&) {
             // A fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 random(1234);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(random() & 0xff);
             return bytes;
         }},
        {"HeaderOnly", [](const std::string& scratch) { return healthyStoreBytes(scratch).substr(0, 100); }},
        {"TruncatedDatabase",
         [](const std::string& scratch) {
             std::string bytes = healthyStoreBytes(scratch);
             // The first page survives with its valid header, so the damage shows only in the
             // pages that are gone.
             return bytes.substr(0, bytes.size() / 2);
         }},
        {"TruncatedMidPage",
         [](const std::string& scratch) {
             std::string bytes = healthyStoreBytes(scratch);
             // With 4096-byte pages this drops one whole page and 1000 bytes of the one before,
             // leaving a last page of 3096 bytes.
             return bytes.substr(0, bytes.size() - 4096 - 1000);
         }},
        {"ScribbledPages",
         [](const std::string& scratch) {
             // Page indexes here count from zero: 3 is the page at offset 12288, then 10, 17 and
             // so on. The loop bound keeps each page wholly inside the buffer.
             std::string bytes = healthyStoreBytes(scratch);
             // Garbage over the start of a few pages past the schema page: b-tree page headers
             // and overflow chain links, which the integrity check follows (plain text bytes
             // inside a value are data and no check can tell them from a real value).
             for (size_t page = 3; (page + 1) * 4096 <= bytes.size(); page += 7)
                 for (size_t i = 0; i < 16; ++i) bytes[page * 4096 + i] = static_cast<char>(0xA5);
             return bytes;
         }},
        {"ForeignDatabase",
         [](const std::string& scratch) {
             // A sound SQLite file that lacks the progress table: passing the integrity check is
             // not enough to be accepted.
             return foreignDatabaseBytes(scratch, "CREATE TABLE contacts(name TEXT, phone TEXT);"
                                                  "INSERT INTO contacts VALUES('ann', '123');");
         }},
        {"WrongProgressLayout",
         [](const std::string& scratch) {
             // The table name matches but its columns are name and amount instead of key and
             // value.
             return foreignDatabaseBytes(scratch, "CREATE TABLE progress(name TEXT, amount INTEGER);"
                                                  "INSERT INTO progress VALUES('cash', 5);");
         }},
        // Crafted stores with the right table and code of their own: used as they are, a write
        // traced as stored would be gone, or its neighbours changed.
        {"TriggerThatDeletesWrites",
         [](const std::string& scratch) {
             // Two triggers cover both ways a write can reach a row, as a new key or as an update
             // of an existing one.
             return foreignDatabaseBytes(
                 scratch, "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                          "INSERT INTO progress VALUES('playerCash', 40000);"
                          "CREATE TRIGGER eat AFTER INSERT ON progress BEGIN DELETE FROM progress WHERE key = NEW.key; END;"
                          "CREATE TRIGGER eat2 AFTER UPDATE ON progress BEGIN DELETE FROM progress WHERE key = NEW.key; END;");
         }},
        {"TriggerThatUnlocksEverything",
         [](const std::string& scratch) {
             // Any insert, whatever its key, would also set levelTen to 1.
             return foreignDatabaseBytes(
                 scratch, "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                          "CREATE TRIGGER gift AFTER INSERT ON progress BEGIN "
                          "INSERT OR REPLACE INTO progress VALUES('levelTen', 1); END;");
         }},
        {"View",
         [](const std::string& scratch) {
             // The view changes no write, yet the file is still expected to be moved aside: an
             // extra schema object is enough.
             return foreignDatabaseBytes(
                 scratch, "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                          "CREATE VIEW totals AS SELECT count(*) FROM progress;");
         }},
    };
    return cases;
}

class DamagedFileTest : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsMovedAsideIntactAndAFreshStoreStarts) {
    const std::string original = GetParam().make(dir.file("scratch.db"));
    ASSERT_FALSE(original.empty());
    writeFile(dbPath(), original);
    // Drops earlier messages so that the log check below can match only what open reports.
    Log::clearCaptured();

    ProgressStore store;
    ASSERT_TRUE(store.open(dbPath()));
    EXPECT_TRUE(store.isPersistent());
    const std::string aside = store.movedAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(fs::path(aside).parent_path(), fs::path(dbPath()).parent_path());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(fs::path(aside).filename().string().rfind("progress.db.damaged-", 0), 0u) << aside;
    EXPECT_EQ(readFile(aside), original) << "the damaged file was changed";
    EXPECT_TRUE(loggedError({dbPath(), aside, "damaged"}));

    EXPECT_TRUE(store.keys().empty());
    ASSERT_TRUE(store.setInt("playerCash", 75));
    store.close();
    // A second open shows that the replacement file is itself accepted and kept the write;
    // otherwise each start would move the progress aside again.
    ProgressStore next;
    ASSERT_TRUE(next.open(dbPath()));
    EXPECT_TRUE(next.movedAsidePath().empty());
    EXPECT_EQ(next.getInt("playerCash"), 75);
    EXPECT_EQ(next.keys(), std::vector<std::string>{"playerCash"});
    next.close();
    EXPECT_EQ(integrityCheck(dbPath()), "ok");
    EXPECT_EQ(readFile(aside), original);
}

INSTANTIATE_TEST_SUITE_P(ProgressStore, DamagedFileTest, ::testing::ValuesIn(damageCases()), printCase);

// SQLite finds these companions by the database's name plus a suffix. Left behind, they would sit
// beside the fresh database as if they were its own, and the damaged file would lose its log.
TEST_F(StoreTest, DamagedFileTakesItsWalAndShmAlong) {
    const std::string garbage(5000, 'x');
    const std::string wal = "leftover log of the damaged file";
    const std::string shm(32768, '\x11');
    writeFile(dbPath(), garbage);
    writeFile(dbPath() + "-wal", wal);
    writeFile(dbPath() + "-shm", shm);

    ProgressStore store;
    ASSERT_TRUE(store.open(dbPath()));
    const std::string aside = store.movedAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(readFile(aside), garbage);
    EXPECT_EQ(readFile(aside + "-wal"), wal);
    EXPECT_EQ(readFile(aside + "-shm"), shm);
    ASSERT_TRUE(store.setInt("levelTwo", 1));
    EXPECT_EQ(store.getInt("levelTwo"), 1);
    EXPECT_EQ(store.keys(), std::vector<std::string>{"levelTwo"});
}

TEST_F(StoreTest, MovingAsideNeverOverwritesAnExistingFile) {
    // Names the store could pick in the next seconds are taken already.
    std::set<std::string> taken;
    const std::time_t now = std::time(nullptr);
    // Takes seven names, from one second ago to five seconds ahead, so the clock may tick during
    // the test and the plain timestamp name is still occupied.
    for (std::time_t t = now - 1; t <= now + 5; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        const std::string name = dbPath() + ".damaged-" + stamp;
        // Each file holds its own name, so the last check can tell if one was overwritten or
        // swapped.
        writeFile(name, "taken " + name);
        taken.insert(name);
    }

    std::vector<std::pair<std::string, std::string>> moved;
    // Rounds can fall within the same second, so the moved files must avoid each other's names as
    // well as the taken ones.
    for (int round = 0; round < 3; ++round) {
        const std::string content = "damaged file number " + std::to_string(round);
        writeFile(dbPath(), content);
        ProgressStore store;
        ASSERT_TRUE(store.open(dbPath()));
        ASSERT_FALSE(store.movedAsidePath().empty());
        moved.emplace_back(store.movedAsidePath(), content);
    }
    std::set<std::string> names;
    for (const auto& [path, content] : moved) {
        EXPECT_EQ(taken.count(path), 0u) << path;
        EXPECT_EQ(readFile(path), content) << path;
        names.insert(path);
    }
    // The set drops duplicates, so equal sizes mean every round got its own name.
    EXPECT_EQ(names.size(), moved.size());
    for (const std::string& name : taken) EXPECT_EQ(readFile(name), "taken " + name);
}

TEST_F(StoreTest, EmptyFileIsAFreshStoreNotDamage) {
    // SQLite treats a zero-length file as a new database, so there is nothing to keep aside.
    writeFile(dbPath(), "");
    ProgressStore store;
    ASSERT_TRUE(store.open(dbPath()));
    EXPECT_TRUE(store.movedAsidePath().empty());
    // Zero is a stored value like any other; hasKey must not take it for a missing key.
    EXPECT_TRUE(store.setInt("playerCash", 0));
    EXPECT_TRUE(store.hasKey("playerCash"));
}

TEST_F(StoreTest, OpenCreatesParentDirectories) {
    const std::string path = dir.file("a/b/c/progress.db");
    ProgressStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_TRUE(store.isPersistent());
    EXPECT_EQ(store.path(), path);
    ASSERT_TRUE(store.setInt("levelTen", 1));
    store.close();
    ProgressStore next;
    ASSERT_TRUE(next.open(path));
    EXPECT_EQ(next.getInt("levelTen"), 1);
}

TEST_F(StoreTest, UnusablePlaceRunsInMemory) {
    struct Case {
        const char* name;
        // Called inside the loop, so each obstacle is created just before its own open.
        std::function<std::string()> prepare;  // returns the path to open
    };
    const std::vector<Case> cases = {
        {"parent is a file",
         [&] {
             writeFile(dir.file("blocker"), "not a directory");
             return dir.file("blocker/progress.db");
         }},
        {"path is a directory",
         [&] {
             // The inner folder gives the directory content, which the check at the end uses to
             // show that it was left alone.
             fs::create_directories(dir.file("folder.db/inside"));
             return dir.file("folder.db");
         }},
        {"no path", [] { return std::string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clearCaptured();
        const std::string path = c.prepare();
        ProgressStore store;
        // False means that nothing will be saved to disk, not that the store is unusable: it is
        // open in Memory mode and saveProblem holds the reason.
        EXPECT_FALSE(store.open(path));
        EXPECT_TRUE(store.isOpen());
        EXPECT_FALSE(store.isPersistent());
        EXPECT_EQ(store.mode(), ProgressStore::Mode::Memory);
        EXPECT_FALSE(store.saveProblem().empty());
        EXPECT_TRUE(store.movedAsidePath().empty());
        EXPECT_TRUE(loggedError({path, "memory"}));
        // The game keeps going with what it stores during this run.
        EXPECT_TRUE(store.setInt("playerCash", 120));
        EXPECT_EQ(store.getInt("playerCash"), 120);
        EXPECT_TRUE(store.setText("playerName", ""));
        EXPECT_TRUE(store.hasKey("playerName"));
    }
    // The obstacles are not damaged stores, so open must neither move nor replace them.
    EXPECT_EQ(readFile(dir.file("blocker")), "not a directory");
    EXPECT_TRUE(fs::is_directory(dir.file("folder.db/inside")));
}

} // namespace
} // namespace ll::test
