// The datafile file system over folders built by the archive builder.

#include "engine/base/datafile_text_reader.h"
#include "engine/base/engine_link.h"
#include "engine/base/kestrune_file_system.h"
#include "platform/crt/crt_io.h"
#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/handles.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_builder.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace vls::test {
namespace {

// Records every report the engine files while it is alive, because it installs itself as the
// engine link on construction and removes itself on destruction.
class ReportLog : public cKestruneEngineLink {
public:
    struct Report {
        std::string module;
        std::string where;
        std::string text;
        int fatal;
    };
    ReportLog() { SetEngineLink(this); }
    ~ReportLog() override { SetEngineLink(nullptr); }
    char* GetErrorText() override { return text_; }
    // Copies whatever the buffer from GetErrorText holds at that moment, so each report keeps its
    // own text after the buffer changes; returning 0 is the answer the engine gets back.
    int Error(const char* module, const char* where, int fatal) override
    {
        reports.push_back({module, where, text_, fatal});
        return 0;
    }
    DynArray<cKestruneScript*>& GetLiveScripts() override { return scripts_; }

    std::vector<Report> reports;

private:
    char text_[kErrorTextSize] = {};
    DynArray<cKestruneScript*> scripts_;
};

// Counts the process's open descriptors on Linux; only differences between two counts are used, so
// the descriptor the iterator itself holds cancels out.
std::size_t OpenDescriptorCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// A working folder of its own, drive links in a private config folder.
class FileSystemTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so config_, work_ and log_ exist before previous_
    // takes the current folder and the body moves into work_.
    FileSystemTest() : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(work_.path());
        std::filesystem::create_directories(config_.path() / "drives");
    }
    // The body runs before the members are destroyed, so the folder is left before work_ removes
    // it.
    ~FileSystemTest() override { std::filesystem::current_path(previous_); }

    void AddDrive(char letter, const std::filesystem::path& folder)
    {
        // A drive letter is a symlink named like "d:" in the config drives folder, pointing at the
        // folder that stands for that drive.
        std::filesystem::create_directory_symlink(folder, config_.path() / "drives" / (std::string(1, letter) + ":"));
    }

    std::string ReadAll(cKestruneFileSystem& files, std::int32_t slot)
    {
        // The buffer is sized by GetSize, and any nonzero return from Read fails the test.
        std::string bytes(static_cast<std::size_t>(files.GetSize(slot)), '\0');
        EXPECT_EQ(files.Read(slot, bytes.data(), static_cast<std::int32_t>(bytes.size())), 0);
        return bytes;
    }

    ScopedConfig config_;
    TempDir work_;
    ReportLog log_;
    std::filesystem::path previous_;
};

TEST_F(FileSystemTest, OverrideWinsOverThePackedEntryAndNamesMatchInLowerCase)
{
    tools::ArchiveBuilder builder;
    builder.Add("project", "packed project");
    builder.Add("font1", "font bytes");
    // The loose "project" replaces the packed one: its slot has recordIndex -1 and its size is
    // that of "loose", 5 bytes.
    builder.AddOverride("project", "loose");
    ASSERT_TRUE(builder.Write(work_.path()));

    cKestruneFileSystem files;
    ASSERT_EQ(files.ready, 1);
    // The count is of packed map records only; the override adds none.
    EXPECT_EQ(files.count, 2);
    const std::int32_t project = files.Open("project");
    // Slots are numbered from 1, and 0 is refused like any bad slot.
    ASSERT_EQ(project, 1);
    EXPECT_EQ(files.recordIndex[project], -1);
    EXPECT_EQ(files.GetSize(project), 5);
    EXPECT_EQ(ReadAll(files, project), "loose");

    const std::int32_t font = files.Open("Font1");
    ASSERT_EQ(font, 2);
    // The slot keeps the name as it was asked for, even though matching ignores case.
    EXPECT_STREQ(files.slotNames[font], "Font1");
    EXPECT_EQ(ReadAll(files, font), "font bytes");
    EXPECT_EQ(files.Exists("FONT1"), 1);
    EXPECT_EQ(files.Exists("font2"), 0);
    EXPECT_TRUE(log_.reports.empty());
    files.Close(project);
    files.Close(font);
}

