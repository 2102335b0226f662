#include "engine/script/script_globals.h"

#include "engine/script/kestrune_script.h"

#include <cstring>

namespace {

// Every layout a table has had or has, in the whole process, is a number
// taken from here.
std::uint64_t g_lastLayout = 0;

std::uint64_t NextLayout() { return ++g_lastLayout; }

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
void TakeName(cString& name, const cString& from)
{
    if (!SameName(name.GetText(), from.GetText()))
        name = from;
}

// The table scripts use while none is installed.
ScriptGlobalTable g_fallbackGlobalTable;

} // namespace

namespace script_detail {

// Set before any initialiser runs, as it needs no code.
ScriptGlobalTable* g_currentGlobalTable = &g_fallbackGlobalTable;

} // namespace script_detail

ScriptGlobalTable::ScriptGlobalTable() : layout_(NextLayout()) {}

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
    if (index >= 0)
        entries_.data[index] = value; // the same global name
    else
        Add(value);
}

void ScriptGlobalTable::Add(const ScriptValue& value)
{
    entries_.Add(value);
    layout_ = NextLayout();
}

void ScriptGlobalTable::Clear()
{
    while (entries_.count > 0)
        entries_.RemoveAt(entries_.count - 1);
    layout_ = NextLayout();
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
            globalWindows_.push_back({i, -1, {}, nullptr});
    }
    globalNamedFor_ = variables.data;
    globalNamedCount_ = variables.count;
    hasGlobalNamed_ = !globalWindows_.empty();
    windowsLayout_ = 0;
}

// Where each window's global lies in table now. A table of the layout the
// windows were placed for holds the same entries under the same names: only
// a window whose variable took another global name looks again.
void cKestruneScript::PlaceGlobalWindows(const ScriptGlobalTable& table) const
{
    const bool placed = windowsLayout_ == table.Layout();
    for (GlobalWindow& window : globalWindows_) {
        const char* const name = variables.data[window.variable].globalName.GetText();
        if (placed && SameName(name, window.name.c_str())) {
            window.text = name;
            continue;
        }
        window.name = name;
        window.text = name;
        window.entry = table.FindGlobalIndex(name);
    }
    windowsLayout_ = table.Layout();
}

// The windows listed and placed for table. Only the load gives a variable
// its global name, so each holds, as a rule, the very text it was placed
// under, and its place is known without a look at the names.
inline const std::vector<cKestruneScript::GlobalWindow>& cKestruneScript::PlacedGlobalWindows(
    const ScriptGlobalTable& table) const
{
    const std::vector<GlobalWindow>& windows = GlobalWindows();
    bool placed = windowsLayout_ == table.Layout();
    for (const GlobalWindow& window : windows)
        placed &= variables.data[window.variable].globalName.GetText() == window.text;
    if (!placed)
        PlaceGlobalWindows(table);
    return windows;
}

// Each window becomes what FetchGlobal gives for it, worked in place so that
// a run of a script with globals copies no names: the global's name is the
// window's by the lookup, and the window keeps its own name and class name
// because engine code finds variables by name and a fresh global has neither.
void cKestruneScript::LoadGlobalsFrom()
{
    const ScriptGlobalTable& globals = GetScriptGlobalTable();
    for (const GlobalWindow& window : PlacedGlobalWindows(globals)) {
        ScriptValue& variable = variables.data[window.variable];
        if (variable.type > kScriptObject)
            continue;
        if (window.entry < 0) {
            // A fresh value of the window's own type.
            variable.SetText("");
            variable.intValue = 0;
            variable.floatValue = 0.0f;
            variable.boolValue = 0;
            variable.object = kNoObject;
            continue;
        }
        const ScriptValue& global = globals.Entry(window.entry);
        variable.type = global.type;
        variable.SetTextOf(global);
        variable.intValue = global.intValue;
        variable.floatValue = global.floatValue;
        variable.boolValue = global.boolValue;
        variable.object = global.object;
    }
}

// Each window is published as a normalised copy; an entry that exists takes
// the copy's fields in place.
void cKestruneScript::StoreGlobalsFrom() const
{
    ScriptGlobalTable& table = GetScriptGlobalTable();
    for (const GlobalWindow& window : PlacedGlobalWindows(table)) {
        const ScriptValue& variable = variables.data[window.variable];
        if (variable.type > kScriptObject)
            continue;
        if (window.entry < 0) {
            ScriptValue copy = variable;
            copy.Normalise();
            table.Add(copy);
            // A later window of the same name finds this entry.
            PlaceGlobalWindows(table);
            continue;
        }
        ScriptValue& entry = table.MutableEntry(window.entry);
        entry.type = variable.type;
        TakeName(entry.name, variable.name);
        TakeName(entry.className, variable.className);
        // Normalising spells the text of numbers and booleans from their views.
        if (variable.type != kScriptInteger && variable.type != kScriptFloat && variable.type != kScriptBoolean)
            entry.SetText(variable.Text());
        entry.intValue = variable.intValue;
        entry.floatValue = variable.floatValue;
        entry.boolValue = variable.boolValue;
        entry.object = variable.object;
        entry.Normalise();
    }
}
