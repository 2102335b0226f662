/*
 * Builds the demo's voice assets and script text from one table of lines. ForEachSyllable reads
 * every third character of a line's text as a syllable or a pause. Murmur turns that sequence into
 * tone bursts and silences, and LipSync walks the same sequence to emit mouth keys, so both
 * resources of a line follow the same segments in the same order. SayStatements and LookFunction
 * look lines up by speech name in DemoLines and emit script assembly text. MakeVoiceResources
 * packs an Ogg and a sync file for each line, plus one footstep WAV.
 */
#include "tools/demo/demo_voices.h"

#include "tools/sound_writer.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

namespace vls::tools {
namespace {

// At this rate a syllable is about 2646 samples and a pause half that.
constexpr int kVoiceRate = 22050;
constexpr double kSyllableSeconds = 0.12;
// Only characters at indices 0, 3, 6, … are read, so a 20-character text gives seven syllables or
// pauses.
constexpr int kLettersPerSyllable = 3;
constexpr double kSyncKeysPerSecond = 30.0;

// One syllable: a tone that glides a little and swells in and out.
void Syllable(PcmClip& clip, double hz, double glide)
{
    const int count = static_cast<int>(kSyllableSeconds * kVoiceRate);
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / count;
        // Phase is accumulated so the frequency can glide within the syllable: with glide 0.08 it
        // climbs from hz to about 1.08 hz by the end.
        phase += 2.0 * std::numbers::pi * hz * (1.0 + glide * t) / kVoiceRate;
        // Half a sine: silent at both ends, loudest midway.
        const double envelope = std::sin(std::numbers::pi * t);
        const double voice = std::sin(phase) + 0.3 * std::sin(2.0 * phase);
        // The tone plus 0.3 of its octave peaks below 1.3, so samples stay within about ±7800,
        // inside the int16 range.
        clip.samples.push_back(static_cast<std::int16_t>(6000.0 * envelope * voice));
    }
}

} // namespace

// Calls `syllable(letter)` for each syllable of the line's murmur and
// `pause()` for each pause, in order.
template <typename Syllable, typename Pause>
void ForEachSyllable(const DemoLine& line, Syllable syllable, Pause pause)
{
    const std::string text = line.text;
    for (std::size_t i = 0; i < text.size(); i += kLettersPerSyllable) {
        const unsigned char letter = static_cast<unsigned char>(text[i]);
        // Any other character at a sampled index, apostrophes and letters alike, becomes a
        // syllable.
        if (letter == ' ' || letter == ',' || letter == '.' || letter == '?')
            pause();
        else
            syllable(letter);
    }
}

std::vector<std::uint8_t> Murmur(const DemoLine& line)
{
    PcmClip clip;
    clip.rate = kVoiceRate;
    ForEachSyllable(
        line,
        [&](unsigned char letter) {
            // 'W' (87) gives 87 % 5 = 2, step 0.2 and a pitch factor of 1.0; being odd, it also
            // gets a rising glide of 0.08. Factors span 0.9 to 1.1.
            const double step = static_cast<double>(letter % 5) / 10.0;
            Syllable(clip, line.pitch * (0.9 + step / 2), (letter % 2) ? 0.08 : -0.06);
        },
        [&] { clip.samples.insert(clip.samples.end(), static_cast<std::size_t>(kSyllableSeconds * kVoiceRate / 2), 0); });
    return EncodeOggVorbis(clip, 0.2f);
}