TEST_F(FileSystemTest, WorkingFolderComesBeforeTheDriveRoots)
{
    TempDir discD;
    TempDir discE;
    AddDrive('d', discD.path());
    AddDrive('e', discE.path());
    tools::ArchiveBuilder here;
    // The map puts scene in archive 001 and movie in 002; the working folder holds only 001, drive
    // d holds a different 001, and drive e holds both.
    here.Add("scene", "from the working folder", "001");
    here.Add("movie", "from the disc", "002");
    ASSERT_TRUE(here.WriteMap(work_.path()));
    tools::ArchiveBuilder local;
    local.Add("scene", "from the working folder", "001");
    ASSERT_TRUE(local.WriteArchives(work_.path()));
    tools::ArchiveBuilder disc;
    disc.Add("scene", "from drive d", "001");
    ASSERT_TRUE(disc.WriteArchives(discD.path()));
    ASSERT_TRUE(here.WriteArchives(discE.path()));

    cKestruneFileSystem files;
    std::string path = "scene";
    // Locate rewrites path to the archive's file name and returns 0 for the working folder or 1
    // for a drive, which it prefixes; d is passed over for movie because it has no 002.
    EXPECT_EQ(files.Locate(path), 0);
    EXPECT_EQ(path, "resource.001");
    path = "movie";
    EXPECT_EQ(files.Locate(path), 1);
    EXPECT_EQ(path, "e:\\resource.002");
    const std::int32_t slot = files.Open("movie");
    EXPECT_EQ(ReadAll(files, slot), "from the disc");
    EXPECT_TRUE(log_.reports.empty());
}

TEST_F(FileSystemTest, ArchiveOnNoDriveGivesTwoReportsButStillExists)
{
    tools::ArchiveBuilder builder;
    // Only the map is written, so archive 002 exists nowhere: Open fails with two reports, while
    // Exists, which asks only the map, still finds the name.
    builder.Add("intro.image", "x", "002");
    ASSERT_TRUE(builder.WriteMap(work_.path()));
    cKestruneFileSystem files;
    EXPECT_EQ(files.Open("intro.image"), -1);
    ASSERT_EQ(log_.reports.size(), 2u);
    EXPECT_EQ(log_.reports[0].text, "File open failed.\nThe archive resource.002 is neither in the game folder "
            + std::filesystem::current_path().string() + " nor on a drive c: to z:.");
    EXPECT_EQ(log_.reports[0].module, "filesystem/sf");
    EXPECT_EQ(log_.reports[0].where, "resource.002");
    EXPECT_EQ(log_.reports[1].text, "File not found.");
    EXPECT_EQ(log_.reports[1].module, "filesystem");
    EXPECT_EQ(log_.reports[1].where, "intro.image");
    EXPECT_EQ(log_.reports[1].fatal, 0);
    EXPECT_EQ(files.Exists("intro.image"), 1);
}

TEST_F(FileSystemTest, FiftiethOpenFailsSilentlyAndLeavesNothingOpen)
{
    tools::ArchiveBuilder builder;
    builder.Add("a", "abc");
    ASSERT_TRUE(builder.Write(work_.path()));
    cKestruneFileSystem files;
    const std::size_t before = OpenDescriptorCount();
    // Slots 1 to 49 are the only ones; the fiftieth open fails without a report and without
    // leaving a descriptor open.
    for (std::int32_t i = 1; i <= 49; ++i)
        ASSERT_EQ(files.Open("a"), i);
    EXPECT_EQ(files.Open("a"), -1);
    EXPECT_TRUE(log_.reports.empty());
    EXPECT_EQ(OpenDescriptorCount(), before + 49);
    for (std::int32_t i = 1; i <= 49; ++i)
        EXPECT_EQ(files.Close(i), 0);
    EXPECT_EQ(OpenDescriptorCount(), before);
    // After every slot is closed, the lowest slot is handed out again.
    EXPECT_EQ(files.Open("a"), 1);
    files.Close(1);
}

