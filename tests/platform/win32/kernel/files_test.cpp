/*
 * Runs the Win32-style file calls against a fresh temporary folder that is made the working folder
 * for each test, so every relative name lands in it. The tests use backslashes and any letter
 * case, and on failure they check the code GetLastError reports as well as the result. A drive
 * letter resolves only once a link with its name exists in the drives folder under the config
 * folder. FindAll walks a FindFirstFileA/FindNextFileA search to its end and closes it. The last
 * test checks the wildcard matcher directly.
 */
#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/find_file.h"
#include "platform/win32/kernel/handles.h"
#include "platform/win32/kernel/last_error.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Moves into dir_ before each test and back after it, so names such as "Report.log" are made
// inside the temporary folder and nothing is left in the folder the tests were started from.
class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        // get_current_dir_name returns a malloc'd buffer, which TearDown frees.
        previous_ = get_current_dir_name();
        // ASSERT in SetUp stops the test if the folder can't be entered, rather than letting it
        // write into the old folder.
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the process has left dir_ before dir_
        // goes away.
        EXPECT_EQ(chdir(previous_), 0);
        free(previous_);
    }

    // Members are destroyed in reverse order, so dir_ goes first and config_ outlives it.
    vls::test::ScopedConfig config_;
    vls::test::TempDir dir_;
    char* previous_ = nullptr;
};

TEST_F(Files, CreateWriteSeekRead)
{
    // 15 bytes: "Please return" is 13 characters, plus CR and LF.
    HANDLE file = CreateFileA("Report.log", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "Please return\r\n", 15, &written, nullptr));
    EXPECT_EQ(written, 15u);
    ASSERT_TRUE(CloseHandle(file));
    // A second close of the same handle is expected to fail and set ERROR_INVALID_HANDLE.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // The upper-case name must find "Report.log", because lookup ignores letter case.
    file = CreateFileA("REPORT.LOG", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 15u);
    // Seeking to 7 skips "Please ", so the read that follows returns the last 15 - 7 = 8 bytes.
    EXPECT_EQ(SetFilePointer(file, 7, nullptr, FILE_BEGIN), 7u);
    char bytes[32] = {};
    DWORD read = 0;
    // Asks for 32 bytes but gets 8, because the read stops at the end of the file.
    ASSERT_TRUE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
    EXPECT_EQ(std::string(bytes, read), "return\r\n");
    ASSERT_TRUE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
    EXPECT_EQ(read, 0u); // end of file is success with nothing read
    // The position is 15 after reading to the end, so 15 - 20 = -5 is refused and the position is
    // left as it was.
    EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    FILETIME lastWrite{};
    EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &lastWrite));
    // FILETIME counts 100 ns steps, so its high word stays zero only for the first 2^32 steps
    // (about 429 seconds); a nonzero high word shows that a real time was filled in.
    EXPECT_NE(lastWrite.dwHighDateTime, 0u);
    CloseHandle(file);
}

