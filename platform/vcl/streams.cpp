/*
 * Implements byte streams behind a common seek, read and write interface. The base class builds
 * size queries, exact-count buffer transfers, copying and component streaming on top of the
 * virtual Read, Write and Seek. Memory streams keep their bytes in a growable vector plus a
 * position, and string streams fill and read that vector as text. File streams wrap a stdio handle
 * obtained through a guarded open of regular files. Memory streams load and save through file
 * streams, and the exact-count transfers throw instead of returning short counts.
 */
#include "platform/vcl/streams.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <unistd.h>

#include "platform/vcl/filer.h"
#include "platform/win32/kernel/open_file.h"
#include "platform/win32/kernel/paths.h"

namespace vcl {

VCL_IMPLEMENT_CLASS(TStream, TObject, [](auto&) {})
VCL_IMPLEMENT_CLASS(TCustomMemoryStream, TStream, [](auto&) {})
VCL_IMPLEMENT_CLASS(TMemoryStream, TCustomMemoryStream, [](auto&) {})
VCL_IMPLEMENT_CLASS(TStringStream, TMemoryStream, [](auto&) {})
VCL_IMPLEMENT_CLASS(TFileStream, TStream, [](auto&) {})

// ---------------------------------------------------------------- TStream

std::int64_t TStream::Size()
{
    // Size is found by seeking: the current position is remembered, the seek to the end returns
    // the size, and the stream goes back, so the caller's position is unchanged.
    const std::int64_t pos = Seek(0, soFromCurrent);
    const std::int64_t size = Seek(0, soFromEnd);
    Seek(pos, soFromBeginning);
    return size;
}

// The base class has no storage to resize, so setting the size does nothing unless a subclass
// overrides it.
void TStream::SetSize(std::int64_t) {}

void TStream::ReadBuffer(void* buffer, std::int32_t count)
{
    // A negative count or a short read throws; a zero count succeeds without calling Read at all.
    if (count < 0 || (count != 0 && Read(buffer, count) != count))
        throw EReadError(consts::SReadError);
}

void TStream::WriteBuffer(const void* buffer, std::int32_t count)
{
    if (count < 0 || (count != 0 && Write(buffer, count) != count))
        throw EWriteError(consts::SWriteError);
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count)
{
    // A count of zero means the whole source: it is rewound and its full size is copied.
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    std::int64_t done = 0;
    // Copying goes through a 64 KiB buffer; e.g. 150000 bytes move as chunks of 65536, 65536 and
    // 18928.
    std::vector<std::uint8_t> buffer(64 * 1024);
    while (done < count) {
        const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count - done, static_cast<std::int64_t>(buffer.size())));
        // ReadBuffer and WriteBuffer throw on a short transfer, so a source shorter than count
        // aborts the copy after earlier chunks were already written.
        source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        done += n;
    }
    return done;
}

void TStream::WriteComponent(TComponent* instance)
{
    TWriter writer(this);
    writer.WriteRootComponent(instance);
}

TComponent* TStream::ReadComponent(TComponent* instance)
{
    TReader reader(this);
    return reader.ReadRootComponent(instance);
}

// ----------------------------------------------------------- memory streams

std::int32_t TCustomMemoryStream::Read(void* buffer, std::int32_t count)
{
    // Reading at or past the end returns 0, which is how the end of data is reported.
    if (count <= 0 || position_ >= static_cast<std::int64_t>(data_.size()))
        return 0;
    // The count is clipped to the bytes left; e.g. size 10, position 7 and count 5 copy 3 bytes
    // and leave the position at 10.
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(data_.size()) - position_));
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case soFromBeginning: position_ = offset; break;
    case soFromCurrent: position_ += offset; break;
    case soFromEnd: position_ = static_cast<std::int64_t>(data_.size()) + offset; break;
    }
    // Seeking before the start clamps to 0; seeking past the end is allowed, and a later Write
    // fills the gap with zero bytes when it resizes the vector.
    if (position_ < 0)
        position_ = 0;
    return position_;
}

void TCustomMemoryStream::SaveToStream(TStream* stream)
{
    // An empty stream writes nothing and skips WriteBuffer entirely.
    if (!data_.empty())
        stream->WriteBuffer(data_.data(), static_cast<std::int32_t>(data_.size()));
}