TEST_F(FileSystemTest, SeekAndPositionWorkWithinTheEntry)
{
    tools::ArchiveBuilder builder;
    builder.Add("first", "0123456789");
    builder.Add("second", "abcdef");
    ASSERT_TRUE(builder.Write(work_.path()));
    cKestruneFileSystem files;
    const std::int32_t slot = files.Open("second");
    // Positions are offsets in the archive: "second" starts at 10, after the 10 bytes of "first",
    // while Seek counts from the entry's start.
    EXPECT_EQ(files.GetPos(slot), 10);
    char bytes[3] = {};
    ASSERT_EQ(files.Seek(slot, 2), 0);
    EXPECT_EQ(files.GetPos(slot), 12);
    ASSERT_EQ(files.Read(slot, bytes, 2), 0);
    EXPECT_EQ(std::string(bytes, 2), "cd");
    ASSERT_EQ(files.Seek(slot, 0), 0);
    EXPECT_EQ(files.GetPos(slot), 10);
    EXPECT_EQ(files.GetRemaining(slot), 6);
    // Eleven bytes before the entry's start lies before the archive's first byte, so the seek
    // fails with a report naming the entry.
    EXPECT_EQ(files.Seek(slot, -11), -1);
    EXPECT_EQ(log_.reports.back().text, "File seeking failed.");
    EXPECT_EQ(log_.reports.back().where, "second");
    files.Close(slot);
}

TEST_F(FileSystemTest, ReadsStopAtTheEntrysEnd)
{
    tools::ArchiveBuilder builder;
    builder.Add("first", "1234");
    builder.Add("second", "NEXT");
    ASSERT_TRUE(builder.Write(work_.path()));
    cKestruneFileSystem files;
    const std::int32_t slot = files.Open("first");
    char bytes[8] = {};
    // A read past the entry's end fails with a report, and the bytes of the following entry never
    // reach the buffer.
    EXPECT_EQ(files.Read(slot, bytes, 6), -1);
    EXPECT_EQ(std::string(bytes, 6), std::string("1234\0\0", 6));
    EXPECT_EQ(log_.reports.back().text, "File reading failed.");
    EXPECT_EQ(log_.reports.back().where, "first");
    ASSERT_EQ(files.Seek(slot, 0), 0);
    // Reading more than the entry holds returns null; a negative size gives an allocation report;
    // the whole entry comes back in a malloc'd buffer the caller frees.
    EXPECT_EQ(files.ReadAlloc(slot, 5), nullptr);
    EXPECT_EQ(files.ReadAlloc(slot, -1), nullptr);
    EXPECT_EQ(log_.reports.back().text, "Memory allocation of size -1 failed.");
    void* const whole = files.ReadAlloc(slot, 4);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(whole), 4), "1234");
    std::free(whole);
    files.Close(slot);
}

