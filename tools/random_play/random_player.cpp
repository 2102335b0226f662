/*
 * Runs a play loop: a profile hands out actions, each is appended to the script file and flushed
 * before it is sent, and the current ProgramRun sends it and waits for the program to acknowledge
 * its steps. The scripted run reaches the program through a FifoDriver's input and acknowledgement
 * paths, and FaultOf turns an exit status and standard error into a fault text. On a restart
 * action, or when the program ended cleanly by itself and the profile allows that, the run is
 * closed, its log and standard error go to a ".runs" file, and a new run starts. ReplayProfile
 * reads such a script back, step by step.
 */
#include "tools/random_play/random_player.h"

#include "tests/e2e/driven_program.h"
#include "tests/support/x_driver.h"
#include "tools/random_play/program_run.h"

#include <fstream>
#include <memory>
#include <thread>

namespace vls::random_play {
namespace {

using Clock = std::chrono::steady_clock;
// Where the program ended by itself and was started again: a comment, so a
// replay, which ends it at the same place, does not start it twice.
constexpr const char* kEndedMark = "# ended by itself, started again";
// Each NextAck waits this long, then the loop checks whether the program ended or the hang
// deadline passed.
constexpr auto kAckPoll = std::chrono::seconds(1);
// The program is closed as by the desktop; a shut-down that takes longer is a hang.
constexpr const char* kCloseLines = "close\nstep 1000\n";

// Texts the sanitizers and the C++ run-time print when they stop a program.
constexpr const char* kReports[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
    "ERROR: UndefinedBehaviorSanitizer", "runtime error:", "terminate called", "Uncaught exception",
    "Error was fatal"};

// Every line is newline-terminated; an empty list gives "".
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// One program run on the shared folders, played through its input script.
class ScriptedRun : public ProgramRun {
public:
    // The program starts at once; connecting to its input waits for the first Send or Close.
    ScriptedRun(e2e::DrivenProgram& program, const PlayOptions& options)
        : program_(program), options_(options), driver_(std::make_unique<e2e::FifoDriver>(program.config))
    {
        program_.Start(driver_->InputPath(), driver_->AckPath());
    }

    std::string Send(const std::vector<std::string>& lines) override
    {
        if (!connected_) {
            if (!driver_->Connect(options_.hangLimit))
                return Ended("the program did not open its input");
            connected_ = true;
        }
        driver_->Send(Joined(lines));
        // One acknowledgement is awaited for each step CountSteps finds, each under its own
        // hangLimit deadline; a batch without steps waits for nothing.
        for (int steps = CountSteps(lines); steps > 0; --steps) {
            const auto deadline = Clock::now() + options_.hangLimit;
            while (driver_->NextAck(kAckPoll).empty()) {
                if (const std::optional<int> status = program_.Poll()) {
                    // Only a clean end lets Play start the program again rather than report the
                    // fault.
                    endedCleanly_ = FaultOf(*status, program_.Errors()).empty();
                    return Ended("the program ended during play", *status);
                }
                if (Clock::now() > deadline)
                    return Ended("hang: a step was not acknowledged within "
                        + std::to_string(options_.hangLimit.count()) + " s");
            }
        }
        return {};
    }

    std::string Close() override
    {
        // Already ended: its status is the result and nothing is sent.
        if (const std::optional<int> status = program_.Poll())
            return FaultOf(*status, program_.Errors());
        // A program closed before it was given any line still waits to
        // open its input: it is connected first, so it can hear the close.
        if (!connected_ && !driver_->Connect(options_.hangLimit))
            return Ended("the program did not open its input");
        connected_ = true;
        driver_->Send(kCloseLines);
        // Closing the input after the close lines ends the stream the program reads.
        driver_->CloseInput();
        const int status = program_.Wait(options_.hangLimit);
        // -1000 is the status of a Wait that ran out of time, which FaultOf also reads as a hang.
        if (status == -1000)
            return Ended("hang: the program did not shut down");
        return FaultOf(status, program_.Errors());
    }

private:
    std::string Ended(const std::string& what, std::optional<int> status = std::nullopt)
    {
        return EndedWith(program_, what, status);
    }

