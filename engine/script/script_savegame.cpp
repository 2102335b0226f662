// The "SCR" savegame block of a script.

#include "engine/script/script_savegame.h"

#include "engine/base/datafile_bytes.h"
#include "engine/script/kestrune_script.h"
#include "engine/script/savegame_block.h"
#include "engine/script/savegame_value.h"
#include "engine/script/script_format.h"
#include "engine/script/script_machine_internal.h"
#include "platform/crt/crt_io.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// sp names the last byte written and byte 0 is never used, so the deepest
// stack holds one byte less than the buffer.
constexpr std::uint32_t kDeepestStack = kScriptStackSize - 1;

// A suspended script keeps its stack, and every run it takes before its
// resume (the load's own player setup, a hotspot's handler, a timer) works
// on top of what was saved. The game itself leaves little there: what the
// statement that made the call had pushed before it, and one result per
// suspension, some bytes each. A stack deeper than half the buffer is far
// past anything the game writes, and the other half is the room a run is
// sure of.
constexpr std::uint32_t kDeepestSuspendedStack = kScriptStackSize / 2;

} // namespace

ScriptBlock CaptureScriptBlock(const cKestruneScript& script)
{
    ScriptBlock block;
    block.identity = script.SaveIdentity();
    block.pc = script.pc;
    block.sp = script.sp;
    block.suspendCount = static_cast<std::uint32_t>(script.suspendCount);
    if (script.stack && script.sp > 0 && script.sp <= kDeepestStack)
        block.stack.assign(script.stack + 1, script.stack + 1 + script.sp);
    block.variables.assign(script.variables.data, script.variables.data + script.variables.count);
    for (const ScriptFrameEntry* entry = script.frames; entry; entry = entry->next)
        block.frames.push_back({entry->pc, entry->sp});
    return block;
}

std::vector<std::uint8_t> WriteScriptBlock(const ScriptBlock& block)
{
    std::vector<std::uint8_t> bytes;
    DatafileByteWriter writer(bytes);
    writer.U32(block.identity);
    writer.U32(block.codeBase);
    writer.U32(block.stackBase);
    writer.U32(block.pc);
    writer.U32(block.stackBase + static_cast<std::uint32_t>(block.stack.size()));
    writer.U32(static_cast<std::uint32_t>(block.frames.size()));
    writer.U32(block.suspendCount);
    writer.U32(static_cast<std::uint32_t>(block.variables.size()));
    writer.Bytes(block.stack.data(), block.stack.size());
    for (const ScriptValue& value : block.variables)
        WriteSavegameValue(writer, value);
    for (const ScriptBlockFrame& frame : block.frames) {
        writer.U32(frame.pc);
        writer.U32(frame.sp);
        writer.U32(0);
    }
    return bytes;
}

namespace {

bool Refuse(std::string* why, std::string reason)
{
    if (why)
        *why = std::move(reason);
    return false;
}

} // namespace

bool ReadScriptBlock(const std::uint8_t* data, std::size_t size, ScriptBlock& block, std::string* why)
{
    DatafileByteReader reader(data, size);
    block = ScriptBlock{};
    block.identity = reader.U32();
    block.codeBase = reader.U32();
    block.stackBase = reader.U32();
    block.pc = reader.U32();
    block.sp = reader.U32();
    const std::uint32_t frameCount = reader.U32();
    block.suspendCount = reader.U32();
    const std::uint32_t variableCount = reader.U32();
    if (reader.Failed())
        return Refuse(why, "its state is cut short");
    if (block.pc < block.codeBase)
        return Refuse(why, "its code position lies before its code base");
    if (block.sp < block.stackBase || block.sp - block.stackBase > kDeepestStack)
        return Refuse(why, "its stack is deeper than the machine's");
    const std::uint64_t depth = block.sp - block.stackBase;
    const std::uint64_t expected = kScriptBlockStateSize + depth + std::uint64_t{variableCount} * kSavegameValueRecordSize
        + std::uint64_t{frameCount} * kScriptBlockFrameSize;
    if (expected != size)
        return Refuse(why, "its length disagrees with its counts");
    // Frames are saved execution points of runs nested inside native calls.
    if (frameCount > static_cast<std::uint32_t>(script_detail::kMaxNestedRuns))
        return Refuse(why, "it holds more frames than runs can nest");
    const std::uint8_t* const stack = reader.Take(depth);
    // The stack is read as pops will read it, above the buffer's unused
    // first byte.
    std::vector<std::uint8_t> buffer(depth + 1, 0);
    std::copy(stack, stack + depth, buffer.begin() + 1);
    const std::optional<std::uint32_t> values
        = script_detail::CountStackValues(buffer.data(), static_cast<std::uint32_t>(depth));
    if (!values)
        return Refuse(why, "its stack does not hold whole values");
    // Every suspension leaves its call's result on the stack until the
    // resume takes it. A larger count is one no resume could ever bring
    // down, and the stack of such a script would never be emptied again.
    if (block.suspendCount > *values)
        return Refuse(why, "it counts more suspensions than its stack holds results for");
    if (block.suspendCount > 0 && depth > kDeepestSuspendedStack)
        return Refuse(why, "its stack, kept while it is suspended, leaves no room for a run");
    block.stack.assign(stack, stack + depth);
    block.variables.reserve(variableCount);
    for (std::uint32_t i = 0; i < variableCount; ++i)
        block.variables.push_back(ReadSavegameValue(reader));
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        ScriptBlockFrame frame;
        frame.pc = reader.U32();
        frame.sp = reader.U32();
        reader.U32();
        // Frames were measured against the same bases as pc and sp.
        if (frame.pc < block.codeBase || frame.sp < block.stackBase || frame.sp - block.stackBase > kDeepestStack)
            return Refuse(why, "a frame lies outside the code or the stack");
        frame.pc -= block.codeBase;
        frame.sp -= block.stackBase;
        block.frames.push_back(frame);
    }
    block.pc -= block.codeBase;
    block.sp -= block.stackBase;
    block.codeBase = block.stackBase = 0;
    if (reader.Failed())
        return Refuse(why, "its records are cut short");
    return true;
}

