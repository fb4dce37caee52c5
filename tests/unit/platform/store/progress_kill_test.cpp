// The game killed (SIGKILL) at random moments while it saves progress, over and over on one
// database: buying vehicles, completing levels, setting and deleting keys. After every kill the
// file must open, pass SQLite's integrity check and hold every write the game had seen complete
// (its store trace says "stored KEY=VALUE" once a write has committed); at most the one write in
// flight at the kill may or may not be there. A purchase and a level completion are each one
// write of several keys ("stored K1=V1 K2=V2 ..."): after a kill all of its keys are there or none.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "platform/store/progress_store.h"
#include "tests/support/child_process.h"

namespace ll::test {
namespace {

using Stored = std::variant<int64_t, std::string>;
using Contents = std::map<std::string, Stored>;

constexpr int kKills = 100;

// Long enough that no run reaches its end before the kill.
std::string playScenario(int rounds) {
    std::ostringstream s;
    s << "# Written by the kill test: progress saved in a loop.\n";
    for (int i = 0; i < rounds; ++i) {
        s << "store set playerCash 30000\n"
          << "load shop\nframes 1\n"
          << "tap /Canvas/ShopPanel/Showroom/Slot" << 1 + i % 4 << "/BuyButton\n"
          << "store set round" << i << " " << i << "\n"
          << "store settext note" << i << " \"round " << i << " = \\\"done\\\"\"\n"
          << "store delete round" << i - 1 << "\n"
          << "store delete " << (i % 2 ? "firstLocked" : "secondLocked") << "\n";
        // A level completed every few rounds: loading the level costs more than a purchase.
        if (i % 5 == 2)
            s << "set PlayerPositionManager.currentLevel " << i % 10 << "\n"
              << "load Gameplay\nframes 1\n"
              << "tap /Canvas/ObjectivePanel/Box/StartButton\n"
              << "call GameManager.levelComplete\n";
        if (i % 7 == 6) s << "store clear\n";
    }
    return s.str();
}

// Undoes the trace's \xHH escapes.
std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// One write of the trace, applied to a copy of the contents.
struct Write {
    enum class Kind { Store, Delete, Clear } kind = Kind::Store;
    std::string key;
    Stored value;
    std::vector<std::pair<std::string, Stored>> together;   // more keys of the same batch
    void applyTo(Contents& c) const {
        if (kind == Kind::Clear) c.clear();
        else if (kind == Kind::Delete) c.erase(key);
        else c[key] = value;
        if (kind == Kind::Store)
            for (const auto& [k, v] : together) c[k] = v;
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> all{key};
        for (const auto& pair : together) all.push_back(pair.first);
        return all;
    }
};

// "storing K=V", "stored K=V", "deleting K", "deleted K", "clearing every key", "cleared every key"
std::optional<Write> parseWrite(const std::string& rest, Write::Kind kind) {
    Write w;
    w.kind = kind;
    if (kind == Write::Kind::Clear) return w;
    if (kind == Write::Kind::Delete) {
        w.key = unescape(rest);
        return w;
    }
    // KEY=VALUE pairs separated by spaces (the trace escapes the spaces inside keys and texts).
    std::istringstream pairs(rest);
    std::string pair;
    bool first = true;
    while (pairs >> pair) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq + 1 >= pair.size()) return std::nullopt;
        const std::string key = unescape(pair.substr(0, eq));
        const std::string v = pair.substr(eq + 1);
        Stored value;
        if (v.front() == '"') {
            if (v.size() < 2 || v.back() != '"') return std::nullopt;
            value = unescape(v.substr(1, v.size() - 2));
        } else {
            value = static_cast<int64_t>(std::stoll(v));
        }
        if (first) {
            w.key = key;
            w.value = value;
            first = false;
        } else {
            w.together.emplace_back(key, value);
        }
    }
    if (first) return std::nullopt;
    return w;
}

struct Trace {
    std::vector<Write> done;         // writes the game saw commit, in order
    std::optional<Write> inFlight;   // begun, not seen to complete
    std::string problem;             // a line that does not follow the protocol
};

