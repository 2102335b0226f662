/*
 * Sets up, plays and releases the launcher's sounds through the FSOUND API. Setup initialises the
 * library and opens each sound file found beside the launcher. The play methods fire the loaded
 * samples on any free channel, and Release stops the music stream.
 */
#include "launcher/launcher_sound.h"

#include "launcher/launcher_shown_text.h"

namespace {

constexpr int kMixRate = 44100;
constexpr int kSoftwareChannels = 5;
constexpr unsigned int kMusicMode = FSOUND_LOOP_NORMAL | FSOUND_2D;
constexpr unsigned int kEffectMode = FSOUND_16BITS | FSOUND_MONO | FSOUND_SIGNED | FSOUND_2D;

} // namespace

std::vector<std::string> LauncherSound::Setup(const std::string& launcherDir)
{
    // The form counts the sound step as done however it went: the sounds are a nicety.
    struct MarkReady {
        bool& ready;
        ~MarkReady() { ready = true; }
    } markReady{SoundReady};

    FSOUND_Init(kMixRate, kSoftwareChannels, FSOUND_INIT_GLOBALFOCUS);
    // Without a sound system no file is at fault for staying silent.
    const bool output = FSOUND_GetOutputHandle() != nullptr;
    std::vector<std::string> unplayable;

    MusicStream = nullptr;
    const std::string music = launcherDir + "launcher.mus";
    // A file is tried only when some name stands at its path, so an absent sound is not an error.
    if (launcher::NameThere(music)) {
        MusicStream = FSOUND_Stream_Open(music.c_str(), kMusicMode, 0, 0);
        if (!MusicStream)
            unplayable.push_back(music);
        FSOUND_Stream_Play(FSOUND_FREE, MusicStream);
    }

    ClickSound = nullptr;
    const std::string click = launcherDir + "launcher.sn1";
    // The assignment inside the condition both stores the sample and tests it; a null result lists
    // the file.
    if (launcher::NameThere(click) && !(ClickSound = FSOUND_Sample_Load(FSOUND_FREE, click.c_str(), kEffectMode, 0, 0)))
        unplayable.push_back(click);

    HoverSound = nullptr;
    const std::string hover = launcherDir + "launcher.sn2";
    if (launcher::NameThere(hover) && !(HoverSound = FSOUND_Sample_Load(FSOUND_FREE, hover.c_str(), kEffectMode, 0, 0)))
        unplayable.push_back(hover);
    if (!output)
        unplayable.clear();
    return unplayable;
}

void LauncherSound::PlayClickSound() const
{
    if (SoundReady && ClickSound)
        FSOUND_PlaySound(FSOUND_FREE, ClickSound);
}

void LauncherSound::PlayHoverSound() const
{
    if (HoverSound)
        FSOUND_PlaySound(FSOUND_FREE, HoverSound);
}

void LauncherSound::Release()
{
    // Returns at once when Setup never ran.
    if (!SoundReady)
        return;
    FSOUND_Stream_Stop(MusicStream);
    FSOUND_Stream_Close(MusicStream);
    MusicStream = nullptr;
}
