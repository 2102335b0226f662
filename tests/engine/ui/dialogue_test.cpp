// The dialogue player: option levels and their display, the hooks in
// order, lines suspending and resuming their scripts on the injected clock,
// and the "DLG" block.

#include "engine/natives/engine_natives.h"
#include "engine/render/kestrune_fonts.h"
#include "engine/ui/dialogue_block.h"
#include "engine/ui/kestrune_dialogue.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/reused_script.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace vls::test {
namespace {

// onenter offers 1 and 2; do1 offers 3 and a way back up (9); setup1 offers
// 1 and 2 again; every hook marks its name.
const char* const kTree = R"(
callsite mark test__Mark 1 int
callsite add cInput__AddDialogueOption 2 int
callsite up cInput__SetDialogueGoUp 2 int
func onenter
 push string "onenter"
 native - mark
 push int 1
 push string "  first"
 native - add
 push int 2
 push string "second"
 native - add
 ret
func eval1
 push string "eval1"
 native - mark
 ret
func do1
 push string "do1"
 native - mark
 push int 3
 push string "deeper"
 native - add
 push int 9
 push string "back"
 native - up
 ret
func setup1
 push string "setup1"
 native - mark
 push int 1
 push string "first"
 native - add
 push int 2
 push string "second"
 native - add
 ret
func do0
 push string "do0"
 native - mark
 ret
end
)";

// Fixture that plugs its own dialogue player into the started game and unplugs it on teardown, so
// that gameplay never keeps a pointer to the member destroyed with the fixture.
class Dialogue : public UiWorld {
protected:
    Dialogue()
    {
        // The cInput natives are registered so that kTree's call sites for
        // cInput__AddDialogueOption and cInput__SetDialogueGoUp resolve when its scripts run.
        RegisterInputNatives();
        StartGame();
        // The natives called from the tree's functions reach the dialogue through this pointer, so
        // it must be set before any PlayTree.
        gameplay->dialogue = &dialogue;
    }
    ~Dialogue() override { gameplay->dialogue = nullptr; }

    // Packs kTree into a dialogue resource and starts it under the given name; the name selects
    // the record of earlier choices, as the replay at the end of the first test shows.
    void PlayTree(const char* name = "tree")
    {
        const std::vector<uint8_t> bytes = tools::WriteDialogueResource(3, Script(kTree));
        // ASSERT_EQ in a void helper returns from the helper only, so a failed load skips Start
        // and the calling test goes on to fail its own checks.
        ASSERT_EQ(dialogue.PlayFromMemory(bytes.data(), bytes.size(), name), 0);
        dialogue.Start();
    }

    // Collects the caption text of every entry in display order, including the "exit" entry that
    // the dialogue appends after the tree's options.
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < dialogue.EntryCount(); ++i)
            out.push_back(dialogue.Entry(i).caption.GetText());
        return out;
    }

    // Hovers the entry at index and clicks it.
    void Choose(int32_t index)
    {
        // An entry's y is the bottom of its band: entry 1 sits at y 680 and its highlight panel
        // spans 660 to 680, so y minus 5 (675 here) lands inside that entry's band.
        gameplay->mouseY = dialogue.Entry(index).y - 5;
        // One left click; Update consumes it, hits the hovered entry and runs that option's hook.
        gameplay->leftEvent = 1;
        dialogue.Update();
    }

    // Returns the colour of the first vertex of the entry's text, with the low four bits of each
    // of the three lower bytes masked off, on both sides of every comparison; a text that has been
    // released or has no quads yields 0.
    DWORD ColourOf(int32_t index) const
    {
        const auto* text = ResolveObjectAs<cKestruneText>(dialogue.Entry(index).text, ObjectKind::Text);
        return text && text->quadCount > 0 ? text->vertices[0].colour & 0xFFF0F0F0 : 0;
    }

    // A script whose function "after" marks "resumed", suspended at its start.
    std::unique_ptr<cKestruneScript> Waiter(const char* mark = "resumed")
    {
        // Starting the program counter at "after" leaves the script stopped at that function's
        // start, so a line that resumes it runs the mark exactly once.
        auto script = LoadScript(WaiterSource(mark));
        script->pc = script->functions.data[0].offset;
        return script;
    }

    static std::string WaiterSource(const char* mark)
    {
        // The source has one call site to test__Mark and the single function "after", so
        // functions.data[0] in Waiter is that function.
        return std::string("callsite mark test__Mark 1 int\n func after\n push string \"") + mark +
               "\"\n native - mark\n ret\n end\n";
    }

    cKestruneDialogue dialogue;
};

