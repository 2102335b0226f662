#include "tools/random_play/round_trip.h"

#include "tests/e2e/driven_program.h"
#include "tools/random_play/play_digest.h"
#include "tools/random_play/program_run.h"
#include "tools/random_play/vls_profile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace vls::random_play {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kRoundTripMark = "# round trip";
constexpr const char* kRoundTripEndMark = "# round trip end";
constexpr const char* kModeLine = "# mode round-trip\n";
// How long the play waits after the walk's round trip, in ms: the walk goes
// on, as loaded, before the next action may plan another.
constexpr int kWalkGoesOn = 600;
// In percent, at each step where a random round trip may be made.
constexpr int kRoundTripChance = 8;

// One action of the play: lines up to and with their last step, a restart,
// or a round trip (the menu's save and load of one slot).
struct Segment {
    std::vector<std::string> lines;
    bool restart = false;
    bool roundTrip = false;
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program played on one set of folders, restarts included, with the
// digest of every acknowledged step.
class DigestedPlay {
public:
    DigestedPlay(PlayProfile& profile, const PlayOptions& options)
        : options_(options), program_(options.program), digestPath_(program_.config / "digest.txt")
    {
        program_.arguments = options.arguments;
        profile.Prepare(program_.work.path(), program_.config.path(), options.data);
        program_.environment = profile.ProgramEnvironment(program_.config.path());
        program_.environment.push_back({"VEILSTRAND_DIGEST", digestPath_.string()});
        run_ = StartScriptedRun(program_, options_);
    }

    std::string Play(const Segment& segment)
    {
        if (segment.restart) {
            if (std::string fault = run_->Close(); !fault.empty())
                return fault;
            run_.reset();
            run_ = StartScriptedRun(program_, options_);
            return {};
        }
        if (std::string fault = run_->Send(segment.lines); !fault.empty())
            return fault;
        return TakeDigests(CountSteps(segment.lines));
    }

    std::string Close() { return run_->Close(); }

    const std::vector<PlayDigest>& Digests() const { return digests_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    fs::path Work() const { return program_.work.path(); }
    std::string Errors() const { return program_.Errors(); }
    std::string Log() const { return ReadText(program_.work / "kestrune.log"); }

private:
    // The engine wrote one line at each step's end before acknowledging it,
    // so the last `steps` lines are this action's; what came before them
    // (a step acknowledged while the last run closed) is passed over.
    std::string TakeDigests(int steps)
    {
        const std::string text = ReadText(digestPath_);
        std::vector<std::string> fresh;
        std::istringstream in(text.substr(std::min(read_, text.size())));
        for (std::string line; std::getline(in, line);)
            fresh.push_back(line);
        read_ = text.size();
        if (static_cast<int>(fresh.size()) < steps)
            return "the engine wrote " + std::to_string(fresh.size()) + " digests for " + std::to_string(steps)
                + " steps";
        for (std::size_t i = fresh.size() - static_cast<std::size_t>(steps); i < fresh.size(); ++i) {
            lines_.push_back(fresh[i]);
            digests_.push_back(ParsePlayDigest(fresh[i]));
        }
        return {};
    }

    const PlayOptions options_;
    e2e::DrivenProgram program_;
    fs::path digestPath_;
    std::unique_ptr<ProgramRun> run_;
    std::size_t read_ = 0;
    std::vector<PlayDigest> digests_;
    std::vector<std::string> lines_;
};

// The savegames a round trip reads and writes: "lastgame" and the menu's
// slots.
class SavedGames {
public:
    // Takes them, and clears the slots: the load screen lists newest first
    // by the virtual clock, which starts again with every program start, so
    // a slot of an earlier start could stand before the round trip's.
    explicit SavedGames(const fs::path& work) : work_(work)
    {
        Take("lastgame");
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(work_ / "savegames", error)) {
            Take(fs::path("savegames") / entry.path().filename());
            fs::remove(entry.path(), error);
        }
    }

