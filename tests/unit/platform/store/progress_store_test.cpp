// The store's values, keys and failure behaviour on a healthy file.
#include "platform/store/progress_store.h"

#include "tests/unit/platform/store/store_test_support.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ll::test {
namespace {


// Checks single values, key handling and refused or failing writes, with most tests running on a
// store the fixture has already opened on the test's own file. A typical test writes through
// store, reads back from the same object, then calls reopened() and reads again through later, so
// that a value has to come from the file and not from memory. The journal mode and lock tests also
// open the file through SQLite directly, beside the store. The closed-store test builds on
// StoreTest instead, since it needs a store that was never opened, and the path test touches no
// file.
class ProgressStoreTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
        // open store.
        ASSERT_TRUE(store.open(dbPath()));
    }
    // Closes and opens the file again through a new store object, as a new run of the game does.
    ProgressStore& reopened() {
        // The close has to come first, because a second store is refused while the first still has
        // the file open. From here on store gives only defaults, so tests go on with the returned
        // reference.
        store.close();
        // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot be used
        // in a function that returns a reference.
        EXPECT_TRUE(later.open(dbPath()));
        return later;
    }

    ProgressStore store;
    // A member, so that the reference from reopened() stays valid until the end of the test.
    ProgressStore later;
};

TEST_F(ProgressStoreTest, IntsRoundTripAndSurviveReopen) {
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"zero", 0}, {"one", 1}, {"minusOne", -1}, {"cash", 25000}, {"min", INT32_MIN}, {"max", INT32_MAX},
    };
    for (const auto& [key, value] : cases) ASSERT_TRUE(store.setInt(key, value)) << key;
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(store.getInt(key), value) << key;
        // The fallback 99 matters most for the key holding 0: a stored zero must not be taken for
        // a missing key.
        EXPECT_EQ(store.getInt(key, 99), value) << key;
        EXPECT_TRUE(store.hasKey(key)) << key;
    }
    ProgressStore& next = reopened();
    for (const auto& [key, value] : cases) EXPECT_EQ(next.getInt(key), value) << key;
    // The count also shows that the store adds no keys of its own.
    EXPECT_EQ(next.keys().size(), cases.size());
}

TEST_F(ProgressStoreTest, TextsRoundTripAndSurviveReopen) {
    std::string longText;
    // The repeating alphabet makes a shortened or shifted text compare unequal: the last
    // character, at i = 199999, is 'h', since 199999 % 26 is 7.
    for (int i = 0; i < 200000; ++i) longText += static_cast<char>('a' + i % 26);
    // The embedded NUL case gives its length, 6 + 1 + 5 = 12, because a string built from the bare
    // literal would end at "before".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"plain", "Rescue driver"},
        {"unicode", "naïve café, 救急車, \xF0\x9F\x9A\x91"},
        {"quotes", "it's \"quoted\"; '); DROP TABLE progress; --"},
        {"embeddedNul", std::string("before\0after", 12)},
        {"long", longText},
    };
    for (const auto& [key, value] : cases) ASSERT_TRUE(store.setText(key, value)) << key;
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(store.getText(key), value) << key;
        EXPECT_EQ(store.getText(key, "fallback"), value) << key;
        EXPECT_TRUE(store.hasKey(key)) << key;
    }
    ProgressStore& next = reopened();
    for (const auto& [key, value] : cases) EXPECT_EQ(next.getText(key), value) << key;
}

TEST_F(ProgressStoreTest, MissingKeysReadAsDefaults) {
    ASSERT_TRUE(store.setInt("playerCash", 10));
    EXPECT_EQ(store.getInt("levelTwo"), 0);
    EXPECT_EQ(store.getInt("levelTwo", 17), 17);
    EXPECT_EQ(store.getText("playerName"), "");
    EXPECT_EQ(store.getText("playerName", "nobody"), "nobody");
    EXPECT_FALSE(store.hasKey("levelTwo"));
    // Keys are case-sensitive: "PlayerCash" is not "playerCash".
    EXPECT_FALSE(store.hasKey("PlayerCash"));
    EXPECT_EQ(store.getInt("PlayerCash", -5), -5);
    // Reading or asking for a missing key must not create it.
    EXPECT_EQ(store.keys(), std::vector<std::string>{"playerCash"});
}

TEST_F(ProgressStoreTest, OverwriteDeleteAndDeleteAll) {
    ASSERT_TRUE(store.setInt("levelFourStars", 3));
    // A lower value replaces a higher one: the store keeps the last write, not the best result.
    ASSERT_TRUE(store.setInt("levelFourStars", 1));
    EXPECT_EQ(store.getInt("levelFourStars"), 1);
    ASSERT_TRUE(store.setText("playerName", "first"));
    ASSERT_TRUE(store.setText("playerName", "second"));
    EXPECT_EQ(store.getText("playerName"), "second");
    ASSERT_TRUE(store.setInt("", 8));
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"", "levelFourStars", "playerName"}));

    ASSERT_TRUE(store.deleteKey("levelFourStars"));
    EXPECT_FALSE(store.hasKey("levelFourStars"));
    EXPECT_EQ(store.getInt("levelFourStars", 7), 7);
    // Deleting a key that is not there counts as success; false is kept for a delete that could
    // not be carried out.
    EXPECT_TRUE(store.deleteKey("neverStored"));
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"", "playerName"}));

    ASSERT_TRUE(store.deleteAll());
    EXPECT_TRUE(store.keys().empty());
    EXPECT_TRUE(reopened().keys().empty());
}