// An entry longer than the engine reads whole - a loose file in the
// override folder above all - is refused at once, naming it and its length,
// without its memory or its minutes.
TEST_F(FileSystemTest, AnEntryLongerThanAnyReadWholeIsRefusedWithItsName)
{
    tools::ArchiveBuilder builder;
    builder.Add("packed", "p");
    builder.AddOverride("huge.wav", "RIFF");
    builder.AddOverride("vast.wav", "RIFF");
    ASSERT_TRUE(builder.Write(work_.path()));
    // Both overrides are grown to 1 GiB and 3 GiB without writing their bytes, so the refusal can
    // be timed without real reads.
    std::filesystem::resize_file(work_.path() / "updates" / "huge.wav", std::uintmax_t{1} << 30);
    std::filesystem::resize_file(work_.path() / "updates" / "vast.wav", std::uintmax_t{3} << 30);
    cKestruneFileSystem files;
    struct Case {
        const char* name;
        std::int32_t size;
        const char* length;
    };
    // 1 << 30 fits a 32-bit size, but 3 GiB does not, so its GetSize is -1, while the report still
    // gives the real length; the limit named is 512 MiB.
    for (const Case& c : {Case{"huge.wav", 1 << 30, "1073741824"}, Case{"vast.wav", -1, "3221225472"}}) {
        SCOPED_TRACE(c.name);
        log_.reports.clear();
        const std::int32_t slot = files.Open(c.name);
        ASSERT_GT(slot, 0);
        const auto start = std::chrono::steady_clock::now();
        const std::int32_t size = files.GetSize(slot);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(files.ReadAlloc(slot, size), nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        ASSERT_FALSE(log_.reports.empty());
        EXPECT_EQ(log_.reports.front().text, std::string("File reading failed: it is ") + c.length
                                                 + " bytes long, more than any file read whole (536870912).");
        EXPECT_EQ(log_.reports.front().where, c.name);
        EXPECT_EQ(log_.reports.front().fatal, 0);
        files.Close(slot);
    }
}

TEST_F(FileSystemTest, EmptyMapFindsOnlyOverrides)
{
    tools::ArchiveBuilder builder;
    // A map with no records still leaves the file system ready; only loose overrides are found.
    builder.AddOverride("patch.txt", "p");
    ASSERT_TRUE(builder.Write(work_.path()));
    cKestruneFileSystem files;
    EXPECT_EQ(files.ready, 1);
    EXPECT_EQ(files.Exists("patch.txt"), 1);
    EXPECT_EQ(files.Exists("project"), 0);
    EXPECT_EQ(files.Open("project"), -1);
    EXPECT_EQ(log_.reports.back().text, "File not found.");
    const std::int32_t slot = files.Open("patch.txt");
    EXPECT_EQ(ReadAll(files, slot), "p");
    files.Close(slot);
}

TEST_F(FileSystemTest, BadSlotsAndLongNamesAreRefused)
{
    tools::ArchiveBuilder builder;
    builder.Add("a", "abc");
    ASSERT_TRUE(builder.Write(work_.path()));
    cKestruneFileSystem files;
    char byte;
    // Never-opened slot 7, slot 50 past the 49-slot limit, and values out of range are all
    // refused; a bad Close still returns 0.
    for (const std::int32_t slot : {-1, 0, 7, 50, 1000}) {
        EXPECT_EQ(files.Read(slot, &byte, 1), -1) << slot;
        EXPECT_EQ(files.ReadAlloc(slot, 1), nullptr) << slot;
        EXPECT_EQ(files.Seek(slot, 0), -1) << slot;
        EXPECT_EQ(files.GetPos(slot), 0) << slot;
        EXPECT_EQ(files.GetSize(slot), 0) << slot;
        EXPECT_EQ(files.Close(slot), 0) << slot;
    }
    // The last report names GetPos, so the GetSize and Close calls after it file none for a bad
    // slot.
    EXPECT_EQ(log_.reports.back().where, "GetPos");
    const std::string longName(5000, 'q');
    EXPECT_EQ(files.Open(longName.c_str()), -1);
    EXPECT_EQ(files.Exists(longName.c_str()), 0);
    // A 61-character name, written after the file system was made, is still found, since overrides
    // are looked up at Open time; the slot keeps only its first 39 characters.
    const std::string name39 = "a" + std::string(60, 'B');
    builder.AddOverride(name39, "loose");
    ASSERT_TRUE(builder.WriteOverrides(work_.path()));
    const std::int32_t slot = files.Open(name39.c_str());
    ASSERT_GT(slot, 0);
    EXPECT_EQ(std::string(files.slotNames[slot]), name39.substr(0, 39));
    files.Close(slot);
}

TEST_F(FileSystemTest, HandleAndDescriptorReachTheEntry)
{
    tools::ArchiveBuilder builder;
    builder.Add("first", "xxxx");
    builder.Add("clip", "VIDEO");
    ASSERT_TRUE(builder.Write(work_.path()));
    cKestruneFileSystem files;
    // The handle reads from the entry's start, giving "VIDEO" rather than the "xxxx" of the entry
    // before it.
    const HANDLE handle = files.OpenHandle("clip");
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    char bytes[5] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(handle, bytes, 5, &got, nullptr));
    EXPECT_EQ(std::string(bytes, got), "VIDEO");
    EXPECT_EQ(files.CloseHandle(handle), 0);
    EXPECT_EQ(files.OpenHandle("nothing"), INVALID_HANDLE_VALUE);

    const std::int32_t slot = files.Open("clip");
    // After ReleaseDescriptor the test closes the descriptor itself; Close on the slot still
    // returns 0 and frees it, so the next Open gets the same slot.
    const int fd = files.GetDescriptor(slot);
    ASSERT_GT(fd, 0);
    files.ReleaseDescriptor(slot);
    _close(fd);
    EXPECT_EQ(files.Close(slot), 0);
    EXPECT_EQ(files.Open("clip"), slot);
    files.Close(slot);
}

