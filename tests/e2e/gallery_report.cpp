/*
 * Reads the gallery's report file afresh on every call and turns its lines into answers for a
 * test. Lines gives only finished lines, and every other member reads through it. WaitFor polls it
 * through XDriver::WaitUntil until a wanted line turns up past a given index, while Last scans
 * backwards for the latest line with a prefix. Menus and Places parse only what comes before the
 * "ready" line. The free helpers take menu captions apart: the accelerator letter, the caption
 * without ampersands, and a bar-separated list.
 */
#include "tests/e2e/gallery_report.h"

#include "tests/support/x_driver.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace vls::e2e {

std::vector<std::string> GalleryReport::Lines() const
{
    std::vector<std::string> lines;
    std::ifstream in(path_);
    std::string line;
    // A line still being written has no end yet: it counts once it has.
    while (std::getline(in, line))
        if (!in.eof())
            lines.push_back(line);
    return lines;
}

std::string GalleryReport::WaitFor(std::size_t from, const std::function<bool(const std::string&)>& want,
                                   std::chrono::milliseconds patience) const
{
    std::string found;
    test::XDriver::WaitUntil(
        [&] {
            const std::vector<std::string> lines = Lines();
            // When `from` is at or past the end, nothing is tested and the wait keeps polling
            // until a later read has more lines.
            for (std::size_t i = from; i < lines.size(); ++i)
                if (want(lines[i])) {
                    found = lines[i];
                    return true;
                }
            return false;
        },
        patience);
    // Stays "" when `want` took no line before the wait ran out.
    return found;
}

std::string GalleryReport::Last(const std::string& prefix) const
{
    const std::vector<std::string> lines = Lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind(prefix + " ", 0) == 0)
            return it->substr(prefix.size() + 1);
    return "";
}

std::vector<ReportedMenu> GalleryReport::Menus(const std::string& kind) const
{
    std::vector<ReportedMenu> menus;
    for (const std::string& line : Lines()) {
        if (line == "ready")
            break;
        // "kind File" starts a menu, and "kind File|&Open" adds "&Open" to the latest menu
        // started, whatever caption stands before the bar. Items before any menu, and lines with
        // two or more bars, are dropped.
        if (line.rfind(kind + " ", 0) != 0)
            continue;
        const std::string path = line.substr(kind.size() + 1);
        const std::size_t bar = path.find('|');
        if (bar == std::string::npos)
            menus.push_back({path, {}});
        else if (!menus.empty() && path.find('|', bar + 1) == std::string::npos)
            menus.back().items.push_back(path.substr(bar + 1));
    }
    return menus;
}

std::map<std::string, Place> GalleryReport::Places() const
{
    std::map<std::string, Place> places;
    for (const std::string& line : Lines()) {
        if (line == "ready")
            break;
        if (line.rfind("place ", 0) != 0)
            continue;
        // The name may hold blanks: the four numbers are the last words.
        std::string rest = line.substr(6);
        int numbers[4] = {};
        // Words are taken from the right: "place Big button 10 20 30 40" leaves the name "Big
        // button" and numbers {10, 20, 30, 40}. With fewer than four blanks the leading numbers
        // stay 0, and std::stoi throws on a word that is not a number.
        for (int i = 3; i >= 0; --i) {
            const std::size_t blank = rest.rfind(' ');
            if (blank == std::string::npos)
                break;
            numbers[i] = std::stoi(rest.substr(blank + 1));
            rest.resize(blank);
        }
        // A name reported twice keeps its later place.
        places[rest] = Place{numbers[0], numbers[1], numbers[2], numbers[3]};
    }
    return places;
}

char Accelerator(const std::string& caption)
{
    const std::size_t amp = caption.find('&');
    // Only the first '&' counts, and an '&' at the very end gives 0: "&File" gives 'f'.
    if (amp == std::string::npos || amp + 1 >= caption.size())
        return 0;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[amp + 1])));
}

std::string Plain(const std::string& caption)
{
    std::string plain;
    // Every '&' is removed, so "&&" leaves nothing behind.
    for (const char c : caption)
        if (c != '&')
            plain += c;
    return plain;
}

std::vector<std::string> SplitMenu(const std::string& line)
{
    std::vector<std::string> items;
    std::stringstream in(line);
    std::string item;
    // "a||b" gives {"a", "", "b"}; a trailing bar adds no empty item, and an empty line gives no
    // items.
    while (std::getline(in, item, '|'))
        items.push_back(item);
    return items;
}

}  // namespace vls::e2e
