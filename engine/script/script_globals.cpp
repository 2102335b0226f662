#include "engine/script/script_globals.h"

#include "engine/script/kestrune_script.h"

#include <cstring>

namespace {

// Every layout and names number a table has had or has, in the whole
// process, is taken from here.
std::uint64_t g_lastNumber = 0;

std::uint64_t NextNumber() { return ++g_lastNumber; }

// Names of globals are short: compared here rather than in a library call.
bool SameName(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b) {
        if (*a == 0)
            return true;
    }
    return false;
}

// A name takes other text only when it differs: the names of a variable and
// of its global entry stay the same from one publication to the next.
bool TakeName(cString& name, const cString& from)
{
    if (SameName(name.GetText(), from.GetText()))
        return false;
    name = from;
    return true;
}

// What FetchGlobal gives for a global the table does not hold, but for the
// names, which the window keeps.
void LoadFreshGlobal(ScriptValue& variable)
{
    variable.SetText("");
    variable.intValue = 0;
    variable.floatValue = 0.0f;
    variable.boolValue = 0;
    variable.object = kNoObject;
}

// The table scripts use while none is installed.
ScriptGlobalTable g_fallbackGlobalTable;

} // namespace

namespace script_detail {

// Set before any initialiser runs, as it needs no code.
ScriptGlobalTable* g_currentGlobalTable = &g_fallbackGlobalTable;

} // namespace script_detail

ScriptGlobalTable::ScriptGlobalTable() : layout_(NextNumber()), names_(layout_) {}

// A table made later at the same address starts with a number of its own,
// so what scripts remember of this one is never taken for it.
ScriptGlobalTable::~ScriptGlobalTable() = default;

const ScriptValue* ScriptGlobalTable::FindGlobal(const char* globalName) const
{
    const std::int32_t index = FindGlobalIndex(globalName);
    return index < 0 ? nullptr : &entries_.data[index];
}

std::int32_t ScriptGlobalTable::FindGlobalIndex(const char* globalName) const
{
    for (std::int32_t i = 0; i < entries_.count; ++i) {
        if (std::strcmp(entries_.data[i].globalName.GetText(), globalName) == 0)
            return i;
    }
    return -1;
}

ScriptValue ScriptGlobalTable::FetchGlobal(const char* globalName, std::uint32_t defaultType) const
{
    if (const ScriptValue* const found = FindGlobal(globalName))
        return *found;
    ScriptValue fresh(defaultType);
    fresh.globalName = globalName;
    return fresh;
}

void ScriptGlobalTable::StoreGlobal(const ScriptValue& value)
{
    const std::int32_t index = FindGlobalIndex(value.globalName.GetText());
    if (index < 0) {
        Add(value);
        return;
    }
    entries_.data[index] = value; // the same global name
    names_ = NextNumber();
}

void ScriptGlobalTable::Add(const ScriptValue& value)
{
    entries_.Add(value);
    layout_ = names_ = NextNumber();
}

void ScriptGlobalTable::Clear()
{
    while (entries_.count > 0)
        entries_.RemoveAt(entries_.count - 1);
    layout_ = names_ = NextNumber();
}

void ScriptGlobalTable::NameEntry(ScriptValue& entry, const ScriptValue& variable)
{
    // Both names are taken, whatever the first gives.
    const bool renamed = TakeName(entry.name, variable.name);
    if (TakeName(entry.className, variable.className) || renamed)
        names_ = NextNumber();
}

void SetScriptGlobalTable(ScriptGlobalTable* table)
{
    script_detail::g_currentGlobalTable = table ? table : &g_fallbackGlobalTable;
}

void cKestruneScript::ListGlobalNamed() const
{
    globalWindows_.clear();
    for (std::int32_t i = 0; i < variables.count; ++i) {
        if (variables.data[i].globalName.GetText()[0] != 0)
            globalWindows_.push_back({&variables.data[i], nullptr});
    }
    globalNamedFor_ = variables.data;
    globalNamedCount_ = variables.count;
    hasGlobalNamed_ = !globalWindows_.empty();
    windowsLayout_ = 0;
    publishedNames_ = 0;
}

