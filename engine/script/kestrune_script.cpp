/*
 * Loads a compiled script's header, tables and code, from a datafile slot or from memory, and
 * translates them into the program the run loop executes. It also hands out serial identities from
 * process-wide counters: FreshSerial, AdoptSaveIdentity and ReturnScriptSerials all move those
 * counters. Function lookup ignores ASCII case and goes through a hash table built lazily for each
 * function table. The same code keeps the last-found name cached, and that cache is invalidated
 * whenever the table changes. Frame lists and suspension state for re-entrant runs are managed
 * here too.
 */
#include "engine/script/kestrune_script.h"

#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/script/script_machine_internal.h"
#include "engine/script/script_identity.h"
#include "engine/script/script_savegame.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The last serial handed out or adopted. It stays 0 until the first script is made.
std::uint32_t g_lastSerial = 0;
// Becomes true once the counter passes its top. From then on each fresh serial is checked against
// the live scripts.
bool g_serialsWrapped = false;
// Read by Translate on each load, so SetScriptFastCode affects only scripts loaded later.
bool g_fastCode = true;

// The serial after the last one given: never 0 and, once a restored identity
// near the top has made the numbers wrap, none that a live script holds.
std::uint32_t FreshSerial()
{
    for (;;) {
        // Wrapping past the top skips 0: after 0xFFFFFFFF the next candidate is 1.
        if (++g_lastSerial == 0) {
            g_serialsWrapped = true;
            continue;
        }
        if (!g_serialsWrapped || !ScriptFromSaveId(g_lastSerial))
            return g_lastSerial;
    }
}

// The name with its ASCII letters lowered, hashed by multiplying by 33 (a
// shift and an add per character), so that names equal without regard to
// case hash alike.
std::uint32_t FoldedNameHash(const char* name)
{
    // Starts at 5381, and unsigned arithmetic wraps modulo 2^32. For "a": 5381 × 33 + 97 = 177670,
    // and "A" folds to the same value.
    std::uint32_t hash = 5381;
    for (; *name; ++name)
        hash = hash * 33 + static_cast<std::uint8_t>(script_detail::FoldAscii(*name));
    return hash;
}

} // namespace

cKestruneScript::cKestruneScript()
{
    // The serial is taken before allocation, so a script whose stack could not be allocated still
    // holds one. Such a script never joins the live list.
    serial_ = FreshSerial();
    stack = static_cast<std::uint8_t*>(std::calloc(kScriptStackSize, 1));
    if (!stack) {
        ReportError("script", "", 0, "Memory allocation failed.");
        return;
    }
    AddLiveScript(this);
}

cKestruneScript::~cKestruneScript()
{
    ReplaceFrames({});
    delete spareFrame_;
    RemoveLiveScript(this);
    std::free(code);
    std::free(stack);
}

void cKestruneScript::ResetTables()
{
    while (variables.count > 0)
        variables.RemoveAt(variables.count - 1);
    while (functions.count > 0)
        functions.RemoveAt(functions.count - 1);
    while (callSites.count > 0)
        callSites.RemoveAt(callSites.count - 1);
    std::free(code);
    code = nullptr;
    program_ = ScriptProgram();
    codeSize = variableCount = functionCount = callSiteCount = 0;
    targetCalls_.clear();
    // A new table may come in the storage of the old one.
    globalNamedCount_ = -1;
    functionSlotsCount_ = -1;
}

