#pragma once

#include "engine/base/dynarray.h"
#include "engine/script/script_value.h"

#include <cstdint>

class cKestruneScript;

// The game-wide globals, keyed by global name (exact, case-sensitive). The
// gameplay object owns the table and installs it; until one is installed the
// script machine uses a process-wide table of its own.
//
// Scripts remember where each of their globals lies in the table, so every
// change of which entries the table holds goes through Add and Clear, which
// give the table a new layout number; an entry's global name never changes
// in place. Scripts also remember that the entries they published carry
// their variables' names, so every change of an entry's names gives the
// table a new names number. Both numbers are unique in the process, so a
// number tells the table as well as its state.
class ScriptGlobalTable {
public:
    ScriptGlobalTable();
    ~ScriptGlobalTable();
    ScriptGlobalTable(const ScriptGlobalTable&) = delete;
    ScriptGlobalTable& operator=(const ScriptGlobalTable&) = delete;

    std::int32_t Count() const { return entries_.count; }
    // Entry i, 0 <= i < Count().
    const ScriptValue& Entry(std::int32_t i) const { return entries_.data[i]; }

    // The first entry named globalName, or null; its index, or -1.
    const ScriptValue* FindGlobal(const char* globalName) const;
    std::int32_t FindGlobalIndex(const char* globalName) const;
    // A copy of the first entry named globalName, or a fresh value of
    // defaultType carrying that global name. Never adds an entry.
    ScriptValue FetchGlobal(const char* globalName, std::uint32_t defaultType) const;
    // Replaces the entry with the same global name, or appends the value.
    void StoreGlobal(const ScriptValue& value);
    // Appends the value, even under a global name the table holds already
    // (a restored savegame lists its globals as they were written).
    void Add(const ScriptValue& value);
    void Clear();

    std::uint64_t Layout() const { return layout_; }
    // Changes with every change of an entry's names and of the layout.
    std::uint64_t Names() const { return names_; }

private:
    friend class cKestruneScript;
    // For the machine, which writes the values of entries in place; a
    // pointer to an entry holds while the layout does.
    ScriptValue& MutableEntry(std::int32_t i) { return entries_.data[i]; }
    // Gives an entry of this table the name and class name of variable.
    void NameEntry(ScriptValue& entry, const ScriptValue& variable);

    DynArray<ScriptValue> entries_;
    std::uint64_t layout_;
    std::uint64_t names_;
};

void SetScriptGlobalTable(ScriptGlobalTable* table);

namespace script_detail {
// The installed table, or the process-wide one while none is installed.
extern ScriptGlobalTable* g_currentGlobalTable;
} // namespace script_detail

inline ScriptGlobalTable& GetScriptGlobalTable() { return *script_detail::g_currentGlobalTable; }
