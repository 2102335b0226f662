// The round trip's judgement of two digests: what a load gives back of a
// saved game, which differences count, and a state word that claims an item
// nobody holds. The lines are the engine's own, from plays of the demo.

#include <gtest/gtest.h>

#include <string>

#include "tools/random_play/play_digest.h"

namespace {

using namespace vls::random_play;

// A digest line as the engine writes it: a step number, then tab-separated name=value fields; here
// the player is mid-walk with the hand empty, the bar closed and state word 0x207.
const std::string kWalking = "64\troom=harbour\tview=0 harbour_quay\tpc=-2.55025458 0 10.4770451\t"
                             "walk=1 walking to -1.61250389 10.5245886\theld=-\tbar=closed\tinv=lantern,Messenger\t"
                             "state=0x207\tmsn=closed keeper\tdlg=0  -1\tchosen=\tmenu=may";
// The same room and inventory later: the player stands holding the lantern with the bar open, the
// state word is 0x24F, and a dialogue option has been chosen.
const std::string kHolding = "91\troom=harbour\tview=0 harbour_quay\tpc=-2.80826521 0 10.2348843\twalk=1 standing\t"
                             "held=lantern\tbar=open\tinv=lantern,Messenger\tstate=0x24F\tmsn=closed keeper\t"
                             "dlg=0  -1\tchosen=fisher:0110\tmenu=may";

// Replaces only the first occurrence of `from`, so each edit must name text the line holds and
// whose first match is the one meant: "64\t" hits the step number at the line's start, and
// "walking" is the walk field.
std::string With(std::string line, const std::string& from, const std::string& to)
{
    line.replace(line.find(from), from.size(), to);
    return line;
}

// AfterLoad turns the saved digest into what a load should give back, and DigestDifferences
// compares that with the loaded one.
TEST(PlayDigest, ALoadGivesBackTheSavedGameWithTheHandEmptyTheBarClosedAndARunWalked)
{
    struct Case {
        const char* what;
        std::string saved;
        std::string loaded;
        bool alike;
    };
    // The first case shows that the step number is not compared (64 against 71 is still alike). A
    // run is expected back as a walk. A held item is expected back as an empty hand, a closed bar
    // and state word 0x207. A word of 0x247, or a changed chosen option, counts as a difference.
    const Case cases[] = {
        {"a walk under way, as saved", kWalking, With(kWalking, "64\t", "71\t"), true},
        {"the walker put back a little", kWalking, With(kWalking, "-2.55025458", "-2.48728895"), false},
        {"the walk forgotten", kWalking, With(kWalking, "walking to -1.61250389 10.5245886", "standing"), false},
        {"a run goes on as a walk", With(kWalking, "walking", "running"), kWalking, true},
        {"the hand emptied and the bar closed", kHolding,
            With(With(With(kHolding, "held=lantern", "held=-"), "bar=open", "bar=closed"), "0x24F", "0x207"), true},
        {"the held-item bit kept without the item", kHolding,
            With(With(With(kHolding, "held=lantern", "held=-"), "bar=open", "bar=closed"), "0x24F", "0x247"), false},
        {"a chosen option forgotten", kHolding,
            With(With(With(With(kHolding, "held=lantern", "held=-"), "bar=open", "bar=closed"), "0x24F", "0x207"),
                "0110", "0100"),
            false},
        {"an item lost", kWalking, With(kWalking, "lantern,Messenger", "Messenger"), false},
    };
    for (const Case& c : cases) {
        const std::string differences = DigestDifferences(AfterLoad(ParsePlayDigest(c.saved)), ParsePlayDigest(c.loaded));
        // Alike means the difference text is empty; on failure it is printed so the field at fault
        // shows.
        EXPECT_EQ(differences.empty(), c.alike) << c.what << "\n" << differences;
    }
}

TEST(PlayDigest, OnlyPlacesMayDifferByTheToleranceAndEveryDifferenceIsNamed)
{
    const PlayDigest walking = ParsePlayDigest(kWalking);
    const PlayDigest near = ParsePlayDigest(With(kWalking, "-2.55025458", "-2.50025458"));
    const PlayDigest far = ParsePlayDigest(With(kWalking, "-2.55025458", "-2.40025458"));
    // With tolerance 0.1, the x of 'near' is 0.05 off and passes, while the x of 'far' is 0.15 off
    // and is reported as "  name: saved | loaded" with both whole values.
    EXPECT_EQ(DigestDifferences(walking, near, 0.1), "");
    EXPECT_EQ(DigestDifferences(walking, far, 0.1), "  pc: -2.55025458 0 10.4770451 | -2.40025458 0 10.4770451\n");
    // The default tolerance treats any change in a place as a difference.
    EXPECT_NE(DigestDifferences(walking, near), "") << "without a tolerance a place is exact";
    // Names and flags are never near.
    const PlayDigest otherRoom = ParsePlayDigest(With(With(kWalking, "room=harbour", "room=cove"), "-2.55025458", "-2.50025458"));
    // The place is within tolerance here, so only the room shows up.
    EXPECT_EQ(DigestDifferences(walking, otherRoom, 0.1), "  room: harbour | cove\n");
    // A field only one side has is a difference too.
    EXPECT_EQ(DigestDifferences(walking, ParsePlayDigest(With(kWalking, "\tmenu=may", ""))), "  menu: may | \n");
}

TEST(PlayDigest, WhatALoadCannotKeepStopsTheComparisonOfThePlayAfterIt)
{
    // Walking or running counts as something a load keeps. A held item, an open bar, or a state
    // word other than the walking one's 0x207 does not, and such a step ends the comparison of the
    // play after it.
    EXPECT_TRUE(LoadKeepsEverything(ParsePlayDigest(kWalking)));
    EXPECT_TRUE(LoadKeepsEverything(ParsePlayDigest(With(kWalking, "walking", "running"))));
    EXPECT_FALSE(LoadKeepsEverything(ParsePlayDigest(kHolding)));
    EXPECT_FALSE(LoadKeepsEverything(ParsePlayDigest(With(kWalking, "bar=closed", "bar=open"))));
    EXPECT_FALSE(LoadKeepsEverything(ParsePlayDigest(With(kWalking, "0x207", "0x20F"))));

    // Settled holds only for the standing digest with no dialogue open. A walk, a run, or dialogue
    // "dlg=2 fisher 0" keeps the play from being settled.
    EXPECT_TRUE(Settled(ParsePlayDigest(kHolding)));
    EXPECT_FALSE(Settled(ParsePlayDigest(kWalking)));
    EXPECT_FALSE(Settled(ParsePlayDigest(With(kWalking, "walking", "running"))));
    EXPECT_FALSE(Settled(ParsePlayDigest(With(kHolding, "dlg=0  -1", "dlg=2 fisher 0"))));
}

TEST(PlayDigest, AStateWordFlagWithoutItsObjectIsNamed)
{
    // An empty string means the state word agrees with the hand and the bar. Otherwise the message
    // quotes the word and the field that contradicts it, in either direction.
    EXPECT_EQ(DigestInconsistency(ParsePlayDigest(kHolding)), "");
    EXPECT_EQ(DigestInconsistency(ParsePlayDigest(kWalking)), "");
    EXPECT_EQ(DigestInconsistency(ParsePlayDigest(With(kHolding, "held=lantern", "held=-"))),
        "the state word 0x24F says an item is held, and the hand is empty");
    EXPECT_EQ(DigestInconsistency(ParsePlayDigest(With(kHolding, "bar=open", "bar=closed"))),
        "the state word 0x24F says the inventory bar is open, and it is closed");
    EXPECT_EQ(DigestInconsistency(ParsePlayDigest(With(kWalking, "bar=closed", "bar=open"))),
        "the state word 0x207 does not say the inventory bar is open, and it is open");
}

}  // namespace