std::int32_t cKestruneScript::LookUpFunction(const char* name) const
{
    if (functionSlotsFor_ != functions.data || functionSlotsCount_ != functions.count) {
        // Twice as many slots as functions at the least; the first of equal
        // names holds its slot, as the first found by a scan in order.
        std::size_t size = 1;
        // The size is the smallest power of two that is at least twice the count: 5 functions give
        // 16 slots. With no functions there is one empty slot, so every lookup returns -1 at once.
        // Because the table is at most half full, every probe reaches an empty slot and stops.
        while (size < 2 * static_cast<std::size_t>(functions.count > 0 ? functions.count : 0))
            size *= 2;
        functionSlots_.assign(size, -1);
        for (std::int32_t i = 0; i < functions.count; ++i) {
            const char* const candidate = functions.data[i].name.c_str();
            std::size_t slot = FoldedNameHash(candidate) & (size - 1);
            // Linear probing skips slots that hold other names. It stops at an empty slot or at an
            // equal name, and in the second case the earlier index is kept.
            while (functionSlots_[slot] >= 0 && !script_detail::EqualsIgnoringAsciiCase(functions.data[functionSlots_[slot]].name.c_str(), candidate))
                slot = (slot + 1) & (size - 1);
            if (functionSlots_[slot] < 0)
                functionSlots_[slot] = i;
        }
        functionSlotsFor_ = functions.data;
        functionSlotsCount_ = functions.count;
        // Clearing the cached result stops a name found in the old table from answering for the
        // new one.
        lastFunction_ = -1;
    }
    const std::size_t mask = functionSlots_.size() - 1;
    for (std::size_t slot = FoldedNameHash(name) & mask;; slot = (slot + 1) & mask) {
        const std::int32_t index = functionSlots_[slot];
        // An empty slot means not found, so -1 is returned. Names of 64 characters or more are not
        // cached, since lastFunctionName_ holds at most 63 characters and a NUL.
        if (index < 0 || script_detail::EqualsIgnoringAsciiCase(functions.data[index].name.c_str(), name)) {
            const std::size_t length = std::strlen(name);
            lastFunction_ = length < sizeof lastFunctionName_ ? index : -1;
            if (lastFunction_ >= 0)
                std::memcpy(lastFunctionName_, name, length + 1);
            return index;
        }
    }
}

void cKestruneScript::Translate()
{
    program_ = code ? TranslateScript(code, codeSize, variables.count, g_fastCode) : ScriptProgram();
    // Runs after the program is replaced, so callEnds_ always describes the current program.
    FindCallEnds();
}

void SetScriptFastCode(bool on) { g_fastCode = on; }

ScriptSerialMark MarkScriptSerials() { return {g_lastSerial, g_serialsWrapped}; }

// Rolls back only when the wrap flag is unchanged and the counter has not fallen below the mark.
// Each serial from mark.last + 1 through the current one is checked. For example, with a mark of
// 10 and the counter at 13, it checks 11, 12 and 13, and if none is live the next fresh serial is
// 11 again.
void ReturnScriptSerials(ScriptSerialMark mark)
{
    if (g_serialsWrapped != mark.wrapped || g_lastSerial < mark.last)
        return;
    for (std::uint32_t serial = mark.last; serial != g_lastSerial;)
        if (ScriptFromSaveId(++serial))
            return;
    g_lastSerial = mark.last;
}

// Counts come from the header, and records are read in a fixed order: variables, then functions,
// then call sites. A short read shows up only in the result, as reader.Failed().
bool cKestruneScript::FillTables(DatafileByteReader& reader, const ScriptStreamHeader& header)
{
    codeSize = header.codeSize;
    variableCount = header.variableCount;
    functionCount = header.functionCount;
    callSiteCount = header.callSiteCount;
    for (std::uint32_t i = 0; i < header.variableCount; ++i) {
        const ScriptVariableRecord record = ReadScriptVariableRecord(reader);
        ScriptValue variable(record.type);
        variable.name = record.name.c_str();
        variable.className = record.className.c_str();
        variable.globalName = record.globalName.c_str();
        variables.Add(variable);
    }
    for (std::uint32_t i = 0; i < header.functionCount; ++i)
        functions.Add(ReadScriptFunctionRecord(reader));
    for (std::uint32_t i = 0; i < header.callSiteCount; ++i)
        callSites.Add(ReadScriptCallSiteRecord(reader));
    return !reader.Failed();
}

