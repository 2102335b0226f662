#include "engine/world/savegame_file.h"

#include "engine/base/datafile_bytes.h"
#include "engine/base/printable_text.h"
#include "engine/script/savegame_block.h"
#include "engine/script/savegame_value.h"
#include "engine/world/savegame_payloads.h"
#include "platform/crt/crt_io.h"
#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/find_file.h"
#include "platform/win32/kernel/handles.h"
#include "platform/win32/kernel/last_error.h"
#include "platform/win32/kernel/system.h"

#include <signal.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kNameSize = 64;
// Far above any game's state; keeps a stray huge file from being read whole.
constexpr long kLargestSavegame = 64L * 1024 * 1024;

// The top-level blocks in the order the file holds them. The player's "CHR"
// and the scene's "CHR" differ only by where they stand.
const char* const kOrder[] = {"SND", "CHR", "DLG", "MSN", "INV", "SPR", "TMR", "SCN", "PAR", "END"};
constexpr int kRankCharacter = 1;
constexpr int kRankScene = 7;
constexpr int kRankEffect = 8;
constexpr int kRankEnd = 9;
// Blocks that only follow inside a character ("CHR") or a scene ("SCN").
const char* const kCharacterParts[] = {"MSP", "PCR", "MAN"};
const char* const kSceneParts[] = {"VIE", "OBJ", "CHR"};

struct Block {
    SavegameBlockHeader header;
    const std::uint8_t* payload = nullptr;
};

bool Is(const SavegameBlockHeader& header, const char* tag)
{
    return std::strncmp(header.tag, tag, 3) == 0 && header.tag[3] == 0;
}

template <std::size_t N>
bool IsOneOf(const SavegameBlockHeader& header, const char* const (&tags)[N])
{
    for (const char* tag : tags)
        if (Is(header, tag))
            return true;
    return false;
}

int Rank(const SavegameBlockHeader& header)
{
    for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
        if (Is(header, kOrder[i]))
            return i;
    return -1;
}

// A block's tag as the log shows it: the bytes come from the file.
std::string TagText(const SavegameBlockHeader& header)
{
    return PrintableText(std::string_view(header.tag, strnlen(header.tag, sizeof header.tag)));
}

// Reads the next header and bounds its payload by the file.
bool NextBlock(DatafileByteReader& reader, Block& block, std::string& why)
{
    if (reader.Remaining() < kSavegameBlockHeaderSize) {
        why = "the file ends before its END block";
        return false;
    }
    reader.Bytes(block.header.tag, sizeof block.header.tag);
    reader.Bytes(block.header.name, sizeof block.header.name);
    block.header.length = reader.U32();
    if (block.header.length > reader.Remaining()) {
        why = "block " + TagText(block.header) + " is longer than the rest of the file";
        return false;
    }
    block.payload = reader.Take(block.header.length);
    return true;
}

bool Expect(const Block& block, const char* tag, std::string& why)
{
    if (Is(block.header, tag))
        return true;
    why = std::string("expected block ") + tag;
    return false;
}

bool CheckInfo(const Block& block, SavegameContents& contents, std::string& why)
{
    if (block.header.length < kSavegameInfoSize) {
        why = "the INF block is short";
        return false;
    }
    DatafileByteReader reader(block.payload, block.header.length);
    contents.info = ReadSavegameInfo(reader);
    if (std::uint64_t{contents.info.globalCount} * kSavegameValueRecordSize != reader.Remaining()) {
        why = "the INF block's global count disagrees with its length";
        return false;
    }
    for (std::uint32_t i = 0; i < contents.info.globalCount; ++i)
        contents.globals.push_back(ReadSavegameValue(reader));
    return true;
}

bool CheckScript(const Block& block, const char* name, ScriptBlock& script, std::string& why)
{
    if (!Expect(block, "SCR", why))
        return false;
    if (std::strncmp(block.header.name, name, kNameSize) != 0 || !ReadScriptBlock(block.payload, block.header.length, script)) {
        why = std::string("the script block ") + name + " is damaged";
        return false;
    }
    return true;
}

bool CheckPayload(const Block& block, std::string& why)
{
    if (OwnerPayloadFits(block.header, block.payload))
        return true;
    why = "block " + TagText(block.header) + " does not match its counts";
    return false;
}

// A character's idle animations and the entries of its second list follow
// its payload, outside the length its header states.
bool SkipCharacterEntries(DatafileByteReader& reader, const Block& block, std::string& why)
{
    const std::uint64_t bytes = SavedCharacterEntryBytes(block.payload, block.header.length);
    if (bytes > reader.Remaining()) {
        why = "the CHR block's animation entries run past the file";
        return false;
    }
    reader.Take(static_cast<std::size_t>(bytes));
    return true;
}

