/*
 * Checks how Windows names become Linux paths. MapPath matches each part against the disk ignoring
 * case, keeps parts that don't exist as written, lets an existing extensionless file answer to a
 * ".exe" name, and sends a drive letter through the link of that name in the config folder's
 * drives folder. A letter with no link, or with one that leads nowhere, gives no path and
 * ERROR_PATH_NOT_FOUND. The later tests check how ConfigFolder and RuntimeFolder follow
 * environment variables. Each test puts back the working folder or the variables it changes, since
 * both are shared by the whole process.
 */
#include "platform/win32/kernel/paths.h"

#include "platform/win32/kernel/last_error.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using vls::win32::MapPath;

// A working folder and a drive c: inside a private config folder.
class PathMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = get_current_dir_name();
        work_.write("Data/Scenes/Intro.Scene", "x");
        // An extensionless file, which "vls.exe" must reach.
        work_.write("Data/vls", "program");
        work_.write("Data/Setup.EXE", "setup");
        disc_.write("Resource.001", "archive");
        disc_.write("Movies/A.bik", "clip");
        std::filesystem::create_directories(config_.path() / "drives");
        // c: leads to disc_, and MapPath's results keep the link's own path.
        std::filesystem::create_directory_symlink(disc_.path(), config_.path() / "drives" / "c:");
        // Changes folder last, so that relative cases resolve inside work_.
        ASSERT_EQ(chdir(work_.path().c_str()), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(previous_), 0);
        free(previous_);
    }

    // Builds the expected path through the drive link, not through the folder it points at.
    std::string Disc(const std::string& rest) const { return (config_.path() / "drives" / "c:").string() + rest; }

    vls::test::ScopedConfig config_;
    vls::test::TempDir work_;
    vls::test::TempDir disc_;
    char* previous_ = nullptr;
};

TEST_F(PathMapping, ResolvesNamesAsWindowsWould)
{
    // Each case pairs a Windows name with the expected path relative to work_. In
    // ".\\Data\\.\\Scenes\\..\\Scenes\\intro.scene" the "." parts drop out and "Scenes\\.."
    // cancels out, which leaves Data/Scenes/Intro.Scene.
    const struct {
        const char* windows;
        std::string linux;
    } cases[] = {
        {"data\\scenes\\intro.scene", "Data/Scenes/Intro.Scene"},
        {"DATA/SCENES/INTRO.SCENE", "Data/Scenes/Intro.Scene"},
        {".\\Data\\.\\Scenes\\..\\Scenes\\intro.scene", "Data/Scenes/Intro.Scene"},
        {"data\\\\scenes\\intro.scene", "Data/Scenes/Intro.Scene"},
        {"data\\scenes\\new.sav", "Data/Scenes/new.sav"},          // to be created: kept as written
        {"data\\nothing\\Deeper\\File", "Data/nothing/Deeper/File"}, // below a missing folder
        {"data\\vls.exe", "Data/vls"},                            // the ".exe" alias
        {"data\\VLS.EXE", "Data/vls"},
        {"data\\setup.exe", "Data/Setup.EXE"},                    // a real ".exe" wins
        {"data\\other.exe", "Data/other.exe"},
        {"..\\x", "../x"},                                        // relative names may leave the folder
        {".", "."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapPath(c.windows), c.linux) << c.windows;
}

TEST_F(PathMapping, DriveRootsGoThroughTheConfigLinks)
{
    EXPECT_EQ(MapPath("C:\\resource.001"), Disc("/Resource.001"));
    EXPECT_EQ(MapPath("c:\\movies\\a.BIK"), Disc("/Movies/A.bik"));
    // A bare "c:" maps to the link itself, with nothing added.
    EXPECT_EQ(MapPath("c:"), Disc(""));
    // ".." stops at the drive root.
    EXPECT_EQ(MapPath("c:\\..\\..\\resource.001"), Disc("/Resource.001"));
    // The three ".." parts stop at the drive root, so "etc\\passwd" ends up inside the drive as
    // Disc("/etc/passwd").
    EXPECT_EQ(MapPath("c:\\movies\\..\\..\\..\\etc\\passwd"), Disc("/etc/passwd"));
}

TEST_F(PathMapping, MissingDrivesAreNoPath)
{
    for (const char* name : {"d:\\resource.001", "z:\\x", "a:\\x", "b:\\"}) {
        // Last error is cleared first, so the check shows that MapPath set it.
        SetLastError(0);
        EXPECT_EQ(MapPath(name), std::nullopt) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << name;
    }
    EXPECT_EQ(MapPath(""), std::nullopt);
    // A drive link that points nowhere is no drive either.
    std::filesystem::create_symlink(work_.path() / "gone", config_.path() / "drives" / "e:");
    EXPECT_EQ(MapPath("e:\\x"), std::nullopt);
}

TEST_F(PathMapping, RootedNamesStartAtTheFileSystemRoot)
{
    const std::string inside = work_.path().string() + "/Data/vls";
    EXPECT_EQ(MapPath(vls::win32::ToWindowsPath(inside)), inside);
    // Dropping the first character leaves the ".." parts right after the root. ".." at the file
    // system root stays there, so the name still maps to `inside`.
    EXPECT_EQ(MapPath("\\..\\..\\" + vls::win32::ToWindowsPath(inside).substr(1)), inside);
}

// VEILSTRAND_CONFIG wins; without it XDG_CONFIG_HOME/veilstrand is used, and an empty
// XDG_CONFIG_HOME falls back to HOME/.config/veilstrand.
TEST(ConfigFolder, FollowsTheEnvironment)
{
    // Keeps the value together with whether it was set, so that an unset variable is unset again
    // instead of set to empty.
    const auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        return std::pair<std::string, bool>(value ? value : "", value != nullptr);
    };
    const auto restore = [](const char* name, const std::pair<std::string, bool>& value) {
        if (value.second)
            setenv(name, value.first.c_str(), 1);
        else
            unsetenv(name);
    };
    const auto config = keep("VEILSTRAND_CONFIG");
    const auto xdg = keep("XDG_CONFIG_HOME");
    const auto home = keep("HOME");

    setenv("VEILSTRAND_CONFIG", "/cfg/here", 1);
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(vls::win32::ConfigFolder(), "/cfg/here");
    unsetenv("VEILSTRAND_CONFIG");
    EXPECT_EQ(vls::win32::ConfigFolder(), "/xdg/veilstrand");
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(vls::win32::ConfigFolder(), "/home/player/.config/veilstrand");

    restore("VEILSTRAND_CONFIG", config);
    restore("XDG_CONFIG_HOME", xdg);
    restore("HOME", home);
}

} // namespace