std::int32_t cKestruneScript::Load(std::int32_t slot)
{
    // The tables are reset first, so a load that fails leaves empty tables and no code.
    ResetTables();
    cKestruneFileSystem* const files = cKestruneFileSystem::Current();
    if (files && role_.empty())
        role_ = files->SlotName(slot);
    std::uint8_t headerBytes[kScriptHeaderSize];
    if (!files || files->Read(slot, headerBytes, sizeof headerBytes) != 0)
        return -1;
    DatafileByteReader headerReader(headerBytes, sizeof headerBytes);
    const ScriptStreamHeader header = ReadScriptHeader(headerReader);

    // Counts are trusted only as far as the entry holds their records.
    const std::uint64_t tablesSize = ScriptTablesSize(header);
    // The sum is taken in 64 bits, so large counts cannot wrap around and pass this check.
    if (tablesSize + header.codeSize > static_cast<std::uint64_t>(files->GetRemaining(slot))) {
        ReportLoadFailure(script_detail::kScriptLargerThanResource);
        return -1;
    }
    std::vector<std::uint8_t> tables(static_cast<std::size_t>(tablesSize));
    // With no tables, nothing is read.
    if (!tables.empty() && files->Read(slot, tables.data(), static_cast<std::int32_t>(tables.size())) != 0)
        return -1;
    DatafileByteReader reader(tables.data(), tables.size());
    FillTables(reader, header);
    code = static_cast<std::uint8_t*>(files->ReadAlloc(slot, static_cast<std::int32_t>(header.codeSize)));
    // Translate runs even when ReadAlloc gave no code, which yields the empty program. The load
    // then returns -1.
    Translate();
    return code ? 0 : -1;
}

std::int32_t cKestruneScript::LoadFromMemory(const std::uint8_t* data, std::size_t size)
{
    ResetTables();
    DatafileByteReader reader(data, size);
    const ScriptStreamHeader header = ReadScriptHeader(reader);
    if (reader.Failed() || ScriptTablesSize(header) + header.codeSize > reader.Remaining()) {
        ReportLoadFailure(script_detail::kScriptLargerThanResource);
        return -1;
    }
    FillTables(reader, header);
    const std::uint8_t* const bytes = reader.Take(header.codeSize);
    // At least 1 byte is allocated, so a script with no code still has code set and HasCode is
    // true. The caller's buffer is only copied from.
    code = static_cast<std::uint8_t*>(std::malloc(header.codeSize > 0 ? header.codeSize : 1));
    if (!code) {
        ReportLoadFailure("Memory allocation failed.");
        return -1;
    }
    if (header.codeSize > 0)
        std::memcpy(code, bytes, header.codeSize);
    Translate();
    return 0;
}

// An identity of 0, or the script's own identity, changes nothing. Any other live script holding
// the identity is given a fresh serial first. The counter is then raised to the identity, so later
// fresh serials come above it until the counter wraps.
void cKestruneScript::AdoptSaveIdentity(std::uint32_t identity)
{
    if (identity == 0 || identity == serial_)
        return;
    DynArray<cKestruneScript*>& live = LiveScripts();
    for (std::int32_t i = 0; i < live.count; ++i) {
        cKestruneScript* const other = live.data[i];
        if (other != this && other->serial_ == identity)
            other->serial_ = FreshSerial();
    }
    serial_ = identity;
    id = identity;
    if (g_lastSerial < identity)
        g_lastSerial = identity;
}

// Every existing entry is freed, but spareFrame_ is left alone. For entries {newest, older,
// oldest}, the reverse walk pushes oldest first, so the head ends up as entries[0].
void cKestruneScript::ReplaceFrames(const std::vector<ScriptBlockFrame>& entries)
{
    while (frames) {
        ScriptFrameEntry* const next = frames->next;
        delete frames;
        frames = next;
    }
    // The list is newest first, like the entries: build it from the oldest.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        frames = new ScriptFrameEntry{entry->pc, entry->sp, frames};
}

std::string SuspendScript(cKestruneScript* script)
{
    // For example, pc 120 gives "#120".
    std::string resumePoint = "#";
    resumePoint += std::to_string(script->pc);
    // The run that made the call stops when the native returns, whatever
    // the code's last byte is, and keeps its stack for the resume.
    script->pc = script->codeSize > 0 ? script->codeSize - 1 : 0;
    script->suspendCount += 1;
    // The current run depth is recorded so that the call returning at this depth can see the
    // suspension.
    script->suspendedAtDepth_ = script->runDepth_;
    return resumePoint;
}

std::int32_t ResumeScript(cKestruneScript* script, const char* resumePoint)
{
    // The live-list check comes first, so a deleted script yields -1 without being touched.
    if (!IsLiveScript(script))
        return -1;
    return script->Run(resumePoint);
}
