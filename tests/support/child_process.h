#pragma once
// Programs that tests start as child processes: the real game, the helper programs of
// tests/helpers, any tool. A child's output is read through a pipe (its errors with it, unless
// told otherwise), or goes to a file or to the test's own output; it can be killed or waited for.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace ll::test {

class ChildProcess {
public:
    enum class Output {
        Pipe,      // read by the test (output(), readUntil, readLine)
        File,      // written to Options::outputFile
        Inherit,   // the test's own output
    };
    struct Options {
        // "NAME=value" entries: added to this process's environment, each replacing a variable of
        // the same name.
        std::vector<std::string> env;
        // Variables of this process left out: a name, or a prefix followed by '*' ("ALSOFT_*").
        std::vector<std::string> without;
        Output output = Output::Pipe;
        std::string outputFile;
        // The child's standard error goes where its standard output goes.
        bool errorsToo = true;

        static Options adding(std::vector<std::string> env) {
            Options o;
            o.env = std::move(env);
            return o;
        }
        static Options leavingOut(std::vector<std::string> names) {
            Options o;
            o.without = std::move(names);
            return o;
        }
    };

    ChildProcess(const std::string& exe, const std::vector<std::string>& args, const Options& options);
    ChildProcess(const std::string& exe, const std::vector<std::string>& args) : ChildProcess(exe, args, Options{}) {}
    ~ChildProcess();   // kills the child if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const;

    // Reads what the child printed until `deadline` or the end of its output; false at the end.
    bool readUntil(std::chrono::steady_clock::time_point deadline);
    // Reads until the end of the output (the child exited or was killed).
    void readToEnd();
    // The next line of the output not taken yet, without its newline (a last line without one
    // counts); false at the end of the output.
    bool readLine(std::string& line);

    void kill();
    // Waits for the child to end; returns its wait status.
    int wait();
    // Runs the child to its end: all of its output, and its exit status (-1 when killed).
    int finish();

    // Everything read from the pipe so far.
    const std::string& output() const { return out_; }

private:
    bool readSome();

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string out_;
    size_t lineStart_ = 0;
    bool piped_ = false;
};

// The arguments of a test's run of the game: `args` and, unless they name a build list of their
// own, the tests' scenes (--scenes LL_TEST_SCENES) first.
std::vector<std::string> withTestScenes(const std::vector<std::string>& args);

// The game itself (the lifeline executable of this build), with the tests' scenes.
class GameProcess : public ChildProcess {
public:
    explicit GameProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
        : ChildProcess(LL_LIFELINE_EXE, withTestScenes(args), Options::adding(env)) {}
};

// A program of tests/helpers by name.
std::string helperProgram(const std::string& name);

struct RunResult {
    int status = -1;      // the exit status; -1 when it did not start or was killed
    std::string output;   // standard output and error together
};
// Runs `exe` with `args` to its end.
RunResult runProcess(const std::string& exe, const std::vector<std::string>& args, const ChildProcess::Options& options = {});

// The options that make OpenAL Soft in a child play to the wave file `wave` in real time: the
// configuration written to `config`, the test's own ALSOFT_ settings left out.
ChildProcess::Options waveWriterOptions(const std::string& config, const std::string& wave);

} // namespace ll::test
