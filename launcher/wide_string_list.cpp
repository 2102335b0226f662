/*
 * Supplies a list of UTF-16 strings with ANSI conversion, file and stream I/O, and locale-aware,
 * case-insensitive comparison. TWideStrings builds its generic operations (Add, Move, Exchange,
 * text splitting, Assign, loading and saving) only from the virtual Get, GetCount, Insert, Delete,
 * GetObject and PutObject. TWideStringList supplies that storage as an array whose size is the
 * capacity, with the first count_ slots in use, and adds sorted mode and change events.
 * BeginUpdate and EndUpdate nest so that a batch of edits fires the events once. LoadFromStream
 * records whether the text had a byte-order mark, and later saves reuse that format.
 */
#include "launcher/wide_string_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/vcl/sysutils.h"
#include "platform/win32/kernel/code_pages.h"
#include "platform/win32/kernel/compare_string.h"
#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/last_error.h"
#include "platform/win32/kernel/locale.h"
#include "platform/win32/kernel/paths.h"
#include "platform/win32/kernel/version.h"

namespace launcher {

VCL_IMPLEMENT_CLASS(TWideStrings, vcl::TPersistent, [](auto& b) { b.Persistent(); })
VCL_IMPLEMENT_CLASS(TWideStringList, TWideStrings, [](auto& b) { b.Persistent(); })

namespace {

// Opens an update bracket for the life of a scope, so that an exception
// still closes it.
class UpdateBracket {
public:
    // The bracket calls the virtual BeginUpdate and EndUpdate, so in TWideStringList the outermost
    // bracket fires OnChanging once and OnChange once.
    explicit UpdateBracket(TWideStrings* list) : list_(list) { list_->BeginUpdate(); }
    ~UpdateBracket() { list_->EndUpdate(); }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

private:
    TWideStrings* list_;
};

WideString MultiByteToWide(UINT codePage, const char* bytes, std::size_t length)
{
    if (length == 0)
        return {};
    // The Win32 call takes an int length, so a longer input is cut to its first 0x7FFFFFFF bytes.
    const int n = static_cast<int>(std::min<std::size_t>(length, 0x7FFFFFFF));
    // The buffer gets one UTF-16 unit per input byte and is then shrunk to the count actually
    // written; a failed conversion returns 0 and leaves an empty string.
    WideString out(static_cast<std::size_t>(n), u'\0');
    const int written = MultiByteToWideChar(codePage, 0, bytes, n, reinterpret_cast<LPWSTR>(out.data()), n);
    out.resize(static_cast<std::size_t>(std::max(written, 0)));
    return out;
}

AnsiString WideToMultiByte(UINT codePage, const WideString& text)
{
    if (text.empty())
        return {};
    const int units = static_cast<int>(text.size());
    const auto* wide = reinterpret_cast<LPCWSTR>(text.data());
    // The first call only measures the output in bytes; the second fills a buffer of exactly that
    // size.
    const int needed = WideCharToMultiByte(codePage, 0, wide, units, nullptr, 0, nullptr, nullptr);
    AnsiString out(static_cast<std::size_t>(std::max(needed, 0)), '\0');
    if (needed > 0)
        WideCharToMultiByte(codePage, 0, wide, units, out.data(), needed, nullptr, nullptr);
    return out;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Surrogates without their partner stand for no character; they become the
// replacement character so that no control is handed broken UTF-16.
void ReplaceLoneSurrogates(WideString& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A valid pair is stepped over as a whole; for example D800 0041 becomes FFFD 0041, while
        // D800 DC00 is kept.
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            ++i;
        else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))
            text[i] = u'\uFFFD';
    }
}

bool IsLineBreak(char16_t u)
{
    // These are LF, VT, FF, CR, LINE SEPARATOR and PARAGRAPH SEPARATOR; SetTextStr splits on each
    // of them.
    return u == 0x000A || u == 0x000B || u == 0x000C || u == 0x000D || u == 0x2028 || u == 0x2029;
}

