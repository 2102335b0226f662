/*
 * Implements the registry calls for the current user's key over one text settings file, user.reg,
 * in the config folder. Key handles other than HKEY_CURRENT_USER are heap objects holding a path
 * and an access mask, recorded in a set so that closed or unknown handles are refused. Reads go
 * through Load, which reuses the last parsed file while its device, inode, size and times are
 * unchanged and it had settled. Writes go through Modify, which takes the exclusive settings lock,
 * loads, applies one change and saves through a temporary file and a rename. The other predefined
 * roots appear empty and refuse writes.
 */
#include "platform/win32/registry/registry.h"

#include "platform/win32/kernel/paths.h"
#include "platform/win32/registry/reg_file.h"
#include "platform/win32/registry/settings_folder.h"
#include "platform/win32/registry/settings_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace vls::win32 {

namespace {

// The object behind an opened key handle: the backslash-separated path below the current user's
// root, and the access asked for when the key was opened.
struct KeyObject {
    std::string path;
    REGSAM access;
};

struct KeyTable {
    std::mutex lock;
    // A handle is valid exactly while its pointer is in this set; RegCloseKey erases and deletes
    // it.
    std::set<KeyObject*> keys;
};

KeyTable& Keys()
{
    // Never freed, so handles can still be resolved and closed while static objects are destroyed
    // at exit.
    static KeyTable* table = new KeyTable;
    return *table;
}

// A copy of a handle's path and access, taken under the table lock so that callers can keep using
// it after the lock is released.
struct OpenedKey {
    std::string path;
    REGSAM access;
};

std::optional<OpenedKey> Resolve(HKEY key)
{
    // The current user's root is the empty path with full access and has no table entry.
    if (key == HKEY_CURRENT_USER)
        return OpenedKey{"", KEY_ALL_ACCESS};
    KeyTable& table = Keys();
    const std::lock_guard guard(table.lock);
    // The set lookup compares pointer values only; the object's fields are read after it is found
    // live.
    auto* object = reinterpret_cast<KeyObject*>(key);
    if (!table.keys.count(object))
        return std::nullopt;
    return OpenedKey{object->path, object->access};
}

bool IsOtherRoot(HKEY key)
{
    return key == HKEY_CLASSES_ROOT || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS;
}

HKEY NewKey(const std::string& path, REGSAM access)
{
    // The handle belongs to the caller until RegCloseKey.
    auto* object = new KeyObject{path, access};
    KeyTable& table = Keys();
    const std::lock_guard guard(table.lock);
    table.keys.insert(object);
    return reinterpret_cast<HKEY>(object);
}

// Strips leading and trailing backslashes from the subkey: base "Software" with subkey "\App\"
// gives "Software\App"; an empty base returns the subkey alone.
std::string JoinPath(const std::string& base, LPCSTR subKey)
{
    std::string sub = subKey ? subKey : "";
    while (!sub.empty() && sub.front() == '\\')
        sub.erase(0, 1);
    while (!sub.empty() && sub.back() == '\\')
        sub.pop_back();
    if (base.empty())
        return sub;
    return sub.empty() ? base : base + "\\" + sub;
}

std::filesystem::path RegistryFile()
{
    return ConfigFolder() / "user.reg";
}

// damaged marks a file whose content was unfit or had skipped lines, so the next save first keeps
// a copy of it; readable is false when the file exists but could not be examined or opened, and
// Modify then refuses to write.
struct LoadedFile {
    RegistryDocument document;
    bool damaged = false;
    bool readable = true;
};

// A settings file is a few hundred bytes; anything this large is not one,
// and is never read into memory.
constexpr off_t kMaxFileSize = 8 << 20;
// File times move in clock ticks (a second on some file systems): the copy
// in memory of a file changed this recently is not trusted.
constexpr std::int64_t kUnsettledNs = 1'000'000'000;

std::int64_t Nanoseconds(const timespec& t)
{
    // Flattens a timespec into one count of nanoseconds, so times compare and subtract as plain
    // integers.
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// What tells one state of the file from another without reading it.
struct FileState {
    // Device and inode tell a replaced file apart, size and the two times a rewritten one; all
    // five must match for the cached copy to be reused.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;

    explicit FileState(const struct stat& info)
        : device(info.st_dev), inode(info.st_ino), size(info.st_size), modified(Nanoseconds(info.st_mtim)),
          changed(Nanoseconds(info.st_ctim))
    {
    }
    bool operator==(const FileState&) const = default;
};

// The file as last read by this process, reused while the file on disk is
// the same one.
struct ReadCache {
    std::mutex lock;
    // The path the cached copy came from, so that a change of config folder is never served the
    // old file.
    std::string path;
    // state and loaded are both empty when there is nothing to reuse.
    std::optional<FileState> state;
    std::shared_ptr<const LoadedFile> loaded;
};

ReadCache& Cache()
{
    static ReadCache* cache = new ReadCache;  // outlives exit handlers
    return *cache;
}

// The damaged lines for the report: the first few, then how many more.
std::string SkippedLines(const std::vector<std::string>& skipped)
{
    // With 7 skipped lines the text shows the first 5, then "; 2 more".
    constexpr size_t kShown = 5;
    std::string text;
    for (size_t i = 0; i < skipped.size() && i < kShown; ++i)
        text += (i ? "; " : "") + skipped[i];
    if (skipped.size() > kShown)
        text += "; " + std::to_string(skipped.size() - kShown) + " more";
    return text + "; those lines are skipped, the other settings kept";
}

// Reports a damaged file once for each state of it, not on every query.
void ReportDamage(const std::filesystem::path& file, const struct stat& info, const std::string& why)
{
    static std::mutex lock;
    static std::string lastReported;
    // The key joins path, modification time and size, so one damaged state is reported once
    // however many reads find it.
    const std::string state = file.string() + ":" + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec)
        + ":" + std::to_string(info.st_size);
    const std::lock_guard guard(lock);
    if (state == lastReported)
        return;
    // Only the latest state is remembered: a file that changes and then changes back is reported
    // again.
    lastReported = state;
    std::fprintf(stderr, "registry: %s is damaged (%s)\n", file.c_str(), why.c_str());
}

std::shared_ptr<const LoadedFile> Damaged(const std::filesystem::path& file, const struct stat& info, const std::string& why)
{
    // A file unfit as a whole yields an empty document marked damaged, so a later save moves the
    // bad file aside first.
    ReportDamage(file, info, why + "; its settings are ignored");
    auto loaded = std::make_shared<LoadedFile>();
    loaded->damaged = true;
    return loaded;
}

// Why a file cannot be the settings file, or "" when it can.
std::string Unfit(const struct stat& info)
{
    // Directories, FIFOs and devices are refused before any open, and so is anything over 8 MiB.
    if (!S_ISREG(info.st_mode))
        return "not a regular file";
    if (info.st_size > kMaxFileSize)
        return "larger than " + std::to_string(kMaxFileSize) + " bytes";
    return "";
}

// A write after a settled file was read gives it a later time, so the change
// is seen; a file written within the last tick might be written again within
// the same one.
bool Settled(const struct stat& info)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // A file counts as settled only when its modification time lies more than a second in the
    // past; until then every load reads it again.
    return Nanoseconds(now) - Nanoseconds(info.st_mtim) > kUnsettledNs;
}