Trace readTrace(const std::string& output) {
    Trace t;
    std::istringstream in(output);
    std::string line;
    // The last line may be cut off by the kill: only complete lines count.
    const bool lastComplete = !output.empty() && output.back() == '\n';
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    if (!lastComplete && !lines.empty()) lines.pop_back();
    const std::pair<const char*, Write::Kind> begins[] = {
        {"storing ", Write::Kind::Store}, {"deleting ", Write::Kind::Delete}, {"clearing every key", Write::Kind::Clear}};
    const std::pair<const char*, Write::Kind> ends[] = {
        {"stored ", Write::Kind::Store}, {"deleted ", Write::Kind::Delete}, {"cleared every key", Write::Kind::Clear}};
    for (const std::string& l : lines) {
        for (const auto& [prefix, kind] : begins) {
            if (l.rfind(prefix, 0) != 0) continue;
            if (t.inFlight) t.problem = "a write began while another was in flight: " + l;
            t.inFlight = parseWrite(l.substr(std::strlen(prefix)), kind);
            if (!t.inFlight) t.problem = "unreadable trace line: " + l;
        }
        for (const auto& [prefix, kind] : ends) {
            if (l.rfind(prefix, 0) != 0) continue;
            std::optional<Write> w = parseWrite(l.substr(std::strlen(prefix)), kind);
            if (!w || !t.inFlight || t.inFlight->key != w->key || t.inFlight->kind != kind) {
                t.problem = "a write completed that had not begun: " + l;
                continue;
            }
            t.done.push_back(*w);
            t.inFlight.reset();
        }
    }
    return t;
}

bool lastLineBeginsWrite(const std::string& output) {
    if (output.empty() || output.back() != '\n') return false;
    const size_t start = output.rfind('\n', output.size() - 2);
    const std::string_view last = std::string_view(output).substr(start == std::string::npos ? 0 : start + 1);
    return last.rfind("storing ", 0) == 0 || last.rfind("deleting ", 0) == 0 || last.rfind("clearing ", 0) == 0;
}

// Counts the "stored" lines of a growing output, looking at each part of it once.
class StoredCounter {
public:
    int count(const std::string& output) {
        for (size_t p; (p = output.find("\nstored ", from_)) != std::string::npos; from_ = p + 1) ++n_;
        from_ = std::max(from_, output.size() > 8 ? output.size() - 8 : 0);
        return n_;
    }

private:
    size_t from_ = 0;
    int n_ = 0;
};

std::string describe(const Contents& c) {
    std::string s;
    for (const auto& [k, v] : c) {
        s += k + "=";
        s += std::holds_alternative<int64_t>(v) ? std::to_string(std::get<int64_t>(v)) : "\"" + std::get<std::string>(v) + "\"";
        s += " ";
    }
    return s.empty() ? "(empty)" : s;
}

// Opens the file as the next start of the game would, runs SQLite's integrity check and reads
// every row. False with `error` when any of it fails.
bool inspect(const std::string& path, Contents& out, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
    auto rows = [&](const char* sql, auto onRow) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) onRow(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) error = std::string(sql) + ": " + sqlite3_errmsg(db);
        return rc == SQLITE_DONE;
    };
    std::string verdict;
    bool ok = rows("PRAGMA integrity_check", [&](sqlite3_stmt* st) {
        verdict += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    });
    if (ok && verdict != "ok") {
        error = "integrity check: " + verdict;
        ok = false;
    }
    out.clear();
    ok = ok && rows("SELECT key, value FROM progress", [&](sqlite3_stmt* st) {
        const std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        if (sqlite3_column_type(st, 1) == SQLITE_INTEGER)
            out[key] = static_cast<int64_t>(sqlite3_column_int64(st, 1));
        else
            out[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1));
    });
    sqlite3_close(db);
    return ok;
}

