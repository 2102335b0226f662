#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "control_fixture.h"
#include "skin/controls/sk_edit.h"
#include "tests/skin/controls/gallery/report.h"
#include "tests/support/temp_dir.h"

namespace {

class GalleryReport : public sktest::ControlTest {};

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A watched edit that is freed (its child window closed) leaves the watch
// list: the places and the keyboard holder reported after it name only the
// edits still alive. Reading a freed edit here is what the sanitizer build
// would catch.
TEST_F(GalleryReport, AFreedEditLeavesTheWatchList)
{
    vls::test::TempDir dir;
    const auto path = dir.path() / "report.txt";
    gallery::OpenReport(path.string());
    auto* kept = new skin::TSkCustomEdit(form);
    kept->SetParent(form);
    kept->SetBounds(10, 10, 100, 21);
    auto* freed = new skin::TSkCustomEdit(form);
    freed->SetParent(form);
    freed->SetBounds(10, 40, 100, 21);
    gallery::WatchEdit(kept, "kept/edit");
    gallery::WatchEdit(freed, "freed/edit");
    gallery::WatchKeyboard();
    freed->SetFocus();
    vcl::Application->ProcessMessages();
    bool done = false;
    vcl::Application->OnIdle(vcl::Application, done);

    delete freed;
    kept->SetFocus();
    vcl::Application->OnIdle(vcl::Application, done);
    gallery::ReportWatchedPlaces(form);

    const std::string report = ReadAll(path);
    EXPECT_NE(report.find("keyboard freed/edit\n"), std::string::npos) << report;
    EXPECT_NE(report.find("keyboard kept/edit\n"), std::string::npos) << report;
    EXPECT_NE(report.find("place kept/edit "), std::string::npos) << report;
    EXPECT_EQ(report.find("place freed/edit "), std::string::npos) << report;
    vcl::Application->OnIdle = nullptr;
    gallery::OpenReport("");  // no file: the report is off again
}

}  // namespace