    // Back as they were: the round trip's slot goes once it was loaded, and
    // the "lastgame" of the menu's openings is undone, so later actions read
    // what the play without round trips wrote. True when the round trip
    // wrote a slot.
    bool PutBack() const
    {
        bool slotWritten = false;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(work_ / "savegames", error)) {
            slotWritten = true;
            fs::remove(entry.path(), error);
        }
        if (!files_.count("lastgame"))
            fs::remove(work_ / "lastgame", error);
        for (const auto& [name, bytes] : files_)
            std::ofstream(work_ / name, std::ios::binary | std::ios::trunc) << bytes;
        return slotWritten;
    }

    bool LastgameChanged() const
    {
        const auto it = files_.find("lastgame");
        return fs::is_regular_file(work_ / "lastgame")
            && (it == files_.end() || it->second != ReadText(work_ / "lastgame"));
    }

private:
    void Take(const fs::path& name)
    {
        if (fs::is_regular_file(work_ / name))
            files_[name] = ReadText(work_ / name);
    }

    fs::path work_;
    std::map<fs::path, std::string> files_;
};

// The menu's opening writes "lastgame"; the program is closed and started
// again, and its start loads that. The new start's first step is 1 ms, so it
// is acknowledged at its first look for input, before a frame has played the
// loaded game. A load at the start finds a game that holds nothing yet, so
// it shows what the savegame alone gives back.
std::vector<std::string> SaveAndStartLines(int x, int y)
{
    return {"key ESCAPE", "step 100", kRestartMark, "step 1",
        "move " + std::to_string(x) + " " + std::to_string(y)};
}

std::string PlayRoundTrip(DigestedPlay& play, const Segment& segment)
{
    const SavedGames before(play.Work());
    const auto restart = std::find(segment.lines.begin(), segment.lines.end(), kRestartMark);
    Segment saving;
    saving.lines.assign(segment.lines.begin(), restart);
    if (std::string fault = play.Play(saving); !fault.empty())
        return fault;
    if (restart != segment.lines.end()) {
        const bool written = before.LastgameChanged();
        Segment start;
        start.restart = true;
        Segment loaded;
        loaded.lines.assign(restart + 1, segment.lines.end());
        for (const Segment* next : {&start, &loaded})
            if (std::string fault = play.Play(*next); !fault.empty())
                return fault;
        before.PutBack();
        return written ? std::string() : "the menu's opening wrote no \"lastgame\"";
    }
    return before.PutBack() ? std::string() : "the round trip's save wrote no savegame";
}

// Where the mouse is and whether the window has the keys, from the lines
// played: a round trip needs both (it clicks in the menu, then puts the
// mouse back; Escape reaches only a window with the keys).
class PlayerTrack {
public:
    void Follow(const Segment& segment)
    {
        if (segment.restart) {
            *this = PlayerTrack();
            return;
        }
        for (const std::string& line : segment.lines) {
            std::istringstream in(line);
            std::string command;
            in >> command;
            int x = 0;
            int y = 0;
            if ((command == "click" || command == "move" || command == "mousedown" || command == "mouseup"
                    || command == "wheel")
                && (in >> x >> y)) {
                mouse_ = {x, y};
            } else if (command == "activate") {
                keys_ = true;
            } else if (command == "deactivate") {
                keys_ = false;
            }
        }
    }
    bool MaySave() const { return keys_ && mouse_.has_value(); }
    std::pair<int, int> Mouse() const { return *mouse_; }

private:
    std::optional<std::pair<int, int>> mouse_;
    bool keys_ = true;
};

void Write(std::ostream& script, const Segment& segment)
{
    if (segment.restart) {
        script << kRestartMark << "\n";
    } else {
        if (segment.roundTrip)
            script << kRoundTripMark << "\n";
        for (const std::string& line : segment.lines)
            script << line << "\n";
        if (segment.roundTrip)
            script << kRoundTripEndMark << "\n";
    }
    script.flush();
}

