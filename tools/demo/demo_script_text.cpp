/*
 * Builds pieces of assembler text for the demo's scripts: call-site declarations, the statements
 * that open a scene's on_enter, the placing of the player by the room he came from, and a
 * dialogue's head. Callers join these pieces into one source. SceneEntryStatements relies on the
 * declarations from SceneEntryCallSites. DropIntResults reads every callsite line of the source it
 * is given, so it runs over the whole joined text.
 */
#include "tools/demo/demo_script_text.h"

#include <cstdio>
#include <set>
#include <stdexcept>
#include <sstream>

namespace vls::tools {

std::string FloorSpotArguments(const DemoFloorCamera& camera, BandPoint spot, float degrees)
{
    FloorPoint floor{};
    camera.Unproject(spot, floor);
    char text[160];
    // Only the floor point's x and z are pushed, with three decimals, and the angle with one.
    std::snprintf(text, sizeof text, " push float %.3f\n push float %.3f\n push float %.1f\n", floor.x, floor.z, degrees);
    return text;
}

std::string SceneEntryCallSites()
{
    return "callsite ambient cOutput__SetAmbientLight 3 int\ncallsite floor cSystem__SetEnvironmentLayerEnable 2 int\n"
           "callsite project cSystem__RunScript 2 int\ncallsite caption cOutput__PutCaption 1 int\n";
}

std::string SceneEntryStatements(const char* caption, float red, float green, float blue)
{
    // The colour is pushed red, green, blue in that order; %g prints 1.0 as "1" and 0.5 as "0.5".
    char light[160];
    std::snprintf(light, sizeof light, " push float %g\n push float %g\n push float %g\n native - ambient\n", red, green,
                  blue);
    // The player comes in on foot whatever he rode to the way out.
    return std::string(" push int -1\n push string \"sounds\"\n native - project\n push int -1\n push string \"onfoot\"\n"
                       " native - project\n push int 0\n push bool true\n native - floor\n")
        + light + " push string \"" + caption + "\"\n native - caption\n";
}

const Arrival& ArrivalFrom(const std::vector<Arrival>& arrivals, const std::string& from)
{
    const Arrival* fallback = nullptr;
    // An exact match returns at once, so of two arrivals from one room the first wins; only the
    // first empty-from entry is kept as the fallback, and asking for "" returns it directly.
    for (const Arrival& arrival : arrivals) {
        if (arrival.from == from)
            return arrival;
        if (arrival.from.empty() && !fallback)
            fallback = &arrival;
    }
    if (!fallback)
        throw std::invalid_argument("no arrival for a new game");
    return *fallback;
}

std::string ArrivalStatements(const DemoFloorCamera& camera, const std::vector<Arrival>& arrivals)
{
    std::string tests, places;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        // Empty-from arrivals get no test: only the fallthrough placement below reaches one.
        if (arrivals[i].from.empty())
            continue;
        // The index keeps labels unique even when two arrivals share a room; the earlier test
        // jumps first.
        const std::string label = "arrive" + std::to_string(i);
        tests += " native - previous\n push string \"" + arrivals[i].from + "\"\n eq\n jnz " + label + "\n";
        places += label + ":\n" + FloorSpotArguments(camera, arrivals[i].spot, arrivals[i].degrees)
            + " native pc place\n jmp arrived\n";
    }
    // With arrivals {"harbour"} and {""}, a player from "beach" fails the one test, falls through
    // to this placement and jumps past the labelled blocks to "arrived".
    const Arrival& anyway = ArrivalFrom(arrivals, "");
    return tests + FloorSpotArguments(camera, anyway.spot, anyway.degrees) + " native pc place\n jmp arrived\n" + places
        + "arrived:\n";
}

std::string DropIntResults(const std::string& source)
{
    std::set<std::string> intSites;
    std::istringstream declarations(source);
    // A line counts when its fifth word, the result, is "int"; "callsite held cInput__GetInvObject
    // 0 string" does not, so its string stays on the stack for "eq".
    for (std::string line; std::getline(declarations, line);) {
        std::istringstream words(line);
        std::string keyword, name, native, arguments, result;
        if (words >> keyword >> name >> native >> arguments >> result && keyword == "callsite" && result == "int")
            intSites.insert(name);
    }
    std::string out;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        out += line + "\n";
        std::istringstream words(line);
        std::string keyword, variable, site;
        // A call reads "native <variable> <site>", as in " native - print"; >> skips the leading
        // space. Each line is copied with a newline, the last one too.
        if (words >> keyword >> variable >> site && keyword == "native" && intSites.count(site))
            out += " popreg\n";
    }
    return out;
}

std::string DialogueScriptHead()
{
    return "var c1 object class cCharacter\n"
           "var c2 object class cCharacter\n"
           "callsite add cInput__AddDialogueOption 2 int\n"
           "callsite bye cInput__SetDialogueGoodBye 2 int\n"
           "callsite leave cInput__LeaveDialogue 0 int\n"
           "callsite say cCharacter__Say 2 int\n";
}

} // namespace vls::tools
