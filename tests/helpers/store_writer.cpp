// Child process for the progress store's kill and sharing tests.
//
//   store_writer PATH [COUNT [PREFIX [groups]]]
//   store_writer --hold PATH
//
// Opens the store at PATH and writes PREFIX0 .. PREFIX(COUNT-1) (PREFIX defaults to "k", COUNT to
// a number large enough to be killed before finishing), key i holding i * 7 + 3. After each write
// has returned it prints "ack i" and flushes, so the parent knows which writes completed. A write
// that fails prints "fail i" and ends the program with status 1. With "groups", write i is a batch
// of the three keys PREFIXia, PREFIXib and PREFIXic, all holding i * 7 + 3.
//
// --hold is another program (not the game) in the middle of a write: it opens PATH with SQLite
// itself, begins a write transaction, inserts a row, prints "holding" and waits to be killed.
#include "platform/store/progress_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int hold(const char* path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO progress(key, value) VALUES('intruder', 1)", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "store_writer: cannot hold %s: %s\n", path, sqlite3_errmsg(db));
        return 1;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    for (;;) ::pause();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: store_writer PATH [COUNT [PREFIX [groups]]] | --hold PATH\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--hold") == 0) return argc == 3 ? hold(argv[2]) : 2;
    const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100000000L;
    const std::string prefix = argc > 3 ? argv[3] : "k";
    const bool groups = argc > 4 && std::strcmp(argv[4], "groups") == 0;

    ll::ProgressStore store;
    if (!store.open(argv[1])) {
        std::fprintf(stderr, "store_writer: could not open %s on disk\n", argv[1]);
        return 1;
    }
    for (long i = 0; i < count; ++i) {
        const std::string key = prefix + std::to_string(i);
        const auto value = static_cast<int32_t>(i * 7 + 3);
        bool ok;
        if (groups) {
            ll::ProgressStore::Batch batch;
            batch.setInt(key + "a", value).setInt(key + "b", value).setInt(key + "c", value);
            ok = store.write(batch);
        } else {
            ok = store.setInt(key, value);
        }
        if (!ok) {
            std::printf("fail %ld\n", i);
            std::fflush(stdout);
            return 1;
        }
        std::printf("ack %ld\n", i);
        std::fflush(stdout);
    }
    store.close();
    return 0;
}