// Reads up to `count` bytes, in pieces the stream interface can take.
std::vector<std::uint8_t> ReadBytes(vcl::TStream* stream, std::int64_t count)
{
    std::vector<std::uint8_t> bytes;
    // The stream's Read takes an int32 count, so reads go in 1 MiB pieces; a short read ends the
    // loop, and the vector then holds only the bytes that arrived.
    constexpr std::int32_t kPiece = 1 << 20;
    while (count > 0) {
        const auto want = static_cast<std::int32_t>(std::min<std::int64_t>(count, kPiece));
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(want));
        const std::int32_t got = stream->Read(bytes.data() + at, want);
        bytes.resize(at + static_cast<std::size_t>(std::max(got, 0)));
        if (got < want)
            break;
        count -= got;
    }
    return bytes;
}

void WriteBytes(vcl::TStream* stream, const void* data, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    constexpr std::size_t kPiece = 1 << 20;
    while (count > 0) {
        const std::size_t n = std::min(count, kPiece);
        // WriteBuffer also takes an int32 count, so large buffers go in 1 MiB pieces.
        stream->WriteBuffer(p, static_cast<std::int32_t>(n));
        p += n;
        count -= n;
    }
}

using CompareFunction = int (*)(const WideString&, const WideString&, LCID);

CompareFunction ChooseCompare()
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    // NT-family systems compare UTF-16 directly; older systems get an ANSI comparison in the
    // locale's code page.
    if (GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT)
        return &CompareTextWinNT;
    return &CompareTextWin95;
}

}  // namespace

// ------------------------------------------------------------ free functions

int CompareTextWinNT(const WideString& s1, const WideString& s2, LCID locale)
{
    // CompareStringW returns 1, 2 or 3 for less, equal or greater, so subtracting 2 gives -1, 0 or
    // 1.
    return CompareStringW(locale, NORM_IGNORECASE, reinterpret_cast<LPCWSTR>(s1.c_str()), static_cast<int>(s1.size()),
                          reinterpret_cast<LPCWSTR>(s2.c_str()), static_cast<int>(s2.size())) -
           2;
}

int CompareTextWin95(const WideString& s1, const WideString& s2, LCID locale)
{
    // The strings are first narrowed to the locale's ANSI code page, because CompareStringA
    // compares bytes in that code page.
    const UINT codePage = CodePageFromLocale(locale);
    const AnsiString a = WideStringToAnsi(s1, static_cast<WORD>(codePage));
    const AnsiString b = WideStringToAnsi(s2, static_cast<WORD>(codePage));
    return CompareStringA(locale, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) -
           2;
}

int WideCompareText(const WideString& s1, const WideString& s2, LCID locale)
{
    // The platform check runs once, on the first call; every later comparison reuses the chosen
    // function.
    static const CompareFunction compare = ChooseCompare();
    return compare(s1, s2, locale);
}

UINT CodePageFromLocale(LCID locale)
{
    // Six chars hold a code page of up to five digits plus its terminator; the last byte is forced
    // to NUL whatever GetLocaleInfoA wrote.
    char buffer[6] = {};
    GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, buffer, sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    int value = 0;
    if (vcl::TryStrToInt(buffer, value) && value >= 0)
        return static_cast<UINT>(value);
    // This is the fallback when the locale answer does not parse as a non-negative number.
    return GetACP();
}

AnsiString WideStringToAnsi(const WideString& text, WORD codePage)
{
    // The output has exactly as many bytes as the input has UTF-16 units, and each unit is
    // converted into that fixed-size buffer.
    AnsiString result(text.size(), '\0');
    if (!text.empty()) {
        const int n = static_cast<int>(text.size());
        WideCharToMultiByte(codePage, 0, reinterpret_cast<LPCWSTR>(text.data()), n, result.data(), n, nullptr, nullptr);
    }
    return result;
}

std::size_t StrLenW(const char16_t* text)
{
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

char16_t* StrMoveW(char16_t* dest, const char16_t* source, std::size_t count)
{
    // memmove allows the source and destination to overlap.
    std::memmove(dest, source, count * sizeof(char16_t));
    return dest;
}

char16_t* StrAllocW(std::size_t units)
{
    // A 4-byte header in front of the characters stores the block size; for example, 3 units give
    // 3*2+4 = 10 bytes. The caller gets the address just past the header, and calloc leaves the
    // whole block zeroed.
    const std::size_t bytes = units * 2 + 4;
    auto* block = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    if (!block)
        throw vcl::EOutOfMemory(vcl::consts::SOutOfMemory);
    const auto stored = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &stored, sizeof stored);
    return reinterpret_cast<char16_t*>(block + 4);
}

