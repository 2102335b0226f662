/*
 * Checks the demo data that tools::WriteDemoData produces by reading it back as the engine does:
 * through cKestruneFileSystem from a working folder that holds the written files, through the
 * model library for .gr2 files, and through the script and image parsers for the project entry.
 * The data is written once per suite into a temp folder. Each fixture switches the working folder
 * there and back, and installs a QuietLink that counts engine errors. Two tests without the
 * fixture check the popreg insertion in script text, and check that the demo floor camera's depth
 * map agrees with its Unproject and Project.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/engine_link.h"
#include "engine/base/kestrune_file_system.h"
#include "engine/render/image_format.h"
#include "engine/script/script_format.h"
#include "platform/granny/granny.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo_data.h"
#include "tools/demo/demo_floor.h"
#include "tools/demo/demo_script_text.h"

namespace vls::test {
namespace {

// Size of the project entry's fixed header; the script stream starts this many bytes in.
constexpr std::size_t kProjectHeaderSize = 10076;

// While it lives it is the engine's link; each Error call only adds to errors, so a test can count
// them.
class QuietLink : public cKestruneEngineLink {
public:
    QuietLink() { SetEngineLink(this); }
    ~QuietLink() override { SetEngineLink(nullptr); }
    char* GetErrorText() override { return text_; }
    // Every error is answered with 0, and its arguments are ignored.
    int Error(const char*, const char*, int) override
    {
        ++errors;
        return 0;
    }
    DynArray<cKestruneScript*>& GetLiveScripts() override { return scripts_; }

    int errors = 0;

private:
    char text_[kErrorTextSize] = {};
    DynArray<cKestruneScript*> scripts_;
};

// The demo data written once into a temp folder, which is the working folder
// while a test runs (the file system finds "resource.map" there).
class DemoDataTest : public ::testing::Test {
protected:
    // Runs once before the suite's tests. The folder, the report and the result are static and
    // shared, so a failed write shows up in each test's ASSERT on written_.
    static void SetUpTestSuite()
    {
        folder_ = new TempDir;
        std::string error;
        written_ = tools::WriteDemoData(folder_->path(), report_, error);
        error_ = error;
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    // previous_ is taken before the switch so that the destructor can go back to it.
    DemoDataTest() : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder_->path());
    }
    ~DemoDataTest() override { std::filesystem::current_path(previous_); }

    // The whole entry `name` as the engine reads it.
    std::vector<std::uint8_t> ReadEntry(cKestruneFileSystem& files, const char* name)
    {
        // A slot of 0 or less means the entry was not found; the failure is recorded and an empty
        // vector comes back.
        const std::int32_t slot = files.Open(name);
        EXPECT_GT(slot, 0) << name;
        if (slot <= 0)
            return {};
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(files.GetSize(slot)));
        // The test expects Read to return 0 when the whole entry was read.
        EXPECT_EQ(files.Read(slot, bytes.data(), static_cast<std::int32_t>(bytes.size())), 0) << name;
        files.Close(slot);
        return bytes;
    }

    static inline TempDir* folder_ = nullptr;
    static inline tools::DemoReport report_;
    static inline bool written_ = false;
    static inline std::string error_;
    QuietLink link_;
    std::filesystem::path previous_;
};

TEST_F(DemoDataTest, EveryPackedResourceOpensThroughTheFileSystem)
{
    ASSERT_TRUE(written_) << error_;
    cKestruneFileSystem files;
    ASSERT_EQ(files.ready, 1);
    // The entry count matches the number of names the writer reports packing, and each of those
    // names must exist and be non-empty.
    EXPECT_EQ(files.count, static_cast<std::int32_t>(report_.packed.size()));
    for (const std::string& name : report_.packed) {
        EXPECT_EQ(files.Exists(name.c_str()), 1) << name;
        EXPECT_FALSE(ReadEntry(files, name.c_str()).empty()) << name;
    }
    EXPECT_EQ(link_.errors, 0);
    // These sounds are read from the folder directly, and each must be larger than 44 bytes.
    for (const char* sound : {"launcher.mus", "launcher.sn1", "launcher.sn2"})
        EXPECT_GT(std::filesystem::file_size(folder_->path() / sound), 44u) << sound;
}

TEST_F(DemoDataTest, ProjectHoldsHeaderScriptAndEveryCursorTheEngineUses)
{
    ASSERT_TRUE(written_) << error_;
    cKestruneFileSystem files;
    const std::vector<std::uint8_t> project = ReadEntry(files, "project");
    ASSERT_GT(project.size(), kProjectHeaderSize);
    // The header starts with the project's name as a NUL-terminated string.
    EXPECT_STREQ(reinterpret_cast<const char*>(project.data()), "Veilstrand Demo");
    // Up to cursor 13, the exit's: the menu's 10 and the dialogue's 12 among them.
    constexpr std::size_t kCursors = 14;
    // Byte 128 of the header holds the number of cursors.
    ASSERT_EQ(project[128], kCursors);

    ScriptStream script;
    // After the header come the script stream and then the cursor images, back to back.
    const std::uint8_t* rest = project.data() + kProjectHeaderSize;
    const std::size_t restSize = project.size() - kProjectHeaderSize;
    ASSERT_TRUE(ParseScriptStream(rest, restSize, script));
    ASSERT_FALSE(script.functions.empty());
    EXPECT_EQ(script.code.back(), kOpEnd);
    // The parsed stream's length is found by encoding it again, which takes encoding to give back
    // the same bytes that were parsed.
    const std::size_t scriptSize = EncodeScriptStream(script).size();
    ASSERT_LE(scriptSize + kImageHeaderSize, restSize);

    // Only the first cursor's header is parsed. The rest are checked by size: 14 cursors, each a
    // header plus 16*16*4 = 1024 bytes.
    KestruneImageHeader cursor;
    ParseImageHeader(rest + scriptSize, cursor);
    EXPECT_EQ(cursor.width, 16u);
    EXPECT_EQ(cursor.height, 16u);
    EXPECT_EQ(cursor.frameCount, 1u);
    // The cursors are the last thing in the file: 4 bytes a pixel with alpha.
    EXPECT_EQ(restSize - scriptSize, kCursors * (kImageHeaderSize + 16u * 16u * 4u));
}

TEST_F(DemoDataTest, ModelsLoadThroughTheModelLibrary)
{
    ASSERT_TRUE(written_) << error_;
    cKestruneFileSystem files;
    struct Expectation {
        const char* name;
        bool model;
        bool animation;
    };
    // model requires at least one model and animation at least one animation. The lantern is not
    // checked for animations, and the walk and idle files are not checked for models.
    for (const Expectation& e : {Expectation{"figure.gr2", true, true}, Expectation{"figure_walk.gr2", false, true},
                                 Expectation{"figure_idle.gr2", false, true}, Expectation{"fisherman.gr2", true, true},
                                 Expectation{"fisherman_idle.gr2", false, true}, Expectation{"lantern.gr2", true, false}}) {
        const std::vector<std::uint8_t> bytes = ReadEntry(files, e.name);
        granny_file* file = GrannyReadEntireFileFromMemory(static_cast<granny_int32>(bytes.size()), bytes.data());
        ASSERT_NE(file, nullptr) << e.name;
        const granny_file_info* info = GrannyGetFileInfo(file);
        ASSERT_NE(info, nullptr) << e.name;
        if (e.model) {
            EXPECT_GE(info->ModelCount, 1) << e.name;
        }
        if (e.animation) {
            EXPECT_GE(info->AnimationCount, 1) << e.name;
        }
        GrannyFreeFile(file);
    }
}

TEST_F(DemoDataTest, MenuAreasComeFromUiInfoAndFitTheirPictures)
{
    ASSERT_TRUE(written_) << error_;
    cKestruneFileSystem files;
    const std::vector<std::uint8_t> info = ReadEntry(files, "ui_info");
    const std::string text(info.begin(), info.end());
    const char* const keys[] = {"MENU_MAIN_NEWGAME",    "MENU_MAIN_QUIT",       "MENU_OPT_VOLMM",
                                "MENU_OPT_VOLCS",       "MENU_SAVEGAME_WINDOW", "MENU_SAVEGAME_RARROW",
                                "MENU_SAVEGAME_MOOFS",  "MENU_SAVEGAME_EDITFIELD"};
    for (const char* key : keys) {
        // A key matches only at the start of a line and before a space, so it is not found inside
        // a longer key.
        const std::size_t at = text.find(std::string("\n") + key + " ");
        ASSERT_NE(at, std::string::npos) << key;
        int left = -1, top = -1, right = -1, bottom = -1;
        // The numbers begin past the newline, the key and the space, at at + strlen(key) + 2. For
        // MENU_MAIN_QUIT (14 characters) that is 16 past the newline.
        ASSERT_EQ(std::sscanf(text.c_str() + at + std::strlen(key) + 2, "%d,%d,%d,%d", &left, &top, &right, &bottom), 4)
            << key;
        EXPECT_LT(left, right) << key;
        EXPECT_LT(top, bottom) << key;
        // Right and bottom edges may not pass 512.
        EXPECT_LE(right, 512) << key;
        EXPECT_LE(bottom, 512) << key;
    }
    // The allowed-keys entry only has to be present; its value is not parsed.
    EXPECT_NE(text.find("MENU_SAVEGAME_ALLOWEDKEYS "), std::string::npos);
    for (const char* picture : {"menu_main.image", "menu_confirm.image", "menu_options_slider.image",
                                "menu_interference.image", "generic_ui_close_menu.wav"})
        EXPECT_EQ(files.Exists(picture), 1) << picture;
}

TEST(DemoScriptText, UnusedIntResultsAreTakenOffTheStack)
{
    // a's callsite ends in int and b's in object. The expected output adds popreg after each call
    // of a, whether marked - or pc, and none after the call of b.
    const std::string source = "callsite a cX__A 1 int\ncallsite b cX__B 0 object\nfunc f\n native - a\n native pc a\n"
                               " native - b\n assign\n ret\n";
    EXPECT_EQ(tools::DropIntResults(source),
              "callsite a cX__A 1 int\ncallsite b cX__B 0 object\nfunc f\n native - a\n popreg\n native pc a\n"
              " popreg\n native - b\n assign\n ret\n");
}

TEST(DemoFloor, TheDepthMapAndTheFloorPointsComeFromOneCamera)
{
    // The checks below show what the arguments do: the middle column lands on floor x = 2, and a
    // point at height 3 projects onto row 220, the horizon.
    const tools::DemoFloorCamera camera(2.0f, 3.0f, 220.0f);
    tools::ViewDescription view;
    camera.FillDepthMap(view);
    ASSERT_EQ(view.mapWidth, 1024u);
    ASSERT_EQ(view.mapHeight, 512u);
    tools::FloorPoint floor{};
    // Row 219 lies above the horizon row 220, so it has no floor point and the depth map holds -1
    // there.
    EXPECT_FALSE(camera.Unproject({512, 219}, floor)) << "above the horizon there is no floor";
    EXPECT_EQ(view.depths[219 * 1024 + 512], -1.0f);
    float previous = 1e9f;
    // The rows are taken downwards from the horizon, and each must unproject to a nearer floor
    // point than the one before.
    for (const float row : {240.0f, 300.0f, 400.0f, 511.0f}) {
        ASSERT_TRUE(camera.Unproject({512, row}, floor));
        EXPECT_NEAR(floor.x, 2.0f, 1e-4f) << "the middle column looks straight ahead";
        EXPECT_LT(floor.z, previous) << "lower rows are nearer";
        previous = floor.z;
        // Looking down, a floor point's distance along the view is a little
        // more than its z.
        const float depth = view.depths[static_cast<std::size_t>(row) * 1024 + 512];
        EXPECT_GT(depth, floor.z);
        EXPECT_LT(depth, floor.z * 1.1f);
        // Column 0 must equal column 512, so depth depends only on the row.
        EXPECT_EQ(depth, view.depths[static_cast<std::size_t>(row) * 1024]) << "one distance a row";
    }
    tools::FloorPoint left{}, right{};
    ASSERT_TRUE(camera.Unproject({0, 400}, left));
    ASSERT_TRUE(camera.Unproject({1023, 400}, right));
    // The columns left and right of the middle land on either side of x = 2.
    EXPECT_LT(left.x, 2.0f);
    EXPECT_GT(right.x, 2.0f);

    // Projecting goes back to the pixel a floor point was found under, and
    // a point raised over it shows higher up.
    for (const tools::BandPoint pixel : {tools::BandPoint{512, 300}, tools::BandPoint{100, 480}, tools::BandPoint{900, 250}}) {
        ASSERT_TRUE(camera.Unproject(pixel, floor));
        // At height 0 the projection must land within 0.05 px of the pixel. At height 1 it must be
        // more than 5 rows higher.
        const tools::BandPoint back = camera.Project(floor, 0.0f);
        EXPECT_NEAR(back.x, pixel.x, 0.05f);
        EXPECT_NEAR(back.y, pixel.y, 0.05f);
        const tools::BandPoint raised = camera.Project(floor, 1.0f);
        EXPECT_LT(raised.y, pixel.y - 5.0f) << pixel.x << "," << pixel.y;
    }
    // At x = -4 and height 3, the eye's height, the point stays on row 220 whether it is 5 or 50
    // away.
    for (const float z : {5.0f, 50.0f})
        EXPECT_NEAR(camera.Project({-4.0f, z}, 3.0f).y, 220.0f, 0.05f) << "a point at eye height lies on the horizon";
}

}  // namespace
}  // namespace vls::test
