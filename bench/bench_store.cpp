// Cost of the progress store next to bare SQLite doing the same work.
//
// Both sides write and read the same kind of table in their own temporary file with the same
// settings (WAL, synchronous=NORMAL, busy timeout, one autocommit upsert per write through a
// prepared statement). The difference is what the store adds: its mutex, its checks and its
// write-fault layer. The keys cycle through the game's 27 progress keys' worth of names.
#include "platform/host/log.h"
#include "platform/store/progress_store.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kKeys = 27;

const std::vector<std::string>& benchKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (int i = 0; i < kKeys; ++i) k.push_back("levelKey" + std::to_string(i));
        return k;
    }();
    return keys;
}

// A temporary directory for one benchmark run, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ll-bench-store-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    std::string file(const char* name) const { return path_ + "/" + name; }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

// Bare SQLite with the store's settings.
class BareStore {
public:
    explicit BareStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return;
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_exec(db_,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE IF NOT EXISTS progress(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(db_,
                           "INSERT INTO progress(key, value) VALUES(?1, ?2)"
                           " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
        sqlite3_prepare_v3(db_, "SELECT value FROM progress WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                           &get_, nullptr);
    }
    ~BareStore() {
        sqlite3_finalize(upsert_);
        sqlite3_finalize(get_);
        sqlite3_close(db_);
    }
    bool ok() const { return upsert_ && get_; }

    bool setInt(const std::string& key, int value) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, value);
        const bool done = sqlite3_step(upsert_) == SQLITE_DONE;
        sqlite3_reset(upsert_);
        return done;
    }
    int getInt(const std::string& key) {
        sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int value = 0;
        if (sqlite3_step(get_) == SQLITE_ROW) value = sqlite3_column_int(get_, 0);
        sqlite3_reset(get_);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
};

// Runs write(i) once per iteration and reports, beside the benchmark's own mean, the median and
// the 99th percentile of the single calls as counters (in microseconds).
template <typename Write>
void timeEachWrite(benchmark::State& state, Write write) {
    std::vector<double> micros;
    micros.reserve(1 << 16);
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = write(i);
        const auto end = std::chrono::steady_clock::now();
        if (!ok) {
            state.SkipWithError("write failed");
            break;
        }
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

void BM_StoreSetInt(benchmark::State& state) {
    ScratchDir dir;
    ll::ProgressStore store;
    if (!dir.ok() || !store.open(dir.file("progress.db"))) {
        state.SkipWithError("cannot open the store");
        return;
    }
    const auto& keys = benchKeys();
    timeEachWrite(state, [&](int i) { return store.setInt(keys[i % kKeys], i); });
}

void BM_BareSqliteSetInt(benchmark::State& state) {
    ScratchDir dir;
    BareStore bare(dir.file("bare.db"));
    if (!dir.ok() || !bare.ok()) {
        state.SkipWithError("cannot open the bare database");
        return;
    }
    const auto& keys = benchKeys();
    timeEachWrite(state, [&](int i) { return bare.setInt(keys[i % kKeys], i); });
}

void BM_StoreGetInt(benchmark::State& state) {
    ScratchDir dir;
    ll::ProgressStore store;
    if (!dir.ok() || !store.open(dir.file("progress.db"))) {
        state.SkipWithError("cannot open the store");
        return;
    }
    const auto& keys = benchKeys();
    for (int k = 0; k < kKeys; ++k) store.setInt(keys[k], k);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getInt(keys[i % kKeys]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BareSqliteGetInt(benchmark::State& state) {
    ScratchDir dir;
    BareStore bare(dir.file("bare.db"));
    if (!dir.ok() || !bare.ok()) {
        state.SkipWithError("cannot open the bare database");
        return;
    }
    const auto& keys = benchKeys();
    for (int k = 0; k < kKeys; ++k) bare.setInt(keys[k], k);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bare.getInt(keys[i % kKeys]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

// Repetitions give the median of the per-write time next to the mean.
BENCHMARK(BM_StoreSetInt)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSqliteSetInt)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreGetInt)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSqliteGetInt)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    ll::Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
