#include "engine/app/timer_block.h"

#include "engine/app/kestrune_engine.h"
#include "engine/app/kestrune_timer.h"
#include "engine/base/datafile_bytes.h"
#include "engine/script/savegame_block.h"
#include "engine/script/script_identity.h"
#include "platform/crt/crt_io.h"

#include <vector>

namespace {

constexpr std::size_t kNameSize = 64;

cKestruneScript* FindScript(std::uint32_t identity)
{
    if (g_engine)
        return g_engine->FindScriptById(identity);
    return ScriptFromSaveId(identity);
}

} // namespace

void cKestruneTimer::SaveBlock(int file) const
{
    WriteSavegameBlockHeader(file, "TMR", "", static_cast<std::uint32_t>(timers.count) * kTimerRecordSize);
    std::vector<std::uint8_t> records;
    DatafileByteWriter writer(records);
    for (std::int32_t i = 0; i < timers.count; ++i) {
        const ScriptTimer& timer = timers.data[i];
        writer.FixedText(timer.functionName.GetText(), kNameSize);
        writer.FixedText("", kNameSize);
        // A timer whose script is gone is saved as "no script" (0), which no
        // script's identity ever is.
        writer.U32(ScriptToSaveId(timer.script.Get()));
        writer.U32(timer.due - frameTime);
    }
    _write(file, records.data(), static_cast<unsigned>(records.size()));
}

bool DecodeTimerBlock(const std::uint8_t* payload, std::size_t size, SavedTimers& saved, std::string& why)
{
    saved = SavedTimers{};
    if (size % cKestruneTimer::kTimerRecordSize != 0) {
        why = "the TMR block's " + std::to_string(size) + " bytes are not whole timers";
        return false;
    }
    DatafileByteReader reader(payload, size);
    saved.timers.resize(size / cKestruneTimer::kTimerRecordSize);
    for (SavedTimer& timer : saved.timers) {
        timer.functionName = reader.FixedText(kNameSize);
        reader.Take(kNameSize);
        timer.script = reader.U32();
        timer.remainingMs = reader.U32();
    }
    return true;
}

// A script that is not there to bind (it was not restored with the game)
// leaves the timer with none: it is dropped when due, as the run refuses it.
void cKestruneTimer::Restore(const SavedTimers& saved)
{
    while (timers.count > 0)
        timers.RemoveAt(timers.count - 1);
    for (const SavedTimer& from : saved.timers) {
        ScriptTimer timer;
        timer.functionName = from.functionName.c_str();
        timer.script = from.script != 0 ? FindScript(from.script) : nullptr;
        timer.due = frameTime + from.remainingMs;
        timers.Add(timer);
    }
}