char16_t* StrNewW(const char16_t* text)
{
    if (!text)
        return nullptr;
    // The count includes the terminator, so the copy ends in NUL; a null input gives null.
    const std::size_t units = StrLenW(text) + 1;
    return StrMoveW(StrAllocW(units), text, units);
}

void StrDisposeW(char16_t* text)
{
    // Only pointers from StrAllocW or StrNewW may come here, because the block starts 4 bytes
    // before them.
    if (text)
        std::free(reinterpret_cast<std::uint8_t*>(text) - 4);
}

void StrSwapByteOrder(char16_t* text)
{
    // Each unit's two bytes are swapped in place, up to the first zero unit.
    for (; *text != 0; ++text)
        *text = static_cast<char16_t>((*text << 8) | (*text >> 8));
}

// ------------------------------------------------------------- TWideStrings

TWideStrings::TWideStrings() : language_(GetUserDefaultLCID()) {}

void TWideStrings::Error(const char* message, std::int64_t data) const
{
    // The message is formatted with the offending value, such as the bad index, and thrown as
    // EStringListError.
    throw vcl::EStringListError(vcl::Format(message, data));
}

// A storage class must override Get, GetCount, Clear, Delete and Insert; the base throws
// EAbstractError for each of them.
WideString TWideStrings::Get(int) const { throw EAbstractError(kAbstractError); }
int TWideStrings::GetCount() const { throw EAbstractError(kAbstractError); }
void TWideStrings::Clear() { throw EAbstractError(kAbstractError); }
void TWideStrings::Delete(int) { throw EAbstractError(kAbstractError); }
void TWideStrings::Insert(int, const WideString&) { throw EAbstractError(kAbstractError); }

// By default there is no object storage: objects read back as null and writes are dropped.
void* TWideStrings::GetObject(int) const { return nullptr; }
void TWideStrings::PutObject(int, void*) {}
void TWideStrings::SetCapacity(int) {}

