// The fisherman's close-up played from outside: his whole face inside the
// close-up's picture with his oilskin hood round it on every side, and his
// mouth opening on the syllables of his own answer, shut while the player
// asks.
#include "tests/e2e/demo_run.h"
#include "tests/e2e/screenshot_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using vls::e2e::Blue;
using vls::e2e::DrivenProgram;
using vls::e2e::Green;
using vls::e2e::ReadScreenshot;
using vls::e2e::Red;
using vls::e2e::Screenshot;

// The close-up's picture on the screen.
constexpr int kLeft = 298, kTop = 216, kRight = 298 + 340, kBottom = 216 + 290;

// Colours as the harbour's light shows them: the oilskin's yellow (its
// shadowed rim too), his skin, and the dark inside of his mouth.
bool Oilskin(std::uint32_t p)
{
    const int r = Red(p), g = Green(p), b = Blue(p);
    return r >= 120 && b <= 60 && g * 100 >= r * 55 && g * 100 <= r * 80;
}
bool Skin(std::uint32_t p)
{
    const int r = Red(p), g = Green(p), b = Blue(p);
    return r >= 150 && g * 10 >= r * 5 && g * 10 <= r * 7 && b >= 50 && b * 2 <= r;
}
bool MouthInside(std::uint32_t p) { return Red(p) < 90 && Green(p) < 50 && Blue(p) < 50 && Red(p) > Green(p); }

// Where the close-up holds pixels of a kind.
vls::e2e::PixelBox Find(const Screenshot& shot, const std::function<bool(std::uint32_t)>& kind)
{
    return shot.Find(kLeft, kTop, kRight, kBottom, kind);
}

// The talk opened (his close-up shows while the choices wait), the first
// question chosen: the player asks for about a second, then the fisherman
// answers for about a second and a half. A picture every 100 ms through both.
constexpr int kShots = 26;
std::string TalkScript()
{
    std::string script = "step 500\nclick 435 520\nstep 3000\nscreenshot waiting.bmp\nclick 200 675\n";
    for (int i = 0; i < kShots; ++i)
        script += "step 100\nscreenshot talk" + std::to_string(i) + ".bmp\n";
    return script + vls::e2e::kSaveAndClose;
}

class VlsChatCloseUp : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        program_ = new DrivenProgram(VLS_PROGRAM_PATH);
        run_ = new vls::e2e::DemoRun(vls::e2e::PlayDemo(*program_, TalkScript()));
    }
    static void TearDownTestSuite()
    {
        delete run_;
        delete program_;
    }
    static Screenshot Shot(const std::string& name)
    {
        Screenshot shot = ReadScreenshot(program_->work / name);
        EXPECT_EQ(shot.error, "") << name;
        return shot;
    }
    static DrivenProgram* program_;
    static vls::e2e::DemoRun* run_;
};
DrivenProgram* VlsChatCloseUp::program_ = nullptr;
vls::e2e::DemoRun* VlsChatCloseUp::run_ = nullptr;

TEST_F(VlsChatCloseUp, HisWholeFaceShowsWithTheHoodRoundIt)
{
    vls::e2e::ExpectOrderlyRun(*run_);
    const Screenshot shot = Shot("waiting.bmp");
    ASSERT_EQ(shot.error, "");
    const vls::e2e::PixelBox face = Find(shot, Skin);
    ASSERT_GT(face.pixels, 150 * 150) << "his face, large in the picture";
    // Whole: his skin stops well inside the picture on every side.
    EXPECT_GE(face.left - kLeft, 30);
    EXPECT_GE(kRight - face.right, 30);
    EXPECT_GE(face.top - kTop, 20);
    EXPECT_GE(kBottom - face.bottom, 20);
    // Framed: the hood fills the picture above, below and either side of it.
    const struct {
        const char* side;
        int left, top, right, bottom;
    } around[] = {
        {"above", face.left, kTop, face.right, face.top},
        {"below", face.left, face.bottom, face.right, kBottom},
        {"left", kLeft, kTop, face.left, kBottom},
        {"right", face.right, kTop, kRight, kBottom},
    };
    for (const auto& band : around) {
        const int area = (band.right - band.left) * (band.bottom - band.top);
        EXPECT_GT(shot.Count(band.left, band.top, band.right, band.bottom, Oilskin), area * 95 / 100) << band.side;
    }
    // His blue eyes in the upper half of his face, his mouth shut.
    const int middle = (face.top + face.bottom) / 2;
    EXPECT_GT(shot.Count(face.left, face.top, face.right, middle, [](std::uint32_t p) { return Blue(p) > Red(p) + 40; }),
              300);
    EXPECT_EQ(Find(shot, MouthInside).pixels, 0);
}

TEST_F(VlsChatCloseUp, HisMouthOpensOnTheSyllablesOfHisOwnLinesOnly)
{
    vls::e2e::ExpectOrderlyRun(*run_);
    const vls::e2e::PixelBox face = Find(Shot("waiting.bmp"), Skin);
    // While the player asks (the first second) the fisherman listens.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Find(Shot("talk" + std::to_string(i) + ".bmp"), MouthInside).pixels, 0) << "talk" << i;
    // While he answers his mouth opens and shuts with his syllables: open
    // wide on some pictures, shut on others between them, and always in the
    // lower part of his face, between his lips.
    int open = 0, wide = 0, shutBetween = 0;
    for (int i = 9; i < kShots; ++i) {
        const vls::e2e::PixelBox mouth = Find(Shot("talk" + std::to_string(i) + ".bmp"), MouthInside);
        if (mouth.pixels == 0) {
            shutBetween += open > 0 && i < kShots - 4 ? 1 : 0;
            continue;
        }
        ++open;
        wide += mouth.pixels > 1000 ? 1 : 0;
        EXPECT_GT(mouth.top, face.top + (face.bottom - face.top) * 2 / 3) << "talk" << i;
        EXPECT_LT(mouth.bottom, face.bottom) << "talk" << i;
        EXPECT_GT(mouth.left, face.left) << "talk" << i;
        EXPECT_LT(mouth.right, face.right) << "talk" << i;
    }
    EXPECT_GE(open, 4);
    EXPECT_GE(wide, 2);
    EXPECT_GE(shutBetween, 1) << "the mouth shuts between his words";
}

} // namespace
