// Every file the engine touches in one play of the demo - found by tracing
// its opens - is replaced in turn by a folder, a FIFO and a link to a
// device: the engine neither hangs nor aborts, and says which name it passed
// over.
#include "tests/e2e/demo_run.h"
#include "tests/e2e/driven_program.h"
#include "tools/demo/demo_harbour_script.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vls::e2e::DemoRun;
using vls::e2e::DrivenProgram;
using vls::e2e::PlayDemo;

// Saves the game under the name the save screen fills in, the harbour's, so
// that the next play finds a savegame and its picture.
constexpr const char* kSaveScript = "step 200\nkey ESCAPE\nstep 50\nclick 500 344\nstep 50\n"
                                    "click 500 290\nstep 100\nkey ESCAPE\nstep 50\nclose\nstep 1000\n";
const std::string kSaved = std::string("savegames/") + vls::tools::harbour::kCaption;
// A screenshot, the load screen with the savegame's picture, the save screen,
// and the menu's own "lastgame".
constexpr const char* kPlayScript = "step 200\nkey F8\nstep 50\nkey ESCAPE\nstep 50\nclick 500 280\nstep 100\n"
                                    "key ESCAPE\nstep 50\nclick 500 344\nstep 100\nkey ESCAPE\nstep 50\nkey ESCAPE\n"
                                    "step 50\nclose\nstep 1000\n";

struct Kind {
    const char* what;
    std::function<bool(const fs::path&)> make;
};

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"a folder", [](const fs::path& p) { return fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0; }},
        {"a link to /dev/zero", [](const fs::path& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
    };
    return kinds;
}

// The text of a regular file; "" for anything else (a FIFO would hold the read).
std::string ReadIfFile(const fs::path& path)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error)))
        return "";
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The baseline folder's files in `to`: the big archive as a hard link (it is
// only read), the rest as copies.
void Populate(const fs::path& from, const fs::path& to)
{
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path target = to / fs::relative(it->path(), from);
        if (it->is_directory())
            fs::create_directories(target);
        else if (it->path().filename().string().rfind("resource.", 0) == 0)
            fs::create_hard_link(it->path(), target);
        else if (it->path().filename() != "kestrune.log")
            fs::copy_file(it->path(), target);
    }
}

// Paths of the work folder named in a trace of the opens, relative to it.
// Names that carry the run's process id are the run's own temporary files,
// which no other run would use; of the override folder's names, looked for
// before each packed entry, one of each kind of data stands for the rest.
std::set<std::string> TracedNames(const std::string& trace, const fs::path& work, pid_t pid)
{
    std::set<std::string> names;
    std::set<std::string> overrideKinds;
    std::istringstream lines(trace);
    std::string line;
    const std::string folder = work.string() + "/";
    while (std::getline(lines, line)) {
        if (line.size() < 2 || line.compare(2, folder.size(), folder) != 0)
            continue;
        const std::string name = line.substr(2 + folder.size());
        if (name.find("." + std::to_string(pid) + ".") != std::string::npos)
            continue;
        if (name.rfind("updates/", 0) == 0 && !overrideKinds.insert(fs::path(name).extension().string()).second)
            continue;
        names.insert(name);
    }
    return names;
}

TEST(VlsFileKinds, NoNameInAFilesPlaceHangsOrAbortsTheEngineAndEachIsSaid)
{
    DrivenProgram baseline(VLS_PROGRAM_PATH);
    const DemoRun saved = PlayDemo(baseline, kSaveScript);
    ASSERT_EQ(saved.status, 0) << saved.errors;
    ASSERT_TRUE(fs::exists(baseline.work / (kSaved + ".bmp")));

    // The play on an untouched folder, traced.
    DrivenProgram traced(VLS_PROGRAM_PATH);
    Populate(baseline.work.path(), traced.work.path());
    const fs::path trace = traced.config / "opens.txt";
    traced.environment = {{"VEILSTRAND_TRACE_OPENS", trace.string()}};
    const auto input = traced.config.write("input.txt", kPlayScript);
    traced.Start(input.string(), "");
    const pid_t pid = traced.Pid();
    ASSERT_EQ(traced.Wait(), 0) << traced.Errors();
    ASSERT_TRUE(fs::exists(traced.work / "screenshot 0.bmp"));
    std::set<std::string> names = TracedNames(traced.config.read("opens.txt"), traced.work.path(), pid);
    for (const std::string& expected : {std::string("resource.map"), std::string("resource.001"), std::string("lastgame"),
             kSaved + ".savegame", kSaved + ".bmp", std::string("kestrune.log"), std::string("screenshot 0.bmp.tmp")})
        EXPECT_EQ(names.count(expected), 1u) << expected << " is missing from the trace";
    // F8 only looks whether a name is taken; it is tried as well.
    names.insert("screenshot 0.bmp");

    struct Case {
        std::string name;
        const Kind* kind;
    };
    std::vector<Case> cases;
    for (const std::string& name : names)
        for (const Kind& kind : Kinds())
            cases.push_back({name, &kind});
    const std::vector<std::string> failures = vls::e2e::RunSideBySide(cases.size(), 8, [&](size_t i, const auto& start) {
        const Case& c = cases[i];
        DrivenProgram program(VLS_PROGRAM_PATH);
        Populate(baseline.work.path(), program.work.path());
        const fs::path place = program.work / c.name;
        fs::remove_all(place);
        fs::create_directories(place.parent_path());
        if (!c.kind->make(place))
            return std::string("could not be made");
        start(program, program.config.write("input.txt", kPlayScript).string());
        const int status = program.Wait(std::chrono::seconds(60));
        const std::string said = ReadIfFile(program.work / "kestrune.log") + program.Errors();
        std::ostringstream failure;
        if (status == -1000)
            failure << "hangs; ";
        else if (status < 0)
            failure << "ended by signal " << -status << "; ";
        // 0 played on, 1 a fatal error, 255 a failed start (no archive).
        else if (status != 0 && status != 1 && status != 255)
            failure << "exit status " << status << "; ";
        if (c.name == "screenshot 0.bmp") {
            if (!fs::exists(program.work / "screenshot 1.bmp"))
                failure << "F8 did not pass over to the next name; ";
        } else if (said.find(c.name) == std::string::npos) {
            failure << "the name is not said: " << said;
        }
        return failure.str();
    });
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(failures[i], "") << cases[i].kind->what << " at " << cases[i].name;
}

}  // namespace
