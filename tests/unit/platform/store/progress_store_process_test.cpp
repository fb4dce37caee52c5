// The store across processes: a writer killed mid-stream (single writes and batches), a second
// copy of the game refused while the first runs, and another program holding the file's write
// lock. The writer is the store_writer helper program.
#include "platform/store/progress_store.h"

#include "tests/support/child_process.h"
#include "tests/unit/platform/store/store_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ll::test {
namespace {

// A running store_writer whose standard output the test reads line by line (its errors go to
// the test's own).
class WriterProcess : public ChildProcess {
public:
    explicit WriterProcess(const std::vector<std::string>& args) : ChildProcess(helperProgram("store_writer"), args, options()) {}

    // Reads the next "ack N" line; false at the end of the output or on any other line.
    bool nextAck(long& index) {
        std::string line;
        return readLine(line) && std::sscanf(line.c_str(), "ack %ld", &index) == 1;
    }
    static Options options() {
        Options o;
        o.errorsToo = false;
        return o;
    }
    // The next line; "" at the end of the output.
    std::string nextLine() {
        std::string line;
        return readLine(line) ? line : std::string();
    }
};

int32_t writerValue(long index) { return static_cast<int32_t>(index * 7 + 3); }

class KilledWriterTest : public StoreTest, public ::testing::WithParamInterface<long> {};

TEST_P(KilledWriterTest, LosesNoAcknowledgedWrite) {
    const long killAfter = GetParam();
    WriterProcess writer({dbPath()});
    ASSERT_TRUE(writer.started());
    long acked = -1;
    long index = 0;
    while (acked + 1 < killAfter && writer.nextAck(index)) {
        ASSERT_EQ(index, acked + 1);
        acked = index;
    }
    ASSERT_EQ(acked + 1, killAfter) << "the writer stopped early";
    writer.kill();
    // Lines already written before the kill acknowledge completed writes too.
    while (writer.nextAck(index)) acked = index;
    const int status = writer.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it was killed";

    EXPECT_EQ(integrityCheck(dbPath()), "ok");
    ProgressStore store;
    ASSERT_TRUE(store.open(dbPath()));
    EXPECT_TRUE(store.movedAsidePath().empty()) << "a killed writer's file was taken for damaged";
    long missing = 0;
    for (long i = 0; i <= acked; ++i) {
        if (store.getInt("k" + std::to_string(i), -1) != writerValue(i)) ++missing;
    }
    EXPECT_EQ(missing, 0) << "of " << acked + 1 << " acknowledged writes";
    // At most the one write in flight at the kill is there beyond the acknowledged ones.
    EXPECT_LE(store.keys().size(), static_cast<size_t>(acked + 2));
}

INSTANTIATE_TEST_SUITE_P(ProgressStore, KilledWriterTest, ::testing::Values(1L, 333L, 2600L));

// Batches killed mid-stream: every group of three keys is there whole or not at all, and every
// acknowledged group is there.
class KilledBatchWriterTest : public StoreTest, public ::testing::WithParamInterface<long> {};

TEST_P(KilledBatchWriterTest, LeavesNoHalfBatch) {
    const long killAfter = GetParam();
    WriterProcess writer({dbPath(), "100000000", "g", "groups"});
    ASSERT_TRUE(writer.started());
    long acked = -1;
    long index = 0;
    while (acked + 1 < killAfter && writer.nextAck(index)) acked = index;
    ASSERT_EQ(acked + 1, killAfter) << "the writer stopped early";
    writer.kill();
    while (writer.nextAck(index)) acked = index;
    ASSERT_TRUE(WIFSIGNALED(writer.wait()));

    EXPECT_EQ(integrityCheck(dbPath()), "ok");
    ProgressStore store;
    ASSERT_TRUE(store.open(dbPath()));
    const size_t keys = store.keys().size();
    EXPECT_EQ(keys % 3, 0u) << keys << " keys: a batch was stored in part";
    long halves = 0, missing = 0;
    for (long i = 0; i <= acked + 1; ++i) {
        int present = 0;
        for (const char* part : {"a", "b", "c"})
            if (store.getInt("g" + std::to_string(i) + part, -1) == writerValue(i)) ++present;
        if (present != 0 && present != 3) ++halves;
        if (i <= acked && present != 3) ++missing;
    }
    EXPECT_EQ(halves, 0);
    EXPECT_EQ(missing, 0) << "of " << acked + 1 << " acknowledged batches";
}

INSTANTIATE_TEST_SUITE_P(ProgressStore, KilledBatchWriterTest, ::testing::Values(1L, 200L, 1500L));

// One running copy per file: while a writer has the store open, a second open (another copy of
// the game) opens nothing and touches nothing; the first goes on writing, and once it is gone the
// file opens as usual with everything it wrote.
TEST_F(StoreTest, SecondCopyIsRefusedWhileTheFirstRuns) {
    WriterProcess first({dbPath()});
    ASSERT_TRUE(first.started());
    long index = 0;
    ASSERT_TRUE(first.nextAck(index));

    ProgressStore second;
    EXPECT_FALSE(second.open(dbPath()));
    EXPECT_TRUE(second.heldByAnotherCopy());
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.mode(), ProgressStore::Mode::Closed);
    EXPECT_TRUE(second.movedAsidePath().empty());
    EXPECT_TRUE(loggedError({dbPath(), "another running copy"}));
    EXPECT_FALSE(second.setInt("second", 1));