// Reads the file; the caller holds the file lock. `info` is the file as
// seen before opening it, already found fit.
std::shared_ptr<const LoadedFile> ReadFile(const std::filesystem::path& file, struct stat& info)
{
    // Not blocking: a FIFO put in the file's place since must not hang us.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        auto loaded = std::make_shared<LoadedFile>();
        // A file that vanished since the stat reads as empty and writable; any other open error
        // makes it unreadable, and Modify then refuses to write.
        loaded->readable = errno == ENOENT;
        return loaded;
    }
    std::string text;
    // The open descriptor is examined again, since the name may by now lead to another file;
    // `info` is updated, so the cache records the file that was actually read.
    std::string unfit = fstat(fd, &info) == 0 ? Unfit(info) : "cannot be examined";
    if (unfit.empty()) {
        text.reserve(static_cast<size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            text.append(buffer, static_cast<size_t>(got));
            // The limit is checked again while reading, for a file that grew after fstat.
            if (text.size() > static_cast<size_t>(kMaxFileSize)) {
                unfit = "larger than " + std::to_string(kMaxFileSize) + " bytes";
                break;
            }
        }
    }
    close(fd);
    if (!unfit.empty())
        return Damaged(file, info, unfit);
    std::vector<std::string> skipped;
    auto loaded = std::make_shared<LoadedFile>();
    // Lines the parser could not take are listed in `skipped`; the rest of the document is kept.
    loaded->document = ReadRegistryText(text, &skipped);
    if (!skipped.empty()) {
        ReportDamage(file, info, SkippedLines(skipped));
        loaded->damaged = true;
    }
    return loaded;
}