std::vector<std::uint8_t> LipSync(const DemoLine& line)
{
    // Thirty keys a second, key k at k / 30 seconds of the speech: the mouth
    // opens (the jaw's viseme, with a little of the smiling one) as each
    // syllable swells, and shuts in each pause. With the default weights the
    // jaw drops by at most about 0.2 radians, the corners turn by about 0.24.
    std::vector<double> opening;
    // End time of the previous segment; upTo lays segments end to end, as the murmur lays its
    // samples.
    double start = 0.0;
    const auto upTo = [&](double end, auto shape) {
        // Keys go in until the next key's time reaches end, each shaped at its fraction through
        // the segment. The first syllable, 0 to 0.12 s, gets keys 0 to 3 at fractions 0, 0.28,
        // 0.56 and 0.83, so a segment gets three or four keys.
        while (opening.size() / kSyncKeysPerSecond < end)
            opening.push_back(shape((opening.size() / kSyncKeysPerSecond - start) / (end - start)));
        start = end;
    };
    ForEachSyllable(
        line, [&](unsigned char) { upTo(start + kSyllableSeconds, [](double t) { return std::sin(std::numbers::pi * t); }); },
        [&] { upTo(start + kSyllableSeconds / 2, [](double) { return 0.0; }); });
    // Key count first, then one CRLF-terminated row of eight numbers per key.
    std::string text = std::to_string(opening.size()) + "\r\n";
    char row[160];
    for (const double open : opening) {
        // Only the first two columns move, the opening times 0.5 and times 3.2.
        std::snprintf(row, sizeof row, "%.3f %.3f 0 0 0 0 0 0\r\n", open * 0.5, open * 3.2);
        text += row;
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

namespace {

// A soft thud: a low tone that dies away quickly.
std::vector<std::uint8_t> Step()
{
    PcmClip clip = MakeSine(kVoiceRate, 1, 90.0, 0.09, 9000.0);
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        // Fades to about e^-6, a quarter of a percent of full, by the last sample.
        const double fall = std::exp(-6.0 * static_cast<double>(i) / clip.samples.size());
        clip.samples[i] = static_cast<std::int16_t>(clip.samples[i] * fall);
    }
    return WriteWav(clip);
}

constexpr double kPlayerVoice = 180.0;
constexpr double kFisherVoice = 120.0;
constexpr double kRobotVoice = 260.0;

} // namespace

const std::vector<DemoLine>& DemoLines()
{
    // Built once on first use, so the returned reference stays valid for the program's life.
    static const std::vector<DemoLine> lines = {
        {"say_boat_look", "A fishing boat, moored for the night.", kPlayerVoice},
        {"say_boat_use", "She is not mine to take out.", kPlayerVoice},
        {"say_boat_tied", "There. Tied fast, she will not drift.", kPlayerVoice},
        {"say_boat_done", "The boat is tied fast already.", kPlayerVoice},
        {"say_rope_look", "A coil of old rope.", kPlayerVoice},
        {"say_rope_take", "This rope could be useful.", kPlayerVoice},
        {"say_fisher_look", "An old fisherman, mending a net.", kPlayerVoice},
        {"say_fisher_item", "He has no use for that.", kPlayerVoice},
        {"say_pc_who", "Who keeps the light?", kPlayerVoice},
        {"say_fisher_who", "The keeper, every night for forty years.", kFisherVoice},
        {"say_pc_boat", "Your boat is drifting loose.", kPlayerVoice},
        {"say_fisher_boat", "Then tie her up, if you have a rope.", kFisherVoice},
        {"say_pc_way", "Can I get out to the lighthouse?", kPlayerVoice},
        {"say_fisher_way", "Walk to the end of the quay. Mind the gap.", kFisherVoice},
        {"say_way_look", "The quay runs out towards the lighthouse.", kPlayerVoice},
        {"say_tower_look", "The lighthouse, out on its rock.", kPlayerVoice},
        {"say_steps_look", "Steps down to a little cove.", kPlayerVoice},
        {"say_shore_look", "The harbour, back across the water.", kPlayerVoice},
        {"say_lamp_look", "The great lamp, high in the tower.", kPlayerVoice},
        {"say_log_look", "A brass plaque: the keeper's log.", kPlayerVoice},
        {"say_door_look", "The tower's door. It is not locked.", kPlayerVoice},
        {"say_ledge_look", "A ledge. The rock is slick with spray.", kPlayerVoice},
        {"say_ledge_done", "I am up on the ledge already.", kPlayerVoice},
        {"say_cove_steps_look", "The steps back up to the quay.", kPlayerVoice},
        {"say_motorboat_look", "A motor boat, lying off the beach.", kPlayerVoice},
        {"say_aboard_look", "She answers the wheel well.", kPlayerVoice},
        {"say_robot_look", "A robot, humming over the sand.", kPlayerVoice},
        {"say_no_use", "That will not work.", kPlayerVoice},
        {"say_robot_hello", "Beep. Tide rising, wind from the sea.", kRobotVoice},
        {"say_pc_robot", "What are you watching for?", kPlayerVoice},
        {"say_robot_watch", "Boats. Divers. Anyone who talks to me.", kRobotVoice},
    };
    return lines;
}

std::string SayStatements(const std::string& speaker, const std::string& speech, const std::string& callsite)
{
    for (const DemoLine& line : DemoLines()) {
        if (speech != line.speech)
            continue;
        // For ("pc", "say_pc_who", "say") this pushes the line's text, pushes "say_pc_who", then
        // emits "native pc say". The first line with that speech name is used.
        return " push string \"" + std::string(line.text) + "\"\n push string \"" + speech + "\"\n native " + speaker + " "
            + callsite + "\n";
    }
    throw std::runtime_error("no demo line " + speech);
}

std::string LookFunction(const std::vector<ThingLook>& looks)
{
    std::string tests, lines;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const std::string label = "look_" + std::to_string(i);
        // Tests run in order and jump on the first equal variable, so an earlier look at the same
        // thing wins.
        tests += " native - acted\n pushvar ref " + looks[i].thing + "\n eq\n jnz " + label + "\n";
        lines += label + ":\n" + SayStatements("pc", looks[i].speech, "say") + " ret\n";
    }
    // The ret after the tests ends the function silently when nothing matched; with no looks it is
    // the whole body.
    return "func on_look\n" + tests + " ret\n" + lines;
}

std::vector<DemoResource> MakeVoiceResources()
{
    std::vector<DemoResource> resources;
    for (const DemoLine& line : DemoLines()) {
        resources.push_back({std::string(line.speech) + ".ogg", Murmur(line)});
        resources.push_back({std::string(line.speech) + ".sync", LipSync(line)});
    }
    resources.push_back({"step.wav", Step()});
    return resources;
}

} // namespace vls::tools
