// The "SND" savegame block of the sound object.

#include "engine/audio/kestrune_sound.h"

#include "engine/audio/sound_block.h"
#include "engine/audio/sound_host.h"
#include "engine/base/engine_link.h"
#include "engine/script/savegame_block.h"
#include "platform/crt/crt_io.h"

#include <cstring>
#include <string>

namespace {

void ReportDamagedBlock(const SavegameBlockHeader& header)
{
    // The header's name field need not be terminated, so its length is bounded by the field's
    // size.
    const std::string where(header.name, strnlen(header.name, sizeof header.name));
    ReportError("SND", where.c_str(), 1, "Savegame block type or version mismatch.");
}

// Music and stream channels hold an FMOD stream; the other kinds play a sample on a channel.
bool IsStream(uint32_t kind) { return kind == kSoundKindMusic || kind == kSoundKindStream; }

SoundBlockChannel SaveChannel(const SoundChannel& record)
{
    SoundBlockChannel saved;
    saved.kind = record.kind;
    saved.state = record.state;
    saved.volume = record.volume;
    saved.pan = record.pan;
    // Every saved channel starts marked as having no position, the mark is cleared only when a
    // position is read below, and Restore skips marked records except music that was still
    // opening.
    saved.flags = record.flags | kSoundBlockNoPosition;
    saved.fadeSpeed = record.fadeSpeed;
    saved.ownerTag = record.ownerTag;
    saved.callbackName = record.callbackName.GetText();
    // The callback script is stored by its identity, 0 when there is none, because a pointer
    // cannot be carried into a later game.
    const cKestruneScript* const script = record.callbackScript.Get();
    saved.scriptId = script ? SoundHost().ScriptIdentity(script) : 0;
    if (IsStream(record.kind)) {
        if (record.stream && FSOUND_IsPlaying(record.channel)) {
            saved.position = FSOUND_Stream_GetPosition(record.stream);
            saved.flags &= ~kSoundBlockNoPosition;
        }
    } else if (FSOUND_IsPlaying(record.channel) && FSOUND_GetCurrentSample(record.channel) == record.sample) {
        saved.id = record.id;
        saved.position = FSOUND_GetCurrentPosition(record.channel);
        float velocity[3];
        // The 3D position is kept for Restore; the velocity is read only because the call fills
        // both.
        FSOUND_3D_GetAttributes(record.channel, saved.at, velocity);
        saved.flags &= ~kSoundBlockNoPosition;
    }
    return saved;
}

} // namespace

int32_t cKestruneSound::SaveBlock(int file)
{
    SoundBlock block;
    block.footstepSound = footstepSound;
    block.musicName = musicName.GetText();
    // A definition counts as loaded when it holds samples, so Restore loads it again.
    for (int32_t i = 0; i < definitions.count; ++i) {
        const SoundDefinition& definition = definitions.data[i];
        block.definitions.push_back(
            {definition.id, definition.flags, definition.name.GetText(), definition.sampleCount > 0});
    }
    for (int32_t i = 0; i < channels.count; ++i)
        block.channels.push_back(SaveChannel(channels.data[i]));
    const std::vector<uint8_t> payload = WriteSoundBlock(block);
    // The header carries the payload's exact size, which DecodeSoundBlock later checks against the
    // counts inside the payload.
    if (!WriteSavegameBlockHeader(file, "SND", "", static_cast<uint32_t>(payload.size())))
        return -1;
    // Returns 0 only when every payload byte was written; a header failure or a short write gives
    // -1.
    return _write(file, payload.data(), static_cast<unsigned>(payload.size())) == static_cast<int>(payload.size())
               ? 0
               : -1;
}

int32_t cKestruneSound::LoadBlock(SavegameReader& file, SavegameBlockHeader& header)
{
    // A block with another tag gives -1 and leaves header as it was.
    if (!CheckSavegameBlockTag(header, "SND"))
        return -1;
    const std::vector<uint8_t> payload = file.Rest();
    SoundBlock block;
    std::string why;
    // Decoding into a local block first means a damaged payload is reported before anything that
    // plays is stopped.
    if (!DecodeSoundBlock(header, payload.data(), block, why)) {
        ReportDamagedBlock(header);
        return -1;
    }
    Restore(block);
    // Only a successful load advances header to the next block.
    file.NextHeader(header);
    return 0;
}

void cKestruneSound::Restore(const SoundBlock& block)
{
    // Everything playing is stopped and purged before the saved set is rebuilt, so no old channel
    // is left beside the restored ones.
    StopMusic(1.0f, 0);
    StopSounds();
    PurgeStopped();
    footstepSound = block.footstepSound;
    // Definitions are set up before any channel because the restored effects are started by
    // definition id.
    for (const SoundBlockDefinition& definition : block.definitions) {
        SetupSound(definition.id, definition.name.c_str(), definition.flags);
        if (definition.loaded)
            LoadSound(definition.id);
    }
    cKestruneSoundHost& host = SoundHost();
    for (const SoundBlockChannel& saved : block.channels) {
        // Music saved while its stream was still opening has no position yet,
        // but it was going to play: it opens again the same way, so the next
        // update starts it from the beginning, and a save taken before that
        // update finds it opening, as the saved game did.
        const bool openingMusic = saved.kind == kSoundKindMusic && saved.state == kChannelOpening;
        if ((saved.flags & kSoundBlockNoPosition) && !openingMusic)
            continue;
        cKestruneScript* const script = host.FindScriptById(saved.scriptId);
        const char* const callback = saved.callbackName.c_str();
        if (saved.kind == kSoundKindMusic) {
            // Music that was fading, ended or asked to stop is not restarted; only playing,
            // opening and hold-requested music comes back.
            if (saved.state != kChannelPlaying && saved.state != kChannelOpening
                && saved.state != kChannelHoldRequested)
                continue;
            // The stream is reopened by the block's music name, not a per-channel name, and starts
            // at once unless it was still opening, in which case no position is set.
            const int32_t index = StartMusic(block.musicName.c_str(), script, callback,
                                             saved.flags & ~kSoundBlockNoPosition, !openingMusic);
            if (index >= 0 && !openingMusic)
                FSOUND_Stream_SetPosition(channels.data[index].stream, saved.position);
            continue;
        }
        int32_t index;
        if (saved.kind == kSoundKind3D) {
            // The saved z is negated before StartEffect receives it; 3D effects restart with pan 0
            // and flags 0 but keep their owner tag, while 2D effects keep pan and flags and get
            // tag 0.
            const float position[3] = {saved.at[0], saved.at[1], -saved.at[2]};
            index = StartEffect(saved.id, saved.volume, 0.0f, position, script, callback, 0, saved.ownerTag);
        } else {
            index = StartEffect(saved.id, saved.volume, saved.pan, nullptr, script, callback, saved.flags, 0);
        }
        // The position is set only when an effect started with a sample; a failed start returns
        // -1.
        if (index >= 0 && channels.data[index].sample)
            FSOUND_SetCurrentPosition(channels.data[index].channel, saved.position);
    }
}