// The file's content, read again only when the file changed since the last
// read. `locked` tells whether the caller holds the file lock already;
// else the shared lock is taken for a read.
std::shared_ptr<const LoadedFile> Load(bool locked)
{
    SaySettingsFolderProblemOnce();
    const std::filesystem::path file = RegistryFile();
    struct stat info {};
    // A missing file gives an empty, writable document; a stat error other than ENOENT gives an
    // unreadable one.
    if (stat(file.c_str(), &info) != 0) {
        auto loaded = std::make_shared<LoadedFile>();
        loaded->readable = errno == ENOENT;
        return loaded;
    }
    ReadCache& cache = Cache();
    {
        const std::lock_guard guard(cache.lock);
        // A hit needs the same path and the same device, inode, size and times; the cache lock is
        // released before reading, so two threads may read the file at once.
        if (cache.loaded && cache.path == file.string() && cache.state == FileState(info))
            return cache.loaded;
    }
    // An unfit file is refused before the lock is taken or the file opened.
    if (const std::string unfit = Unfit(info); !unfit.empty())
        return Damaged(file, info, unfit);
    std::optional<SettingsLock> lock;
    // A plain read holds the shared lock for the length of ReadFile; Modify passes true because it
    // already holds the exclusive one.
    if (!locked)
        lock.emplace(false);
    std::shared_ptr<const LoadedFile> loaded = ReadFile(file, info);
    const std::lock_guard guard(cache.lock);
    cache.path = file.string();
    // Only a readable, settled file is cached; otherwise the cache is cleared so the next call
    // reads the file again.
    if (loaded->readable && Settled(info)) {
        cache.state = FileState(info);
        cache.loaded = loaded;
    } else {
        cache.state.reset();
        cache.loaded.reset();
    }
    return loaded;
}

void ForgetCache()
{
    ReadCache& cache = Cache();
    const std::lock_guard guard(cache.lock);
    cache.state.reset();
    cache.loaded.reset();
}

// Moves a damaged file aside under the first free name, user.reg.damaged,
// then user.reg.damaged.2 and on, so an earlier damaged copy is never lost.
// The caller holds the exclusive file lock.
void KeepDamagedCopy(const std::filesystem::path& file)
{
    // After 1000 existing copies the loop gives up without a word; the file then stays in place
    // and Save writes over it.
    constexpr int kMostCopies = 1000;
    for (int n = 1; n <= kMostCopies; ++n) {
        const std::string copy = file.string() + ".damaged" + (n == 1 ? std::string() : '.' + std::to_string(n));
        struct stat info {};
        // Only a name that does not exist at all is taken; a symlink or any other file under the
        // name counts as taken.
        if (lstat(copy.c_str(), &info) != 0 && errno == ENOENT) {
            rename(file.c_str(), copy.c_str());
            return;
        }
    }
}

bool Save(const RegistryDocument& document, bool keepDamaged)
{
    // Drops the cached copy, so the next load reads the saved file from disk.
    ForgetCache();
    const std::filesystem::path file = RegistryFile();
    if (keepDamaged)
        KeepDamagedCopy(file);
    // mkostemp replaces the XXXXXX with a unique suffix beside user.reg, so the rename below stays
    // within one file system.
    std::string temporary = file.string() + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::string text = FormatRegistryText(document);
    size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(written);
    }
    fchmod(fd, 0600);
    // Flushes the data before the rename, so the settings name does not lead to an unwritten file
    // after a crash.
    if (fsync(fd) != 0)
        ok = false;
    if (close(fd) != 0)
        ok = false;
    // The rename replaces user.reg in one step: readers see either the old file or the new one.
    if (ok && rename(temporary.c_str(), file.c_str()) != 0)
        ok = false;
    // On failure the temporary is removed and the old file stays as it was.
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

