// Any bytes as a savegame loaded by the real engine, in-process on the demo
// with a game going: the whole load (the file read, decoded and judged
// against the running game, then put in place), followed by a few frames and
// a save when it loaded. Every input starts from the same game: one that
// loads is followed by a load of the game saved at the start. A refusal is
// fine; a crash, a hang, a sanitizer report, a fatal error, or an error
// reported beyond the one refusal (a box the user would see during a load)
// is not.

#include "fuzz/demo_engine.h"
#include "fuzz/scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Hands the engine's link on, holding every report of the current input.
class CountingLink : public cKestruneEngineLink {
public:
    explicit CountingLink(cKestruneEngine& engine) : engine_(engine) {}
    char* GetErrorText() override { return engine_.GetErrorText(); }
    int Error(const char* module, const char* where, int fatal) override
    {
        ++reports;
        said += std::string(module ? module : "") + "[" + (where ? where : "") + "]: " + engine_.GetErrorText() + "\n";
        if (fatal == 1) {
            std::fprintf(stderr, "fatal error during a load:\n%s", said.c_str());
            std::abort();
        }
        return 0;
    }
    DynArray<cKestruneScript*>& GetLiveScripts() override { return engine_.GetLiveScripts(); }

    int reports = 0;
    std::string said;

private:
    cKestruneEngine& engine_;
};

FuzzDemoEngine* g_demo = nullptr;
CountingLink* g_link = nullptr;

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n%s", what, g_link->said.c_str());
    std::abort();
}

void WriteBytes(const char* name, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The engine's own lines (a refusal says why on standard output) would
    // bury the fuzzer's.
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
    static FuzzDemoEngine demo(MakeScratchFolder("vls-fuzz-load"));
    if (demo.Started())
        demo.RunFrames(50);
    if (!demo.Started() || demo.Save("start").empty()) {
        std::fprintf(stderr, "fuzz_savegame_load: the demo's engine did not start\n");
        std::abort();
    }
    static CountingLink link(demo.Engine());
    SetEngineLink(&link);
    g_demo = &demo;
    g_link = &link;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    cKestruneGameplay& gameplay = *g_demo->Engine().gameplay;
    g_link->reports = 0;
    g_link->said.clear();
    WriteBytes("variant", data, size);
    if (gameplay.LoadGame("variant") != 0) {
        if (g_link->reports > 1)
            Fail("a refused load reported more than its refusal:");
        return 0;
    }
    if (g_link->reports > 0)
        Fail("a load reported errors and went on:");
    g_demo->RunFrames(3);
    if (g_demo->Save("next").empty() || gameplay.LoadGame("start") != 0)
        Fail("a loaded game could not be saved, or the first game not loaded again:");
    return 0;
}
