#pragma once

// The control gallery's own account of what it does ("--report FILE"), read
// by a play from outside: its menus as the library holds them, where its
// parts lie, the commands that ran, which control holds the keyboard and
// the text each watched edit shows.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vls::e2e {

// A rectangle of the parent's window, from its upper-left corner.
struct Place {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One menu as the report lists it: its caption and the captions of its
// items in order ("-" for a separator).
struct ReportedMenu {
    std::string caption;
    std::vector<std::string> items;
};

class GalleryReport {
public:
    explicit GalleryReport(std::filesystem::path path) : path_(std::move(path)) {}

    // The lines written so far.
    std::vector<std::string> Lines() const;
    // The first line after the first `from` lines that `want` takes, once it
    // is there; "" when none came within `patience`.
    std::string WaitFor(std::size_t from, const std::function<bool(const std::string&)>& want,
                        std::chrono::milliseconds patience = std::chrono::seconds(10)) const;
    // The last line starting with `prefix` followed by a blank, without the
    // prefix; "" when there is none.
    std::string Last(const std::string& prefix) const;

    // What the report said up to its "ready" line.
    std::vector<ReportedMenu> Menus(const std::string& kind) const;
    std::map<std::string, Place> Places() const;

private:
    std::filesystem::path path_;
};

// The letter after "&" in a caption, lower case; 0 when there is none.
char Accelerator(const std::string& caption);
// A caption without its "&".
std::string Plain(const std::string& caption);
// The captions of a "system-menu" line.
std::vector<std::string> SplitMenu(const std::string& line);

}  // namespace vls::e2e