void TWideStrings::Put(int index, const WideString& s)
{
    // The base replaces an item by deleting it and reinserting it, so the attached object is read
    // first and carried over.
    void* const object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

int TWideStrings::Add(const WideString& s)
{
    // The new string goes at the end, so its index is the count taken before the insert.
    const int index = GetCount();
    Insert(index, s);
    return index;
}

int TWideStrings::AddObject(const WideString& s, void* object)
{
    const int index = Add(s);
    // The object is attached at whatever index Add reports.
    PutObject(index, object);
    return index;
}

void TWideStrings::InsertObject(int index, const WideString& s, void* object)
{
    Insert(index, s);
    PutObject(index, object);
}

void TWideStrings::AddStrings(TWideStrings* strings)
{
    UpdateBracket bracket(this);
    for (int i = 0; i < strings->GetCount(); ++i)
        AddObject(strings->Get(i), strings->GetObject(i));
}

void TWideStrings::AddStrings(vcl::TStrings* strings)
{
    UpdateBracket bracket(this);
    for (int i = 0; i < strings->GetCount(); ++i) {
        const AnsiString s = strings->Get(i);
        // Each ANSI string is widened through the system ANSI code page.
        AddObject(MultiByteToWide(CP_ACP, s.data(), s.size()), strings->GetObject(i));
    }
}

void TWideStrings::Assign(vcl::TPersistent* source)
{
    // Both branches clear and refill inside one update bracket, so listeners see a single change.
    if (source && source->Is<TWideStrings>()) {
        UpdateBracket bracket(this);
        Clear();
        AddStrings(static_cast<TWideStrings*>(source));
        return;
    }
    if (source && source->Is<vcl::TStrings>()) {
        auto* strings = static_cast<vcl::TStrings*>(source);
        UpdateBracket bracket(this);
        Clear();
        for (int i = 0; i < strings->GetCount(); ++i) {
            const AnsiString s = strings->Get(i);
            AddObject(MultiByteToWide(CP_ACP, s.data(), s.size()), strings->GetObject(i));
        }
        return;
    }
    // A source that is neither a wide nor an ANSI string list goes to the base class.
    inherited::Assign(source);
}

void TWideStrings::AssignTo(vcl::TPersistent* dest)
{
    if (dest && dest->Is<vcl::TStrings>()) {
        auto* strings = static_cast<vcl::TStrings*>(dest);
        // UpdateBracket only takes a TWideStrings, so the ANSI list's bracket is closed by hand on
        // both the normal and the exception path.
        strings->BeginUpdate();
        try {
            strings->Clear();
            for (int i = 0; i < GetCount(); ++i)
                strings->AddObject(WideToMultiByte(CP_ACP, Get(i)), static_cast<vcl::TObject*>(GetObject(i)));
        } catch (...) {
            strings->EndUpdate();
            throw;
        }
        strings->EndUpdate();
        return;
    }
    if (dest && dest->Is<TWideStrings>()) {
        auto* strings = static_cast<TWideStrings*>(dest);
        UpdateBracket bracket(strings);
        strings->Clear();
        strings->AddStrings(this);
        return;
    }
    inherited::AssignTo(dest);
}

void TWideStrings::BeginUpdate()
{
    // SetUpdateState(true) runs while the counter is still 0, and SetUpdateState(false) runs after
    // it returns to 0; nested brackets only move the counter.
    if (updateCount_ == 0)
        SetUpdateState(true);
    ++updateCount_;
}

void TWideStrings::EndUpdate()
{
    --updateCount_;
    if (updateCount_ == 0)
        SetUpdateState(false);
}

bool TWideStrings::Equals(const TWideStrings* strings) const
{
    const int n = GetCount();
    // Equality is exact and case-sensitive, unlike IndexOf, which uses the locale's
    // case-insensitive comparison.
    if (!strings || strings->GetCount() != n)
        return false;
    for (int i = 0; i < n; ++i)
        if (Get(i) != strings->Get(i))
            return false;
    return true;
}

void TWideStrings::Exchange(int index1, int index2)
{
    UpdateBracket bracket(this);
    const WideString s = Get(index1);
    void* const object = GetObject(index1);
    // In the base class, Put deletes and reinserts each item; the objects are written back
    // afterwards so that each one follows its string.
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s);
    PutObject(index2, object);
}

int TWideStrings::IndexOf(const WideString& s) const
{
    // This is a linear search, case-insensitive under language_; -1 means no match.
    for (int i = 0; i < GetCount(); ++i)
        if (WideCompareText(Get(i), s, language_) == 0)
            return i;
    return -1;
}

void TWideStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    UpdateBracket bracket(this);
    const WideString s = Get(curIndex);
    void* const object = GetObject(curIndex);
    // newIndex is applied after the removal, so it counts positions in the shorter list.
    Delete(curIndex);
    InsertObject(newIndex, s, object);
}

WideString TWideStrings::GetTextStr() const
{
    WideString text;
    for (int i = 0; i < GetCount(); ++i) {
        text += Get(i);
        // Every line, the last included, ends in CR LF; an empty list gives an empty string.
        text += u"\r\n";
    }
    return text;
}

void TWideStrings::SetTextStr(const WideString& text)
{
    UpdateBracket bracket(this);
    Clear();
    const char16_t* p = text.c_str();
    while (*p != 0) {
        const char16_t* start = p;
        while (*p != 0 && !IsLineBreak(*p))
            ++p;
        // Each run up to a break becomes one line, so "a\n\nb" gives "a", "" and "b".
        Add(WideString(start, static_cast<std::size_t>(p - start)));
        // A break at the very end adds no empty line: "a\r\n" gives only "a". Empty text leaves
        // the list cleared.
        if (*p == 0)
            break;
        // CR LF counts as a single break; any other break unit, including a lone CR or LF CR,
        // counts on its own.
        if (p[0] == 0x000D && p[1] == 0x000A)
            p += 2;
        else
            ++p;
    }
}