// A map the engine cannot use is a fatal report that names the file, the
// folder it was looked for in, and what is wrong with it.
TEST_F(FileSystemTest, AMapThatCannotBeUsedIsAFatalReportThatSaysWhy)
{
    tools::ArchiveBuilder builder;
    builder.Add("one", "1");
    builder.Add("two", "22");
    const std::string map = "The resource map resource.map in the folder " + std::filesystem::current_path().string();
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        std::string says;
    };
    // Builds a maker that writes the builder's map bytes damaged in the given way; builder is
    // captured by reference and must outlive the cases.
    const auto damaged = [&](tools::MapDamage damage) {
        return [&builder, damage](const std::filesystem::path& p) {
            ASSERT_TRUE(tools::WriteFileReplacing(p, tools::DamageMap(builder.MapBytes(), damage)));
        };
    };
    const Case cases[] = {
        {"no map", [](const std::filesystem::path&) {},
            "The resource map resource.map is not in the folder " + std::filesystem::current_path().string()
                + ": the engine is started in the game folder, which holds it."},
        {"empty", [](const std::filesystem::path& p) { ASSERT_TRUE(tools::WriteFileReplacing(p, {})); },
            map + " is damaged: it is empty."},
        {"a short header", damaged(tools::MapDamage::kShortHeader), map + " is damaged: it ends inside its record count"},
        {"a count past the end", damaged(tools::MapDamage::kCountPastEnd), map + " is damaged: it is cut short"},
        {"a negative count", damaged(tools::MapDamage::kNegativeCount), map + " is damaged: its record count -"},
        {"a cut record", damaged(tools::MapDamage::kTruncatedRecord), map + " is damaged: it is cut short"},
        {"zeros", [](const std::filesystem::path& p) { ASSERT_TRUE(tools::WriteFileReplacing(p, std::vector<std::uint8_t>(4096))); },
            map + " is damaged: its record count is 0, yet 4092 bytes follow it."},
        {"longer than any map", [](const std::filesystem::path& p) {
             ASSERT_TRUE(tools::WriteFileReplacing(p, {1, 0, 0, 0}));
             std::filesystem::resize_file(p, std::uintmax_t{3} << 30);
         },
            map + " could not be read: it is 3221225472 bytes long, more than any resource map (67108864)."},
        {"a FIFO", [](const std::filesystem::path& p) { mkfifo(p.c_str(), 0600); },
            map + " could not be read: it is a FIFO, not a file."},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
            map + " could not be read: it is a folder, not a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path place = work_.path() / "resource.map";
        // remove_all is needed because an earlier case may have left a folder or a FIFO there.
        std::filesystem::remove_all(place);
        c.make(place);
        log_.reports.clear();
        cKestruneFileSystem files;
        // A map that cannot be used leaves the file system not ready and without records, with one
        // fatal report.
        EXPECT_EQ(files.ready, 0);
        EXPECT_EQ(files.count, 0);
        ASSERT_EQ(log_.reports.size(), 1u);
        // rfind at position 0 tests only the start, so cases whose text ends early, such as "its
        // record count -", match longer messages.
        EXPECT_EQ(log_.reports[0].text.rfind("Reading resource map file failed.\n" + c.says, 0), 0u)
            << log_.reports[0].text;
        EXPECT_EQ(log_.reports[0].fatal, 1);
    }
}