// The scene's views follow it first, as many as it counts and no more.
bool CheckScenePart(const Block& block, std::uint32_t& viewsToCome, std::string& why)
{
    const bool view = Is(block.header, "VIE");
    if (view != (viewsToCome > 0)) {
        why = view ? "block VIE is out of place" : "the SCN block counts more views than follow it";
        return false;
    }
    if (view)
        --viewsToCome;
    return CheckPayload(block, why);
}

// Walks the owners' blocks from the "SND" header to the "END" header.
bool CheckOwnerBlocks(DatafileByteReader& reader, std::string& why)
{
    int rank = -1;
    std::uint32_t viewsToCome = 0;
    Block block;
    while (NextBlock(reader, block, why)) {
        if (Is(block.header, "CHR") && !SkipCharacterEntries(reader, block, why))
            return false;
        const bool characterPart = IsOneOf(block.header, kCharacterParts) && (rank == kRankCharacter || rank == kRankScene);
        if (characterPart && rank == kRankCharacter) {
            if (!CheckPayload(block, why))
                return false;
            continue;
        }
        if (characterPart || (rank == kRankScene && IsOneOf(block.header, kSceneParts))) {
            if (!CheckScenePart(block, viewsToCome, why))
                return false;
            continue;
        }
        if (viewsToCome > 0) {
            why = "the SCN block counts more views than follow it";
            return false;
        }
        const int blockRank = Rank(block.header);
        if (blockRank < 0 || blockRank < rank || (blockRank == rank && blockRank != kRankEffect)) {
            why = "block " + TagText(block.header) + " is out of place";
            return false;
        }
        if (!CheckPayload(block, why))
            return false;
        if (blockRank == kRankScene)
            viewsToCome = SavedSceneViewCount(block.payload, block.header.length);
        rank = blockRank;
        if (rank == kRankEnd)
            return true;
    }
    return false;
}

} // namespace

void WriteSavegameInfo(DatafileByteWriter& writer, const SavegameInfo& info)
{
    const SYSTEMTIME& t = info.time;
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
    contents = SavegameContents{};
    DatafileByteReader reader(data, size);
    Block block;
    if (!NextBlock(reader, block, why) || !Expect(block, "VLS", why))
        return false;
    if (block.header.length != 0) {
        why = "block VLS does not match its counts";
        return false;
    }
    if (!NextBlock(reader, block, why) || !Expect(block, "INF", why) || !CheckInfo(block, contents, why))
        return false;
    if (!NextBlock(reader, block, why) || !CheckScript(block, "$project$", contents.projectScript, why))
        return false;
    if (!NextBlock(reader, block, why) || !CheckScript(block, "$scene$", contents.sceneScript, why))
        return false;
    contents.ownerBlocks = reader.Position();
    return CheckOwnerBlocks(reader, why);
}

bool ReadSavegameFile(const char* fileName, std::vector<std::uint8_t>& bytes)
{
    const int file = _open(fileName, _O_RDONLY | _O_BINARY);
    if (file < 0)
        return false;
    const long size = _filelength(file);
    bool read = size >= 0 && size <= kLargestSavegame;
    if (read) {
        bytes.resize(static_cast<std::size_t>(size));
        read = size == 0 || _read(file, bytes.data(), static_cast<unsigned>(size)) == static_cast<int>(size);
    }
    _close(file);
    return read;
}

std::string ProcessTemporaryName(const char* fileName)
{
    return std::string(fileName) + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
}

namespace {

// The process id in a temporary file's name ("<name>.<pid>.tmp"); 0 when the
// name is not one.
pid_t TemporaryOwner(const std::string& name)
{
    constexpr const char* kEnd = ".tmp";
    if (name.size() < 6 || name.compare(name.size() - 4, 4, kEnd) != 0)
        return 0;
    const std::size_t digitsEnd = name.size() - 4;
    std::size_t digits = digitsEnd;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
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

std::string WriteFailure(DWORD error)
{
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
    const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = WriteFailure(GetLastError());
        return false;
    }
    DWORD written = 0;
    bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    // On disk before the rename: a crash after it finds the whole new file,
    // not an empty one under the old name.
    whole = whole && FlushFileBuffers(file);
    const DWORD error = GetLastError();
    whole = CloseHandle(file) && whole;
    if (whole && MoveFileExA(temporary.c_str(), fileName, MOVEFILE_REPLACE_EXISTING))
        return true;
    why = WriteFailure(whole ? GetLastError() : error);
    DeleteFileA(temporary.c_str());
    return false;
}
