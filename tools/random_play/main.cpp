// random_play: plays a program with seeded random input until it crashes,
// reports a sanitizer error or an uncaught exception, hangs or fails its
// exit, or its steps or time run out. The profile (by default the program's
// file name) says what to aim at: the engine on the demo ("vls"), the
// control gallery ("skin_control_gallery") or the launcher ("vlslaunch").
// The played script stays behind, and beside it (as SCRIPT.runs) the log and
// standard error of every run; --replay plays the script again.
#include "tools/random_play/play_profiles.h"
#include "tools/random_play/random_player.h"
#include "tools/random_play/round_trip.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vls::random_play;

// Printed when Parse fails, and appended to the later validation errors.
constexpr const char* kUsage =
    "usage: random_play --program PATH [--profile NAME] [--seed N] [--steps N] [--seconds N]\n"
    "                   [--hang SECONDS] [--actions N] [--data FOLDER] [--script FILE] [--replay FILE]\n"
    "                   [--windows headless|real|managed] [--argument WORD]... [--round-trip]\n"
    "profiles: vls, skin_control_gallery, vlslaunch (default: the program's file name)\n"
    "windows: headless (the input script, the default), real (real windows of the SDL backend on an X\n"
    "server of its own, played through the server), managed (the same with a window manager)\n"
    "--round-trip (profile vls, headless): saves and at once loads through the menu now and then, and\n"
    "checks that each load gives back the saved game and plays on as the same play without it\n";

// The defaults are a 120-second hang limit, 150 actions and headless windows. seedGiven and
// windowsGiven let main tell an explicit value from a default. steps and seconds stay 0 unless
// given, and main passes them on unchanged.
struct Arguments {
    std::string profile;
    std::string program;
    std::string data;
    std::string script;
    std::string replay;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    int steps = 0;
    int seconds = 0;
    int hang = 120;
    int actions = 150;
    std::string windows = "headless";
    bool windowsGiven = false;
    bool roundTrip = false;
    std::vector<std::string> programArguments;  // one --argument each
};

