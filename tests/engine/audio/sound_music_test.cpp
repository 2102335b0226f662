// Music streams, speech and the "SND" savegame block.

#include "sound_fixture.h"

#include "engine/audio/sound_block.h"
#include "engine/script/savegame_block.h"
#include "tests/engine/savegame_blocks.h"
#include "platform/crt/crt_io.h"
#include "tests/support/file_bytes.h"

#include <chrono>
#include <fcntl.h>
#include <thread>

namespace vls::test {
namespace {

// Runs updates until the music record at index leaves state 1.
void UpdateUntilOpen(cKestruneSound& sound, int index)
{
    // The wait is capped at 5000 passes of about a millisecond each, so a stream that never opens
    // ends the loop after roughly five seconds rather than hanging the test; the assertion after
    // the call then reports the state it was left in.
    for (int i = 0; i < 5000 && sound.channels.data[index].state == kChannelOpening; ++i) {
        sound.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(SoundTest, MusicCrossFadesAtItsSpeedAndTheSameMusicKeepsPlaying)
{
    data.Add("one.ogg", Ogg(3.0));
    data.Add("two.ogg", Ogg(3.0));
    Start();
    // With the last argument false the call returns before the stream is open, so the new record
    // starts in kChannelOpening and only reaches kChannelPlaying through later updates.
    sound->PlayMusic("one", nullptr, "", kSoundLoop, false);
    ASSERT_EQ(sound->channels.count, 1);
    EXPECT_EQ(Channel(0).state, kChannelOpening);
    UpdateUntilOpen(*sound, 0);
    ASSERT_EQ(Channel(0).state, kChannelPlaying);
    // The default music volume 127 plays at 63.
    EXPECT_EQ(FSOUND_GetVolume(Channel(0).channel), 63);

    // Asking again for the music that is already playing adds no record, whatever the flags and
    // blocking arguments.
    sound->PlayMusic("one", nullptr, "", 0, true);
    EXPECT_EQ(sound->channels.count, 1);

    // A different name adds a second record that plays at once, marks the old one for fading and
    // moves musicName to the new name.
    sound->PlayMusic("two", nullptr, "", 0, true);
    ASSERT_EQ(sound->channels.count, 2);
    EXPECT_EQ(Channel(0).state, kChannelFadeRequested);
    EXPECT_EQ(Channel(1).state, kChannelPlaying);
    EXPECT_STREQ(sound->musicName.GetText(), "two");
    // At a quarter second per update and the usual fade speed of 128 per second (the value checked
    // in the next test), each fading step takes 32 off the volume; the first update only moves the
    // old record from requested to fading.
    host.delta = 0.25f;
    sound->Update(); // 7 -> 3
    EXPECT_EQ(Channel(0).state, kChannelFading);
    sound->Update(); // 63 - 32
    EXPECT_EQ(FSOUND_GetVolume(Channel(0).channel), 31);
    sound->Update(); // 31 - 32: ended
    EXPECT_EQ(Channel(0).state, kChannelEnded);
    // The update after the record ends removes it, so the new music moves to index 0 and is still
    // at 63.
    sound->Update();
    ASSERT_EQ(sound->channels.count, 1);
    EXPECT_STREQ(sound->musicName.GetText(), "two");
    EXPECT_EQ(FSOUND_GetVolume(Channel(0).channel), 63);
}

TEST_F(SoundTest, StoppingMusicOverNoTimeEndsItAtTheFirstFadeStep)
{
    data.Add("one.ogg", Ogg(1.0));
    Start();
    // Both a zero and a small frame delta are tried: the first update puts the record into fading,
    // the second ends it at volume 0, the third removes it, and each pass starts again from no
    // records.
    for (float delta : {0.0f, 0.04f}) {
        sound->PlayMusic("one", nullptr, "", 0, true);
        sound->StopMusic(0.0f, 0);
        // StopMusic clears musicName at once, before any update has faded the record.
        EXPECT_STREQ(sound->musicName.GetText(), "");
        host.delta = delta;
        sound->Update();
        sound->Update();
        EXPECT_EQ(Channel(0).state, kChannelEnded);
        EXPECT_EQ(FSOUND_GetVolume(Channel(0).channel), 0);
        sound->Update();
        EXPECT_EQ(sound->channels.count, 0);
    }
    // Bit 0x2 keeps the usual speed whatever the seconds.
    sound->PlayMusic("one", nullptr, "", 0, true);
    // A fade of 0.001 seconds would need a far higher speed; with bit 0x2 the record keeps 128 per
    // second instead.
    sound->StopMusic(0.001f, 0x2);
    EXPECT_FLOAT_EQ(Channel(0).fadeSpeed, 128.0f);
}

TEST_F(SoundTest, MusicThatEndsRunsItsCallbackAndABrokenStreamIsDropped)
{
    data.Add("short.ogg", Ogg(0.2));
    // Only the leading capture marks of an Ogg stream, with no pages after them, so the open can
    // start but the stream cannot be read.
    data.Add("broken.ogg", std::string("OggS but nothing after it"));
    Start();
    // The script's only variable, hits, sits at index 0; the function over adds one to it each
    // time it runs.
    const auto script = Load("var hits int\n ret\n func over\n inc ref hits\n ret\n");
    sound->PlayMusic("short", script.get(), "over", 0, true);
    // Playing 0.5 seconds runs well past the 0.2 second stream, so its end is due at the next
    // update.
    Play(0.5);
    sound->Update(); // the library reports the end here
    sound->Update();
    EXPECT_EQ(sound->channels.count, 0);
    // The callback ran exactly once for the one stream that ended.
    EXPECT_EQ(script->Variable(0)->intValue, 1);

    // Opened without blocking, the failure shows only later: never played,
    // never waited for.
    sound->PlayMusic("broken", script.get(), "over", 0, false);
    // The non-blocking open may already fail inside PlayMusic and add no record, or add one that
    // fails during updates; either way no record remains and the callback count stays at 1.
    if (sound->channels.count == 1)
        UpdateUntilOpen(*sound, 0);
    EXPECT_EQ(sound->channels.count, 0);
    EXPECT_EQ(script->Variable(0)->intValue, 1);
    // A name with no file adds no record and, as the last check shows, files no report.
    sound->PlayMusic("nothing", nullptr, "", 0, true);
    EXPECT_EQ(sound->channels.count, 0);
    EXPECT_TRUE(link.reports.empty());
}

TEST_F(SoundTest, SpeechVolumeFallsWithTheSpeakersDistance)
{
    struct Case {
        float distance;
        float base;
    };
    // The cases fit 255 less 1.25 for each whole unit past 10: 10.9 counts none, 11.9 counts one
    // (253.75), 12 counts two (252.5), 214 counts 204 and reaches 0, and from 233 on the value
    // holds at -23.75.
    for (const Case& c : {Case{0, 255}, Case{10, 255}, Case{10.9f, 255}, Case{11.9f, 253.75f}, Case{12, 252.5f}, Case{214, 0},
                          Case{233, -23.75f}, Case{500, -23.75f}})
        EXPECT_FLOAT_EQ(SpeechBaseVolume(c.distance), c.base) << c.distance;

    data.Add("line.ogg", Ogg(0.3));
    Start();
    host.settings.DialogueVolume = 200;
    int character = 0;
    // The speaker pointer is used here only as a value to compare with speakingCharacter.
    auto* speaker = reinterpret_cast<cKestruneCharacter*>(&character);
    struct Speaker {
        float x, z;
        int volume;
    };
    // 3-4-5: the horizontal distance only; height does not count.
    for (const Speaker& p : {Speaker{3, 4, 200}, Speaker{30, 40, 160}, Speaker{300, 400, 0}}) {
        host.speaker[0] = p.x;
        // A height of 50 would change every distance if it were counted, so the expected volumes
        // prove it is not.
        host.speaker[1] = 50.0f;
        host.speaker[2] = p.z;
        ASSERT_TRUE(sound->PlaySpeech("line", speaker));
        EXPECT_EQ(sound->speakingCharacter, speaker);
        EXPECT_EQ(FSOUND_GetVolume(sound->speechChannel), p.volume);
    }
    // The 0.3 second line is still playing until Play(0.5) runs past its end, which also clears
    // speakingCharacter.
    EXPECT_FALSE(sound->IsSpeechDone());
    Play(0.5);
    EXPECT_TRUE(sound->IsSpeechDone());
    EXPECT_EQ(sound->speakingCharacter, nullptr);
    // An unknown name fails and leaves no speech channel, shown by speechChannel holding -1.
    EXPECT_FALSE(sound->PlaySpeech("unknown", nullptr));
    EXPECT_EQ(sound->speechChannel, -1);
}

class SoundBlockTest : public SoundTest {
protected:
    // Saves into a file and reopens it for reading, positioned at its start.
    int SaveAndReopen()
    {
        const std::string path = (work_.path() / "save").string();
        // The END header after the sound block lets LoadBlock read past the block and leave the
        // next header in its argument, as checked after the load.
        const int out = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
        EXPECT_EQ(sound->SaveBlock(out), 0);
        WriteSavegameBlockHeader(out, "END", "", 0);
        _close(out);
        // The caller owns the returned descriptor and must close it.
        return _open(path.c_str(), _O_RDONLY | _O_BINARY);
    }
};

TEST_F(SoundBlockTest, RoundTripRestoresDefinitionsMusicAndPlayingEffects)
{
    data.Add("hum.wav", Wav(2.0));
    data.Add("theme.ogg", Ogg(3.0));
    Start();
    const auto script = Load("var hits int\n ret\n func done\n inc ref hits\n ret\n");
    // Set before saving and changed to -1 before loading, so the later check proves that LoadBlock
    // restores it.
    sound->footstepSound = 9;
    sound->SetupSound(1, "hum", 0);
    sound->SetupSound(2, "hum", kSound3D);
    // "never" has no file, yet its definition is saved and restored, with a sampleCount of 0.
    sound->SetupSound(3, "never", 0);
    sound->PlaySound(1, 0.5f, -1.0f, script.get(), "done", 0);
    // The third coordinate comes back negated (6 becomes -6 below), and the last argument comes
    // back as the record's ownerTag.
    sound->PlayEmittedSound(2, 1.0f, 4.0f, 1.0f, 6.0f, nullptr, "", 12);
    sound->PlayMusic("theme", script.get(), "done", kSoundLoop, true);
    sound->Update();
    Play(0.5);

    const int saved = SaveAndReopen();
    SavegameBlockHeader header;
    SavegameReader file = ReadRestOfFile(saved, header);
    _close(saved);
    ASSERT_NE(header.tag[0], 0);
    EXPECT_STREQ(header.tag, "SND");
    // 76 bytes of fixed state, three definitions of 268 bytes and three channel records of 116
    // bytes: the effect, the emitted sound and the music.
    EXPECT_EQ(header.length, 76u + 3 * 268 + 3 * 116);
    sound->footstepSound = -1;
    ASSERT_EQ(sound->LoadBlock(file, header), 0);
    EXPECT_STREQ(header.tag, "END");

    EXPECT_EQ(sound->footstepSound, 9);
    ASSERT_EQ(sound->definitions.count, 3);
    EXPECT_EQ(sound->definitions.data[0].kind, kSoundKindMono);
    EXPECT_EQ(sound->definitions.data[1].kind, kSoundKind3D);
    EXPECT_EQ(sound->definitions.data[2].sampleCount, 0);
    EXPECT_STREQ(sound->musicName.GetText(), "theme");
    // The old music fades; the restored one plays from where it was.
    int restoredMusic = -1, effect = -1, emitted = -1;
    for (int i = 0; i < sound->channels.count; ++i) {
        const SoundChannel& record = Channel(i);
        if (record.kind == kSoundKindMusic && record.state == kChannelPlaying)
            restoredMusic = i;
        else if (record.kind == kSoundKindMono)
            effect = i;
        else if (record.kind == kSoundKind3D)
            emitted = i;
    }
    ASSERT_GE(restoredMusic, 0);
    EXPECT_EQ(Channel(restoredMusic).callbackScript, script.get());
    EXPECT_EQ(Channel(restoredMusic).flags, kSoundLoop);
    // Half a second at 44100 samples per second is 22050, with 4096 samples of slack for the
    // update granularity.
    EXPECT_NEAR(FSOUND_Stream_GetPosition(Channel(restoredMusic).stream), 0.5 * 44100, 4096);
    ASSERT_GE(effect, 0);
    EXPECT_FLOAT_EQ(Channel(effect).volume, 0.5f);
    EXPECT_FLOAT_EQ(Channel(effect).pan, -1.0f);
    EXPECT_EQ(Channel(effect).callbackScript, script.get());
    EXPECT_NEAR(FSOUND_GetCurrentPosition(Channel(effect).channel), 0.5 * 44100, 4096);
    ASSERT_GE(emitted, 0);
    EXPECT_EQ(Channel(emitted).ownerTag, 12);
    float at[3], velocity[3];
    FSOUND_3D_GetAttributes(Channel(emitted).channel, at, velocity);
    EXPECT_FLOAT_EQ(at[0], 4.0f);
    EXPECT_FLOAT_EQ(at[2], -6.0f);
    EXPECT_TRUE(link.reports.empty());
}

// Music saved in each phase of its life comes back, and saving again at once
// writes the same bytes: started and saved before any update (still opening,
// no position yet), started and updated once (playing from its start), and
// saved after it has played a while. On the null output the open takes no
// time of its own, so each phase saves the same bytes every time.
TEST_F(SoundBlockTest, MusicJustStartedSavesTheSameBytesEachTimeAndAgainAfterALoad)
{
    data.Add("theme.ogg", Ogg(3.0));
    Start();
    struct Phase {
        const char* name;
        int updates;
        double played;
        uint32_t state;
        bool hasPosition;
    };
    const Phase phases[] = {
        {"saved while opening", 0, 0.0, kChannelOpening, false},
        {"saved after one update", 1, 0.0, kChannelPlaying, true},
        {"saved while playing", 1, 0.5, kChannelPlaying, true},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        std::vector<std::uint8_t> first;
        for (int run = 0; run < 3; ++run) {
            // The old object is destroyed before the new one is made, so two objects never hold
            // the output at once.
            sound.reset(); // one sound object at a time owns the output
            sound = std::make_unique<cKestruneSound>();
            sound->PlayMusic("theme", nullptr, "", kSoundLoop, false);
            for (int i = 0; i < phase.updates; ++i)
                sound->Update();
            ASSERT_EQ(Channel(0).state, phase.state);
            Play(phase.played);
            // Three fresh runs per phase must give byte-identical files; the first run's bytes
            // become the reference.
            _close(SaveAndReopen());
            const std::vector<std::uint8_t> bytes = ReadFileBytes(work_.path() / "save");
            if (run == 0)
                first = bytes;
            EXPECT_EQ(bytes, first) << "run " << run;
        }
        SoundBlock saved;
        // The file holds the SND header, the block and the END header, so the block body lies
        // between the two headers.
        ASSERT_GE(first.size(), 2 * kSavegameBlockHeaderSize);
        ASSERT_TRUE(ReadSoundBlock(first.data() + kSavegameBlockHeaderSize,
                                   first.size() - 2 * kSavegameBlockHeaderSize, saved));
        ASSERT_EQ(saved.channels.size(), 1u);
        EXPECT_EQ(saved.channels[0].state, phase.state);
        // Only the phase saved while opening has kSoundBlockNoPosition set, since no position is
        // known yet.
        EXPECT_EQ((saved.channels[0].flags & kSoundBlockNoPosition) == 0, phase.hasPosition);
        // Saved positions are in samples: 0.5 seconds gives 22050, the other phases 0.
        EXPECT_EQ(saved.channels[0].position, static_cast<uint32_t>(phase.played * 44100));

        // The next start: a fresh sound object loads the game and saves it again.
        sound.reset();
        sound = std::make_unique<cKestruneSound>();
        const int savedFile = _open((work_.path() / "save").string().c_str(), _O_RDONLY | _O_BINARY);
        SavegameBlockHeader header;
        SavegameReader file = ReadRestOfFile(savedFile, header);
        _close(savedFile);
        ASSERT_EQ(sound->LoadBlock(file, header), 0);
        ASSERT_EQ(sound->channels.count, 1);
        EXPECT_EQ(Channel(0).kind, kSoundKindMusic);
        EXPECT_EQ(Channel(0).state, phase.state);
        EXPECT_EQ(Channel(0).flags, kSoundLoop);
        EXPECT_STREQ(sound->musicName.GetText(), "theme");
        // Saving straight after the load must reproduce the bytes of the first run exactly.
        _close(SaveAndReopen());
        EXPECT_EQ(ReadFileBytes(work_.path() / "save"), first);

        // Music loaded while opening plays from its start at the next update.
        sound->Update();
        EXPECT_EQ(Channel(0).state, kChannelPlaying);
        EXPECT_TRUE(FSOUND_IsPlaying(Channel(0).channel));
        EXPECT_EQ(FSOUND_Stream_GetPosition(Channel(0).stream), static_cast<uint32_t>(phase.played * 44100));
    }
    EXPECT_TRUE(link.reports.empty());
}

TEST_F(SoundBlockTest, DamagedBlocksAreRefused)
{
    Start();
    SoundBlock block;
    block.musicName = "theme";
    // The first field is 5, the flags field is kSoundOgg, and the read-back checks that both the
    // name and those flags survive.
    block.definitions.push_back({5, kSoundOgg, "name", true});
    block.channels.push_back({});
    const std::vector<uint8_t> good = WriteSoundBlock(block);
    SoundBlock back;
    ASSERT_TRUE(ReadSoundBlock(good.data(), good.size(), back));
    EXPECT_EQ(back.definitions[0].name, "name");
    EXPECT_EQ(back.definitions[0].flags, kSoundOgg);

    // Copies the good bytes and overwrites the 4 bytes at offset with value, which damages a count
    // field without changing the length.
    auto withCount = [&](int offset, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    const std::vector<std::vector<uint8_t>> damaged = {
        {good.begin(), good.begin() + 40},          // shorter than the state
        {good.begin(), good.end() - 1},             // last channel cut short
        withCount(4, 2),                            // more definitions than bytes
        withCount(8, 0x80000000u),                  // a negative count
        withCount(8, 0x01000000u),                  // a huge count
    };
    for (const auto& bytes : damaged)
        EXPECT_FALSE(ReadSoundBlock(bytes.data(), bytes.size(), back)) << bytes.size();

    // Through the savegame file: a wrong tag and a length that disagrees with the counts.
    const std::string path = (work_.path() / "bad").string();
    for (const char* tag : {"SNX", "SND"}) {
        const int out = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
        // The header promises 268 bytes more than the block holds, one definition too many, so
        // even the right tag "SND" is refused.
        WriteSavegameBlockHeader(out, tag, "", static_cast<uint32_t>(good.size() + 268));
        _write(out, good.data(), static_cast<unsigned>(good.size()));
        _close(out);
        const int file = _open(path.c_str(), _O_RDONLY | _O_BINARY);
        SavegameBlockHeader header;
        SavegameReader in = ReadRestOfFile(file, header);
        _close(file);
        // Cleared before each load so that exactly one report per attempt can be checked.
        link.reports.clear();
        EXPECT_EQ(sound->LoadBlock(in, header), -1);
        ASSERT_EQ(link.reports.size(), 1u);
        EXPECT_EQ(link.reports[0].text, "Savegame block type or version mismatch.");
        EXPECT_EQ(link.reports[0].fatal, 1);
        // A refused block leaves no definitions behind.
        EXPECT_EQ(sound->definitions.count, 0);
    }
}

} // namespace
} // namespace vls::test
