/*
 * Resolves game resource names to readable bytes: a loose copy under "updates\\" wins, otherwise
 * the name is looked up in the records of "resource.map" and read from the archive "resource."
 * plus the record's suffix, found in the current folder or at the root of a drive c: to z:. Open
 * keeps each file in a numbered slot whose descriptor, record index and names sit in parallel
 * arrays; a descriptor of 0 marks a free slot. Reads, seeks, sizes and positions are then measured
 * inside the record's byte range, so an archive entry behaves like a file of its own. The
 * constructor reads the map and registers the instance that Current returns.
 */
#include "engine/base/kestrune_file_system.h"

#include "engine/base/engine_link.h"
#include "platform/crt/crt_io.h"
#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/file_problem.h"
#include "platform/win32/kernel/handles.h"
#include "platform/win32/kernel/open_file.h"
#include "platform/win32/kernel/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

constexpr const char* kMapName = "resource.map";
constexpr const char* kOverrideFolder = "updates\\";
constexpr const char* kArchivePrefix = "resource.";
// Slot numbers start here; IsOpenSlot treats anything below as not open.
constexpr std::int32_t kFirstSlot = 1;
// Far more records (some 800,000) than any game packs; a larger file is no map.
constexpr std::uint64_t kMaxMapBytes = std::uint64_t(64) << 20;
// The longest entry read whole into memory: above any picture, sound or model
// a game holds, so a huge file in "updates\\" costs no start its memory and
// minutes, and is named instead.
constexpr std::int64_t kLargestWholeRead = std::int64_t(512) << 20;

// Set by the latest constructor and cleared only by the destructor of that same instance.
cKestruneFileSystem* g_current = nullptr;

// Binary mode keeps the CRT from translating line endings in archive bytes.
int OpenReadOnly(const std::string& path) { return _open(path.c_str(), _O_RDONLY | _O_BINARY); }

// Existence is tested by opening; the descriptor is closed at once.
bool CanOpen(const std::string& path)
{
    const int fd = OpenReadOnly(path);
    if (fd < 0)
        return false;
    _close(fd);
    return true;
}

// Only A to Z change, so bytes above 127 pass through as they are, to match names the packer wrote
// in lower case.
std::string ToLowerAscii(const char* text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

} // namespace

cKestruneFileSystem::cKestruneFileSystem()
{
    // -1 marks no record for every slot before the map is read.
    for (std::int32_t i = 0; i < kSlotCount; ++i)
        recordIndex[i] = -1;
    g_current = this;
    ReadMap();
}

cKestruneFileSystem::~cKestruneFileSystem()
{
    // Destroying an older instance does not unregister a newer one.
    if (g_current == this)
        g_current = nullptr;
}

cKestruneFileSystem* cKestruneFileSystem::Current() { return g_current; }

void cKestruneFileSystem::ReadMap()
{
    // Cleared first: when reading fails, count stays 0, FindRecord finds nothing and only loose
    // files in the override folder resolve.
    records.clear();
    count = 0;
    std::string why;
    if (!ReadMapRecords(why)) {
        ReportError("filesystem", "", 1, "%s", ("Reading resource map file failed.\n" + why).c_str());
        return;
    }
    count = static_cast<std::int32_t>(records.size());
    // ready is set only after the map parsed.
    ready = 1;
}

bool cKestruneFileSystem::ReadMapRecords(std::string& why)
{
    // The working folder is read only to name it in the message; the map's own path comes from
    // MapPath.
    char folder[4096] = ".";
    if (!getcwd(folder, sizeof folder))
        std::strcpy(folder, ".");
    const std::optional<std::string> path = vls::win32::MapPath(kMapName);
    if (!path || !vls::win32::NameTaken(*path)) {
        why = std::string("The resource map ") + kMapName + " is not in the folder " + folder
            + ": the engine is started in the game folder, which holds it.";
        return false;
    }
    const std::string shown = std::string("The resource map ") + kMapName + " in the folder " + folder;
    // kMaxMapBytes is the read's limit, and WhyNotReadWhole gets the same limit to explain a
    // refusal.
    const auto bytes = vls::win32::ReadRegularFile(*path, kMaxMapBytes);
    if (!bytes) {
        why = shown + " could not be read: "
            + vls::win32::WhyNotReadWhole(*path, kMaxMapBytes, "resource map", std::strerror(errno)) + ".";
        return false;
    }
    std::string problem;
    // On a parse failure the records are left empty and problem holds the reason in words.
    if (!ParseDatafileMap(bytes->data(), bytes->size(), records, &problem)) {
        why = shown + " is damaged: " + problem + ".";
        return false;
    }
    return true;
}