// Only the load gives a variable its global name, so a window's entry holds
// for as long as the table's layout does.
void cKestruneScript::PlaceGlobalWindows(ScriptGlobalTable& table) const
{
    for (GlobalWindow& window : globalWindows_) {
        const std::int32_t index = table.FindGlobalIndex(window.variable->globalName.GetText());
        window.entry = index < 0 ? nullptr : &table.MutableEntry(index);
    }
    windowsLayout_ = table.Layout();
}

// A synchronisation that finds the table as it left it writes the values of
// each window and nothing else; it calls nothing either, as what a call
// needs saved costs as much as the rest. Anything else goes on from the
// window where it was met, in a loop that takes every case.
void cKestruneScript::LoadGlobalsFrom()
{
    const ScriptGlobalTable& table = GetScriptGlobalTable();
    const GlobalWindow* window = globalWindows_.data();
    const GlobalWindow* const end = window + globalWindows_.size();
    if (windowsLayout_ != table.Layout())
        return LoadGlobalValues(window);
    for (; window != end; ++window) {
        ScriptValue& variable = *window->variable;
        if (variable.type > kScriptObject)
            continue;
        if (!window->entry || !variable.TakeViewsOfNumber(*window->entry))
            return LoadGlobalValues(window);
    }
}

void cKestruneScript::LoadGlobalValues(const GlobalWindow* from)
{
    ScriptGlobalTable& table = GetScriptGlobalTable();
    if (windowsLayout_ != table.Layout()) {
        PlaceGlobalWindows(table);
        from = globalWindows_.data();
    }
    for (const GlobalWindow* window = from; window != globalWindows_.data() + globalWindows_.size(); ++window) {
        ScriptValue& variable = *window->variable;
        if (variable.type > kScriptObject)
            continue;
        if (window->entry)
            variable.TakeViews(*window->entry);
        else
            LoadFreshGlobal(variable);
    }
}

// Where the table's names have not changed since this script's last full
// publication, every window has its entry and the entry its names.
void cKestruneScript::StoreGlobalsFrom() const
{
    ScriptGlobalTable& table = GetScriptGlobalTable();
    if (publishedNames_ != table.Names())
        return PublishGlobals(table);
    const GlobalWindow* const end = globalWindows_.data() + globalWindows_.size();
    for (const GlobalWindow* window = globalWindows_.data(); window != end; ++window) {
        if (!window->entry->TakeNormalisedViewsOfNumber(*window->variable))
            return StoreGlobalValues(window);
    }
}

void cKestruneScript::StoreGlobalValues(const GlobalWindow* from) const
{
    for (const GlobalWindow* window = from; window != globalWindows_.data() + globalWindows_.size(); ++window) {
        const ScriptValue& variable = *window->variable;
        // Such a window is left out, and its entry perhaps unnamed, by the
        // general road alone.
        if (variable.type > kScriptObject)
            return PublishGlobals(GetScriptGlobalTable());
        window->entry->TakeNormalisedViews(variable);
    }
}

// Each window is published as StoreGlobal would publish a normalised copy of
// it, in place where the entry exists. A publication that reached every
// window leaves each entry it wrote with the names of the window that wrote
// it last; until the table's names change, the next one need not name them.
void cKestruneScript::PublishGlobals(ScriptGlobalTable& table) const
{
    if (windowsLayout_ != table.Layout())
        PlaceGlobalWindows(table);
    bool everyWindow = true;
    for (const GlobalWindow& window : globalWindows_) {
        const ScriptValue& variable = *window.variable;
        if (variable.type > kScriptObject) {
            everyWindow = false;
            continue;
        }
        if (!window.entry) {
            ScriptValue copy = variable;
            copy.Normalise();
            table.Add(copy);
            // A later window of the same name finds this entry.
            PlaceGlobalWindows(table);
            continue;
        }
        table.NameEntry(*window.entry, variable);
        window.entry->TakeNormalisedViews(variable);
    }
    publishedNames_ = everyWindow ? table.Names() : 0;
}