TEST_F(ProgressStoreTest, IntAndTextUnderOneKeyReplaceEachOther) {
    ASSERT_TRUE(store.setInt("slot", 5));
    ASSERT_TRUE(store.setText("slot", "hello"));
    EXPECT_EQ(store.getText("slot"), "hello");
    // Reading a key as the other type gives the default, although hasKey still reports the key as
    // present.
    EXPECT_EQ(store.getInt("slot"), 0);
    EXPECT_EQ(store.getInt("slot", 7), 7);
    EXPECT_TRUE(store.hasKey("slot"));

    ASSERT_TRUE(store.setInt("slot", 3));
    EXPECT_EQ(store.getInt("slot"), 3);
    EXPECT_EQ(store.getText("slot"), "");
    EXPECT_EQ(store.getText("slot", "none"), "none");
    // Three writes of alternating type leave one entry, so the two types share a single key space.
    EXPECT_EQ(store.keys(), std::vector<std::string>{"slot"});

    // A text that looks like a number is still a text.
    ASSERT_TRUE(store.setText("digits", "42"));
    EXPECT_EQ(store.getInt("digits"), 0);
    EXPECT_EQ(reopened().getText("digits"), "42");
}

TEST_F(ProgressStoreTest, KeysWithSqlInThemStayData) {
    const std::vector<std::string> keys = {
        "'",
        "\"",
        "a' OR '1'='1",
        "x'); DROP TABLE progress; --",
        "\"; DELETE FROM progress; --",
        "%",
        "_",
        "key WITH spaces",
        "?1",
        std::string("nul\0inside", 10),
    };
    // Each key gets its own number, so two keys confused with each other would show. The key at
    // index 3 holds 103, which is read again after the reopen.
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(store.setInt(keys[i], static_cast<int32_t>(i + 100)));
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store.getInt(keys[i]), static_cast<int32_t>(i + 100));
    EXPECT_EQ(store.keys().size(), keys.size());
    // Matched as a LIKE pattern, "%" would delete all ten keys; taken literally it removes one and
    // leaves nine.
    ASSERT_TRUE(store.deleteKey("%"));
    EXPECT_EQ(store.keys().size(), keys.size() - 1);
    EXPECT_TRUE(store.hasKey("_"));

    ProgressStore& next = reopened();
    EXPECT_EQ(next.keys().size(), keys.size() - 1);
    EXPECT_EQ(next.getInt("x'); DROP TABLE progress; --"), 103);
    EXPECT_EQ(integrityCheck(dbPath()), "ok");
}

TEST_F(ProgressStoreTest, StoreIsAWalDatabase) {
    ASSERT_TRUE(store.setInt("playerCash", 1));
    sqlite3* db = nullptr;
    // WAL mode is recorded in the database file, so a separate connection reports what the store
    // has set.
    ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    // The column text belongs to the statement, so it is compared before this call, and the
    // statement must be finalized before the connection can close.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(ProgressStoreTest, FailedWritesReportFalseAndLoseNothing) {
    ASSERT_TRUE(store.setInt("playerCash", 500));
    ASSERT_TRUE(store.setText("playerName", "kept"));

    store.setWriteFailureForTesting(true);
    EXPECT_FALSE(store.setInt("playerCash", 900));
    EXPECT_TRUE(loggedError({"\"playerCash\"", dbPath(), "full"}));
    EXPECT_FALSE(store.setInt("levelTwo", 1));
    EXPECT_FALSE(store.setText("playerName", "lost"));
    EXPECT_FALSE(store.deleteKey("playerCash"));
    EXPECT_FALSE(store.deleteAll());
    EXPECT_TRUE(loggedError({"delete all keys", "full"}));
    // Reads go on working while writes fail, and neither the failed overwrite nor the failed
    // deletes have changed anything.
    EXPECT_EQ(store.getInt("playerCash"), 500);
    EXPECT_EQ(store.getText("playerName"), "kept");
    EXPECT_FALSE(store.hasKey("levelTwo"));

    // Once the disk has room again, writing works on the same open store.
    store.setWriteFailureForTesting(false);
    ASSERT_TRUE(store.setInt("levelThere", 1));

    ProgressStore& next = reopened();
    EXPECT_EQ(next.getInt("playerCash"), 500);
    EXPECT_EQ(next.getText("playerName"), "kept");
    EXPECT_FALSE(next.hasKey("levelTwo"));
    EXPECT_EQ(next.getInt("levelThere"), 1);
    EXPECT_EQ(integrityCheck(dbPath()), "ok");
}

