// A store file the game cannot write: it is opened read-only, so the saved progress shows, every
// write fails as on a full disk, and the problem is there to tell the player once. Also batches
// of writes, which stand or fall together.
#include "platform/store/progress_store.h"

#include "tests/unit/platform/store/store_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ll::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Runs `body` where file permissions hold: directly, or, when the tests run as root (who may
// write anything), in a child process that has given up root. The child's failures fail the test.
void withoutRoot(const std::string& dir, const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) ::lchown(entry.path().c_str(), kNobody, kNobody);
    ::chown(dir.c_str(), kNobody, kNobody);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged part failed (status " << status << ")";
}

void saveProgress(const std::string& path) {
    ProgressStore store;
    ASSERT_TRUE(store.open(path));
    ASSERT_TRUE(store.setInt("playerCash", 12000));
    ASSERT_TRUE(store.setInt("levelTwo", 1));
    ASSERT_TRUE(store.setInt("levelTwoStars", 3));
}

// What a read-only store must do with the progress saved by saveProgress.
void expectReadOnlyWithSavedProgress(ProgressStore& store, const std::string& path, const char* problem) {
    EXPECT_EQ(store.mode(), ProgressStore::Mode::ReadOnly);
    EXPECT_TRUE(store.isOpen());
    EXPECT_FALSE(store.isPersistent());
    EXPECT_NE(store.saveProblem().find(problem), std::string::npos) << store.saveProblem();
    EXPECT_TRUE(loggedError({path, "cannot write", "saved progress is read"}));
    EXPECT_EQ(store.getInt("playerCash"), 12000);
    EXPECT_EQ(store.getInt("levelTwo"), 1);
    EXPECT_EQ(store.getInt("levelTwoStars"), 3);
    Log::clearCaptured();
    EXPECT_FALSE(store.setInt("playerCash", 500));
    EXPECT_TRUE(loggedError({"\"playerCash\"", "read-only"}));
    EXPECT_FALSE(store.setText("playerName", "x"));
    EXPECT_FALSE(store.deleteKey("levelTwo"));
    EXPECT_FALSE(store.deleteAll());
    ProgressStore::Batch batch;
    batch.setInt("playerCash", 7000).setInt("firstLocked", 1);
    EXPECT_FALSE(store.write(batch));
    EXPECT_EQ(store.getInt("playerCash"), 12000);
    EXPECT_FALSE(store.hasKey("firstLocked"));
    // The player is told once.
    EXPECT_FALSE(store.takeSaveProblemToTell().empty());
    EXPECT_TRUE(store.takeSaveProblemToTell().empty());
}

TEST_F(StoreTest, ReadOnlyFileShowsTheSavedProgressAndSavesNothing) {
    saveProgress(dbPath());
    const std::string before = readFile(dbPath());
    ::chmod(dbPath().c_str(), 0444);
    withoutRoot(dir.path(), [&] {
        Log::clearCaptured();
        ProgressStore store;
        EXPECT_FALSE(store.open(dbPath()));
        expectReadOnlyWithSavedProgress(store, dbPath(), "read-only");
    });
    EXPECT_EQ(readFile(dbPath()), before);
    ::chmod(dbPath().c_str(), 0644);
    ProgressStore later;
    ASSERT_TRUE(later.open(dbPath()));
    EXPECT_EQ(later.getInt("playerCash"), 12000);
    EXPECT_FALSE(later.hasKey("firstLocked"));
}

TEST_F(StoreTest, ReadOnlyFolderShowsTheSavedProgressAndSavesNothing) {
    const std::string folder = dir.file("saves");
    const std::string path = folder + "/progress.db";
    saveProgress(path);
    ASSERT_FALSE(fs::exists(path + "-wal")) << "a cleanly closed store leaves no log behind";
    ::chmod(folder.c_str(), 0555);
    withoutRoot(dir.path(), [&] {
        Log::clearCaptured();
        ProgressStore store;
        EXPECT_FALSE(store.open(path));
        expectReadOnlyWithSavedProgress(store, path, "");
    });
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(integrityCheck(path), "ok");
    ProgressStore later;
    ASSERT_TRUE(later.open(path));
    EXPECT_EQ(later.getInt("playerCash"), 12000);
}

TEST_F(StoreTest, FullDiskAtStartOpensReadOnly) {
    // A new place on a full disk: nothing saved to show, nothing can be saved.
    ProgressStore store;
    store.setWriteFailureForTesting(true);
    EXPECT_FALSE(store.open(dbPath()));
    EXPECT_EQ(store.mode(), ProgressStore::Mode::ReadOnly);
    EXPECT_NE(store.saveProblem().find("full"), std::string::npos) << store.saveProblem();
    EXPECT_EQ(store.getInt("playerCash", 5), 5);
    EXPECT_TRUE(store.keys().empty());
    EXPECT_FALSE(store.setInt("playerCash", 1));
    store.close();
    store.setWriteFailureForTesting(false);
    ASSERT_TRUE(store.open(dbPath()));
    EXPECT_EQ(store.mode(), ProgressStore::Mode::Writable);
    EXPECT_TRUE(store.saveProblem().empty());
}