char16_t* TWideStrings::GetText() const { return StrNewW(GetTextStr().c_str()); }

void TWideStrings::SetText(const char16_t* text) { SetTextStr(text ? WideString(text) : WideString()); }

void TWideStrings::LoadFromFile(const AnsiString& fileName)
{
    // The error code is zeroed first so the handler can tell whether anything set an OS error.
    SetLastError(0);
    try {
        vcl::TFileStream stream(fileName, vcl::fmOpenRead | vcl::fmShareDenyNone);
        LoadFromStream(&stream);
    } catch (...) {
        // The stream reports a missing file by its own exception; the
        // attribute query leaves the matching OS error for the message.
        if (GetLastError() == 0)
            GetFileAttributesA(fileName.c_str());
        // Whatever failed, the exception raised is built from the last OS error.
        vcl::RaiseLastWin32Error();
    }
}

void TWideStrings::LoadFromStream(vcl::TStream* stream)
{
    UpdateBracket bracket(this);
    const std::int64_t n = std::max<std::int64_t>(stream->Size() - stream->Position(), 0);
    std::uint8_t mark[2] = {};
    // Up to two bytes are read to look for a byte-order mark; a shorter stream reads fewer.
    const std::int32_t markBytes = stream->Read(mark, static_cast<std::int32_t>(std::min<std::int64_t>(n, 2)));
    // The word is read little-endian, so FF FE gives 0xFEFF (little-endian UTF-16) and FE FF gives
    // 0xFFFE (big-endian, swapped below).
    const unsigned word = mark[0] | (mark[1] << 8);
    WideString text;
    if (markBytes == 2 && (word == 0xFEFF || word == 0xFFFE)) {
        // Later saves use the format found here.
        saveUnicode_ = true;
        // A trailing odd byte is dropped: with n = 7, two bytes are the mark and 4 of the
        // remaining 5 are read, giving 2 units.
        const std::vector<std::uint8_t> bytes = ReadBytes(stream, (n - 2) / 2 * 2);
        text.resize(bytes.size() / 2);
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (word == 0xFFFE)
            StrSwapByteOrder(text.data());
        ReplaceLoneSurrogates(text);
    } else {
        saveUnicode_ = false;
        if (markBytes > 0)
            stream->Seek(-markBytes, vcl::soFromCurrent);
        const std::vector<std::uint8_t> bytes = ReadBytes(stream, n);
        text = MultiByteToWide(CP_ACP, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    SetTextStr(text);
}

void TWideStrings::SaveToStream(vcl::TStream* stream)
{
    const WideString text = GetTextStr();
    bool allowed = true;
    // saved_ tells SaveToFile whether anything was written.
    saved_ = false;
    if (!saveUnicode_ && OnConfirmConversion) {
        // For an ANSI save, any unit that is 0 or above 255 lets the handler refuse; if it clears
        // allowed, nothing is written and saved_ stays false.
        const bool lossy = std::any_of(text.begin(), text.end(), [](char16_t u) { return u < 1 || u > 255; });
        if (lossy)
            OnConfirmConversion(this, allowed);
    }
    if (!allowed)
        return;
    if (saveUnicode_) {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(2 + text.size() * 2);
        // A Unicode save always writes little-endian UTF-16 with an FF FE mark, even when the
        // loaded text was big-endian.
        bytes.push_back(0xFF);
        bytes.push_back(0xFE);
        for (const char16_t u : text) {
            bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        WriteBytes(stream, bytes.data(), bytes.size());
    } else {
        const AnsiString bytes = WideToMultiByte(CP_ACP, text);
        WriteBytes(stream, bytes.data(), bytes.size());
    }
    saved_ = true;
}

void TWideStrings::SaveToFile(const AnsiString& fileName)
{
    // Written beside the target and renamed over it, so that a failed or
    // refused save never leaves the old file cut short.
    const AnsiString temporary = fileName + ".tmp";
    {
        // The stream is closed at the end of this block, before the temporary file is renamed.
        vcl::TFileStream stream(temporary, vcl::fmCreate);
        try {
            SaveToStream(&stream);
        } catch (...) {
            DeleteFileA(temporary.c_str());
            throw;
        }
    }
    // A refused save removes the temporary file and leaves the target untouched.
    if (!saved_) {
        DeleteFileA(temporary.c_str());
        return;
    }
    if (!MoveFileExA(temporary.c_str(), fileName.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(temporary.c_str());
        // If the rename fails, the temporary file is removed and the error names the target path.
        throw vcl::EFCreateError(vcl::Format(vcl::consts::SFCreateError, vls::win32::ShownPath(fileName)));
    }
}

void TWideStrings::DefineProperties(vcl::TFiler* filer)
{
    // The streamer here knows no ancestors, so the list is stored whenever it
    // holds something.
    filer->DefineProperty(
        "WideStrings", [this](vcl::TReader* reader) { ReadData(reader); },
        [this](vcl::TWriter* writer) { WriteData(writer); }, GetCount() > 0);
}

void TWideStrings::ReadData(vcl::TReader* reader)
{
    reader->ReadListBegin();
    {
        // The list is cleared and refilled inside one bracket; the list end is read only after the
        // bracket closes.
        UpdateBracket bracket(this);
        Clear();
        while (!reader->EndOfList())
            Add(reader->ReadWideString());
    }
    reader->ReadListEnd();
}

void TWideStrings::WriteData(vcl::TWriter* writer)
{
    writer->WriteListBegin();
    for (int i = 0; i < GetCount(); ++i)
        writer->WriteWideString(Get(i));
    writer->WriteListEnd();
}

// ---------------------------------------------------------- TWideStringList

TWideStringList::~TWideStringList()
{
    OnChange = nullptr;
    OnChanging = nullptr;
    count_ = 0;
    items_.clear();
}

void TWideStringList::Changed()
{
    // While an update bracket is open, both events are held back, and EndUpdate fires a single
    // OnChange.
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TWideStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TWideStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

void TWideStringList::CheckIndex(int index) const
{
    // Only indexes below count_ are valid; the slots from count_ to the capacity are spare
    // storage.
    if (index < 0 || index >= count_)
        Error(vcl::consts::SListIndexError, index);
}

WideString TWideStringList::Get(int index) const
{
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].text;
}

void* TWideStringList::GetObject(int index) const
{
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].object;
}

void TWideStringList::Put(int index, const WideString& s)
{
    // A sorted list refuses direct replacement, since the new text could break the order.
    if (sorted_)
        Error(vcl::consts::SSortedListError, 0);
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].text = s;
    Changed();
}

void TWideStringList::PutObject(int index, void* object)
{
    CheckIndex(index);
    Changing();
    // Only the object changes; the string and the sort order stay as they are.
    items_[static_cast<std::size_t>(index)].object = object;
    Changed();
}

void TWideStringList::SetCapacity(int capacity)
{
    // Never below the items in use, whatever a caller asks.
    items_.resize(static_cast<std::size_t>(std::max(capacity, count_)));
}

void TWideStringList::SetLanguage(LCID language)
{
    TWideStrings::SetLanguage(language);
    // The order depends on the locale's comparison, so a sorted list is sorted again under the new
    // language.
    if (sorted_) {
        Changing();
        if (count_ > 1)
            QuickSort(0, count_ - 1);
        Changed();
    }
}

int TWideStringList::Add(const WideString& s)
{
    int index = count_;
    // In a sorted list, Find gives the insertion point; dupIgnore returns the existing index
    // without adding, dupError throws, and dupAccept inserts at that point.
    if (sorted_ && Find(s, index)) {
        if (duplicates_ == dupIgnore)
            return index;
        if (duplicates_ == dupError)
            Error(kWideDuplicateString, 0);
    }
    InsertItem(index, s);
    return index;
}

void TWideStringList::Clear()
{
    // Clearing an empty list fires no events.
    if (count_ == 0)
        return;
    Changing();
    items_.clear();
    // The storage is released as well, so the capacity drops to 0.
    items_.shrink_to_fit();
    count_ = 0;
    Changed();
}

void TWideStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    // Later items shift down one slot, and the freed last slot is reset so that its string is
    // released.
    for (int i = index; i < count_ - 1; ++i)
        items_[static_cast<std::size_t>(i)] = std::move(items_[static_cast<std::size_t>(i) + 1]);
    --count_;
    items_[static_cast<std::size_t>(count_)] = Item{};
    Changed();
}

void TWideStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    // Exchange is allowed even in a sorted list, where it can break the order.
    ExchangeItems(index1, index2);
    Changed();
}