TEST_F(StoreTest, ClosedStoreGivesDefaultsAndRefusesWrites) {
    ProgressStore store;
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.isPersistent());
    EXPECT_EQ(store.getInt("playerCash"), 0);
    EXPECT_EQ(store.getInt("playerCash", 4), 4);
    EXPECT_EQ(store.getText("playerName", "x"), "x");
    EXPECT_FALSE(store.hasKey("playerCash"));
    EXPECT_TRUE(store.keys().empty());
    EXPECT_FALSE(store.setInt("playerCash", 1));
    EXPECT_TRUE(loggedError({"\"playerCash\"", "not open"}));
    EXPECT_FALSE(store.setText("playerName", "a"));
    EXPECT_FALSE(store.deleteKey("playerCash"));
    EXPECT_FALSE(store.deleteAll());

    // The same after a close.
    ASSERT_TRUE(store.open(dbPath()));
    ASSERT_TRUE(store.setInt("playerCash", 3));
    store.close();
    EXPECT_FALSE(store.isOpen());
    // The 3 stored just before is no longer visible: a closed store answers with defaults, not
    // with remembered values.
    EXPECT_EQ(store.getInt("playerCash"), 0);
    Log::clearCaptured();
    EXPECT_FALSE(store.setInt("levelTwo", 1));
    EXPECT_TRUE(loggedError({"\"levelTwo\"", "not open"}));
    // The path outlives the close.
    EXPECT_EQ(store.path(), dbPath());
}

// Another program in the middle of a write: ours does not wait for it (a frame would freeze),
// it fails as on a full disk and loses nothing; once the other program is done, writing works.
TEST_F(ProgressStoreTest, WriteDoesNotWaitForAnotherProgramsLock) {
    ASSERT_TRUE(store.setInt("ours", 1));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, so the lock is held before the store tries to
    // write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO progress(key, value) VALUES('other', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::atomic<bool> committed{false};
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // Set before the COMMIT on purpose. A write that waited for the lock can only get through
        // after the COMMIT and so finds the flag true; set afterwards, the flag could still be
        // false at that moment.
        committed = true;
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    Log::clearCaptured();
    const bool written = store.setInt("ours", 2);
    ProgressStore::Batch batch;
    batch.setInt("ours", 3).setInt("more", 1);
    const bool batchWritten = store.write(batch);
    // Read before the join, since after it the flag is true in any case.
    const bool waited = committed.load();
    // Once the thread has ended the transaction is over, so the connection can be closed, the row
    // "other" is visible and the lock is free for the last write.
    holder.join();
    sqlite3_close(other);

    EXPECT_FALSE(written);
    EXPECT_FALSE(batchWritten);
    EXPECT_FALSE(waited) << "the write waited for the other program's transaction";
    EXPECT_TRUE(loggedError({"\"ours\"", "locked"}));
    EXPECT_EQ(store.getInt("ours"), 1);
    EXPECT_EQ(store.getInt("other"), 1);
    ASSERT_TRUE(store.setInt("ours", 4));
    EXPECT_EQ(store.getInt("ours"), 4);
}

// One store per file, also inside one process: a second open is refused while the first is open,
// and works once it is closed.
TEST_F(ProgressStoreTest, SecondStoreOnOneFileIsRefused) {
    ASSERT_TRUE(store.setInt("playerCash", 10));
    ProgressStore second;
    EXPECT_FALSE(second.open(dbPath()));
    EXPECT_TRUE(second.heldByAnotherCopy());
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(loggedError({dbPath(), "another running copy"}));
    // The refused open must not disturb the first store; the 20 written here is what the second
    // one reads later.
    ASSERT_TRUE(store.setInt("playerCash", 20));
    store.close();
    // The same object that was refused can be used again, and a successful open clears its
    // heldByAnotherCopy().
    ASSERT_TRUE(second.open(dbPath()));
    EXPECT_FALSE(second.heldByAnotherCopy());
    EXPECT_EQ(second.getInt("playerCash"), 20);
}

// Sets or clears an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    // An empty optional unsets the variable. Only the pointer to the name is kept, so the name
    // must outlive this object, as a string literal does.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into a string, because the pointer from getenv may not stay valid once the
        // variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that did not exist before is removed again, not left behind with a value.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ProgressStorePathTest, DefaultPathFollowsXdgDataHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // A trailing slash must not be doubled, and a relative directory is ignored in favour of the
    // folder under HOME.
    const std::vector<Case> cases = {
        {"/data/xdg", "/data/xdg/lifeline/progress.db"},
        {"/data/xdg/", "/data/xdg/lifeline/progress.db"},
        {std::nullopt, "/home/driver/.local/share/lifeline/progress.db"},
        {"", "/home/driver/.local/share/lifeline/progress.db"},
        {"relative/dir", "/home/driver/.local/share/lifeline/progress.db"},
    };
    // A fixed HOME makes the fallback path the same on every machine.
    ScopedEnv home("HOME", "/home/driver");
    for (const Case& c : cases) {
        // Made anew in each round, so the variable is restored before the next case sets it.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(ProgressStore::defaultPath(), c.expected) << (c.xdg ? *c.xdg : "(unset)");
    }
}

} // namespace
} // namespace ll::test
