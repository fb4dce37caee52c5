/*
 * Runs a child program with a chosen environment and sends its standard output to a pipe, to a
 * file or nowhere special. The constructor spawns the child, and the reading methods all go
 * through readSome, which appends to one shared buffer that readLine walks with its own offset.
 * finish drains the pipe and then reaps the child, while the destructor kills a child not yet
 * waited for. The free functions at the end build on this to run a program in one call and to
 * prepare options and arguments.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string_view>

extern char** environ;

namespace ll::test {
namespace {

std::string_view nameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool leftOut(std::string_view name, const std::vector<std::string>& without) {
    for (std::string_view w : without) {
        // A trailing '*' makes a prefix match: "ALSOFT_*" compares the first 7 characters, so
        // ALSOFT_CONF is left out. Without it the whole name must be equal.
        if (!w.empty() && w.back() == '*' ? name.substr(0, w.size() - 1) == w.substr(0, w.size() - 1) : name == w)
            return true;
    }
    return false;
}

} // namespace

ChildProcess::ChildProcess(const std::string& exe, const std::vector<std::string>& args, const Options& options) {
    int fds[2] = {-1, -1};
    piped_ = options.output == Output::Pipe;
    if (piped_ && ::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.output == Output::Pipe) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        if (options.errorsToo) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    } else if (options.output == Output::File) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // Duplicating the opened descriptor gives both streams one file offset, so neither
        // overwrites the other's text.
        if (options.errorsToo) posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }

    std::vector<std::string> argStore{exe};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once argStore is complete, since growing the vector could move the
    // strings.
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string_view name = nameOf(*e);
        if (leftOut(name, options.without)) continue;
        bool replaced = false;
        for (const std::string& added : options.env) replaced = replaced || nameOf(added) == name;
        if (!replaced) envStore.emplace_back(*e);
    }
    // Added after the filtering, so a variable set here survives even when a pattern in without
    // matches its name.
    envStore.insert(envStore.end(), options.env.begin(), options.env.end());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    // posix_spawn returns an error number rather than -1, and exe is used as a path with no PATH
    // search.
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or reads would never see end of file after the child
    // exits.
    if (options.output == Output::Pipe) {
        ::close(fds[1]);
        fd_ = fds[0];
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (fd_ >= 0) ::close(fd_);
}

bool ChildProcess::started() const { return pid_ > 0 && (!piped_ || fd_ >= 0); }

// Returns true when the deadline passes with the pipe still open, false once output has ended. The
// time left is recomputed each round, so neither signals nor steady output extend it.
bool ChildProcess::readUntil(std::chrono::steady_clock::time_point deadline) {
    if (fd_ < 0) return false;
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

void ChildProcess::readToEnd() {
    while (readSome()) {
    }
}

// Blocks until a full line arrives. A last line without a newline still counts: "a\nb" gives "a",
// then "b", then false.
bool ChildProcess::readLine(std::string& line) {
    for (;;) {
        const size_t nl = out_.find('\n', lineStart_);
        if (nl != std::string::npos) {
            line = out_.substr(lineStart_, nl - lineStart_);
            lineStart_ = nl + 1;
            return true;
        }
        if (!readSome()) break;
    }
    if (lineStart_ >= out_.size()) return false;
    line = out_.substr(lineStart_);
    lineStart_ = out_.size();
    return true;
}

void ChildProcess::kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

int ChildProcess::wait() {
    int status = 0;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
    // Forgetting the pid keeps later calls from signalling a reused one; started() is false from
    // here on.
    pid_ = -1;
    return status;
}

int ChildProcess::finish() {
    // Drained first, because a child blocked on a full pipe would never exit and the wait would
    // hang.
    readToEnd();
    const int status = wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ChildProcess::readSome() {
    if (fd_ < 0) return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out_.append(buffer, static_cast<size_t>(n));
        return true;
    }
}

std::string helperProgram(const std::string& name) { return std::string(LL_HELPER_DIR) + "/" + name; }

RunResult runProcess(const std::string& exe, const std::vector<std::string>& args, const ChildProcess::Options& options) {
    ChildProcess child(exe, args, options);
    RunResult r;
    if (!child.started()) return r;
    r.status = child.finish();
    r.output = child.output();
    return r;
}

ChildProcess::Options waveWriterOptions(const std::string& config, const std::string& wave) {
    std::ofstream(config, std::ios::trunc) << "[general]\ndrivers=wave\n[wave]\nfile=" << wave << "\n";
    // A leftover recording must not pass for new output.
    std::remove(wave.c_str());
    ChildProcess::Options options;
    options.without = {"ALSOFT_*"};
    options.env = {"ALSOFT_CONF=" + config};
    return options;
}

std::vector<std::string> withTestScenes(const std::vector<std::string>& args) {
    if (std::find(args.begin(), args.end(), "--scenes") != args.end()) return args;
    std::vector<std::string> all{"--scenes", LL_TEST_SCENES};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

} // namespace ll::test
