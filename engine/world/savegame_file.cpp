/*
 * Reads and writes a savegame's own records and its files. CheckSavegame decodes a whole savegame
 * held in memory, in a fixed order: the empty VLS block, the INF info record with its globals, the
 * project and scene script blocks, and then the owners' blocks through the grammar and the
 * savegame host. It stops with a reason at the first mismatch. ReadSavegameFile loads a file whole
 * under a size cap. ReplaceFileWith writes through a per-process temporary file that is renamed
 * over the target, and RemoveDeadTemporaryFiles clears temporaries whose writing process, read
 * from their names, no longer runs.
 */
#include "engine/world/savegame_file.h"

#include "engine/base/datafile_bytes.h"
#include "engine/base/printable_text.h"
#include "engine/script/savegame_block.h"
#include "engine/script/savegame_value.h"
#include "engine/script/script_format.h"
#include "platform/crt/crt_io.h"
#include "platform/win32/kernel/file_problem.h"
#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/find_file.h"
#include "platform/win32/kernel/handles.h"
#include "platform/win32/kernel/open_file.h"
#include "platform/win32/kernel/last_error.h"
#include "platform/win32/kernel/paths.h"
#include "platform/win32/kernel/system.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Fixed width of each name field in the info record and of the block name CheckScript compares.
constexpr std::size_t kNameSize = 64;
// Far above any game's state; keeps a stray huge file from being read whole.
constexpr long kLargestSavegame = 64L * 1024 * 1024;

bool CheckInfo(const SavedBlock& block, SavegameContents& contents, std::string& why)
{
    // Checked before reading the fixed 288-byte info record: eight 2-byte time fields (16 bytes),
    // four 64-byte names (256 bytes) and four 4-byte counts (16 bytes).
    if (block.header.length < kSavegameInfoSize) {
        why = "the INF block is short";
        return false;
    }
    DatafileByteReader reader(block.payload, block.header.length);
    contents.info = ReadSavegameInfo(reader);
    // The rest of the block must hold exactly globalCount value records, and the 64-bit product
    // cannot wrap for a huge count. For example, a count of 3 needs exactly three records of
    // kSavegameValueRecordSize bytes after the info record.
    if (std::uint64_t{contents.info.globalCount} * kSavegameValueRecordSize != reader.Remaining()) {
        why = "the INF block's global count disagrees with its length";
        return false;
    }
    for (std::uint32_t i = 0; i < contents.info.globalCount; ++i) {
        contents.globals.push_back(ReadSavegameValue(reader));
        // A global of no type the machine has would vanish at the next New
        // game's reset instead of being played with.
        const std::uint32_t type = contents.globals.back().type;
        if (type < kScriptInteger || type > kScriptObject) {
            why = "the INF block's global " + PrintableText(contents.globals.back().name.GetText()) + " has type "
                + std::to_string(type) + ", which no value has";
            return false;
        }
    }
    return true;
}

bool CheckScript(const SavedBlock& block, const char* name, ScriptBlock& script, std::string& why)
{
    // The block name must be the expected script's name, compared over the whole 64-byte field.
    if (std::strncmp(block.header.name, name, kNameSize) != 0) {
        why = std::string("the script block ") + name + " is damaged";
        return false;
    }
    std::string reason;
    if (!ReadScriptBlock(block.payload, block.header.length, script, &reason)) {
        why = std::string("the script block ") + name + " is damaged: " + reason;
        return false;
    }
    return true;
}

} // namespace

void WriteSavegameInfo(DatafileByteWriter& writer, const SavegameInfo& info)
{
    const SYSTEMTIME& t = info.time;
    // The field order here and in ReadSavegameInfo must match byte for byte; changing only one of
    // them misreads every savegame.
    for (WORD field : {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds})
        writer.U16(field);
    writer.FixedText(info.playerSetup, kNameSize);
    writer.FixedText(info.sceneCaption, kNameSize);
    writer.FixedText(info.sceneFile, kNameSize);
    writer.FixedText(info.previousScene, kNameSize);
    writer.U32(info.globalCount);
    writer.U32(info.gameState);
    writer.U32(info.gameState2);
    writer.U32(info.effectCount);
}