std::vector<Segment> ReadSegments(const fs::path& script)
{
    std::vector<Segment> segments;
    std::ifstream in(script);
    Segment current;
    for (std::string line; std::getline(in, line);) {
        if (current.roundTrip && line != kRoundTripEndMark) {
            current.lines.push_back(line);
        } else if (line == kRestartMark) {
            Segment restart;
            restart.restart = true;
            segments.push_back(restart);
        } else if (line == kRoundTripMark) {
            current = Segment();
            current.roundTrip = true;
        } else if (line == kRoundTripEndMark) {
            segments.push_back(current);
            current = Segment();
        } else if (!line.empty() && line[0] != '#') {
            current.lines.push_back(line);
            if (!current.roundTrip && line.rfind("step ", 0) == 0) {
                segments.push_back(current);
                current = Segment();
            }
        }
    }
    return segments;
}

PlayOutcome Failed(const DigestedPlay& play, const std::string& which, const std::string& fault, int steps)
{
    PlayOutcome outcome;
    outcome.faultFound = true;
    outcome.fault = which + ": " + fault;
    outcome.steps = steps;
    outcome.errors = play.Errors();
    outcome.log = play.Log();
    return outcome;
}

std::string Both(const std::string& first, const std::string& firstLine, const std::string& second,
    const std::string& secondLine)
{
    return "\n  " + first + ": " + firstLine + "\n  " + second + ": " + secondLine + "\n";
}

PlayDigest OnlyThePlace(const PlayDigest& digest)
{
    PlayDigest place;
    place.fields["pc"] = digest.Field("pc");
    return place;
}

// The largest difference of the two places on any axis.
double Distance(const PlayDigest& a, const PlayDigest& b)
{
    std::istringstream one(a.Field("pc"));
    std::istringstream two(b.Field("pc"));
    double most = 0;
    for (int axis = 0; axis < 3; ++axis) {
        double x = 0;
        double y = 0;
        if (!(one >> x) || !(two >> y))
            return most;
        most = std::max(most, std::fabs(x - y));
    }
    return most;
}

