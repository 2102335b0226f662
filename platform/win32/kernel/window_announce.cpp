/*
 * Publishes this process's top-level windows as small files in a "windows" folder under the
 * runtime folder, and finds windows that any process published there. Each file holds a class name
 * and title prefixed by their lengths, and stays under an exclusive flock for as long as its
 * window is announced; a table maps each id to that open descriptor. A searcher takes the lock as
 * proof of life: a file whose lock it can take belongs to a process that is gone, and is removed.
 * A title update publishes a fresh file under the same name and only then closes the old
 * descriptor.
 */
#include "platform/win32/kernel/window_announce.h"

#include "platform/win32/kernel/paths.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vls::win32 {

namespace {

// A search stops reading once it holds more than this many bytes; what was read is still parsed.
constexpr size_t kMaxFileSize = 65536;
// A temporary file whose lock is free and that was last changed more than 10 seconds ago is taken
// as left behind by a writer that died.
constexpr time_t kStaleTemporarySeconds = 10;

// fd keeps the published file open and exclusively locked; className is kept so that a title
// update can rewrite the file without being given the class again.
struct Announcement {
    int fd;
    std::string className;
};

struct AnnouncementTable {
    std::mutex lock;
    std::map<AnnouncementId, Announcement> entries;
};

AnnouncementTable& Table()
{
    // Allocated once and never freed, so the table stays usable while static objects are destroyed
    // at exit.
    static AnnouncementTable* table = new AnnouncementTable;
    return *table;
}

// Shared by announcement ids and temporary-file suffixes so that each is unique within the
// process; it starts at 1 so that 0 can stand for failure.
std::atomic<AnnouncementId> g_nextId{1};

std::filesystem::path Folder()
{
    // An empty path means there is nowhere to announce; each caller checks for it.
    const std::filesystem::path runtime = RuntimeFolder();
    if (runtime.empty())
        return {};
    const std::filesystem::path folder = runtime / "windows";
    // A folder that already exists is fine; any other mkdir error gives up.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return folder;
}

std::string FileName(AnnouncementId id)
{
    // The pid comes first so a search can read the owner back: process 412 with id 3 gives
    // "412-3.win".
    return std::to_string(getpid()) + "-" + std::to_string(id) + ".win";
}

// "<length>\n<class><length>\n<title>": lengths, so that any bytes may stand
// in either text.
std::string Encode(const std::string& className, const std::string& title)
{
    // Class "Edit" with title "Hi" encodes to "4\nEdit2\nHi".
    return std::to_string(className.size()) + "\n" + className + std::to_string(title.size()) + "\n" + title;
}

bool ReadField(const std::string& text, size_t& pos, std::string& field)
{
    // A length must be 1 to 6 decimal digits ended by a newline, which keeps the sum below from
    // overflowing.
    const size_t newline = text.find('\n', pos);
    if (newline == std::string::npos || newline == pos || newline - pos > 6)
        return false;
    size_t length = 0;
    for (size_t i = pos; i < newline; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        length = length * 10 + static_cast<size_t>(text[i] - '0');
    }
    // The field must fit in what follows the newline; bytes after the last field are not checked.
    if (length > text.size() - newline - 1)
        return false;
    field = text.substr(newline + 1, length);
    // pos moves past the field, so the second call starts at the title's length.
    pos = newline + 1 + length;
    return true;
}

bool WriteAll(int fd, const std::string& text)
{
    // Loops over short writes and retries writes cut short by a signal; a write of zero bytes
    // counts as failure, so the loop cannot spin.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Writes a locked file under a temporary name and renames it into place, so
// that a searcher never sees a file without its lock or without its text.
int PublishLocked(const std::filesystem::path& folder, AnnouncementId id, const std::string& content)
{
    // The temporary name starts with a dot, which a search treats as unfinished, and takes a fresh
    // counter value so two publications of one id never share it.
    const std::filesystem::path temporary = folder / ('.' + FileName(id) + "." + std::to_string(g_nextId++) + ".tmp");
    // O_EXCL fails instead of reusing a file already under that name.
    const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // A search in another process may hold the new file for a moment, as
    // it looks whether each file's lock is held.
    int locked = flock(fd, LOCK_EX);
    // Waits for the lock, retrying whenever a signal interrupts.
    while (locked != 0 && errno == EINTR)
        locked = flock(fd, LOCK_EX);
    // The lock is taken before the rename, so the final name never shows a file that a search
    // would take as abandoned; on any failure the temporary is removed and nothing is published.
    if (locked != 0 || !WriteAll(fd, content) || rename(temporary.c_str(), (folder / FileName(id)).c_str()) != 0) {
        unlink(temporary.c_str());
        close(fd);
        return -1;
    }
    // The caller owns fd; closing it releases the lock, after which a search treats the file as
    // abandoned.
    return fd;
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    // Compares byte by byte through tolower, so only single-byte case folding applies.
    const size_t length = std::char_traits<char>::length(b);
    return a.size() == length && std::equal(a.begin(), a.end(), b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Removes `path` if `fd` (open on it) still names the same file: the name
// may meanwhile stand for a newer announcement.
void RemoveIfSame(const std::filesystem::path& path, int fd)
{
    struct stat opened, current;
    // Compares device and inode so that a newer file renamed onto the same name is left in place.
    if (fstat(fd, &opened) == 0 && stat(path.c_str(), &current) == 0 && opened.st_ino == current.st_ino && opened.st_dev == current.st_dev)
        unlink(path.c_str());
}

} // namespace

// A null class or title is published as empty text; 0 means nothing was announced.
AnnouncementId AnnounceTopLevelWindow(const char* className, const char* title)
{
    const std::filesystem::path folder = Folder();
    if (folder.empty())
        return 0;
    const AnnouncementId id = g_nextId++;
    const std::string cls = className ? className : "";
    const int fd = PublishLocked(folder, id, Encode(cls, title ? title : ""));
    if (fd < 0)
        return 0;
    AnnouncementTable& table = Table();
    const std::lock_guard guard(table.lock);
    // The table keeps the descriptor open, which keeps the lock and marks the window alive.
    table.entries[id] = Announcement{fd, cls};
    return id;
}

bool UpdateAnnouncedWindowTitle(AnnouncementId id, const char* title)
{
    // The table lock is held across the publication, so two updates of one id cannot interleave
    // their renames and descriptor swaps.
    const std::filesystem::path folder = Folder();
    AnnouncementTable& table = Table();
    const std::lock_guard guard(table.lock);
    const auto found = table.entries.find(id);
    if (folder.empty() || found == table.entries.end())
        return false;
    // The new file is renamed over the old name before the old descriptor is closed, so the name
    // keeps leading to a locked file.
    const int fd = PublishLocked(folder, id, Encode(found->second.className, title ? title : ""));
    if (fd < 0)
        return false;
    // Closing the old descriptor releases the lock on the replaced file, which no name leads to
    // any more.
    close(found->second.fd);
    found->second.fd = fd;
    return true;
}

void WithdrawTopLevelWindow(AnnouncementId id)
{
    AnnouncementTable& table = Table();
    const std::lock_guard guard(table.lock);
    const auto found = table.entries.find(id);
    if (found == table.entries.end())
        return;
    // The file is removed only if its name still leads to this announcement; the descriptor is
    // closed either way, which drops the lock.
    const std::filesystem::path folder = Folder();
    if (!folder.empty())
        RemoveIfSame(folder / FileName(id), found->second.fd);
    close(found->second.fd);
    table.entries.erase(found);
}

std::optional<AnnouncedWindow> FindAnnouncedWindow(const char* className, const char* title)
{
    const std::filesystem::path folder = Folder();
    if (folder.empty())
        return std::nullopt;
    std::vector<std::string> names;
    // Names are gathered and sorted first, so the search goes in byte order of name and removes
    // nothing while the folder is being read.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            names.emplace_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name == "." || name == "..")
            continue;
        const std::filesystem::path path = folder / name;
        // Not blocking, and regular files only: another user's FIFO or
        // device in the folder must not hang the search.
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        if (struct stat kind; fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
            close(fd);
            continue;
        }
        // A shared lock that cannot be taken means some process holds the exclusive one, so its
        // owner is alive; a shared lock that was taken is released by the close below.
        const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
        if (name[0] == '.') {
            // A temporary file left by a process that died while writing it.
            struct stat info;
            // Only an unlocked temporary older than the stale limit is removed; a fresh one may
            // still be in the middle of being written.
            if (!held && fstat(fd, &info) == 0 && std::time(nullptr) - info.st_mtime > kStaleTemporarySeconds)
                RemoveIfSame(path, fd);
            close(fd);
            continue;
        }
        if (!held) {
            RemoveIfSame(path, fd); // its process is gone
            close(fd);
            continue;
        }
        std::string text;
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            // Stops at end of file, on a read error, or once the text has passed the size limit.
            if (got <= 0 || text.size() > kMaxFileSize)
                break;
            text.append(buffer, static_cast<size_t>(got));
        }
        close(fd);
        AnnouncedWindow window;
        size_t pos = 0;
        // A file that does not decode into two fields is skipped.
        if (!ReadField(text, pos, window.className) || !ReadField(text, pos, window.title))
            continue;
        // A null class or title matches any; otherwise the match ignores case.
        if ((className && !EqualsIgnoringCase(window.className, className)) || (title && !EqualsIgnoringCase(window.title, title)))
            continue;
        const size_t dash = name.find('-');
        // The owner is the number the name starts with and the id the number after the dash, so
        // "412-3.win" gives process 412 and id 3.
        window.process = static_cast<pid_t>(std::atol(name.c_str()));
        window.id = dash == std::string::npos ? 0 : std::strtoull(name.c_str() + dash + 1, nullptr, 10);
        // The first match in name order is returned, even when it is this process's own window.
        return window;
    }
    return std::nullopt;
}

} // namespace vls::win32