// Every option except --round-trip takes the next word as its value.
bool Parse(int argc, char** argv, Arguments& out)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--round-trip") {
            out.roundTrip = true;
            continue;
        }
        // An option at the end with no value makes the whole parse fail.
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        try {
            // Number options go through stoi and stoull, which throw on text that does not start
            // with a number or on overflow; the catch turns that into failure. Trailing characters
            // after a leading number, as in "12x", are accepted as 12.
            if (name == "--program") out.program = value;
            else if (name == "--profile") out.profile = value;
            else if (name == "--data") out.data = value;
            else if (name == "--script") out.script = value;
            else if (name == "--replay") out.replay = value;
            else if (name == "--seed") { out.seed = std::stoull(value); out.seedGiven = true; }
            else if (name == "--steps") out.steps = std::stoi(value);
            else if (name == "--seconds") out.seconds = std::stoi(value);
            else if (name == "--hang") out.hang = std::stoi(value);
            else if (name == "--actions") out.actions = std::stoi(value);
            else if (name == "--windows") { out.windows = value; out.windowsGiven = true; }
            else if (name == "--argument") out.programArguments.push_back(value);
            else return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    // Only program, hang and actions are checked here; steps and seconds may be any integer.
    return !out.program.empty() && out.hang > 0 && out.actions > 0;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments;
    if (!Parse(argc, argv, arguments)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Without --profile, the program's file name is used: "/opt/vlslaunch" gives "vlslaunch".
    if (arguments.profile.empty())
        arguments.profile = std::filesystem::path(arguments.program).filename().string();
    if (!arguments.replay.empty()) {
        // A script's profile header overrides --profile. Round-trip mode is on if either the flag
        // or the header asks for it. On a replay no fresh seed is drawn.
        if (const std::string named = ScriptHeader(arguments.replay, "profile"); !named.empty())
            arguments.profile = named;
        arguments.roundTrip = arguments.roundTrip || ScriptHeader(arguments.replay, "mode") == "round-trip";
        // Played again in the windows it was played in, unless asked otherwise.
        if (const std::string windows = ScriptHeader(arguments.replay, "windows"); !windows.empty() && !arguments.windowsGiven)
            arguments.windows = windows;
    } else if (!arguments.seedGiven) {
        // The first draw is shifted into the high 32 bits, and the second is XORed into the low
        // bits.
        arguments.seed = (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    }
    // The check runs after the replay header may have set the windows, so a bad header value is
    // reported too.
    if (arguments.windows != "headless" && arguments.windows != "real" && arguments.windows != "managed") {
        std::cerr << "random_play: no kind of windows \"" << arguments.windows << "\"\n" << kUsage;
        return 2;
    }
    if (arguments.roundTrip && (arguments.profile != "vls" || arguments.windows != "headless")) {
        std::cerr << "random_play: --round-trip plays the profile vls in headless windows\n" << kUsage;
        return 2;
    }
    SeededRandom random(arguments.seed);
    // A null result means the profile name is unknown.
    std::unique_ptr<PlayProfile> profile = MakeProfile(arguments.profile, random, arguments.actions);
    if (!profile) {
        std::cerr << "random_play: no profile \"" << arguments.profile << "\"\n";
        return 2;
    }
    // The replay is constructed over *profile. Because it is declared after profile, it is
    // destroyed before profile.
    std::unique_ptr<PlayProfile> replay;
    if (!arguments.replay.empty())
        replay = std::make_unique<ReplayProfile>(*profile, arguments.replay);

    PlayOptions options;
    options.program = arguments.program;
    options.arguments = arguments.programArguments;
    // Without --data, DefaultData picks a folder from the profile and the program's absolute path;
    // the folder must exist either way.
    options.data = arguments.data.empty() ? DefaultData(arguments.profile, std::filesystem::absolute(arguments.program)) : std::filesystem::path(arguments.data);
    if (!std::filesystem::is_directory(options.data)) {
        std::cerr << "random_play: no data folder " << options.data << " (--data)\n";
        return 2;
    }
    options.steps = arguments.steps;
    options.duration = std::chrono::seconds(arguments.seconds);
    options.hangLimit = std::chrono::seconds(arguments.hang);
    options.realWindows = arguments.windows != "headless";
    options.windowManager = arguments.windows == "managed";
    const std::string seed = std::to_string(arguments.seed);
    // A replay writes to "<replay>.again", so it never overwrites the script it reads. A fresh run
    // with seed 42 on the vls profile writes "random-play-vls-42.txt".
    options.script = !arguments.script.empty() ? arguments.script
        : !arguments.replay.empty()            ? arguments.replay + ".again"
                                               : "random-play-" + arguments.profile + "-" + seed + ".txt";
    // These lines go at the top of the written script. A replay reads the profile and windows back
    // from them through ScriptHeader.
    options.header = "# random_play seed " + seed + "\n# profile " + arguments.profile + "\n# windows "
        + arguments.windows + "\n";

    if (arguments.replay.empty())
        std::cout << "random_play: profile " << arguments.profile << ", seed " << seed << "\n" << std::flush;
    else
        std::cout << "random_play: replaying " << arguments.replay << "\n" << std::flush;
    const RoundTripOptions roundTrips;
    // Three paths: a plain play (of the replay if there is one), a round-trip replay, or a fresh
    // round-trip play.
    const PlayOutcome outcome = !arguments.roundTrip ? Play(replay ? *replay : *profile, options, std::cout)
        : replay ? ReplayRoundTrips(*profile, arguments.replay, options, roundTrips, std::cout)
                 : PlayRoundTrips(*profile, random, options, roundTrips, std::cout);
    std::cout << "random_play: " << outcome.steps << " steps, " << outcome.starts << " starts";
    if (arguments.replay.empty())
        std::cout << ", seed " << seed;
    std::cout << "\n";
    // The exit code is 0 when no fault was found, 1 when one was, and 2 for bad arguments.
    if (!outcome.faultFound) {
        std::cout << "random_play: clean\n";
        return 0;
    }
    std::cout << "random_play: FOUND " << outcome.fault << "\nrandom_play: the script is kept in "
              << options.script.string() << "\n--- standard error ---\n" << outcome.errors
              << "--- end of the log ---\n"
              << outcome.log.substr(outcome.log.size() > 4000 ? outcome.log.size() - 4000 : 0) << "\n";
    return 1;
}