TEST_F(StoreTest, WritesFailingDuringARunAreToldOnce) {
    ProgressStore store;
    ASSERT_TRUE(store.open(dbPath()));
    EXPECT_TRUE(store.takeSaveProblemToTell().empty());
    store.setWriteFailureForTesting(true);
    EXPECT_FALSE(store.setInt("playerCash", 1));
    EXPECT_FALSE(store.setInt("levelTwo", 1));
    EXPECT_NE(store.takeSaveProblemToTell().find("full"), std::string::npos);
    EXPECT_TRUE(store.takeSaveProblemToTell().empty());
    EXPECT_FALSE(store.setInt("levelTwo", 1));
    EXPECT_TRUE(store.takeSaveProblemToTell().empty()) << "the same trouble is told once";
    store.setWriteFailureForTesting(false);
    ASSERT_TRUE(store.setInt("playerCash", 2));
    EXPECT_TRUE(store.saveProblem().empty());
    EXPECT_TRUE(store.takeSaveProblemToTell().empty());
    // A write lost and then one that goes through before any menu could say so: still told, as
    // what the first held is gone.
    store.setWriteFailureForTesting(true);
    EXPECT_FALSE(store.setInt("levelThere", 1));
    store.setWriteFailureForTesting(false);
    ASSERT_TRUE(store.setInt("SoundControll", 1));
    EXPECT_TRUE(store.saveProblem().empty());
    EXPECT_NE(store.takeSaveProblemToTell().find("full"), std::string::npos);
}

TEST_F(StoreTest, BatchIsStoredWholeAndTracedAsOneWrite) {
    ::setenv("LIFELINE_TRACE_STORE", "1", 1);
    ProgressStore store;
    const bool opened = store.open(dbPath());
    ::unsetenv("LIFELINE_TRACE_STORE");
    ASSERT_TRUE(opened);
    Log::clearCaptured();
    ProgressStore::Batch batch;
    batch.setInt("playerCash", 11000).setInt("levelFourStars", 2).setText("note", "two words");
    ASSERT_TRUE(store.write(batch));
    std::vector<std::string> trace;
    for (const LogLine& line : Log::captured()) trace.push_back(line.text);
    EXPECT_EQ(trace, (std::vector<std::string>{"storing playerCash=11000 levelFourStars=2 note=\"two\\x20words\"",
                                               "stored playerCash=11000 levelFourStars=2 note=\"two\\x20words\""}));
    EXPECT_TRUE(store.write(ProgressStore::Batch{}));
    store.close();
    ProgressStore later;
    ASSERT_TRUE(later.open(dbPath()));
    EXPECT_EQ(later.getInt("playerCash"), 11000);
    EXPECT_EQ(later.getInt("levelFourStars"), 2);
    EXPECT_EQ(later.getText("note"), "two words");
}

// The disk fills part of the way through a batch: the first write went through inside the
// transaction, the second does not fit, and the first must be gone with it.
TEST_F(StoreTest, BatchThatFailsPartWayStoresNothing) {
    ProgressStore store;
    ASSERT_TRUE(store.open(dbPath()));
    ASSERT_TRUE(store.setInt("playerCash", 30000));
    store.setDiskRoomForTesting(64 * 1024);   // room for a small write, not for a big text
    ProgressStore::Batch batch;
    batch.setInt("playerCash", 5000).setInt("firstLocked", 1).setText("replay", std::string(4 << 20, 'r'));
    Log::clearCaptured();
    EXPECT_FALSE(store.write(batch));
    EXPECT_TRUE(loggedError({"could not store \"playerCash\", \"firstLocked\", \"replay\" together in " + dbPath(), "full",
                             "none of them was kept"}));
    EXPECT_EQ(store.getInt("playerCash"), 30000);
    EXPECT_FALSE(store.hasKey("firstLocked"));
    EXPECT_FALSE(store.hasKey("replay"));
    // The store goes on: with room again, a write that fits is kept.
    store.setDiskRoomForTesting(64 * 1024);
    ASSERT_TRUE(store.setInt("levelTwo", 1));
    store.setDiskRoomForTesting(-1);
    store.close();
    EXPECT_EQ(integrityCheck(dbPath()), "ok");
    ProgressStore later;
    ASSERT_TRUE(later.open(dbPath()));
    EXPECT_EQ(later.getInt("playerCash"), 30000);
    EXPECT_FALSE(later.hasKey("firstLocked"));
    EXPECT_EQ(later.getInt("levelTwo"), 1);
}

} // namespace
} // namespace ll::test
