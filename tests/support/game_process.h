#pragma once
// The real game as a child process for tests: started with arguments and extra environment,
// its standard output and error read together through one pipe, killed or waited for.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace ll::test {

class GameProcess {
public:
    // Starts LL_LIFELINE_EXE with `args`; `env` entries ("NAME=value") are added to this
    // process's environment.
    GameProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::vector<std::string> argStore{LL_LIFELINE_EXE};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envStore;
        for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
        envStore.insert(envStore.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (std::string& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, LL_LIFELINE_EXE, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        fd_ = fds[0];
    }
    ~GameProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (fd_ >= 0) ::close(fd_);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return pid_ > 0 && fd_ >= 0; }

    // Reads what the game printed until `deadline` or the end of its output; false at the end.
    bool readUntil(std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return true;
            pollfd p{fd_, POLLIN, 0};
            const timespec wait{static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
            const int ready = ::ppoll(&p, 1, &wait, nullptr);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return true;
            if (!readSome()) return false;
        }
    }
    // Reads until the end of the output (the game exited or was killed).
    void readToEnd() {
        while (readSome()) {
        }
    }

    void kill() { ::kill(pid_, SIGKILL); }
    // Waits for the game to end; returns its wait status.
    int wait() {
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    // Runs the game to its end: all of its output, and its exit status (-1 when killed).
    int finish() {
        readToEnd();
        const int status = wait();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& output() const { return out_; }

private:
    bool readSome() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            out_.append(buffer, static_cast<size_t>(n));
            return true;
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string out_;
};

} // namespace ll::test