SavegameInfo ReadSavegameInfo(DatafileByteReader& reader)
{
    SavegameInfo info;
    SYSTEMTIME& t = info.time;
    for (WORD* field : {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay, &t.wHour, &t.wMinute, &t.wSecond, &t.wMilliseconds})
        *field = reader.U16();
    info.playerSetup = reader.FixedText(kNameSize);
    info.sceneCaption = reader.FixedText(kNameSize);
    info.sceneFile = reader.FixedText(kNameSize);
    info.previousScene = reader.FixedText(kNameSize);
    info.globalCount = reader.U32();
    info.gameState = reader.U32();
    info.gameState2 = reader.U32();
    info.effectCount = reader.U32();
    return info;
}

bool CheckSavegame(const std::uint8_t* data, std::size_t size, SavegameContents& contents, std::string& why)
{
    // Starts from empty contents so nothing from an earlier call survives; a failure keeps
    // whatever was decoded up to that point.
    contents = SavegameContents{};
    std::size_t at = 0;
    SavedBlock block;
    // at moves past each block taken, so the blocks must appear in exactly this order.
    if (!TakeSavedBlock(data, size, at, "VLS", block, why))
        return false;
    // The VLS block carries no payload, so any nonzero length is rejected.
    if (block.header.length != 0) {
        why = "block VLS does not match its counts";
        return false;
    }
    if (!TakeSavedBlock(data, size, at, "INF", block, why) || !CheckInfo(block, contents, why))
        return false;
    if (!TakeSavedBlock(data, size, at, "SCR", block, why) || !CheckScript(block, "$project$", contents.projectScript, why))
        return false;
    if (!TakeSavedBlock(data, size, at, "SCR", block, why) || !CheckScript(block, "$scene$", contents.sceneScript, why))
        return false;
    // The owners' decoder sees only the bytes after the two script blocks and must use them up to
    // the end.
    if (!DecodeSavedOwners(data + at, size - at, contents.owners, why))
        return false;
    for (int owner = 0; owner < kSavegameOwnerCount; ++owner) {
        const auto which = static_cast<SavegameOwner>(owner);
        const SavedBlock& owned = SavedOwnerBlock(contents.owners, which);
        // Owners not decoded here, or absent from this file, are skipped. The first owner whose
        // decode fails stops the check and leaves its reason in why.
        if (!DecodedByOwner(which) || !owned.Present())
            continue;
        contents.decoded[owner] = SavegameHost().DecodeBlock(which, owned, why);
        if (!contents.decoded[owner])
            return false;
    }
    return true;
}

bool ReadSavegameFile(const char* fileName, std::vector<std::uint8_t>& bytes, std::string& why)
{
    // why stays empty when the file cannot be opened, which lets callers tell a missing file from
    // a bad one.
    why.clear();
    const int file = _open(fileName, _O_RDONLY | _O_BINARY);
    if (file < 0)
        return false;
    const long long size = _filelengthi64(file);
    // A negative length means the size query failed; a file above 64 MiB is refused before any
    // allocation.
    bool read = size >= 0 && size <= kLargestSavegame;
    if (!read)
        why = size < 0 ? "its size cannot be found"
                       : vls::win32::TooLongReason(static_cast<std::uint64_t>(size), kLargestSavegame, "savegame");
    if (read) {
        bytes.resize(static_cast<std::size_t>(size));
        // An empty file skips _read; the size cap keeps the count within the casts to unsigned and
        // int.
        read = size == 0 || _read(file, bytes.data(), static_cast<unsigned>(size)) == static_cast<int>(size);
        if (!read)
            why = "it cannot be read whole";
    }
    // The file is closed on every path after a successful open.
    _close(file);
    return read;
}

std::string ProcessTemporaryName(const char* fileName)
{
    // lastgame in process 1234 becomes lastgame.1234.tmp, the form TemporaryOwner parses back.
    return std::string(fileName) + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
}