bool ScriptBlockFits(const ScriptBlock& block, const cKestruneScript& script, std::string* why)
{
    if (block.CodeOffset() > script.codeSize)
        return Refuse(why, "its code position lies past the script's code");
    for (const ScriptBlockFrame& frame : block.frames)
        if (frame.pc > script.codeSize)
            return Refuse(why, "a frame's code position lies past the script's code");
    return true;
}

std::optional<ScriptBlock> DecodeScriptBlock(
    const std::uint8_t* data, std::size_t size, const cKestruneScript& script, std::string& why)
{
    ScriptBlock block;
    if (!ReadScriptBlock(data, size, block, &why) || !ScriptBlockFits(block, script, &why))
        return std::nullopt;
    return block;
}

bool ScriptStartFits(const char* start, const cKestruneScript& script)
{
    if (!start || start[0] != '#')
        return true;
    return script.EndsCall(script_detail::ParseResumeOffset(start + 1));
}

void RestoreScriptBlock(const ScriptBlock& block, cKestruneScript& script)
{
    script.AdoptSaveIdentity(block.identity);
    script.pc = block.CodeOffset();
    script.suspendCount = static_cast<std::int32_t>(block.suspendCount);
    script.sp = static_cast<std::uint32_t>(block.stack.size());
    if (script.stack && !block.stack.empty())
        std::memcpy(script.stack + 1, block.stack.data(), block.stack.size());
    for (const ScriptValue& saved : block.variables) {
        // Only numbers, texts and booleans are restored.
        if (saved.type < kScriptInteger || saved.type > kScriptBoolean)
            continue;
        for (std::int32_t i = 0; i < script.variables.count; ++i) {
            ScriptValue& variable = script.variables.data[i];
            if (std::strcmp(variable.name.GetText(), saved.name.GetText()) != 0)
                continue;
            variable.type = saved.type;
            variable.SetText(saved.GetText());
            variable.intValue = saved.intValue;
            variable.boolValue = saved.boolValue;
            variable.floatValue = saved.floatValue;
        }
    }
    script.ReplaceFrames(block.frames);
}

void cKestruneScript::SaveBlock(int file, const char* name) const
{
    const std::vector<std::uint8_t> payload = WriteScriptBlock(CaptureScriptBlock(*this));
    WriteSavegameBlockHeader(file, "SCR", name, static_cast<std::uint32_t>(payload.size()));
    _write(file, payload.data(), static_cast<unsigned>(payload.size()));
}

bool cKestruneScript::LoadBlock(SavegameReader& file, SavegameBlockHeader& header)
{
    if (!CheckSavegameBlockTag(header, "SCR"))
        return false;
    const std::vector<std::uint8_t> payload = file.Rest();
    std::string why;
    const std::optional<ScriptBlock> block = DecodeScriptBlock(payload.data(), payload.size(), *this, why);
    if (block)
        RestoreScriptBlock(*block, *this);
    file.NextHeader(header);
    return block.has_value();
}