// Reads, changes and writes the file under the exclusive lock. `change`
// returns ERROR_SUCCESS and sets `changed` when there is something to write.
LONG Modify(const std::function<LONG(RegistryDocument&, bool& changed)>& change)
{
    // The exclusive lock spans the load, the change and the save, so changes made by two processes
    // do not overwrite each other.
    const SettingsLock lock(true);
    if (!lock.held())
        return ERROR_ACCESS_DENIED;
    // Loads with locked true, so Load does not try to take the shared lock while the exclusive one
    // is held here.
    const std::shared_ptr<const LoadedFile> loaded = Load(true);
    if (!loaded->readable)
        return ERROR_ACCESS_DENIED;
    // Works on a copy, since the loaded document may be shared with the cache and other readers.
    RegistryDocument document = loaded->document;
    bool changed = false;
    const LONG result = change(document, changed);
    // A change that fails, or finds nothing to do, writes nothing.
    if (result != ERROR_SUCCESS || !changed)
        return result;
    // A damaged file is moved aside before the rewrite, because the rewrite drops its skipped
    // lines.
    return Save(document, loaded->damaged) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

std::shared_ptr<const LoadedFile> Read()
{
    return Load(false);
}

LONG OpenKey(HKEY key, LPCSTR subKey, REGSAM desired, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    if (IsOtherRoot(key))
        return ERROR_FILE_NOT_FOUND;
    const std::optional<OpenedKey> base = Resolve(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    const std::string path = JoinPath(base->path, subKey);
    // Opening the root with no subkey gives back the root handle itself, which needs no closing.
    if (path.empty() && key == HKEY_CURRENT_USER) {
        *result = HKEY_CURRENT_USER;
        return ERROR_SUCCESS;
    }
    // The key must exist in the file; an unreadable file has an empty document, so every open then
    // fails with ERROR_FILE_NOT_FOUND.
    if (!Read()->document.HasKey(path))
        return ERROR_FILE_NOT_FOUND;
    *result = NewKey(path, desired);
    return ERROR_SUCCESS;
}

} // namespace

} // namespace vls::win32