TEST_F(Dialogue, LevelsOfferTheirOptionsAndTheHooksRunInOrder)
{
    gameplay->leftEvent = 1;
    PlayTree();
    // In kTree only option 1 has an eval hook, so Start runs onenter and then eval1 for the one
    // option that has one.
    EXPECT_EQ(Marks(), (std::vector<std::string>{"onenter", "eval1"}));
    EXPECT_EQ(dialogue.state, cKestruneDialogue::kChoosing);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"  first", "second", "exit"}));
    EXPECT_EQ(gameplay->leftEvent, 0) << "the click that led here does not choose";
    // Laid out below the band, a line height apart, leading blanks gone.
    EXPECT_EQ(dialogue.Entry(0).y, 660);
    EXPECT_EQ(dialogue.Entry(2).y, 700);
    const auto* first = ResolveObjectAs<cKestruneText>(dialogue.Entry(0).text, ObjectKind::Text);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->quadCount, 5);
    EXPECT_EQ(first->x, cKestruneDialogue::kOptionX);

    // Hovering highlights the entry and sets the panel behind it once a frame.
    gameplay->mouseY = 670;
    dialogue.Update();
    EXPECT_EQ(dialogue.hovered, 1);
    EXPECT_EQ(ColourOf(1), static_cast<DWORD>(cKestruneDialogue::kHighlight) & 0xFFF0F0F0);
    // TakeHighlight hands over the panel once per frame; a second call before the next Update
    // returns null.
    const KestruneScreenVertex* panel = dialogue.TakeHighlight();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel[0].y, 660.0f);
    EXPECT_EQ(panel[2].y, 680.0f);
    EXPECT_EQ(panel[0].colour, 0x60F0FFFFu);
    EXPECT_EQ(dialogue.TakeHighlight(), nullptr);

    Marks().clear();
    // Index 0 is option 1, so do1 runs, pushes a second level and offers option 3 and the go-up
    // entry that it registers as 9.
    Choose(0);
    EXPECT_EQ(Marks(), (std::vector<std::string>{"do1"}));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"deeper", "back", "exit"}));
    EXPECT_EQ(dialogue.levels.count, 2);
    EXPECT_EQ(dialogue.currentLevel, 1);
    // The go-up entry carries number -1 instead of the 9 the script passed (the natives test
    // checks the same), and that number shades dim.
    EXPECT_EQ(dialogue.OptionShade(-1), cKestruneDialogue::kDim);

    Marks().clear();
    // Going back up reruns the level's setup hook and the eval hooks, but not onenter.
    Choose(1); // back up
    EXPECT_EQ(Marks(), (std::vector<std::string>{"setup1", "eval1"}));
    EXPECT_EQ(dialogue.levels.count, 1);
    EXPECT_EQ(dialogue.OptionShade(1), cKestruneDialogue::kDim) << "chosen before";
    EXPECT_EQ(dialogue.OptionShade(2), cKestruneDialogue::kBright);
    // The resource was written with 3, so option 4 lies past the option count and counts as dim
    // even though it was never chosen.
    EXPECT_EQ(dialogue.OptionShade(4), cKestruneDialogue::kDim) << "past the option count";
    EXPECT_EQ(ColourOf(0), static_cast<DWORD>(cKestruneDialogue::kDim) & 0xFFF0F0F0);

    // The same dialogue played again keeps its choices.
    PlayTree();
    EXPECT_EQ(dialogue.OptionShade(1), cKestruneDialogue::kDim);
    EXPECT_EQ(dialogue.records.size(), 1u);
    PlayTree("other");
    EXPECT_EQ(dialogue.OptionShade(1), cKestruneDialogue::kBright);
}

TEST_F(Dialogue, GoingUpFromTheTopEndsWithNoOptions)
{
    PlayTree();
    // At the top level there is no level to return to, so choosing the go-up entry ends the
    // dialogue: it goes idle and clears its entries.
    dialogue.MarkLastGoUp(); // the exit entry, here, goes up
    Choose(2);
    EXPECT_EQ(dialogue.state, cKestruneDialogue::kIdle);
    EXPECT_EQ(dialogue.EntryCount(), 0);
}