TEST(ProgressKillTest, KilledAtRandomMomentsTheGameLosesNoWriteItSawComplete) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "progress-kill";
    fs::create_directories(dir);
    const std::string db = (dir / "progress.db").string();
    const std::string script = (dir / "play.scenario").string();
    std::ofstream(script) << playScenario(2000);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Most kills land in the stream of writes, after a random number of them and then either
    // a random fraction of a millisecond more or just as the next write begins; some while the
    // game is still starting.
    std::uniform_int_distribution<int> writesBeforeKill(1, 80);
    std::uniform_int_distribution<int> extraMicroseconds(0, 1500);
    std::uniform_int_distribution<int> startupMilliseconds(0, 30);
    std::uniform_int_distribution<int> coin(0, 9);

    {
        ProgressStore fresh;   // the file exists before the first kill, however early it comes
        ASSERT_TRUE(fresh.open(db));
    }
    Contents expected;   // what the file holds after the last kill
    int kills = 0, writesSeen = 0, inFlightAtKill = 0, inFlightLanded = 0;
    std::set<std::string> keysWritten;   // first letters of each key the game wrote
    for (int attempt = 0; kills < kKills && attempt < 3 * kKills; ++attempt) {
        GameProcess game({"--headless", "--script", script, "--store", db}, {"LIFELINE_TRACE_STORE=1"});
        ASSERT_TRUE(game.started());
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const int mode = coin(random);
        if (mode == 0) {
            game.readUntil(start + std::chrono::milliseconds(startupMilliseconds(random)));
        } else {
            const int target = writesBeforeKill(random);
            StoredCounter stored;
            while (stored.count(game.output()) < target && Clock::now() - start < std::chrono::seconds(20))
                if (!game.readUntil(Clock::now() + std::chrono::microseconds(200))) break;
            if (mode <= 3) {
                // Right as a write begins: the commit is under way while the kill arrives.
                while (!lastLineBeginsWrite(game.output()) && Clock::now() - start < std::chrono::seconds(20))
                    if (!game.readUntil(Clock::now() + std::chrono::microseconds(50))) break;
            } else {
                game.readUntil(Clock::now() + std::chrono::microseconds(extraMicroseconds(random)));
            }
        }
        game.kill();
        game.readToEnd();
        const int status = game.wait();
        if (!WIFSIGNALED(status)) {
            FAIL() << "the game ended before it was killed (status " << status << "):\n" << game.output().substr(0, 4000);
        }
        ++kills;

        const Trace trace = readTrace(game.output());
        ASSERT_TRUE(trace.problem.empty()) << trace.problem;
        writesSeen += static_cast<int>(trace.done.size());
        for (const Write& w : trace.done)
            for (const std::string& key : w.keys()) keysWritten.insert(key.substr(0, 5));
        for (const Write& w : trace.done) w.applyTo(expected);
        Contents alsoFine = expected;
        if (trace.inFlight) {
            ++inFlightAtKill;
            trace.inFlight->applyTo(alsoFine);
        }

        Contents found;
        std::string error;
        ASSERT_TRUE(inspect(db, found, error)) << "after kill " << kills << ": " << error;
        if (found != expected) {
            ASSERT_TRUE(trace.inFlight && found == alsoFine)
                << "after kill " << kills << " the file holds\n  " << describe(found) << "\nthe game had stored\n  "
                << describe(expected);
            ++inFlightLanded;
            expected = found;
        }
        if (kills % 10 == 0) {
            // The game's own check at start takes the file as sound: nothing is moved aside.
            ProgressStore store;
            ASSERT_TRUE(store.open(db));
            EXPECT_TRUE(store.movedAsidePath().empty()) << "a killed game's file was taken for damaged";
            EXPECT_EQ(store.keys().size(), expected.size());
        }
    }
    EXPECT_EQ(kills, kKills);
    // The kills must have met the game writing: purchases, completed levels, keys of its own.
    EXPECT_GT(writesSeen, kKills * 10);
    for (const char* key : {"playe", "first", "secon", "level", "round", "note1"})
        EXPECT_EQ(keysWritten.count(key), 1u) << "no write of a key starting with " << key;
    std::printf("%d kills, %d completed writes checked, %d kills during a write (%d of those writes landed)\n", kills,
                writesSeen, inFlightAtKill, inFlightLanded);
}

} // namespace
} // namespace ll::test
