/*
 * Parses an engine digest line into a map from key to value, then reasons over such maps: whether
 * the player runs or is at rest, what a load should make of a saved digest, whether a save round
 * trip can be compared at all, and which fields two digests disagree on. Every lookup goes through
 * Field, which gives an empty string for a missing key, so an absent field compares equal to an
 * empty one. The hexadecimal state word's item-held and bar-open bits are checked against the
 * "held" and "bar" fields.
 */
#include "tools/random_play/play_digest.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

namespace vls::random_play {
namespace {

// The fields that hold world positions; the rest are names, counts and flags.
const std::set<std::string> kPositionFields = {"pc", "walk"};

// Splits on runs of whitespace, so leading, trailing or doubled spaces give no empty words.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// True only when strtod consumed the whole word, so "1.5x" fails; `value` is written even then.
bool Number(const std::string& word, double& value)
{
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // The empty check is needed because strtod stops at the start of "", which is also its end.
    return !word.empty() && end == word.c_str() + word.size();
}

// Words where both sides parse as numbers may differ by at most `tolerance`; any other pair must
// match exactly. With tolerance 0.5, "10 20 walking" and "10.4 19.6 walking" are alike, "10 20"
// and "10 21" are not, and a different word count never is.
bool PositionsAlike(const std::string& expected, const std::string& seen, double tolerance)
{
    const std::vector<std::string> a = Words(expected);
    const std::vector<std::string> b = Words(seen);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        double x = 0;
        double y = 0;
        if (Number(a[i], x) && Number(b[i], y)) {
            // The negated <= makes a NaN difference count as unlike.
            if (!(std::fabs(x - y) <= tolerance))
                return false;
        } else if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

std::string Hex(unsigned value)
{
    char text[16];
    // Uppercase with a 0x prefix, which State's base-16 strtoul reads back.
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

} // namespace

// The leading space matches " running" only after another word, not at the start of the field.
bool Running(const PlayDigest& digest) { return digest.Field("walk").find(" running") != std::string::npos; }

bool Settled(const PlayDigest& digest)
{
    const std::string& walk = digest.Field("walk");
    // A prefix test through rfind at 0: a dlg field beginning "2 " means not settled.
    return walk.find(" walking") == std::string::npos && walk.find(" running") == std::string::npos
        && digest.Field("dlg").rfind("2 ", 0) != 0;
}

const std::string& PlayDigest::Field(const std::string& key) const
{
    // A static empty string lets a reference be returned for a missing key.
    static const std::string none;
    const auto it = fields.find(key);
    return it == fields.end() ? none : it->second;
}

// A missing or unparsable field gives 0, since strtoul then returns 0.
unsigned PlayDigest::State() const { return static_cast<unsigned>(std::strtoul(Field("state").c_str(), nullptr, 16)); }

PlayDigest ParsePlayDigest(const std::string& line)
{
    PlayDigest digest;
    std::size_t at = 0;
    // The <= runs once more after a trailing tab and once on an empty line. Fields without '='
    // (such as the step number) are skipped, a repeated key keeps its last value, and a value
    // keeps everything after the first '='.
    while (at <= line.size()) {
        std::size_t end = line.find('\t', at);
        if (end == std::string::npos)
            end = line.size();
        const std::string field = line.substr(at, end - at);
        if (const std::size_t equals = field.find('='); equals != std::string::npos)
            digest.fields[field.substr(0, equals)] = field.substr(equals + 1);
        at = end + 1;
    }
    return digest;
}

PlayDigest AfterLoad(PlayDigest saved)
{
    if (saved.fields.count("held"))
        saved.fields["held"] = "-";
    if (saved.fields.count("bar"))
        saved.fields["bar"] = "closed";
    // The walk record keeps no walk mode: a run goes on as a walk.
    if (std::string& walk = saved.fields["walk"]; Running(saved))
        walk.replace(walk.find(" running"), 8, " walking");
    // Clears both bits and rewrites the word: "0x4A" becomes "0x2", as 0x4A & ~0x48 is 0x2.
    if (saved.fields.count("state"))
        saved.fields["state"] = Hex(saved.State() & ~(kItemHeldBit | kBarOpenBit));
    return saved;
}

bool LoadKeepsEverything(const PlayDigest& saved)
{
    // A missing held field reads as "", not "-", so it gives false.
    return saved.Field("held") == "-" && saved.Field("bar") != "open" && !(saved.State() & (kItemHeldBit | kBarOpenBit));
}

std::string DigestDifferences(const PlayDigest& expected, const PlayDigest& seen, double tolerance)
{
    // The union of keys makes a field present on one side only show with an empty value on the
    // other.
    std::set<std::string> keys;
    for (const auto& [key, value] : expected.fields)
        keys.insert(key);
    for (const auto& [key, value] : seen.fields)
        keys.insert(key);
    std::string differences;
    for (const std::string& key : keys) {
        const std::string& a = expected.Field(key);
        const std::string& b = seen.Field(key);
        const bool alike = kPositionFields.count(key) ? PositionsAlike(a, b, tolerance) : a == b;
        if (!alike)
            differences += "  " + key + ": " + a + " | " + b + "\n";
    }
    return differences;
}

std::string DigestInconsistency(const PlayDigest& digest)
{
    // Without both a hand and a state word there is nothing to hold against each other.
    if (!digest.fields.count("held") || !digest.fields.count("state"))
        return {};
    // Only the bit without an item is reported; an item in hand without the bit is not.
    if (digest.Holds(kItemHeldBit) && digest.Field("held") == "-")
        return "the state word " + digest.Field("state") + " says an item is held, and the hand is empty";
    if (digest.fields.count("bar") && digest.Holds(kBarOpenBit) != (digest.Field("bar") == "open"))
        return "the state word " + digest.Field("state") + (digest.Holds(kBarOpenBit) ? " says" : " does not say")
            + " the inventory bar is open, and it is " + digest.Field("bar");
    return {};
}

} // namespace vls::random_play