namespace {

TEST(RuntimeFolder, IsPrivateAndRefusesANameTakenByALink)
{
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    const char* oldConfig = std::getenv("VEILSTRAND_CONFIG");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    // Unset so that the top runtime folder itself is checked first.
    unsetenv("VEILSTRAND_CONFIG");
    vls::test::TempDir base;
    setenv("XDG_RUNTIME_DIR", base.path().c_str(), 1);
    // The folder name carries the user id, e.g. veilstrand-1000 for uid 1000.
    const std::filesystem::path expected = base / ("veilstrand-" + std::to_string(getuid()));
    EXPECT_EQ(vls::win32::RuntimeFolder(), expected);
    // Only the owner may read, write or enter it (0700).
    EXPECT_EQ(std::filesystem::status(expected).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    // Each settings folder has a world of its own below it.
    std::filesystem::path first, second;
    {
        vls::test::ScopedConfig config;
        first = vls::win32::RuntimeFolder();
    }
    {
        vls::test::ScopedConfig config;
        second = vls::win32::RuntimeFolder();
    }
    EXPECT_EQ(first.parent_path(), expected);
    EXPECT_EQ(second.parent_path(), expected);
    EXPECT_NE(first, second);
    // VEILSTRAND_CONFIG is put back only if it was set before; otherwise it stays unset.
    if (oldConfig)
        setenv("VEILSTRAND_CONFIG", savedConfig.c_str(), 1);

    vls::test::TempDir other;
    vls::test::TempDir elsewhere;
    // A link that already takes the folder's name makes RuntimeFolder give an empty path instead
    // of following the link.
    std::filesystem::create_directory_symlink(elsewhere.path(), other / ("veilstrand-" + std::to_string(getuid())));
    setenv("XDG_RUNTIME_DIR", other.path().c_str(), 1);
    EXPECT_EQ(vls::win32::RuntimeFolder(), std::filesystem::path());
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

} // namespace

namespace {

// Environment variables put back as they were at the end of a test.
class KeptEnvironment {
public:
    // Records each name's value and whether it was set; the destructor restores them, unsetting
    // names that had no value.
    explicit KeptEnvironment(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            kept_.push_back({name, value ? value : "", value != nullptr});
        }
    }
    ~KeptEnvironment()
    {
        for (const Kept& k : kept_) {
            if (k.set)
                setenv(k.name, k.value.c_str(), 1);
            else
                unsetenv(k.name);
        }
    }

private:
    struct Kept {
        // Kept as a pointer, not a copy, so the string must outlive the object; the names passed
        // here are literals.
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Kept> kept_;
};

// Every spelling of one settings folder is settled to one name and gives
// one world of windows and mutexes; the default folder named outright is the
// default's world.
TEST(RuntimeFolder, OneSettingsFolderIsOneWorldHoweverItIsSpelled)
{
    const KeptEnvironment kept{"XDG_RUNTIME_DIR", "VEILSTRAND_CONFIG", "XDG_CONFIG_HOME"};
    // Freed at the end, after the working folder is restored.
    char* const previous = get_current_dir_name();
    vls::test::TempDir runtime, base;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // Made canonical so that `settings` can equal the settled name even if the temporary folder's
    // path runs through a link.
    const std::filesystem::path real = std::filesystem::canonical(base.path());
    std::filesystem::create_directories(real / "settings");
    std::filesystem::create_directories(real / "game");
    std::filesystem::create_directory_symlink(real / "settings", real / "link");
    ASSERT_EQ(chdir((real / "game").c_str()), 0);

    const std::string settings = (real / "settings").string();
    // Trailing and doubled slashes, names relative to "game", and links to the folder all name one
    // folder.
    const std::string spellings[] = {settings, settings + "/", settings + "//", "../settings", "./../settings/.",
        (real / "game" / ".." / "settings").string(), (real / "link").string(), "../link/"};
    setenv("VEILSTRAND_CONFIG", settings.c_str(), 1);
    const std::filesystem::path world = vls::win32::RuntimeFolder();
    ASSERT_FALSE(world.empty());
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        setenv("VEILSTRAND_CONFIG", spelling.c_str(), 1);
        EXPECT_EQ(vls::win32::RuntimeFolder(), world);
        // Rewrites VEILSTRAND_CONFIG to the single absolute, resolved name.
        vls::win32::SettleConfigFolder();
        EXPECT_EQ(std::string(std::getenv("VEILSTRAND_CONFIG")), settings);
    }

    // A folder not made yet, and a link that leads to no folder, keep their
    // names: absolute, and said as the user wrote them.
    const std::pair<std::string, std::string> kept_as_written[] = {
        {"../later/", (real / "later").string()},
        {"../gone", (real / "gone").string()},
    };
    // "gone" is a link to a "nowhere" that doesn't exist, and "later" isn't made at all.
    std::filesystem::create_symlink(real / "nowhere", real / "gone");
    for (const auto& [spelling, settled] : kept_as_written) {
        setenv("VEILSTRAND_CONFIG", spelling.c_str(), 1);
        vls::win32::SettleConfigFolder();
        // Both become absolute, but the link is not followed, so neither is the world of
        // `settings`.
        EXPECT_EQ(std::string(std::getenv("VEILSTRAND_CONFIG")), settled);
        EXPECT_NE(vls::win32::RuntimeFolder(), world);
    }

    // The default folder, named outright or not at all.
    setenv("XDG_CONFIG_HOME", real.c_str(), 1);
    std::filesystem::create_directories(real / "veilstrand");
    unsetenv("VEILSTRAND_CONFIG");
    const std::filesystem::path top = vls::win32::RuntimeFolder();
    // With no VEILSTRAND_CONFIG, the default's world is the top runtime folder itself, not a
    // folder below it.
    EXPECT_EQ(top, runtime / ("veilstrand-" + std::to_string(getuid())));
    setenv("VEILSTRAND_CONFIG", "../veilstrand/", 1);
    EXPECT_EQ(vls::win32::RuntimeFolder(), top);

    EXPECT_EQ(chdir(previous), 0);
    free(previous);
}

} // namespace
