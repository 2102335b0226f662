// The screen's report of a window's place is the desktop's own move only
// when it is no place the program asked for on the way.
#include "platform/win32/backend/sdl/place_echoes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vls::backend::Place;
using vls::backend::PlaceEchoes;

struct Step {
    bool asked;  // else: the screen shows it
    Place place;
    bool outside;  // what a shown place is taken for
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    Place held;
};

constexpr Place kA{10, 10, 100, 80};
constexpr Place kB{20, 15, 100, 80};
constexpr Place kC{30, 20, 100, 80};
constexpr Place kWm{200, 150, 100, 80};

TEST(PlaceEchoes, PlacesPassedOnTheWayAreOursAndOthersAreTheDesktops)
{
    const std::vector<Case> cases = {
        {"each shown as asked", {{true, kA, false}, {false, kA, false}, {true, kB, false}, {false, kB, false}}, kB},
        {"a drag ahead of the screen",
         {{true, kA, false}, {true, kB, false}, {true, kC, false}, {false, kA, false}, {false, kB, false},
          {false, kC, false}},
         kC},
        {"a late place after the last one", {{true, kA, false}, {true, kB, false}, {false, kB, false}, {false, kA, true}},
         kA},
        {"moved by the window manager", {{true, kA, false}, {false, kWm, true}, {false, kWm, false}}, kWm},
        {"sized by the window manager", {{true, kA, false}, {false, Place{10, 10, 300, 200}, true}},
         Place{10, 10, 300, 200}},
        {"moved back where we once asked", {{true, kA, false}, {false, kA, false}, {false, kWm, true}, {false, kA, true}},
         kA},
        {"our move after the desktop's", {{true, kA, false}, {false, kWm, true}, {true, kB, false}, {false, kB, false}},
         kB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceEchoes echoes;
        int i = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(i++);
            if (s.asked)
                echoes.Asked(s.place);
            else
                EXPECT_EQ(echoes.Outside(s.place), s.outside);
        }
        EXPECT_EQ(echoes.Held(), c.held);
    }
}

TEST(PlaceEchoes, AManagerThatKeepsNoneOfOurPlacesKeepsTheListShort)
{
    PlaceEchoes echoes;
    for (int i = 0; i < 10000; ++i)
        echoes.Asked(Place{i, 0, 10, 10});
    // The oldest asks are forgotten: seen now, such a place is the desktop's.
    EXPECT_TRUE(echoes.Outside(Place{0, 0, 10, 10}));
    EXPECT_FALSE(echoes.Outside(Place{0, 0, 10, 10}));
}

}  // namespace
