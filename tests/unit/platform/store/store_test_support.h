#pragma once
// What the progress store tests share beyond the test context: SQLite's own verdict on a file,
// and a fixture with a folder of its own and a quiet log.
#include "platform/host/log.h"
#include "tests/support/test_context.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

namespace ll::test {

// SQLite's PRAGMA integrity_check of the file through a connection of its own ("ok" when sound).
inline std::string integrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        result = std::string("cannot open: ") + sqlite3_errmsg(db);
    } else {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK) {
            result = std::string("cannot check: ") + sqlite3_errmsg(db);
        } else {
            int rc;
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                if (!result.empty()) result += "; ";
                result += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            }
            if (rc != SQLITE_DONE) result += std::string(" (error: ") + sqlite3_errmsg(db) + ")";
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

// Every test starts with an empty log capture and keeps the console quiet.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty()) << "mkdtemp failed";
        echo_ = Log::echo();
        Log::setEcho(false);
        Log::clearCaptured();
    }
    void TearDown() override { Log::setEcho(echo_); }

    std::string dbPath() const { return dir.file("progress.db"); }

    TempFolder dir{"store"};

private:
    bool echo_ = true;
};

} // namespace ll::test