namespace {

// A name the file system can hold: shorter than a map record's name field (a
// longer one could only match a record whose name has no terminator), and
// with no ".." component, which would reach outside the game folder through
// the override folder.
bool AcceptableName(const std::string& name)
{
    // A record's name field is 68 bytes with its terminator, so at most 67 characters can match.
    if (name.size() >= kDatafileNameSize)
        return false;
    std::size_t start = 0;
    // Each component between separators is compared whole: "a\\..\\b" splits into "a", ".." and
    // "b" and is refused, while "..x" passes. The <= lets a trailing empty component be checked,
    // and the loop ends once start passes the end.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::int32_t cKestruneFileSystem::FindRecord(const char* name) const
{
    // The query is lower-cased before comparing; the scan is linear and the first record with that
    // name wins.
    const std::string lower = ToLowerAscii(name);
    for (std::int32_t i = 0; i < count; ++i) {
        if (records[static_cast<std::size_t>(i)].name == lower)
            return i;
    }
    return -1;
}

std::int32_t cKestruneFileSystem::Locate(std::string& path)
{
    // A refused name looks to callers like a missing file.
    if (!AcceptableName(path))
        return kNotFound;
    const std::string loose = kOverrideFolder + path;
    // The override folder is checked before the map, so a loose file replaces an archived entry of
    // the same name.
    if (CanOpen(loose)) {
        path = loose;
        return kLooseFile;
    }
    const std::int32_t index = FindRecord(path.c_str());
    if (index < 0)
        return kNotFound;
    // path is rewritten in place to the file that opened, and the returned record index tells
    // callers where the entry starts.
    const std::string archive = kArchivePrefix + records[static_cast<std::size_t>(index)].archive;
    if (CanOpen(archive)) {
        path = archive;
        return index;
    }
    std::string candidate;
    // The drives are tried from c: to z:, and the first where the archive opens is used.
    for (char drive = 'c'; drive <= 'z'; ++drive) {
        candidate = std::string(1, drive) + ":\\" + archive;
        if (CanOpen(candidate)) {
            path = candidate;
            return index;
        }
    }
    // Named as the user finds it: the archive's own name and the folder it
    // was looked for in, not the last drive tried.
    char folder[4096] = ".";
    if (!getcwd(folder, sizeof folder))
        std::strcpy(folder, ".");
    ReportError("filesystem/sf", archive.c_str(), 0,
        "File open failed.\nThe archive %s is neither in the game folder %s nor on a drive c: to z:.", archive.c_str(),
        folder);
    return kNotFound;
}

std::int32_t cKestruneFileSystem::Open(const char* name)
{
    std::string path = name ? name : "";
    const std::int32_t located = Locate(path);
    if (located == kNotFound) {
        ReportError("filesystem", name ? name : "", 0, "File not found.");
        return -1;
    }
    const int fd = OpenReadOnly(path);
    if (fd < 0)
        return -1;
    // Archive entries start at their record's offset; loose files are read from byte 0.
    if (located >= 0)
        _lseek(fd, static_cast<long>(records[static_cast<std::size_t>(located)].offset), SEEK_SET);
    // The first free slot from 1 up takes the descriptor; when all are taken, the descriptor is
    // closed and -1 returned without a report.
    for (std::int32_t slot = kFirstSlot; slot < kSlotCount; ++slot) {
        if (descriptors[slot] != 0)
            continue;
        descriptors[slot] = fd;
        recordIndex[slot] = located;
        // slotNames holds a copy cut to its fixed size, while fullNames_ keeps the whole name for
        // messages and for reopening.
        std::snprintf(slotNames[slot], kSlotNameSize, "%s", name ? name : "");
        fullNames_[slot] = name ? name : "";
        return slot;
    }
    _close(fd);
    return -1;
}

bool cKestruneFileSystem::IsOpenSlot(std::int32_t slot) const
{
    return slot >= kFirstSlot && slot < kSlotCount && descriptors[slot] != 0;
}

const char* cKestruneFileSystem::SlotName(std::int32_t slot) const
{
    return IsOpenSlot(slot) ? fullNames_[slot].c_str() : "";
}

std::int32_t cKestruneFileSystem::Close(std::int32_t slot)
{
    // Closing an unopened or out-of-range slot does nothing and still returns 0.
    if (!IsOpenSlot(slot))
        return 0;
    _close(descriptors[slot]);
    descriptors[slot] = 0;
    recordIndex[slot] = -1;
    slotNames[slot][0] = 0;
    fullNames_[slot].clear();
    return 0;
}

HANDLE cKestruneFileSystem::OpenSlotHandle(std::int32_t slot)
{
    // The handle is opened afresh from the slot's name, so it starts at the entry's beginning
    // whatever the slot's descriptor has read.
    return IsOpenSlot(slot) ? OpenHandle(fullNames_[slot].c_str()) : INVALID_HANDLE_VALUE;
}

HANDLE cKestruneFileSystem::OpenHandle(const char* name)
{
    std::string path = name ? name : "";
    const std::int32_t located = Locate(path);
    if (located == kNotFound) {
        ReportError("filesystem", name ? name : "", 0, "File not found.");
        return INVALID_HANDLE_VALUE;
    }
    // A handle's file pointer is placed with a signed 32-bit offset: an entry
    // beyond it cannot be reached, and must not read the archive from byte 0.
    if (located >= 0 && records[static_cast<std::size_t>(located)].offset > 0x7FFFFFFFu) {
        ReportError("filesystem", name ? name : "", 0, "File not found.");
        return INVALID_HANDLE_VALUE;
    }
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    // Marked inheritable, so a child process can be given the handle.
    inheritable.bInheritHandle = TRUE;
    const HANDLE handle
        = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, &inheritable, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    if (located >= 0) {
        SetFilePointer(handle, static_cast<LONG>(records[static_cast<std::size_t>(located)].offset), nullptr,
            FILE_BEGIN);
    }
    return handle;
}

std::int32_t cKestruneFileSystem::CloseHandle(HANDLE handle)
{
    ::CloseHandle(handle);
    // Always 0, whatever the close did.
    return 0;
}

std::int64_t cKestruneFileSystem::EntryStart(std::int32_t slot) const
{
    // The slot must be in range, which every caller here checks with IsOpenSlot first; a loose
    // file starts at 0.
    const std::int32_t record = recordIndex[slot];
    return record >= 0 ? records[static_cast<std::size_t>(record)].offset : 0;
}

std::int64_t cKestruneFileSystem::EntryEnd(std::int32_t slot) const
{
    const std::int32_t record = recordIndex[slot];
    if (record >= 0) {
        const DatafileMapEntry& entry = records[static_cast<std::size_t>(record)];
        // An entry at offset 1000 of size 200 ends at 1200; the sum is done in 64 bits.
        return std::int64_t(entry.offset) + entry.size;
    }
    // A loose file ends at its whole length.
    return _filelengthi64(descriptors[slot]);
}

std::int64_t cKestruneFileSystem::GetRemaining(std::int32_t slot)
{
    if (!IsOpenSlot(slot))
        return 0;
    const long position = _tell(descriptors[slot]);
    if (position < 0)
        return 0;
    // Negative past the entry's end and then clamped to 0; at position 1150 in the entry above, 50
    // bytes remain.
    const std::int64_t remaining = EntryEnd(slot) - position;
    return remaining > 0 ? remaining : 0;
}

std::int32_t cKestruneFileSystem::PositionInEntry(std::int32_t slot)
{
    if (!IsOpenSlot(slot))
        return 0;
    const long position = _tell(descriptors[slot]);
    // Relative to the entry's start, unlike GetPos.
    return position < 0 ? 0 : static_cast<std::int32_t>(position - EntryStart(slot));
}

bool cKestruneFileSystem::ReadableWhole(std::int32_t slot, std::int64_t length)
{
    // Up to 512 MiB passes; a longer length is reported under the slot's name and refused.
    if (length <= kLargestWholeRead)
        return true;
    ReportError("filesystem", SlotName(slot), 0, "%s",
        ("File reading failed: "
            + vls::win32::TooLongReason(static_cast<std::uint64_t>(length), kLargestWholeRead, "file read whole") + ".")
            .c_str());
    return false;
}

void* cKestruneFileSystem::ReadAlloc(std::int32_t slot, std::int32_t size)
{
    // The size limit is checked before anything is allocated.
    if (!ReadableWhole(slot, size))
        return nullptr;
    // A size past the entry's end can only end in a short read: report that
    // without allocating what a damaged size asks for.
    if (size >= 0 && size > GetRemaining(slot)) {
        ReportError("filesystem", SlotName(slot), 0, "File reading failed.");
        return nullptr;
    }
    // A zero size still allocates one byte, so success returns a non-null pointer; a negative size
    // allocates nothing and is reported as a failed allocation.
    void* const buffer = size >= 0 ? std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1) : nullptr;
    if (!buffer) {
        ReportError("filesystem", SlotName(slot), 0, "Memory allocation of size %d failed.", size);
        return nullptr;
    }
    // The buffer comes from malloc and belongs to the caller on success; it is freed here when the
    // read fails.
    if (Read(slot, buffer, size) != 0) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

std::int32_t cKestruneFileSystem::Read(std::int32_t slot, void* buffer, std::int32_t size)
{
    if (!IsOpenSlot(slot) || size < 0) {
        ReportError("filesystem", SlotName(slot), 0, "File reading failed.");
        return -1;
    }
    // Reads stop at the entry's end instead of running into the next entry.
    const std::int64_t remaining = GetRemaining(slot);
    // With 50 bytes remaining and a size of 80, only 50 are requested, and since 50 differs from
    // 80 the call reports failure.
    const std::int32_t wanted = size < remaining ? size : static_cast<std::int32_t>(remaining);
    const int got = wanted > 0 ? _read(descriptors[slot], buffer, static_cast<unsigned>(wanted)) : 0;
    if (got != size) {
        ReportError("filesystem", SlotName(slot), 0, "File reading failed.");
        return -1;
    }
    return 0;
}

std::int32_t cKestruneFileSystem::Seek(std::int32_t slot, std::int32_t offset)
{
    // The offset counts from the entry's start: Seek(slot, 20) on an entry at 1000 goes to 1020,
    // and the entry's end does not bound it.
    const std::int64_t target = IsOpenSlot(slot) ? EntryStart(slot) + offset : -1;
    // For an unopened slot target is -1, so the || stops before descriptors is indexed with that
    // slot.
    if (target < 0 || _lseek(descriptors[slot], static_cast<long>(target), SEEK_SET) < 0) {
        ReportError("filesystem", SlotName(slot), 0, "File seeking failed.");
        return -1;
    }
    return 0;
}

std::int32_t cKestruneFileSystem::GetPos(std::int32_t slot)
{
    // An absolute position in the underlying file, so inside an archive it includes the entry's
    // offset; PositionInEntry gives the relative one.
    const long position = IsOpenSlot(slot) ? _tell(descriptors[slot]) : -1;
    // A failure is reported and read as position 0.
    if (position < 0) {
        ReportError("filesystem", "GetPos", 0, "System call failed.");
        return 0;
    }
    return static_cast<std::int32_t>(position);
}

std::int32_t cKestruneFileSystem::Exists(const char* name)
{
    const std::string given = name ? name : "";
    // Same order as Locate, but a map record counts even when its archive cannot be found, and
    // nothing is reported.
    if (!AcceptableName(given))
        return 0;
    if (CanOpen(kOverrideFolder + given))
        return 1;
    return FindRecord(given.c_str()) >= 0 ? 1 : 0;
}

std::int32_t cKestruneFileSystem::GetSize(std::int32_t slot)
{
    if (!IsOpenSlot(slot))
        return 0;
    const std::int32_t record = recordIndex[slot];
    // An archive entry's size comes from its record, never from the archive file.
    if (record >= 0)
        return static_cast<std::int32_t>(records[static_cast<std::size_t>(record)].size);
    // A loose file past what the size can hold is no entry anyone reads.
    const long length = _filelength(descriptors[slot]);
    // When _filelength fails, the 64-bit length goes to ReadableWhole so a file over the limit is
    // reported by name; the negative value is still returned.
    if (length < 0)
        ReadableWhole(slot, _filelengthi64(descriptors[slot]));
    return static_cast<std::int32_t>(length);
}

// 0 for a slot that is not open, the same value that marks a free slot.
int cKestruneFileSystem::GetDescriptor(std::int32_t slot) const { return IsOpenSlot(slot) ? descriptors[slot] : 0; }

void cKestruneFileSystem::ReleaseDescriptor(std::int32_t slot)
{
    // Frees the slot without closing the descriptor, so closing it falls to whoever took it from
    // GetDescriptor; Open later overwrites the record index and names left here.
    if (IsOpenSlot(slot))
        descriptors[slot] = 0;
}