void TCustomMemoryStream::SaveToFile(const AnsiString& fileName)
{
    // fmCreate creates or truncates the file, so any previous contents are replaced.
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count)
{
    if (count <= 0)
        return 0;
    // The vector grows to cover the written range; e.g. size 4, position 2 and a 5-byte write
    // resize it to 7 and overwrite bytes 2 and 3.
    const std::int64_t end = position_ + count;
    if (end > static_cast<std::int64_t>(data_.size()))
        data_.resize(static_cast<size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    // Sizes beyond the signed 32-bit range are refused because reads, writes and SaveToStream pass
    // sizes as int32.
    if (size < 0 || size > std::numeric_limits<std::int32_t>::max())
        throw EStreamError(consts::SOutOfMemory);
    data_.resize(static_cast<size_t>(size));
    // Shrinking pulls the position back to the new end; growing leaves it where it was.
    position_ = std::min(position_, size);
}

void TMemoryStream::Clear()
{
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream)
{
    // The source is read from its start regardless of its own position, and this stream ends up
    // positioned at 0.
    stream->SetPosition(0);
    const std::int64_t size = stream->Size();
    // SetSize sizes the vector first so ReadBuffer can fill it in place; a source over the int32
    // limit throws here.
    SetSize(size);
    if (size)
        stream->ReadBuffer(data_.data(), static_cast<std::int32_t>(size));
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

TStringStream::TStringStream(const AnsiString& text)
{
    data_.assign(text.begin(), text.end());
}

AnsiString TStringStream::ReadString(std::int32_t count)
{
    // The string is allocated for the full count and then shrunk to what Read returned; a negative
    // count gives an empty string.
    AnsiString s(static_cast<size_t>(std::max(0, count)), '\0');
    s.resize(static_cast<size_t>(Read(s.data(), count)));
    return s;
}

void TStringStream::WriteString(const AnsiString& text)
{
    Write(text.data(), static_cast<std::int32_t>(text.size()));
}

// ------------------------------------------------------------- TFileStream

namespace {

// Through the programs' one guarded open, so that a FIFO, a folder or a
// device in a file's place is refused at once instead of holding or feeding
// the stream.
std::FILE* OpenFile(const std::optional<std::string>& path, int flags, const char* how)
{
    // With no mapped path there is nothing to open, and the caller sees a null handle.
    if (!path)
        return nullptr;
    const int fd = vls::win32::OpenRegularFile(*path, flags, 0666);
    if (fd < 0)
        return nullptr;
    // If wrapping the descriptor in a stdio stream fails, the descriptor is closed so it is not
    // leaked.
    std::FILE* const file = fdopen(fd, how);
    if (!file)
        close(fd);
    return file;
}

}  // namespace

TFileStream::TFileStream(const AnsiString& fileName, std::uint16_t mode) : fileName_(fileName)
{
    const std::optional<std::string> path = vls::win32::MapPath(fileName);
    if (mode == fmCreate) {
        file_ = OpenFile(path, O_RDWR | O_CREAT | O_TRUNC, "w+b");
        if (!file_)
            throw EFCreateError(Format(consts::SFCreateError, vls::win32::ShownPath(fileName)));
        return;
    }
    // Only the low two bits of mode pick the access; any value other than fmOpenRead opens for
    // reading and writing.
    const bool readOnly = (mode & 3) == fmOpenRead;
    file_ = OpenFile(path, readOnly ? O_RDONLY : O_RDWR, readOnly ? "rb" : "r+b");
    if (!file_)
        throw EFOpenError(Format(consts::SFOpenError, vls::win32::ShownPath(fileName)));
}

TFileStream::~TFileStream()
{
    if (file_)
        std::fclose(file_);
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count)
{
    if (count <= 0)
        return 0;
    // fread may return fewer bytes at end of file; ReadBuffer turns that into EReadError.
    return static_cast<std::int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count)
{
    if (count <= 0)
        return 0;
    return static_cast<std::int32_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), file_));
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == soFromBeginning ? SEEK_SET : origin == soFromCurrent ? SEEK_CUR : SEEK_END;
    // A failed seek reports -1 instead of throwing; on success the new offset from the start is
    // returned.
    if (fseeko(file_, offset, whence) != 0)
        return -1;
    return ftello(file_);
}

void TFileStream::SetSize(std::int64_t size)
{
    // Buffered writes are flushed first so the truncation applies to data the file actually holds.
    std::fflush(file_);
    if (ftruncate(fileno(file_), size) != 0)
        throw EStreamError(consts::SWriteError);
    // A position past the new end is moved back to the end.
    if (Position() > size)
        Seek(size, soFromBeginning);
}

}  // namespace vcl