TEST_F(Dialogue, ALeftDialogueStaysLeftWhenALaterLineEnds)
{
    PlayTree();
    Choose(0);
    ASSERT_EQ(dialogue.levels.count, 2);
    // ClearLines also drops the whole level stack, so the dialogue left here has no level left to
    // rebuild when a later line ends.
    dialogue.ClearLines();
    EXPECT_EQ(dialogue.levels.count, 0);

    Marks().clear();
    auto script = Waiter();
    dialogue.Say("later", "", script.get(), kNoObject);
    // 3000 ms is the duration of a one-line text, so this Update ends the line.
    ui.now += 3000;
    dialogue.Update();
    EXPECT_EQ(Marks(), std::vector<std::string>{"resumed"}) << "no setup hook of the left dialogue";
    EXPECT_EQ(dialogue.state, cKestruneDialogue::kIdle);
    EXPECT_EQ(dialogue.EntryCount(), 0);
}

TEST_F(Dialogue, ATextLineWaitsThreeSecondsALineThenResumesItsScript)
{
    auto script = Waiter();
    std::string words;
    // Twenty copies of "aaaa " wrap to 2 lines; at 3 seconds a line the wait is 6000 ms, so
    // nothing happens at 5999 ms and the script resumes at exactly 6000 ms.
    for (int i = 0; i < 20; ++i)
        words += "aaaa ";
    dialogue.Say(words.c_str(), "", script.get(), kNoObject);
    // While the line shows, the line holds its script suspended and keeps the game's input locked;
    // both are undone when the line ends.
    EXPECT_EQ(script->suspendCount, 1);
    EXPECT_TRUE(gameplay->gameState & cKestruneGameplay::kInputLocked);
    const auto* line = ResolveObjectAs<cKestruneText>(dialogue.lineText, ObjectKind::Text);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->lineCount, 2);
    ui.now += 5999;
    dialogue.Update();
    EXPECT_TRUE(Marks().empty());
    ui.now += 1;
    dialogue.Update();
    EXPECT_EQ(Marks(), std::vector<std::string>{"resumed"});
    EXPECT_EQ(script->suspendCount, 0);
    EXPECT_FALSE(gameplay->gameState & cKestruneGameplay::kInputLocked);
    EXPECT_EQ(ResolveObject(dialogue.lineText, ObjectKind::Text), nullptr);

    // A click ends a locked line early.
    auto second = Waiter("clicked");
    dialogue.Say("short", "", second.get(), kNoObject);
    // A pending right-button event ends a locked line on the next Update, without waiting for its
    // time to run out.
    gameplay->rightEvent = 2;
    dialogue.Update();
    EXPECT_EQ(Marks().back(), "clicked");
}

TEST_F(Dialogue, ASpokenLineWithoutSubtitlesShowsNoTextAndEndsWithItsSpeech)
{
    // With a speech file present and subtitles off, the line plays speech and lip sync for the
    // speaker object passed as 77, and it creates no text object.
    ui.speechExists = true;
    ui.subtitle = 0;
    auto script = Waiter();
    dialogue.Say("hello", "hello_speech", script.get(), 77);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"speech hello_speech by character", "lips hello_speech"}));
    EXPECT_EQ(dialogue.lineText, kNoObject);
    ui.now += 60000;
    dialogue.Update();
    // A spoken line ignores the clock and ends only once ui.speaking turns false.
    EXPECT_TRUE(Marks().empty()) << "speech, not time, ends it";
    ui.speaking = false;
    dialogue.Update();
    EXPECT_EQ(Marks(), std::vector<std::string>{"resumed"});
}

TEST_F(Dialogue, ALineThatIsCutOffStillResumesItsScript)
{
    auto first = Waiter("first resumed");
    auto second = Waiter("second resumed");
    dialogue.Say("one", "", first.get(), kNoObject);
    // The second Say cuts off the first line. The first line's script resumes on the next Update,
    // while the second line still waits its own 3000 ms.
    dialogue.Say("two", "", second.get(), kNoObject);
    dialogue.Update();
    EXPECT_EQ(Marks(), std::vector<std::string>{"first resumed"});
    ui.now += 3000;
    dialogue.Update();
    EXPECT_EQ(Marks().back(), "second resumed");
}