TEST_F(Files, CreationDispositions)
{
    // A missing file in a folder that exists is FILE_NOT_FOUND, while a missing folder on the way
    // (next call) is PATH_NOT_FOUND.
    EXPECT_EQ(CreateFileA("none", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(CreateFileA("nofolder\\none", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    HANDLE file = CreateFileA("a", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // "A" matches the existing "a" when case is ignored, so CREATE_NEW refuses it.
    EXPECT_EQ(CreateFileA("A", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // OPEN_ALWAYS succeeds on an existing file but still sets ERROR_ALREADY_EXISTS to say that it
    // opened rather than created.
    file = CreateFileA("A", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(file);
    // No link named q: exists under the config folder, so the whole path is not found.
    EXPECT_EQ(CreateFileA("q:\\a", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, CopyDeleteMove)
{
    // dir_.write makes the Saves folder along with the file.
    dir_.write("Saves/lastgame", "state");
    // The source and the target folder are named in a case other than the one on disk.
    EXPECT_TRUE(CopyFileA("saves\\LASTGAME", "saves\\slot1.savegame", FALSE));
    EXPECT_EQ(dir_.read("Saves/slot1.savegame"), "state");
    dir_.write("Saves/lastgame", "newer");
    // Fail-if-exists sees slot1.savegame even though the target is spelled in another case.
    EXPECT_FALSE(CopyFileA("saves\\lastgame", "saves\\SLOT1.savegame", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_TRUE(CopyFileA("saves\\lastgame", "saves\\SLOT1.savegame", FALSE)); // overwrites the existing entry
    EXPECT_EQ(dir_.read("Saves/slot1.savegame"), "newer");
    EXPECT_FALSE(CopyFileA("saves\\missing", "saves\\x", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFileA("saves\\lastgame", "nofolder\\x", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // No temporary copies are left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "Saves"), {}), 2);

    // Without a replace flag, MoveFileA refuses an existing target with ERROR_ALREADY_EXISTS, not
    // the ERROR_FILE_EXISTS that CopyFileA gives.
    EXPECT_FALSE(MoveFileA("saves\\lastgame", "saves\\slot1.savegame"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileA("saves\\lastgame", "saves\\moved"));
    // The replace flag puts "newer" (which came through "moved") in place of the old
    // slot1.savegame.
    EXPECT_TRUE(MoveFileExA("saves\\moved", "saves\\slot1.savegame", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(dir_.read("Saves/slot1.savegame"), "newer");

    // Deleting by a name in mixed case finds the file, and a second delete (next call) then finds
    // nothing.
    EXPECT_TRUE(DeleteFileA("SAVES\\Slot1.SaveGame"));
    EXPECT_FALSE(DeleteFileA("saves\\slot1.savegame"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // DeleteFileA on a folder is refused as access denied rather than not found.
    EXPECT_FALSE(DeleteFileA("saves"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A copy in steps reports its progress piece by piece, and a stop asked by
// the routine or through the cancel flag, before or inside the file, leaves
// the target as it was and no piece of the copy.
TEST_F(Files, ACopyInStepsStopsWhereItIsAskedAndLeavesNoPiece)
{
    // 300 KiB, so the copy takes more than one piece, and the uncancelled run can expect at least
    // three calls to the routine.
    const std::string bytes(300 * 1024, 'x');
    dir_.write("disc/resource.001", bytes);
    // The old target must survive every stopped copy unchanged.
    dir_.write("game/resource.001", "old");
    // Shared with the routine through its data pointer. answerAt counts calls from 1, so answerAt
    // 3 lets two calls continue and makes the third return `answer`.
    struct Watch {
        DWORD answerAt = 0;  // the call that answers `answer`; 0: none
        DWORD answer = PROGRESS_CONTINUE;
        std::vector<std::pair<LONGLONG, DWORD>> calls;  // bytes copied, reason
    };
    // A lambda with no captures converts to the plain function pointer LPPROGRESS_ROUTINE, which
    // is why its state comes only through `data`.
    const LPPROGRESS_ROUTINE routine = [](LARGE_INTEGER total, LARGE_INTEGER copied, LARGE_INTEGER, LARGE_INTEGER,
                                           DWORD, DWORD reason, HANDLE, HANDLE, LPVOID data) -> DWORD {
        auto& watch = *static_cast<Watch*>(data);
        EXPECT_EQ(total.QuadPart, 300 * 1024);
        watch.calls.push_back({copied.QuadPart, reason});
        // calls.size() is read after the push, so it is this call's 1-based number.
        return watch.calls.size() == watch.answerAt ? watch.answer : PROGRESS_CONTINUE;
    };
    // A count of 1 means that only resource.001 is in "game", with no partly written copy beside
    // it.
    const auto pieces = [&] { return std::distance(std::filesystem::directory_iterator(dir_ / "game"), {}); };

    struct Stop {
        const char* what;
        DWORD answerAt, answer;
        BOOL cancelled;
        size_t calls;
    };
    // The last field is the number of routine calls expected. When the cancel flag is already TRUE
    // the copy stops before the routine is called even once, hence 0.
    for (const Stop& stop : {Stop{"cancelled before the first byte", 1, PROGRESS_CANCEL, FALSE, 1},
             Stop{"cancelled inside", 3, PROGRESS_CANCEL, FALSE, 3}, Stop{"stopped inside", 2, PROGRESS_STOP, FALSE, 2},
             Stop{"the flag set", 0, PROGRESS_CONTINUE, TRUE, 0}}) {
        SCOPED_TRACE(stop.what);
        Watch watch{stop.answerAt, stop.answer, {}};
        BOOL cancel = stop.cancelled;
        // Each kind of stop, PROGRESS_STOP included, ends in failure with ERROR_REQUEST_ABORTED.
        EXPECT_FALSE(CopyFileExA("disc\\resource.001", "game\\resource.001", routine, &watch, &cancel, 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_REQUEST_ABORTED));
        EXPECT_EQ(watch.calls.size(), stop.calls);
        EXPECT_EQ(dir_.read("game/resource.001"), "old");
        EXPECT_EQ(pieces(), 1);
    }

    // Uncancelled: one call before the first byte, one after each piece.
    Watch watch;
    // A null cancel pointer is allowed and means no flag.
    ASSERT_TRUE(CopyFileExA("disc\\resource.001", "game\\resource.001", routine, &watch, nullptr, 0));
    EXPECT_EQ(dir_.read("game/resource.001"), bytes);
    ASSERT_GE(watch.calls.size(), 3u);
    // The first call reports 0 bytes copied with CALLBACK_STREAM_SWITCH, and the last reports the
    // full 307200 bytes with CALLBACK_CHUNK_FINISHED.
    EXPECT_EQ(watch.calls.front(), std::make_pair(LONGLONG{0}, CALLBACK_STREAM_SWITCH));
    EXPECT_EQ(watch.calls.back(), std::make_pair(LONGLONG{300 * 1024}, CALLBACK_CHUNK_FINISHED));
    // Pairs sort by byte count first, so a sorted list shows that the count never goes back.
    EXPECT_TRUE(std::is_sorted(watch.calls.begin(), watch.calls.end()));

    // A quiet answer is the routine's last call.
    Watch quiet{1, PROGRESS_QUIET, {}};
    // PROGRESS_QUIET on the first call lets the copy finish, and the routine is not called again.
    EXPECT_TRUE(CopyFileExA("disc\\resource.001", "game\\resource.002", routine, &quiet, nullptr,
        COPY_FILE_FAIL_IF_EXISTS));
    EXPECT_EQ(quiet.calls.size(), 1u);
    // The quiet copy really made resource.002, so fail-if-exists now refuses it.
    EXPECT_FALSE(CopyFileExA("disc\\resource.001", "game\\resource.002", nullptr, nullptr, nullptr,
        COPY_FILE_FAIL_IF_EXISTS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

TEST_F(Files, FoldersAttributesAndFreeSpace)
{
    EXPECT_TRUE(CreateDirectoryA("Install", nullptr));
    // "install" names the same folder as "Install" once case is ignored.
    EXPECT_FALSE(CreateDirectoryA("install", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Folders on the way are not made: with "a" missing, the call fails as path not found.
    EXPECT_FALSE(CreateDirectoryA("a\\b\\c", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA("install") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    dir_.write("Install/file", "1");
    EXPECT_EQ(GetFileAttributesA("install\\FILE") & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesA("install\\none"), INVALID_FILE_ATTRIBUTES);
    // A folder that still holds "file" can't be removed.
    EXPECT_FALSE(RemoveDirectoryA("install"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));

    ULARGE_INTEGER available{}, total{}, free{};
    // The space is asked for through a folder name that ends in a backslash.
    ASSERT_TRUE(GetDiskFreeSpaceExA("install\\", &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(available.QuadPart, total.QuadPart);
    // m: fails until the link below gives it a target.
    EXPECT_FALSE(GetDiskFreeSpaceExA("m:\\", &available, &total, &free));
    std::filesystem::create_directories(config_.path() / "drives");
    // The link is named in lower case, yet "M:\\" finds it.
    std::filesystem::create_directory_symlink(dir_.path(), config_.path() / "drives" / "m:");
    EXPECT_TRUE(GetDiskFreeSpaceExA("M:\\", &available, nullptr, nullptr));
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    EXPECT_TRUE(GetDiskFreeSpaceA("m:\\", &sectors, &bytes, &freeClusters, &clusters));
    // The test expects a fixed 512 bytes per sector.
    EXPECT_EQ(bytes, 512u);
    EXPECT_GT(clusters, 0u);
}

// Collects the names a search returns, in the order returned; when nothing matches, FindFirstFileA
// returns no handle, so there is nothing to close and the list is empty.
std::vector<std::string> FindAll(const char* pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern, &data);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.emplace_back(data.cFileName);
    while (FindNextFileA(search, &data));
    // The loop ends only when FindNextFileA fails, and the test expects the reason to be that no
    // files are left rather than some other error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    return names;
}

TEST_F(Files, FindFilesByWildcard)
{
    dir_.write("SaveGames/b.savegame", "12345");
    dir_.write("SaveGames/A.SAVEGAME", "1");
    dir_.write("SaveGames/c.demogame", "1");
    dir_.write("SaveGames/noext", "1");
    // A folder whose name matches the pattern is found like a file.
    std::filesystem::create_directory(dir_ / "SaveGames" / "sub.savegame");

    using Names = std::vector<std::string>;
    // The leading ".\\" is accepted. "A.SAVEGAME" matches "*.savegame" even though its case
    // differs.
    EXPECT_EQ(FindAll(".\\savegames\\*.savegame"), (Names{"A.SAVEGAME", "b.savegame", "sub.savegame"}));
    EXPECT_EQ(FindAll("savegames\\?.demogame"), (Names{"c.demogame"}));
    // "*.*" also matches "noext", which has no dot, and it lists "." and "..".
    EXPECT_EQ(FindAll("savegames\\*.*"), (Names{".", "..", "A.SAVEGAME", "b.savegame", "c.demogame", "noext", "sub.savegame"}));
    EXPECT_EQ(FindAll("savegames\\NOEXT"), (Names{"noext"})); // how long names are looked up
    EXPECT_EQ(FindAll("savegames\\*.image"), Names{});

    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA("savegames\\b.*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(search);
    search = FindFirstFileA("savegames\\sub.*", &data);
    // The search result is not checked here; only the attributes filled in for the sub.savegame
    // folder are.
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(search);

    EXPECT_EQ(FindFirstFileA("savegames\\*.image", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA("nothere\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // FindClose returns FALSE for INVALID_HANDLE_VALUE.
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST(Wildcard, MatchesWindowsPatterns)
{
    // Windows rules: "*.*" matches a name with no dot, "*" may match nothing ("a*" matches "a"),
    // "?" needs exactly one character ("a?c" does not match "ac"), case is ignored, and an empty
    // pattern matches nothing.
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything", true},      {"*.*", "noext", true},         {"*.savegame", "x.SaveGame", true},
        {"*.savegame", "x.savegame.bak", false}, {"a?c", "abc", true}, {"a?c", "ac", false},
        {"*b*", "abc", true},         {"*.b", "a.b.b", true},         {"abc", "ABC", true},
        {"", "a", false},             {"a*", "a", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vls::win32::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

} // namespace