void TWideStringList::ExchangeItems(int index1, int index2)
{
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
}

int TWideStringList::IndexOf(const WideString& s) const
{
    // A sorted list uses the binary search; an unsorted one scans.
    if (!sorted_)
        return TWideStrings::IndexOf(s);
    int index = 0;
    return Find(s, index) ? index : -1;
}

void TWideStringList::Insert(int index, const WideString& s)
{
    if (sorted_)
        Error(vcl::consts::SSortedListError, 0);
    // index may equal count_, which appends.
    if (index < 0 || index > count_)
        Error(vcl::consts::SListIndexError, index);
    InsertItem(index, s);
}

void TWideStringList::Grow()
{
    const int capacity = GetCapacity();
    // The growth steps run 0→4→8→12→28→44→60→76→95: +4 up to 8, +16 up to 64, then a quarter of
    // the current capacity.
    const int delta = capacity > 64 ? capacity / 4 : (capacity > 8 ? 16 : 4);
    items_.resize(static_cast<std::size_t>(capacity + delta));
}

void TWideStringList::InsertItem(int index, const WideString& s)
{
    Changing();
    if (count_ == GetCapacity())
        Grow();
    // Items from index upward shift up one slot into the spare slot made by Grow; the new item
    // starts with a null object.
    for (int i = count_; i > index; --i)
        items_[static_cast<std::size_t>(i)] = std::move(items_[static_cast<std::size_t>(i) - 1]);
    items_[static_cast<std::size_t>(index)] = Item{s, nullptr};
    ++count_;
    Changed();
}