// The script a line resumes may be gone by the line's end (a scene change),
// and the next scene's script is often made at its address.
TEST_F(Dialogue, ALineNeverResumesTheScriptMadeWhereItsOwnWasFreed)
{
    ReusedScriptStorage speaker(Script(WaiterSource("resumed")));
    ASSERT_TRUE(speaker.loaded);
    // SayFree keeps the script and the name of the function to call. Replace makes a new script at
    // the same address, the scene change described in the comment above.
    dialogue.SayFree("_free", "", kNoObject, speaker.Current(), "after");
    speaker.Replace();
    ui.now += 3000;
    dialogue.Update();
    EXPECT_EQ(dialogue.state, cKestruneDialogue::kIdle);
    EXPECT_TRUE(Marks().empty()) << "the line's own script";

    ReusedScriptStorage cut(Script(WaiterSource("cut resumed")));
    // The cut script is stopped at the start of "after", the same way Waiter stops its scripts, so
    // a wrong resume would show up as a "cut resumed" mark.
    cut.Current()->pc = cut.Current()->functions.data[0].offset;
    auto second = Waiter("second resumed");
    dialogue.Say("one", "", cut.Current(), kNoObject);
    dialogue.Say("two", "", second.get(), kNoObject);
    cut.Replace();
    dialogue.Update();
    EXPECT_TRUE(Marks().empty()) << "the script of a line cut off by another";
    ui.now += 3000;
    dialogue.Update();
    EXPECT_EQ(Marks(), std::vector<std::string>{"second resumed"});
}

TEST_F(Dialogue, PrintedAndFreeLines)
{
    // While options are offered a print shows nothing; its script goes on
    // after three seconds through a timer.
    PlayTree();
    auto script = Waiter();
    // While options are offered, Print shows nothing and leaves the state as choosing. It suspends
    // the script and starts a 3-second timer whose function name begins with '#', the same form as
    // the lighter's "#42" resume point in the natives test.
    dialogue.Print("_note", script.get());
    EXPECT_EQ(dialogue.state, cKestruneDialogue::kChoosing);
    ASSERT_EQ(ui.timers.size(), 1u);
    EXPECT_EQ(ui.timers[0].script, script.get());
    EXPECT_EQ(ui.timers[0].function[0], '#');
    EXPECT_EQ(ui.timers[0].seconds, 3.0f);
    EXPECT_EQ(script->suspendCount, 1);

    // Idle, it plays as a line with its marker stripped, and the end of the
    // line offers no options.
    dialogue.ClearLines();
    // With no options on screen the print plays as an ordinary line; a null script means nothing
    // is resumed when it ends.
    dialogue.Print("_note", nullptr);
    EXPECT_EQ(dialogue.state, cKestruneDialogue::kLine);
    EXPECT_EQ(dialogue.printed, 1);
    // A lone marker is returned unchanged rather than being stripped to an empty string.
    EXPECT_EQ(StripLineMarker("_"), "_");
    ui.now += 3000;
    dialogue.Update();
    EXPECT_EQ(dialogue.state, cKestruneDialogue::kIdle);

    // A free line keeps input open, ignores clicks and calls its function.
    auto caller = Waiter();
    dialogue.SayFree("_free", "", kNoObject, caller.get(), "after");
    EXPECT_FALSE(gameplay->gameState & cKestruneGameplay::kInputLocked);
    // A free line does not consume this click; it still ends only on time.
    gameplay->leftEvent = 1;
    dialogue.Update();
    EXPECT_EQ(dialogue.state, cKestruneDialogue::kLine);
    ui.now += 3000;
    dialogue.Update();
    EXPECT_EQ(Marks().back(), "resumed");
    EXPECT_EQ(caller->suspendCount, 0) << "a free line does not suspend";
}

TEST_F(Dialogue, ASceneChangeThatReleasesTheTextsIsNoticed)
{
    PlayTree();
    dialogue.Say("line", "", nullptr, kNoObject);
    // Releasing every text frees the line's text, so the dialogue's handle now resolves to null.
    // The line still ends on time and returns to the options.
    fonts->ReleaseAllTexts();
    EXPECT_EQ(ResolveObject(dialogue.lineText, ObjectKind::Text), nullptr);
    ui.now += 3000;
    dialogue.Update();
    EXPECT_EQ(dialogue.state, cKestruneDialogue::kChoosing);
}