    // The first copy is not held up by the attempt.
    const long before = index;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(first.nextAck(index));
    EXPECT_EQ(index, before + 100);
    first.kill();
    while (first.nextAck(index)) {
    }
    first.wait();

    ProgressStore later;
    ASSERT_TRUE(later.open(dbPath()));
    EXPECT_FALSE(later.heldByAnotherCopy());
    EXPECT_EQ(later.getInt("k0", -1), writerValue(0));
    EXPECT_EQ(later.getInt("k" + std::to_string(before + 100), -1), writerValue(before + 100));
    EXPECT_FALSE(later.hasKey("second"));
}

// Another program in the middle of a write when the game starts: the game reads the saved
// progress, saves nothing, and never waits for the other program.
TEST_F(StoreTest, AnotherProgramsWriteLockOpensTheFileReadOnly) {
    {
        ProgressStore saved;
        ASSERT_TRUE(saved.open(dbPath()));
        ASSERT_TRUE(saved.setInt("playerCash", 12000));
        ASSERT_TRUE(saved.setInt("levelTwo", 1));
    }
    WriterProcess holder({"--hold", dbPath()});
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.nextLine(), "holding");

    ProgressStore store;
    EXPECT_FALSE(store.open(dbPath()));
    EXPECT_EQ(store.mode(), ProgressStore::Mode::ReadOnly);
    EXPECT_NE(store.saveProblem().find("another program is writing to it"), std::string::npos) << store.saveProblem();
    EXPECT_TRUE(loggedError({dbPath(), "cannot write"}));
    EXPECT_EQ(store.getInt("playerCash"), 12000);
    EXPECT_EQ(store.getInt("levelTwo"), 1);
    EXPECT_FALSE(store.hasKey("intruder")) << "a write that was never committed was read";
    EXPECT_FALSE(store.setInt("playerCash", 13000));
    ProgressStore::Batch batch;
    batch.setInt("playerCash", 7000).setInt("firstLocked", 1);
    EXPECT_FALSE(store.write(batch));
    EXPECT_EQ(store.getInt("playerCash"), 12000);
    holder.kill();
    holder.wait();
    store.close();

    ProgressStore later;
    ASSERT_TRUE(later.open(dbPath()));
    EXPECT_EQ(later.getInt("playerCash"), 12000);
    EXPECT_FALSE(later.hasKey("firstLocked"));
    EXPECT_FALSE(later.hasKey("intruder"));
}

// The game started while another program holds its store's write lock: the menu shows the saved
// cash and tells the player once that progress cannot be saved; a purchase is not made.
TEST_F(StoreTest, GameOnALockedStoreShowsItsProgressAndSaysItCannotSave) {
    {
        ProgressStore saved;
        ASSERT_TRUE(saved.open(dbPath()));
        ASSERT_TRUE(saved.setInt("playerCash", 12000));
    }
    WriterProcess holder({"--hold", dbPath()});
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.nextLine(), "holding");
    const std::string script = dir.file("locked.scenario");
    writeFile(script, "load startMenu\n"
                                  "frames 2\n"
                                  "expect shown /Canvas/ProgressNoticePanel\n"
                                  "expect log ~\"Told the player that progress cannot be saved: another program is writing to it\"\n"
                                  "tap /Canvas/ProgressNoticePanel/Box/OkButton\n"
                                  "frames 1\n"
                                  "expect hidden /Canvas/ProgressNoticePanel\n"
                                  "load shop\n"
                                  "frames 2\n"
                                  "expect hidden /Canvas/ProgressNoticePanel\n"
                                  "expect text /Canvas/ShopPanel/CashBox/Amount \"12000\"\n"
                                  "tap /Canvas/ShopPanel/Showroom/Slot2/BuyButton\n"
                                  "frames 1\n"
                                  "expect logerror ~\"nothing was bought\"\n"
                                  "expect text /Canvas/ShopPanel/CashBox/Amount \"12000\"\n"
                                  "expect shown /Canvas/ShopPanel/Showroom/Slot2/BuyButton\n"
                                  "expect store playerCash 12000\n"
                                  "expect store secondLocked absent\n");
    test::GameProcess game({"--headless", "--store", dbPath(), "--script", script});
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.finish(), 0) << game.output();
    EXPECT_NE(game.output().find("cannot write to " + dbPath()), std::string::npos) << game.output();
    holder.kill();
    holder.wait();
}

// The game itself, started twice on one store: the second start is refused with a message that
// names the file, and the first keeps running.
TEST_F(StoreTest, SecondRunningGameOnOneStoreIsRefusedAtStart) {
    test::GameProcess first({"--headless", "--store", dbPath()});
    ASSERT_TRUE(first.started());
    // The first copy has opened the store once it has logged so.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (first.output().find("Progress store: using") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        if (!first.readUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(50))) break;
    ASSERT_NE(first.output().find("Progress store: using " + dbPath()), std::string::npos) << first.output();

    test::GameProcess second({"--headless", "--store", dbPath()});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.finish(), 2);
    EXPECT_NE(second.output().find("another copy of the game is already running with the progress store " + dbPath()),
              std::string::npos)
        << second.output();

    first.readUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
    first.kill();
    first.readToEnd();
    EXPECT_TRUE(WIFSIGNALED(first.wait())) << "the first copy did not keep running:\n" << first.output();
}

} // namespace
} // namespace ll::test
