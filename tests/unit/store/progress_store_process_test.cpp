// The store across processes: a writer killed mid-stream, and several copies of the game
// writing one file at once. The writer is the store_writer helper program.
#include "platform/store/progress_store.h"

#include "tests/unit/store/store_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; the constructor hands it to posix_spawn so that
// the helper runs with the test's own environment.
extern char** environ;

namespace ll {
namespace {

using store_test::integrityCheck;
using store_test::StoreTest;

const std::string kWriter = std::string(LL_HELPER_DIR) + "/store_writer";

// A running store_writer whose standard output the test reads line by line.
class WriterProcess {
public:
    // args is taken by value because the program path goes in front and argv points into these
    // strings. A failed pipe leaves pid_ at -1 and out_ null, so started() is false.
    explicit WriterProcess(std::vector<std::string> args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, standard output becomes the pipe's write end before both original
        // descriptors are closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        args.insert(args.begin(), kWriter);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, kWriter.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The parent's write end is already closed, so the child holds the last one and its death
        // ends the output; otherwise nextAck() would block for ever.
        out_ = ::fdopen(fds[0], "r");
    }
    ~WriterProcess() {
        // Covers a test that leaves early on a failed ASSERT. After an explicit wait() the pid is
        // -1 and nothing is signalled here.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (out_) std::fclose(out_);
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool started() const { return pid_ > 0 && out_; }

    // Reads the next "ack N" line; false at the end of the output or on any other line.
    bool nextAck(long& index) {
        char line[128];
        if (!std::fgets(line, sizeof line, out_)) return false;
        return std::sscanf(line, "ack %ld", &index) == 1;
    }

    void kill() { ::kill(pid_, SIGKILL); }

    // Waits for the process; returns its wait status.
    int wait() {
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        // The system may give a reaped pid to another process, so it is forgotten. A second call
        // returns 0, which reads as a clean exit.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

// Must match what the helper stores: index 0 gives 3, index 2 gives 17. Results are positive for
// the indexes used here, so -1 can stand for a missing key.
int32_t writerValue(long index) { return static_cast<int32_t>(index * 7 + 3); }

class KilledWriterTest : public StoreTest, public ::testing::WithParamInterface<long> {};

TEST_P(KilledWriterTest, LosesNoAcknowledgedWrite) {
    const long killAfter = GetParam();
    WriterProcess writer({dbPath()});
    ASSERT_TRUE(writer.started());
    long acked = -1;
    long index = 0;
    // The count is compared before the read, so killAfter = 1 consumes exactly one line.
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

TEST_F(StoreTest, SeveralProcessesWriteOneFileAtOnce) {
    constexpr long kWrites = 1500;
    // Distinct prefixes keep the three writers' keys apart, so 3 * 1500 = 4500 entries must remain
    // at the end.
    WriterProcess first({dbPath(), std::to_string(kWrites), "p"});
    WriterProcess second({dbPath(), std::to_string(kWrites), "q"});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(second.started());
    ProgressStore ours;
    ASSERT_TRUE(ours.open(dbPath()));
    int ourFailures = 0;
    // Our writes overlap those of both helpers, whose ack lines wait unread meanwhile. 1500 short
    // lines come to about 12 KB, which fits a Linux pipe of the usual 64 KiB, so neither helper
    // stalls on its output.
    for (long i = 0; i < kWrites; ++i)
        if (!ours.setInt("r" + std::to_string(i), writerValue(i))) ++ourFailures;

    long index = 0;
    long lastFirst = -1;
    long lastSecond = -1;
    while (first.nextAck(index)) lastFirst = index;
    while (second.nextAck(index)) lastSecond = index;
    const int firstStatus = first.wait();
    const int secondStatus = second.wait();
    EXPECT_EQ(ourFailures, 0);
    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0);
    EXPECT_EQ(lastFirst, kWrites - 1);
    EXPECT_EQ(lastSecond, kWrites - 1);
    ours.close();

    EXPECT_EQ(integrityCheck(dbPath()), "ok");
    ProgressStore check;
    ASSERT_TRUE(check.open(dbPath()));
    long wrong = 0;
    for (const char* prefix : {"p", "q", "r"})
        for (long i = 0; i < kWrites; ++i)
            if (check.getInt(prefix + std::to_string(i), -1) != writerValue(i)) ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(check.keys().size(), static_cast<size_t>(3 * kWrites));
}

} // namespace
} // namespace ll