using namespace vls::win32;

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result)
{
    // The short form asks for full access.
    return OpenKey(key, subKey, KEY_ALL_ACCESS, result);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result)
{
    // The options argument is ignored; the access asked for is kept on the handle and checked by
    // later writes.
    return OpenKey(key, subKey, desired, result);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES, PHKEY result,
    LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    if (IsOtherRoot(key))
        return ERROR_ACCESS_DENIED;
    const std::optional<OpenedKey> base = Resolve(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    const std::string path = JoinPath(base->path, subKey);
    // created stays false for a key that already exists, and for the root itself, which is never
    // written.
    bool created = false;
    if (!path.empty()) {
        // Whether the key exists is decided inside Modify, under the exclusive lock and against
        // the file just loaded.
        const LONG status = Modify([&](RegistryDocument& document, bool& changed) {
            if (!document.HasKey(path)) {
                document.AddKey(path);
                changed = created = true;
            }
            return ERROR_SUCCESS;
        });
        if (status != ERROR_SUCCESS)
            return status;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = path.empty() && key == HKEY_CURRENT_USER ? HKEY_CURRENT_USER : NewKey(path, desired);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result)
{
    return RegCreateKeyExA(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (IsOtherRoot(key))
        return ERROR_FILE_NOT_FOUND;
    const std::optional<OpenedKey> opened = Resolve(key);
    if (!opened)
        return ERROR_INVALID_HANDLE;
    // A buffer without a size is refused; a size without a buffer asks for the size needed.
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    const std::shared_ptr<const LoadedFile> loaded = Read();
    const RegistryKey* entry = loaded->document.FindKey(opened->path);
    // A null value name stands for the default value, stored under the empty name.
    const RegistryValue* value = entry ? FindValue(*entry, valueName ? valueName : "") : nullptr;
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    // Strings come back with their terminating NUL, as they were stored.
    const bool text = value->type == REG_SZ || value->type == REG_EXPAND_SZ;
    // A REG_SZ stored as "abc" reports 4 bytes.
    const DWORD size = static_cast<DWORD>(value->data.size() + (text ? 1 : 0));
    if (type)
        *type = value->type;
    // With neither buffer nor size, only the type is returned.
    if (!dataSize)
        return ERROR_SUCCESS;
    if (!data) {
        *dataSize = size;
        return ERROR_SUCCESS;
    }
    // A buffer that is too small gets the size needed and ERROR_MORE_DATA, with nothing copied.
    if (*dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (!value->data.empty())
        std::memcpy(data, value->data.data(), value->data.size());
    if (text)
        data[value->data.size()] = 0;
    *dataSize = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    if (IsOtherRoot(key))
        return ERROR_ACCESS_DENIED;
    const std::optional<OpenedKey> opened = Resolve(key);
    if (!opened)
        return ERROR_INVALID_HANDLE;
    // Writing needs KEY_SET_VALUE in the access the handle was opened with; the root handle has
    // full access.
    if (!(opened->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    // A REG_DWORD must be exactly 4 bytes, and a null buffer is allowed only with size 0.
    if ((!data && dataSize) || (type == REG_DWORD && dataSize != 4))
        return ERROR_INVALID_PARAMETER;
    const std::string name = valueName ? valueName : "";
    if (name.find_first_of("\r\n") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
    RegistryValue value{name, type, {}};
    if (data)
        value.data.assign(data, data + dataSize);
    // String data is cut at its first NUL, so "abc\0" given as 4 bytes stores 3; RegQueryValueExA
    // adds the NUL back.
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        const auto end = std::find(value.data.begin(), value.data.end(), BYTE{0});
        value.data.erase(end, value.data.end());
    }
    return Modify([&](RegistryDocument& document, bool& changed) {
        RegistryKey& entry = document.AddKey(opened->path);
        if (RegistryValue* existing = FindValue(entry, name))
            *existing = value;
        else
            entry.values.push_back(value);
        // Every set counts as a change, so setting a value to what it already holds still rewrites
        // the file.
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    if (IsOtherRoot(key))
        return ERROR_FILE_NOT_FOUND;
    const std::optional<OpenedKey> opened = Resolve(key);
    if (!opened)
        return ERROR_INVALID_HANDLE;
    if (!(opened->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    const std::string name = valueName ? valueName : "";
    return Modify([&](RegistryDocument& document, bool& changed) -> LONG {
        RegistryKey* entry = document.FindKey(opened->path);
        if (!entry)
            return ERROR_FILE_NOT_FOUND;
        for (auto it = entry->values.begin(); it != entry->values.end(); ++it) {
            // Names compare ignoring ASCII case, and only the first match is removed.
            if (EqualsIgnoringAsciiCase(it->name, name)) {
                entry->values.erase(it);
                changed = true;
                return ERROR_SUCCESS;
            }
        }
        // A value that is not there leaves the file untouched.
        return ERROR_FILE_NOT_FOUND;
    });
}

LONG RegCloseKey(HKEY key)
{
    // The predefined roots are not heap objects, so closing them does nothing.
    if (key == HKEY_CURRENT_USER || IsOtherRoot(key))
        return ERROR_SUCCESS;
    KeyTable& table = Keys();
    const std::lock_guard guard(table.lock);
    auto* object = reinterpret_cast<KeyObject*>(key);
    // A handle that is not in the set, including one already closed, is refused rather than
    // deleted twice.
    if (!table.keys.erase(object))
        return ERROR_INVALID_HANDLE;
    delete object;
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER || IsOtherRoot(key))
        return ERROR_SUCCESS;
    // Every change is saved when it is made, so a flush only checks the handle.
    return Resolve(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