// Plays the segments without their round trips and holds the two plays'
// digests against each other.
PlayOutcome Check(PlayProfile& profile, const PlayOptions& options, const RoundTripOptions& roundTrips,
    const std::vector<Segment>& segments, DigestedPlay& withTrips, std::ostream& progress)
{
    progress << "  the same play without the round trips\n" << std::flush;
    DigestedPlay without(profile, options);
    int stepsWithout = 0;
    for (const Segment& segment : segments) {
        if (segment.roundTrip)
            continue;
        if (std::string fault = without.Play(segment); !fault.empty())
            return Failed(without, "the play without round trips", fault, stepsWithout);
        stepsWithout += CountSteps(segment.lines);
    }
    if (std::string fault = without.Close(); !fault.empty())
        return Failed(without, "the play without round trips", fault, stepsWithout);

    // Both plays' digests stay beside the script, to be read step by step.
    for (const auto& [play, name] : {std::pair{&withTrips, ".with"}, std::pair{&without, ".without"}}) {
        std::ofstream kept(options.script.string() + name, std::ios::trunc);
        for (const std::string& line : play->Lines())
            kept << line << "\n";
    }
    const auto& a = withTrips.Digests();
    const auto& b = without.Digests();
    for (const auto* play : {&withTrips, &without})
        for (std::size_t i = 0; i < play->Digests().size(); ++i)
            if (std::string wrong = DigestInconsistency(play->Digests()[i]); !wrong.empty())
                return Failed(*play,
                    std::string(play == &withTrips ? "the play with round trips" : "the play without them")
                        + ", step " + std::to_string(i + 1),
                    wrong + "\n  " + play->Lines()[i], static_cast<int>(i + 1));

    std::size_t ia = 0;
    std::size_t ib = 0;
    int trip = 0;
    // While true, the play without round trips is the same play as this one.
    bool samePlay = true;
    double farthest = 0;
    bool runGoesOnAsWalk = false;
    std::string sinceWhen = "from the start";
    for (const Segment& segment : segments) {
        const std::size_t steps = static_cast<std::size_t>(CountSteps(segment.lines));
        if (segment.roundTrip) {
            ++trip;
            const std::size_t savedAt = ia - 1;
            const std::size_t loadedAt = ia + steps - 1;
            const PlayDigest expected = AfterLoad(a[savedAt]);
            // A new start's first step is acknowledged up to a frame after
            // its load, so a walk loaded there may be a frame on.
            const bool atStart = std::count(segment.lines.begin(), segment.lines.end(), kRestartMark) > 0;
            if (std::string differences = DigestDifferences(expected, a[loadedAt], atStart ? roundTrips.tolerance : 0.0);
                !differences.empty())
                return Failed(withTrips, "round trip " + std::to_string(trip),
                    "the game loaded at step " + std::to_string(loadedAt + 1) + " is not the game saved at step "
                        + std::to_string(savedAt + 1) + " (expected | loaded):\n" + differences
                        + Both("saved", withTrips.Lines()[savedAt], "loaded", withTrips.Lines()[loadedAt]),
                    static_cast<int>(loadedAt + 1));
            if (samePlay && !LoadKeepsEverything(a[savedAt])) {
                samePlay = false;
                progress << "  round trip " << trip << " saved with the item in hand or the bar out: the plays "
                         << "after it are not compared\n";
            }
            // A run saved under way goes on as a walk, so the two plays meet
            // again only where it ends.
            runGoesOnAsWalk = runGoesOnAsWalk || Running(a[savedAt]);
            sinceWhen = "after round trip " + std::to_string(trip);
            ia += steps;
            continue;
        }
        for (std::size_t k = 0; k < steps && samePlay; ++k) {
            const PlayDigest& seen = a[ia + k];
            const PlayDigest& reference = b[ib + k];
            // A loaded game resumes on a frame grid up to one frame off the
            // saved one's, so a walk or a spoken line under way ends up to a
            // frame apart in the two plays; once both have settled they are
            // the same game again.
            if (!Settled(seen) || !Settled(reference)) {
                if (runGoesOnAsWalk || seen.Field("room") != reference.Field("room"))
                    continue;
                const PlayDigest where = OnlyThePlace(seen);
                const PlayDigest then = OnlyThePlace(reference);
                farthest = std::max(farthest, Distance(then, where));
                if (std::string differences = DigestDifferences(then, where, roundTrips.tolerance);
                    !differences.empty())
                    return Failed(withTrips, "the play " + sinceWhen,
                        "the player at step " + std::to_string(ia + k + 1) + " is farther than "
                            + std::to_string(roundTrips.tolerance) + " from where he is at step "
                            + std::to_string(ib + k + 1) + " of the same play without round trips (without | with):\n"
                            + differences
                            + Both("without", without.Lines()[ib + k], "with", withTrips.Lines()[ia + k]),
                        static_cast<int>(ia + k + 1));
                continue;
            }
            runGoesOnAsWalk = false;
            if (std::string differences = DigestDifferences(reference, seen, roundTrips.tolerance);
                !differences.empty())
                return Failed(withTrips, "the play " + sinceWhen,
                    "step " + std::to_string(ia + k + 1) + " differs from step " + std::to_string(ib + k + 1)
                        + " of the same play without round trips (without | with):\n" + differences
                        + Both("without", without.Lines()[ib + k], "with", withTrips.Lines()[ia + k]),
                    static_cast<int>(ia + k + 1));
        }
        ia += steps;
        ib += steps;
    }
    progress << "  the player was at most " << farthest << " from his place in the play without round trips "
             << "while walking\n";
    PlayOutcome outcome;
    outcome.steps = static_cast<int>(ia);
    outcome.starts = 2;
    return outcome;
}

// A run goes on as a walk after a load, so only a walk's round trip can be
// held against the play without it while it lasts.
bool Walking(const PlayDigest& digest) { return digest.Field("walk").find(" walking") != std::string::npos; }

