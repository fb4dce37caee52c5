#pragma once
// Shared pieces of the progress store tests: a scratch directory, file helpers, a look at the
// log, and SQLite's own verdict on a file.
#include "platform/host/log.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

namespace ll::store_test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ll-store-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// True when an error line was logged that contains every one of the parts.
inline bool loggedError(std::initializer_list<std::string_view> parts) {
    for (const LogLine& line : Log::captured()) {
        if (line.level != LogLevel::Error) continue;
        bool all = true;
        for (std::string_view part : parts) all = all && line.text.find(part) != std::string::npos;
        if (all) return true;
    }
    return false;
}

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

    TempDir dir;

private:
    bool echo_ = true;
};

} // namespace ll::store_test