    e2e::DrivenProgram& program_;
    const PlayOptions& options_;
    std::unique_ptr<e2e::FifoDriver> driver_;
    bool connected_ = false;
    bool endedCleanly_ = false;

public:
    bool EndedCleanly() const override { return endedCleanly_; }
};

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; a missing file gives "".
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::string EndedWith(e2e::DrivenProgram& program, const std::string& what, std::optional<int> status)
{
    // Without a known status, a zero-length Wait takes the program's status now.
    const int code = status ? *status : program.Wait(std::chrono::seconds(0));
    const std::string fault = FaultOf(code, program.Errors());
    return fault.empty() ? what : what + ": " + fault;
}

std::unique_ptr<ProgramRun> StartScriptedRun(e2e::DrivenProgram& program, const PlayOptions& options)
{
    return std::make_unique<ScriptedRun>(program, options);
}

// Report texts are checked first, so a sanitizer report is a fault even with exit status 0. A
// negative status is a signal: -11 gives "killed by signal 11".
std::string FaultOf(int status, const std::string& errors)
{
    for (const char* report : kReports)
        if (errors.find(report) != std::string::npos)
            return std::string("report \"") + report + "\" (exit status " + std::to_string(status) + ")";
    if (status == -1000)
        return "killed after a hang";
    if (status < 0)
        return "killed by signal " + std::to_string(-status);
    if (status != 0)
        return "exit status " + std::to_string(status);
    return {};
}

PlayOutcome Play(PlayProfile& profile, const PlayOptions& givenOptions, std::ostream& progress)
{
    // A copy, so the X display can be filled in for the runs.
    PlayOptions options = givenOptions;
    e2e::DrivenProgram program(options.program);
    program.arguments = options.arguments;
    profile.Prepare(program.work.path(), program.config.path(), options.data);
    program.environment = profile.ProgramEnvironment(program.config.path());
    std::unique_ptr<test::VirtualScreen> screen;
    std::unique_ptr<test::WindowManagerRun> manager;
    if (options.realWindows) {
        screen = std::make_unique<test::VirtualScreen>(1280, 1024);
        // An empty name means no server came up, and the play ends before the program starts.
        if (screen->Name().empty()) {
            PlayOutcome none;
            none.faultFound = true;
            none.fault = "no X server could be started for the real windows";
            return none;
        }
        options.display = screen->Name();
        if (options.windowManager)
            manager = std::make_unique<test::WindowManagerRun>(options.display);
        program.environment.insert(program.environment.end(),
            {{"DISPLAY", options.display}, {"VEILSTRAND_BACKEND", "sdl"}, {"SDL_VIDEODRIVER", "x11"}});
    }
    const auto start = [&] {
        return options.realWindows ? StartRealWindowRun(program, options) : StartScriptedRun(program, options);
    };
    // Truncated, so the header starts the script and each action follows it.
    std::ofstream script(options.script, std::ios::trunc);
    script << options.header;
    script.flush();

    PlayOutcome outcome;
    const auto started = Clock::now();
    auto run = start();
    outcome.starts = 1;
    // A run's log and standard error go when the next run starts: they are
    // kept, so a clean play can still be read for what it complained of.
    std::ofstream kept(options.script.string() + ".runs", std::ios::trunc);
    const auto keep = [&] {
        kept << "=== run " << outcome.starts << " after " << outcome.steps << " steps: log\n"
             << ReadText(program.work / "kestrune.log") << "=== standard error\n" << program.Errors();
        kept.flush();
    };
    // Records the fault with the standard error and log of the last run only.
    const auto finish = [&](std::string fault) {
        outcome.faultFound = !fault.empty();
        outcome.fault = std::move(fault);
        outcome.errors = program.Errors();
        outcome.log = ReadText(program.work / "kestrune.log");
        keep();
        return outcome;
    };
    for (;;) {
        // A limit of 0 is off; once a limit is reached, the built action replaces the profile's so
        // the play closes.
        const bool outOfSteps = options.steps > 0 && outcome.steps >= options.steps;
        const bool outOfTime = options.duration.count() > 0 && Clock::now() - started >= options.duration;
        const PlayAction action = outOfSteps || outOfTime ? PlayAction{{}, false, true} : profile.Next();
        if (action.end)
            return finish(run->Close());
        if (action.restart) {
            // The mark goes in before the close, so a replay restarts at the same place.
            script << kRestartMark << "\n";
            script.flush();
            if (std::string fault = run->Close(); !fault.empty())
                return finish(fault);
            keep();
            // The old run lets go of the FIFOs before the new program opens them.
            run.reset();
            run = start();
            ++outcome.starts;
            continue;
        }
        script << Joined(action.lines);
        script.flush();
        if (std::string fault = run->Send(action.lines); !fault.empty()) {
            // A fault that is not a clean end, or a profile that may not end, stops the play.
            if (!run->EndedCleanly() || !profile.MayEnd())
                return finish(fault);
            // Its own close button or menu ended it: it starts again.
            script << kEndedMark << "\n";
            script.flush();
            keep();
            run.reset();
            run = start();
            ++outcome.starts;
            continue;
        }
        const int before = outcome.steps;
        outcome.steps += CountSteps(action.lines);
        // Reports each time the total crosses a hundred: 95 to 103 prints, 103 to 110 does not.
        if (outcome.steps / 100 != before / 100)
            progress << "  " << outcome.steps << " steps, " << outcome.starts << " starts\n" << std::flush;
    }
}

// All lines are read at once; a missing file gives none, so the first Next ends the play.
ReplayProfile::ReplayProfile(PlayProfile& target, const std::filesystem::path& script) : target_(target)
{
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);)
        lines_.push_back(line);
}

// Gathers lines up to and including the next "step " line. A restart mark gives a restart action,
// while comments and the ended mark are skipped, since the program ends itself there again. Lines
// left after the last step still go out; the play ends only when none remain.
PlayAction ReplayProfile::Next()
{
    PlayAction action;
    while (next_ < lines_.size()) {
        const std::string& line = lines_[next_++];
        if (line == kRestartMark)
            return {{}, true};
        if (line.empty() || line[0] == '#')
            continue;
        action.lines.push_back(line);
        if (line.rfind("step ", 0) == 0)
            return action;
    }
    action.end = action.lines.empty();
    return action;
}

// Looks only through the leading comment block: "# profile walk" with name "profile" gives "walk",
// and the first empty or non-comment line stops the search.
std::string ScriptHeader(const std::filesystem::path& script, const std::string& name)
{
    std::ifstream in(script);
    const std::string mark = "# " + name + " ";
    for (std::string line; std::getline(in, line) && !line.empty() && line[0] == '#';)
        if (line.rfind(mark, 0) == 0)
            return line.substr(mark.size());
    return {};
}

} // namespace vls::random_play
