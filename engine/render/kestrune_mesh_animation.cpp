/*
 * Loads the first animation of a ".gr2" file and plays it on the owning mesh sprite, either on the
 * body's main control, easing against the sprite's base animation, or once on the head's second
 * control. Load finds the file and passes the open slot to Read. Play, Stop and Free then replace
 * and release the owner's controls, and Free goes through Stop while playing is set. A replaced or
 * destroyed file goes to the owner's retired list together with its control, since that control
 * may still be running. SaveBlock, LoadBlock and Restore carry the play state through a "MAN"
 * savegame block.
 */
#include "engine/render/kestrune_mesh_animation.h"

#include "engine/base/datafile_bytes.h"
#include "engine/base/engine_link.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/render/kestrune_mesh_sprite.h"
#include "engine/render/mesh_blocks.h"
#include "engine/render/sprite_world.h"
#include "engine/script/savegame_block.h"
#include "platform/crt/crt_io.h"
#include "platform/granny/granny.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

cKestruneMeshAnimation::cKestruneMeshAnimation(cKestruneMeshSprite* owner, uint32_t flags)
    : owner(owner), flags(flags)
{
}

cKestruneMeshAnimation::~cKestruneMeshAnimation()
{
    // A control of this file may still be easing out on the owner, so the
    // file lives on with the owner, which frees it when it dies.
    if (file && owner)
        owner->retiredAnimations.Add(RetiredAnimation{control, file});
    else
        GrannyFreeFile(file);
}

// Returns -1 when there is no file system, no matching file or no open slot above 0; otherwise it
// returns Read's result. The name is kept even when loading fails.
int32_t cKestruneMeshAnimation::Load(const cString& animationName)
{
    int32_t result = -1;
    cKestruneFileSystem* files = cKestruneFileSystem::Current();
    const cString fileName = animationName + ".gr2";
    if (files && files->Exists(fileName.GetText())) {
        const int32_t slot = files->Open(fileName.GetText());
        if (slot > 0) {
            result = Read(slot);
            files->Close(slot);
        }
    }
    name = animationName;
    return result;
}

int32_t cKestruneMeshAnimation::Read(int32_t slot)
{
    try {
        cKestruneFileSystem* files = cKestruneFileSystem::Current();
        const int32_t size = files ? files->GetSize(slot) : 0;
        void* buffer = size > 0 ? files->ReadAlloc(slot, size) : nullptr;
        granny_file* loaded = buffer ? GrannyReadEntireFileFromMemory(size, buffer) : nullptr;
        std::free(buffer);
        granny_file_info* info = loaded ? GrannyGetFileInfo(loaded) : nullptr;
        // Only the first animation is used. A file without one is freed and rejected, and the
        // earlier file, info and animation stay in place.
        if (!info || info->AnimationCount <= 0 || !info->Animations[0]) {
            GrannyFreeFile(loaded);
            ReportError("meshanimation", files ? files->SlotName(slot) : "", 1, "File reading failed. Code: (%08x)", 0u);
            return -1;
        }
        // A second read replaces the first; its file stays with the owner
        // as long as a control of it may run.
        if (file && owner)
            owner->retiredAnimations.Add(RetiredAnimation{control, file});
        else
            GrannyFreeFile(file);
        file = loaded;
        fileInfo = info;
        grannyAnimation = info->Animations[0];
    } catch (const std::exception&) {
        std::printf("Handled exception in cKestruneMeshAnimation::Read.\n");
    }
    return 0;
}

void cKestruneMeshAnimation::SnapToGround()
{
    float height = 0.0f;
    if (SpriteWorld().PlayerHeight(owner->position[0], owner->position[2], height)) {
        owner->position[1] = height;
        owner->RefreshPosition();
    }
}

int32_t cKestruneMeshAnimation::Play(float ease)
{
    if (!grannyAnimation || !owner)
        return -1;
    try {
        // The head slot plays once with the head mask and returns here. It ignores the easing,
        // loop, backwards and snap flags and leaves playing unchanged.
        if (flags & kSecondSlot) {
            GrannyFreeControl(owner->secondControl);
            owner->secondControl = owner->PlayTrackGroup(grannyAnimation, owner->headMask);
            // Recorded so the file is kept while the head plays it.
            control = owner->secondControl;
            GrannyCompleteControlAt(owner->secondControl, GrannyGetControlClock(owner->secondControl) +
                                                              GrannyGetControlLocalDuration(owner->secondControl));
            return 0;
        }
        GrannyFreeControl(owner->mainControl);
        owner->mainControl = owner->PlayTrackGroup(grannyAnimation, owner->bodyMask);
        control = owner->mainControl;
        granny_control* main = owner->mainControl;
        // A loop of 0 plays once by completing the control after one local duration; any other
        // value sets a loop count of 0 so the animation repeats.
        if (loop == 0)
            GrannyCompleteControlAt(main, GrannyGetControlClock(main) + GrannyGetControlLocalDuration(main));
        else
            GrannySetControlLoopCount(main, 0);
        // Without ease-in this is a hard cut: the fading control is dropped and the base stays at
        // weight 0 until Free gives it weight 1 again.
        if (!(flags & kEaseIn)) {
            GrannyFreeControl(owner->fadingControl);
            owner->fadingControl = nullptr;
            if (owner->baseControl)
                GrannySetControlWeight(owner->baseControl, 0.0f);
            GrannySetControlWeight(main, 1.0f);
        } else {
            GrannyEaseControlIn(main, ease, false);
            if (owner->baseControl)
                GrannyEaseControlOut(owner->baseControl, ease);
        }
        // The end time falls 0.2 seconds before the clip ends, so a 1.5 second clip started at
        // frame time 10 gives 11.3.
        if ((flags & kEaseOut) && loop == 0)
            endTime = SpriteWorld().FrameSeconds() + grannyAnimation->Duration - 0.2f;
        if (flags & kBackwards) {
            GrannySetControlSpeed(main, -1.0f);
            GrannySetControlRawLocalClock(main, GrannyGetControlLocalDuration(main));
        }
        if (flags & kSnapOnPlay)
            SnapToGround();
        playing = 1;
    } catch (const std::exception&) {
        std::printf("Handled exception in cKestruneMeshAnimation::Play.\n");
    }
    return 0;
}