TEST_F(Dialogue, TheBlockKeepsMoreThan128Records)
{
    // 130 records are more than 128. Each record's flag count follows the resource's first
    // argument: 1 gives two flags (record 129) and 3 gives four (record 3). The flag at index i %
    // 4 is set by hand so that the round trip can be checked.
    for (int i = 0; i < 130; ++i) {
        const std::vector<uint8_t> bytes = tools::WriteDialogueResource(i % 4, Script("end\n"));
        dialogue.PlayFromMemory(bytes.data(), bytes.size(), ('d' + std::to_string(i)).c_str());
        dialogue.records.back().flags[i % 4] = 1;
    }
    SavegameBlockHeader header;
    // SaveAndReopen writes the block, then reads back its header; Rest is the payload that follows
    // the header.
    SavegameReader file = SaveAndReopen([&](int f) { dialogue.SaveBlock(f); }, header);
    const std::vector<uint8_t> payload = file.Rest();
    // The records are cleared so that only the decoded block can refill them through Restore.
    dialogue.records.clear();
    SavedDialogue saved;
    std::string why;
    ASSERT_TRUE(DecodeDialogueBlock(payload.data(), payload.size(), saved, why)) << why;
    dialogue.Restore(std::move(saved));
    ASSERT_EQ(dialogue.records.size(), 130u);
    EXPECT_EQ(std::string(dialogue.records[129].name.GetText()), "d129");
    EXPECT_EQ(dialogue.records[129].flags, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(dialogue.records[3].flags, (std::vector<uint32_t>{0, 0, 0, 1}));
    // chosenRecord comes back as the index of the last dialogue played before the save.
    EXPECT_EQ(dialogue.chosenRecord, 129);
}

// A record: its name, its flag count and the flags written.
std::vector<uint8_t> Record(const char* name, uint32_t count, const std::vector<uint32_t>& flags)
{
    // Each record is a 64-byte name padded with zeros, then a 4-byte flag count and the flags, all
    // copied in host byte order. The count written need not match the number of flags given.
    std::vector<uint8_t> bytes(64, 0);
    std::memcpy(bytes.data(), name, std::strlen(name));
    const auto put = [&bytes](uint32_t value) {
        const auto* const first = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), first, first + 4);
    };
    put(count);
    for (const uint32_t flag : flags)
        put(flag);
    return bytes;
}

// A payload starts with one count byte, followed by the records back to back; the count is passed
// separately so that it can disagree with the records.
std::vector<uint8_t> Block(uint8_t counted, std::initializer_list<std::vector<uint8_t>> records)
{
    std::vector<uint8_t> bytes{counted};
    for (const std::vector<uint8_t>& record : records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

TEST(DialogueBlock, DecodesWholeRecordsAndRefusesWhatTheyDoNotAccountFor)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        int records; // -1: refused
    };
    const std::vector<uint8_t> two = Record("b", 2, {1, 0});
    // The record with its last byte cut off, so that its final flag is incomplete.
    const std::vector<uint8_t> twoCut(two.begin(), two.end() - 1);
    const Case cases[] = {
        {"no records", Block(0, {}), 0},
        {"two records", Block(2, {Record("a", 1, {0}), two}), 2},
        // The older form: the first "flag" is the next record's name.
        {"a record without flags", Block(2, {Record("old", 1, {}), Record("next", 0, {})}), 2},
        {"no count byte", {}, -1},
        {"a count byte that disagrees", Block(3, {Record("a", 1, {0}), two}), -1},
        {"flags cut", Block(2, {Record("a", 1, {0}), twoCut}), -1},
        {"a flag count past the payload", Block(1, {Record("x", 0xFFFF, {})}), -1},
        {"a record cut before its count", Block(1, {std::vector<uint8_t>(40, 'x')}), -1},
        {"bytes after the last record", Block(1, {Record("a", 1, {0}), {0, 0}}), -1},
    };
    // Each refused payload must give a reason that names the "DLG" block; each accepted one must
    // yield exactly the expected number of records.
    for (const Case& c : cases) {
        SavedDialogue saved;
        std::string why;
        const bool decoded = DecodeDialogueBlock(c.payload.data(), c.payload.size(), saved, why);
        EXPECT_EQ(decoded, c.records >= 0) << c.what << ": " << why;
        if (decoded) {
            EXPECT_EQ(saved.records.size(), static_cast<size_t>(c.records)) << c.what;
        } else {
            EXPECT_NE(why.find("DLG"), std::string::npos) << c.what << ": " << why;
        }
    }
}

TEST_F(Dialogue, DamagedDataIsRefusedCleanly)
{
    // A damaged ".dialogue" leaves the playing dialogue as it is.
    PlayTree();
    const std::vector<uint8_t> good = tools::WriteDialogueResource(3, Script(kTree));
    // Cuts at 0, 3, 20 and one byte short of the whole resource all fail with -1. The tree that is
    // already playing keeps its name and its script.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{20}, good.size() - 1}) {
        EXPECT_EQ(dialogue.PlayFromMemory(good.data(), cut, "broken"), -1) << cut;
        EXPECT_EQ(std::string(dialogue.name.GetText()), "tree");
    }
    EXPECT_NE(dialogue.script, nullptr);
}

} // namespace
} // namespace vls::test