namespace {

// The process id in a temporary file's name ("<name>.<pid>.tmp"); 0 when the
// name is not one.
pid_t TemporaryOwner(const std::string& name)
{
    constexpr const char* kEnd = ".tmp";
    // Six characters is the shortest accepted form, as in .1.tmp.
    if (name.size() < 6 || name.compare(name.size() - 4, 4, kEnd) != 0)
        return 0;
    const std::size_t digitsEnd = name.size() - 4;
    std::size_t digits = digitsEnd;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    // Needs at least one digit with a dot just before them; at most nine digits keeps stol within
    // range. lastgame.1234.tmp gives 1234, while lastgame.tmp, a.b12c.tmp and 123.tmp all give 0.
    if (digits == digitsEnd || digits == 0 || name[digits - 1] != '.' || digitsEnd - digits > 9)
        return 0;
    return static_cast<pid_t>(std::stol(name.substr(digits, digitsEnd - digits)));
}

// Whether a process of that id runs, as far as this process can tell: one
// that runs under another user still counts.
bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

} // namespace

int RemoveDeadTemporaryFiles(const char* pattern)
{
    // Matches every process's temporary beside the pattern's files. The folder part is kept apart
    // because found names carry none.
    const std::string wanted = std::string(pattern) + ".*.tmp";
    const std::string::size_type slash = wanted.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : wanted.substr(0, slash + 1);
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(wanted.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int removed = 0;
    do {
        const pid_t owner = TemporaryOwner(found.cFileName);
        // Skips names that are not temporaries, this process's own files, and files of processes
        // still running; a file that cannot be deleted is not counted.
        if (owner <= 0 || owner == static_cast<pid_t>(GetCurrentProcessId()) || ProcessRuns(owner))
            continue;
        const std::string path = folder + found.cFileName;
        if (DeleteFileA(path.c_str())) {
            std::printf("Removed %s, left by a process that ended while saving.\n", path.c_str());
            ++removed;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::fflush(stdout);
    return removed;
}

namespace {

// What stands in the way at `fileName` or in its folder (a FIFO where the
// savegames folder should be, a folder in the file's place), else the
// system's word for `error`.
std::string WriteFailure(const std::string& fileName, DWORD error)
{
    // A path problem found at the mapped location is reported in place of the bare error code.
    if (const std::optional<std::string> path = vls::win32::MapPath(fileName)) {
        const std::string problem = vls::win32::FileProblem(*path, W_OK);
        if (!problem.empty())
            return problem;
    }
    switch (error) {
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_ACCESS_DENIED: return "writing there is not allowed";
    case ERROR_PATH_NOT_FOUND: return "its folder does not exist";
    default: return "error " + std::to_string(error);
    }
}

} // namespace

bool ReplaceFileWith(const char* fileName, const std::vector<std::uint8_t>& bytes, std::string& why)
{
    const std::string temporary = ProcessTemporaryName(fileName);
    // CREATE_ALWAYS with no sharing truncates any file already under this temporary name.
    const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = WriteFailure(temporary, GetLastError());
        return false;
    }
    DWORD written = 0;
    // A short write counts as a failure even when WriteFile reports success.
    bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    // On disk before the rename: a crash after it finds the whole new file,
    // not an empty one under the old name.
    whole = whole && FlushFileBuffers(file);
    // Taken before CloseHandle, which could replace the last error left by a failed write or
    // flush.
    const DWORD error = GetLastError();
    // The handle is closed whatever happened, because CloseHandle runs before whole is tested.
    whole = CloseHandle(file) && whole;
    if (whole && MoveFileExA(temporary.c_str(), fileName, MOVEFILE_REPLACE_EXISTING))
        return true;
    // A rename failure names the target with MoveFileExA's error; a write failure names the
    // temporary with the error saved before closing.
    why = whole ? WriteFailure(fileName, GetLastError()) : WriteFailure(temporary, error);
    // The temporary is removed on every failure, and the old file is left untouched.
    DeleteFileA(temporary.c_str());
    return false;
}