int32_t cKestruneMeshAnimation::Stop(float ease)
{
    if (!grannyAnimation || !owner)
        return -1;
    try {
        // playing is cleared first because Free calls Stop while it is set; without this the two
        // would keep calling each other.
        endTime = 0.0f;
        playing = 0;
        if (flags & kSecondSlot)
            return Free();
        if (!owner->mainControl)
            return 0;
        // The base animation restarts on the body mask and loops with completion checks off, so it
        // never ends.
        GrannyFreeControl(owner->baseControl);
        owner->baseControl = owner->PlayTrackGroup(owner->baseAnimation, owner->bodyMask);
        GrannySetControlLoopCount(owner->baseControl, 0);
        GrannySetControlCompletionCheckFlag(owner->baseControl, false);
        if (!(flags & kEaseOut)) {
            Free();
        } else {
            // With ease-out the main control becomes the fading one instead of being freed, so
            // control still matches a live slot and the owner keeps this file. Completing it 0.1
            // seconds after its ease ends lets the owner's Update free it.
            GrannyFreeControl(owner->fadingControl);
            owner->fadingControl = owner->mainControl;
            owner->mainControl = nullptr;
            GrannyEaseControlIn(owner->baseControl, ease, false);
            const float easeEnd = GrannyEaseControlOut(owner->fadingControl, ease);
            GrannyCompleteControlAt(owner->fadingControl, easeEnd + 0.1f);
        }
        if (flags & kSnapOnStop)
            SnapToGround();
    } catch (const std::exception&) {
        std::printf("Handled exception in cKestruneMeshAnimation::Stop.\n");
    }
    return 0;
}

int32_t cKestruneMeshAnimation::Free()
{
    if (!grannyAnimation || !owner)
        return -1;
    try {
        if (playing) {
            // kEaseOut is cleared so that Stop frees the control at once instead of fading it. The
            // flag stays cleared for later stops and saves.
            flags &= ~kEaseOut;
            return Stop(0.3f);
        }
        if (flags & kSecondSlot) {
            GrannyFreeControl(owner->secondControl);
            owner->secondControl = nullptr;
        } else {
            GrannyFreeControl(owner->mainControl);
            owner->mainControl = nullptr;
            if (owner->baseControl)
                GrannySetControlWeight(owner->baseControl, 1.0f);
        }
    } catch (const std::exception&) {
        std::printf("Handled exception in cKestruneMeshAnimation::Free.\n");
    }
    return 0;
}

void cKestruneMeshAnimation::SaveBlock(int out) const
{
    std::vector<uint8_t> bytes;
    DatafileByteWriter writer(bytes);
    writer.I32(playing);
    writer.I32(loop);
    writer.U32(flags);
    // The time left is stored rather than the absolute end time. Restore uses it only for a
    // playing, play-once, ease-out body animation.
    writer.F32(endTime - SpriteWorld().FrameSeconds());
    WriteSavegameBlockHeader(out, "MAN", name.GetText(), kBlockSize);
    _write(out, bytes.data(), static_cast<unsigned>(bytes.size()));
}

bool DecodeMeshAnimationBlock(const SavegameBlockHeader& header, const uint8_t* payload, MeshAnimationBlock& block,
                              std::string&)
{
    if (header.length != cKestruneMeshAnimation::kBlockSize)
        return false;
    DatafileByteReader reader(payload, header.length);
    // strnlen bounds the name by the header field, so a name that fills the field without a
    // terminator is still read whole.
    block.name = std::string(header.name, strnlen(header.name, sizeof header.name));
    block.playing = reader.I32();
    block.loop = reader.I32();
    block.flags = reader.U32();
    block.secondsLeft = reader.F32();
    return !reader.Failed();
}

void cKestruneMeshAnimation::LoadBlock(SavegameBlockHeader& header, SavegameReader& in, uint8_t restart)
{
    if (!CheckSavegameBlockTag(header, "MAN"))
        return;
    const std::vector<uint8_t> payload = in.Rest();
    MeshAnimationBlock block;
    std::string why;
    if (DecodeMeshAnimationBlock(header, payload.data(), block, why))
        Restore(block, restart);
    // The reader advances whether or not the block decoded; only a wrong tag returns without
    // moving on.
    in.NextHeader(header);
}

void cKestruneMeshAnimation::Restore(const MeshAnimationBlock& block, uint8_t restart)
{
    Load(cString(block.name.c_str()));
    // flags and loop are set before Play because Play reads them, and playing is zeroed so that
    // only a restarted Play sets it again.
    flags = block.flags;
    loop = block.loop;
    playing = 0;
    if (block.playing && restart)
        Play(0.0f);
    // Only a playing, play-once animation on the body with ease-out has an
    // end time; any other stays unset rather than becoming the clock's time.
    const bool endTimeSet = block.playing && block.loop == 0 && (block.flags & kEaseOut) && !(block.flags & kSecondSlot);
    // This runs after Play so the saved time left replaces the full-duration end time Play set;
    // for example, 0.8 seconds left at frame time 50 gives 50.8.
    endTime = endTimeSet ? block.secondsLeft + SpriteWorld().FrameSeconds() : 0.0f;
}