// Binary search over items_ in the list's locale order. index gets the first position whose item
// is not less than s. With duplicates accepted the search keeps going left, so a match returns the
// lowest equal item; otherwise it stops at the first match it meets.
bool TWideStringList::Find(const WideString& s, int& index) const
{
    bool found = false;
    int l = 0;
    int h = count_ - 1;
    while (l <= h) {
        const int m = (l + h) >> 1;
        const int c = WideCompareText(items_[static_cast<std::size_t>(m)].text, s, Language());
        if (c < 0) {
            l = m + 1;
        } else {
            h = m - 1;
            if (c == 0) {
                found = true;
                // Setting l to m makes l greater than h, which ends the loop with index = m.
                if (duplicates_ != dupAccept)
                    l = m;
            }
        }
    }
    index = l;
    return found;
}

void TWideStringList::Sort()
{
    // A list already flagged sorted is kept in order by its inserts, so it is not sorted again.
    if (sorted_ || count_ < 2)
        return;
    Changing();
    QuickSort(0, count_ - 1);
    Changed();
}

void TWideStringList::SetSorted(bool sorted)
{
    if (sorted_ == sorted)
        return;
    // Sort runs before the flag is set, because Sort skips a list already flagged sorted; turning
    // the flag off keeps the current order.
    if (sorted)
        Sort();
    sorted_ = sorted;
}

void TWideStringList::QuickSort(int l, int r)
{
    const LCID locale = Language();
    auto text = [this](int i) -> const WideString& { return items_[static_cast<std::size_t>(i)].text; };
    int i = 0;
    do {
        i = l;
        int j = r;
        // The pivot is copied, since the exchanges can move the middle item.
        const WideString pivot = text((l + r) >> 1);
        do {
            // The bounds only matter for a compare that is not a consistent
            // order; they keep the walk inside the list.
            while (i < r && WideCompareText(text(i), pivot, locale) < 0)
                ++i;
            while (j > l && WideCompareText(text(j), pivot, locale) > 0)
                --j;
            if (i <= j) {
                ExchangeItems(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        // The left part is sorted by recursion and the right part by the next pass of the outer
        // loop.
        if (l < j)
            QuickSort(l, j);
        l = i;
    } while (i < r);
}

}  // namespace launcher
