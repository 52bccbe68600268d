#pragma once
// Runs a script against the live windows, found by object name. It steps from
// a timer, so it keeps going inside whatever modal loop a command opened: the
// command that opened a window is still "running" while the following lines
// act on that window.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "korva/widgets/script/script_parser.h"

class QWidget;

namespace korva::widgets::script {

struct Result {
    bool ok = true;
    int line = 0;              // of the failing command
    std::string command;       // the failing line as written
    std::string found;         // what was found instead
    std::string text() const;  // "ok" or "line N: COMMAND: FOUND"
};

// First column of the first row of a query on the library's connection, as
// text. The library installs it; without one, expect-sql fails.
using SqlProbe = std::function<std::string(const std::string& sql)>;
void setSqlProbe(SqlProbe probe);

// The pace of a script: a command runs, or a waiting one looks again, this
// often. 10 ms, so that a script waiting for a window leaves the processor to
// the program; KORVA_SCRIPT_TICK_MS (0 to 1000) sets another pace, which the
// start-up benchmark does so that it times the library, not the script.
std::chrono::milliseconds tickInterval();

class ScriptRunner : public QObject {
    Q_OBJECT
public:
    explicit ScriptRunner(QObject* parent = nullptr);

    // How long a command may wait for the screen to get where it expects
    // (a window, a message box, a value) before it fails.
    std::chrono::milliseconds settleTime{5000};

    // Starts running; returns at once. A parse error finishes the run at once.
    void start(const std::string& scriptText);
    void start(std::vector<Command> commands);
    bool running() const { return running_; }
    const Result& result() const { return result_; }

    // Reads a script file and starts it; an unreadable file fails the run.
    void startFile(const std::string& path);

    // Runs to the end in a local event loop and returns the result.
    Result run(const std::string& scriptText);

    std::function<void(const Result&)> onFinished;

    // The windows still open, by name ("" when none), asked once the last
    // command has run. While it names any, the run waits for them to close
    // and then fails, unless the script said leave-open. Unset: not checked.
    std::function<std::string()> openWindows;

private:
    enum class Status { Done, Retry, Fail };
    struct Outcome {
        Status status;
        std::string found;
    };

    void tick();
    void schedule();
    void stop(Result result);
    void failAtStart(Result result);
    Outcome execute(const Command& c);
    void finishOrWaitForWindows();

    bool scheduled_ = false;
    std::vector<Command> commands_;
    std::size_t pc_ = 0;
    std::size_t startedIndex_ = static_cast<std::size_t>(-1);
    std::chrono::steady_clock::time_point startedAt_;
    int depth_ = 0;  // commands still inside a nested loop they opened
    bool running_ = false;
    bool stopping_ = false;
    bool leaveOpen_ = false;
    std::optional<std::chrono::steady_clock::time_point> endingSince_;
    Result result_;
};

// For a host run under a test driver: when the environment names a script
// (KORVA_SCRIPT=path), starts it on a runner owned by the application and
// returns that runner; the result ("ok" or "line N: COMMAND: FOUND") goes to
// the file KORVA_SCRIPT_REPORT names, or to the error output. Null when no
// script is named.
ScriptRunner* startFromEnvironment();

}  // namespace korva::widgets::script