TEST_F(FileSystemTest, UnterminatedNamesStayInsideTheirFields)
{
    tools::ArchiveBuilder builder;
    builder.Add("n", "1");
    // The damaged map's name field runs to its end without a terminator, and the name read back is
    // exactly the 68 characters that fit in it.
    ASSERT_TRUE(tools::WriteFileReplacing(
        work_.path() / "resource.map", tools::DamageMap(builder.MapBytes(), tools::MapDamage::kUnterminatedName)));
    ASSERT_TRUE(builder.WriteArchives(work_.path()));
    cKestruneFileSystem files;
    ASSERT_EQ(files.ready, 1);
    EXPECT_EQ(files.records[0].name, "n" + std::string(67, 'x'));
    EXPECT_EQ(files.records[0].archive, "001");
    // Only an unterminated record could hold such a name: it is not found.
    const std::string full = "n" + std::string(67, 'x');
    EXPECT_EQ(files.Exists(full.c_str()), 0);
    EXPECT_EQ(files.Open(full.c_str()), -1);
    EXPECT_EQ(log_.reports.back().text, "File not found.");
    // A name one character longer is not found either.
    EXPECT_EQ(files.Exists(("n" + std::string(68, 'x')).c_str()), 0);

    ASSERT_TRUE(tools::WriteFileReplacing(
        work_.path() / "resource.map", tools::DamageMap(builder.MapBytes(), tools::MapDamage::kUnterminatedSuffix)));
    cKestruneFileSystem suffixes;
    // An unterminated archive suffix reads back as the four characters of its field, "0019".
    EXPECT_EQ(suffixes.records[0].archive, "0019");
}

TEST_F(FileSystemTest, NamesReachingOutsideAndUnreachableOffsetsAreNotFound)
{
    tools::ArchiveBuilder builder;
    builder.Add("far", "far entry");
    ASSERT_TRUE(builder.Write(work_.path()));
    // secret sits in the working folder, one level above "updates", the folder the overrides are
    // written to (see huge.wav), so names climbing with ".." would point at it from there.
    work_.write("secret", "outside the game folder");
    std::vector<DatafileMapEntry> entries = builder.Entries();
    // An offset of 0x80000000 lies beyond any 32-bit signed position, so "far" cannot be reached;
    // OpenHandle reports it as not found.
    entries[0].offset = 0x80000000u;
    ASSERT_TRUE(tools::WriteFileReplacing(work_.path() / "resource.map", EncodeDatafileMap(entries)));
    cKestruneFileSystem files;
    for (const char* name : {"..\\secret", "..", "a\\..\\..\\secret", "../secret"}) {
        log_.reports.clear();
        EXPECT_EQ(files.Open(name), -1) << name;
        EXPECT_EQ(files.Exists(name), 0) << name;
        ASSERT_FALSE(log_.reports.empty()) << name;
        EXPECT_EQ(log_.reports.back().text, "File not found.") << name;
    }
    log_.reports.clear();
    EXPECT_EQ(files.OpenHandle("far"), INVALID_HANDLE_VALUE);
    ASSERT_FALSE(log_.reports.empty());
    EXPECT_EQ(log_.reports.back().text, "File not found.");
}

TEST_F(FileSystemTest, TextLinesFoldCrLfAndStopAtTheEntrysEnd)
{
    tools::ArchiveBuilder builder;
    builder.Add("ui_info", "KEY a\r\nlone\rcr\nlast");
    builder.Add("next", "NEXT ENTRY\n");
    ASSERT_TRUE(builder.Write(work_.path()));
    cKestruneFileSystem files;
    const std::int32_t slot = files.Open("ui_info");
    ASSERT_GT(slot, 0);
    cDatafileTextReader reader(files, slot);
    std::vector<std::string> lines;
    // Eight bytes hold at most seven characters and a terminator.
    char line[8];
    while (reader.ReadLine(line, sizeof line))
        lines.push_back(line);
    // A line longer than the buffer arrives in pieces; the last line has no
    // line feed and the next entry's bytes never show.
    EXPECT_EQ(lines, (std::vector<std::string>{"KEY a\n", "lone\rcr", "\n", "last"}));
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.ReadLine(line, sizeof line));
    // A failed read at the end still leaves the buffer as an empty string.
    EXPECT_STREQ(line, "");
    files.Close(slot);
}

} // namespace
} // namespace vls::test