bool Holding(const PlayDigest& digest) { return digest.Field("held") != "-" && !digest.Field("held").empty(); }

} // namespace

PlayOutcome PlayRoundTrips(PlayProfile& profile, SeededRandom& random, const PlayOptions& options,
    const RoundTripOptions& roundTrips, std::ostream& progress)
{
    std::ofstream script(options.script, std::ios::trunc);
    script << options.header << kModeLine;
    script.flush();
    DigestedPlay play(profile, options);
    std::vector<Segment> segments;
    PlayerTrack track;
    bool walkTaken = false;
    bool walkWaits = false;
    bool itemTaken = false;
    int randomTaken = 0;
    int steps = 0;
    const auto started = Clock::now();
    for (;;) {
        if ((options.steps > 0 && steps >= options.steps)
            || (options.duration.count() > 0 && Clock::now() - started >= options.duration))
            break;
        Segment segment;
        const PlayDigest* const last = play.Digests().empty() ? nullptr : &play.Digests().back();
        if (last && track.MaySave() && last->Field("menu") == "may") {
            // Under way for a step at least, so the walk has left its start.
            const PlayDigest* const before = play.Digests().size() > 1 ? &play.Digests().end()[-2] : nullptr;
            const bool walk = !walkTaken && Walking(*last) && before && Walking(*before)
                && before->Field("walk") == last->Field("walk") && LoadKeepsEverything(*last);
            const bool item = !itemTaken && Holding(*last) && steps * 2 >= options.steps;
            const bool chance = randomTaken < roundTrips.randomRoundTrips && LoadKeepsEverything(*last)
                && random.Chance(kRoundTripChance);
            if (walk || item || chance) {
                walkWaits = walk;
                walkTaken = walkTaken || walk;
                itemTaken = itemTaken || item;
                randomTaken += !walk && !item;
                segment.roundTrip = true;
                const auto [x, y] = track.Mouse();
                segment.lines = item ? SaveAndStartLines(x, y)
                                     : SaveAndLoadLines("rt" + std::to_string(walkTaken + itemTaken + randomTaken), x, y);
                progress << "  round trip at step " << steps + 1 << (walk ? ", walking" : "")
                         << (item ? ", an item in hand" : "") << "\n" << std::flush;
            }
        }
        if (!segment.roundTrip) {
            PlayAction action = profile.Next();
            if (action.end)
                break;
            segment.lines = std::move(action.lines);
            segment.restart = action.restart;
        }
        std::vector<Segment> played{segment};
        if (segment.roundTrip && walkWaits) {
            Segment wait;
            wait.lines = {"step " + std::to_string(kWalkGoesOn)};
            played.push_back(wait);
            walkWaits = false;
        }
        for (const Segment& next : played) {
            Write(script, next);
            const std::string fault = next.roundTrip ? PlayRoundTrip(play, next) : play.Play(next);
            if (!fault.empty())
                return Failed(play, "the play with round trips", fault, steps);
            track.Follow(next);
            steps += CountSteps(next.lines);
            segments.push_back(next);
        }
    }
    if (std::string fault = play.Close(); !fault.empty())
        return Failed(play, "the play with round trips", fault, steps);
    return Check(profile, options, roundTrips, segments, play, progress);
}

PlayOutcome ReplayRoundTrips(PlayProfile& profile, const fs::path& script, const PlayOptions& options,
    const RoundTripOptions& roundTrips, std::ostream& progress)
{
    const std::vector<Segment> segments = ReadSegments(script);
    DigestedPlay play(profile, options);
    int steps = 0;
    for (const Segment& segment : segments) {
        const std::string fault = segment.roundTrip ? PlayRoundTrip(play, segment) : play.Play(segment);
        if (!fault.empty())
            return Failed(play, "the play with round trips", fault, steps);
        steps += CountSteps(segment.lines);
    }
    if (std::string fault = play.Close(); !fault.empty())
        return Failed(play, "the play with round trips", fault, steps);
    return Check(profile, options, roundTrips, segments, play, progress);
}

} // namespace vls::random_play
