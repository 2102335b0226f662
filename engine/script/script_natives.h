#pragma once

#include "engine/base/dynarray.h"
#include "engine/base/kestrune_string.h"

#include <cstdint>
#include <string>
#include <vector>

struct ScriptCallFrame;
class cKestruneScript;

// A native script function: one call frame in, a status out (0, or -1 after a
// failure it has reported). The script machine ignores the status.
using ScriptNative = std::int32_t (*)(ScriptCallFrame* frame);

// What the script machine knows of a native besides its function.
enum class ScriptNativeForm : std::uint8_t {
    Plain,
    // A call whose argument 0 is an integer naming a script and whose
    // argument 1 is a text runs the function of that name in that script,
    // between PushFrame and PopFrame of the calling script, and gives the
    // call site's empty result: how scripts call their own functions and
    // those of other scripts. The integer 0 names the calling script; the
    // native's ScriptCallTargets name others. The machine runs such a call
    // itself, without a call frame or the native, when the script it names
    // is neither suspended nor deleted; any other call goes to the native.
    RunsCallingScriptFunction,
};

// The script that the target number of a RunsCallingScriptFunction native
// names, for a call from caller, other than the calling script itself
// (target 0); null for none.
using ScriptCallTargets = cKestruneScript* (*)(std::int32_t target, cKestruneScript* caller);

// The engine's exported natives by exact name: our stand-in for looking names
// up in the engine program's own export table. Every native API registers its
// functions here at start-up (registration from a static initialiser would be
// dropped by the linker with the static library, so owners call a function).
void RegisterScriptNative(const char* name, ScriptNative function, ScriptNativeForm form = ScriptNativeForm::Plain,
    ScriptCallTargets targets = nullptr);
void UnregisterScriptNative(const char* name);
ScriptNative FindScriptNative(const char* name);
// Every registered name, in name order.
std::vector<std::string> RegisteredScriptNativeNames();

// One bound native, shared by every script.
struct NativeCacheEntry {
    cString name;
    ScriptNative function = nullptr;
    ScriptNativeForm form = ScriptNativeForm::Plain;
    ScriptCallTargets targets = nullptr;
};

// The native cache: owned by the gameplay object and installed by it; until
// one is installed the script machine uses a process-wide cache of its own.
class ScriptNativeCache {
public:
    DynArray<NativeCacheEntry> entries;

    // Index of the entry named name (exact), or -1.
    std::int32_t Find(const char* name) const;
    std::int32_t Add(const char* name, ScriptNative function, ScriptNativeForm form = ScriptNativeForm::Plain,
        ScriptCallTargets targets = nullptr);
    // Adds the native registered as name, with its form and targets; -1
    // when no function is registered so.
    std::int32_t AddRegistered(const char* name);
};

void SetScriptNativeCache(ScriptNativeCache* cache);

namespace script_detail {
// The installed cache, or null; every native call reads it.
extern ScriptNativeCache* g_installedNativeCache;
// Counts the installations, so that what was found out about a call site's
// binding can be kept until another cache is installed.
extern std::uint32_t g_nativeCacheInstallations;
inline ScriptNativeCache& FallbackScriptNativeCache()
{
    static ScriptNativeCache fallback;
    return fallback;
}
} // namespace script_detail

inline ScriptNativeCache& GetScriptNativeCache()
{
    ScriptNativeCache* const installed = script_detail::g_installedNativeCache;
    return installed ? *installed : script_detail::FallbackScriptNativeCache();
}
