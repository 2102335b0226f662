/*
 * Keeps a process-wide table of natives by name and lets a native cache bind entries copied from
 * it. Registration fills the table; a cache's AddRegistered copies a registered function, form and
 * targets into its entries, and Find later returns that entry's index. SetScriptNativeCache
 * installs a cache and bumps the installation count.
 */
#include "engine/script/script_natives.h"

#include <cstring>
#include <map>
#include <string>

namespace {

struct RegisteredNative {
    ScriptNative function = nullptr;
    ScriptNativeForm form = ScriptNativeForm::Plain;
    ScriptCallTargets targets = nullptr;
};

std::map<std::string, RegisteredNative>& Registry()
{
    // Built on first use, so a registration made before anything else has touched the table still
    // finds it.
    static std::map<std::string, RegisteredNative> registry;
    return registry;
}

} // namespace

void RegisterScriptNative(const char* name, ScriptNative function, ScriptNativeForm form, ScriptCallTargets targets)
{
    // Registering a name again replaces its function, form and targets.
    Registry()[name] = {function, form, targets};
}

void UnregisterScriptNative(const char* name) { Registry().erase(name); }

ScriptNative FindScriptNative(const char* name)
{
    const auto found = Registry().find(name);
    return found == Registry().end() ? nullptr : found->second.function;
}

std::vector<std::string> RegisteredScriptNativeNames()
{
    std::vector<std::string> names;
    for (const auto& [name, native] : Registry())
        names.push_back(name);
    return names;
}

std::int32_t ScriptNativeCache::Find(const char* name) const
{
    // Exact, linear comparison; Add accepts duplicate names, so the earliest entry wins.
    for (std::int32_t i = 0; i < entries.count; ++i) {
        if (std::strcmp(entries.data[i].name.GetText(), name) == 0)
            return i;
    }
    return -1;
}

std::int32_t ScriptNativeCache::Add(
    const char* name, ScriptNative function, ScriptNativeForm form, ScriptCallTargets targets)
{
    return entries.Add(NativeCacheEntry{name, function, form, targets});
}

std::int32_t ScriptNativeCache::AddRegistered(const char* name)
{
    const auto found = Registry().find(name);
    // A name registered with a null function counts as unregistered.
    if (found == Registry().end() || !found->second.function)
        return -1;
    return Add(name, found->second.function, found->second.form, found->second.targets);
}

namespace script_detail {

ScriptNativeCache* g_installedNativeCache = nullptr;
std::uint32_t g_nativeCacheInstallations = 1;

} // namespace script_detail

void SetScriptNativeCache(ScriptNativeCache* cache)
{
    script_detail::g_installedNativeCache = cache;
    // Counts every call, including installing null or the same cache again.
    ++script_detail::g_nativeCacheInstallations;
}
