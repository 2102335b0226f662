// A quiet stretch around a library call: what goes to standard error in it
// is dropped, what comes after reaches the file again, and the program's own
// last words reach it even in the stretch.
#include "platform/win32/kernel/last_words.h"
#include "platform/win32/kernel/quiet_library.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using vls::win32::QuietStandardError;
using vls::win32::WithLibraryQuiet;

void Say(const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); }

// Runs `body` with standard error sent to a file, and gives back what the
// file got.
template <typename Body>
std::string StandardErrorOf(Body body)
{
    vls::test::TempDir folder;
    const std::string path = (folder.path() / "errors.txt").string();
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
    body();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(QuietLibrary, ALibrarysLinesAreDroppedAndOursStillArrive)
{
    const std::string got = StandardErrorOf([] {
        Say("before\n");
        const int result = WithLibraryQuiet([] {
            Say("ALSA lib pcm.c: Unknown PCM default\n");
            std::fprintf(stderr, "a library's own stdio line\n");
            {
                const QuietStandardError inner;
                Say("nested\n");
            }
            Say("still quiet after the nested stretch\n");
            vls::win32::SayLastWords("held for 3 seconds\n");
            return 7;
        });
        EXPECT_EQ(result, 7);
        Say("after\n");
    });
    EXPECT_EQ(got, std::string("before\n") + program_invocation_short_name + ": held for 3 seconds\nafter\n");
}

// Each stretch takes standard error as it is when the stretch starts, so a
// file put in its place in between is the one restored.
TEST(QuietLibrary, EveryStretchRestoresTheStandardErrorItFound)
{
    EXPECT_EQ(StandardErrorOf([] { WithLibraryQuiet([] { Say("dropped\n"); }); Say("first\n"); }), "first\n");
    EXPECT_EQ(StandardErrorOf([] { WithLibraryQuiet([] { Say("dropped\n"); }); Say("second\n"); }), "second\n");
}

} // namespace
