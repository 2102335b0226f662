/*
 * Implements the Win32 file calls on POSIX descriptors. CreateFileA maps the name through MapPath,
 * opens a regular file and registers a FileObject for it. The calls that take a handle fetch that
 * object's descriptor back through FileHandleDescriptor. Each failure sets a Win32 last error,
 * mostly through ErrorFromErrno, which also tells a missing file from a missing folder. Copies,
 * and moves across devices, write a temporary file beside the target and rename it, with CopyWatch
 * passing on progress and cancellation. The calls that take a name map it the same way and act on
 * the host path.
 */
#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/open_file.h"

#include "platform/win32/kernel/handles.h"
#include "platform/win32/kernel/last_error.h"
#include "platform/win32/kernel/paths.h"
#include "platform/win32/kernel/time.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vls::win32 {

namespace {

// Owns one descriptor and closes it in its destructor, so the descriptor lives exactly as long as
// the registered object.
class FileObject : public KernelObject {
public:
    explicit FileObject(int fd) : fd_(fd) {}
    ~FileObject() override { close(fd_); }
    int fd() const { return fd_; }

private:
    int fd_;
};

// A null name fails with ERROR_INVALID_PARAMETER. Otherwise MapPath's answer is passed on as it
// is, including an empty one.
std::optional<std::string> Mapped(LPCSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return MapPath(name);
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Reads errno, so it must be called right after the failing call, before anything else can change
// errno.
BOOL FailFromErrno(const std::string& path)
{
    return Fail(ErrorFromErrno(errno, path.c_str()));
}

bool IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Uses lstat, so a dangling link still counts as an entry being there.
bool ExistsNoFollow(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Loops over short writes and retries on EINTR. When it answers false, errno still holds the cause
// from write.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Who watches a copy in steps, and whether it asked to stop.
struct CopyWatch {
    LPPROGRESS_ROUTINE routine = nullptr;
    LPVOID data = nullptr;
    LPBOOL cancel = nullptr;
    // Once set, cancelled stays true, so later GoOn calls neither look at *cancel again nor call
    // the routine.
    bool cancelled = false;

    // Whether the copy goes on after `done` of `total` bytes.
    bool GoOn(std::int64_t total, std::int64_t done, DWORD reason)
    {
        // *cancel is looked at on every call, before the routine is.
        if (cancel && *cancel)
            cancelled = true;
        if (!cancelled && routine) {
            LARGE_INTEGER size{}, copied{};
            size.QuadPart = total;
            copied.QuadPart = done;
            // The whole copy is treated as one stream, number 1, so the total and stream figures
            // get the same values. The file handles passed are null.
            const DWORD answer = routine(size, copied, size, copied, 1, reason, nullptr, nullptr, data);
            // PROGRESS_QUIET drops the routine for the rest of the copy; cancelling through
            // *cancel still works afterwards.
            if (answer == PROGRESS_CANCEL || answer == PROGRESS_STOP)
                cancelled = true;
            else if (answer == PROGRESS_QUIET)
                routine = nullptr;
        }
        return !cancelled;
    }
};

// Copies `source` to a fresh temporary file beside `target` and renames it
// into place; keeps the source's permissions and last-write time.
BOOL CopyThroughTemporary(const std::string& source, const std::string& target, CopyWatch& watch)
{
    // A folder in the source's place and a denied open both become ERROR_ACCESS_DENIED. Other
    // errors are mapped using the source path.
    const int in = OpenRegularFile(source, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno == EISDIR || errno == EACCES ? Fail(ERROR_ACCESS_DENIED) : FailFromErrno(source);
    struct stat info;
    if (fstat(in, &info) != 0) {
        close(in);
        return Fail(ERROR_ACCESS_DENIED);
    }
    // A cancel at this point needs no cleanup, since no temporary file exists yet.
    if (!watch.GoOn(info.st_size, 0, CALLBACK_STREAM_SWITCH)) {
        close(in);
        return Fail(ERROR_REQUEST_ABORTED);
    }
    // mkostemp replaces the six X's in place, so temporary holds the real name afterwards. Putting
    // it beside the target keeps the final rename on one file system.
    std::string temporary = target + ".vls-copy-XXXXXX";
    const int out = mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        const DWORD error = ErrorFromErrno(errno, target.c_str());
        close(in);
        return Fail(error);
    }
    char buffer[65536];
    bool ok = true;
    std::int64_t done = 0;
    for (;;) {
        // Copies in 64 KiB pieces and reports after each one. With full reads, a 150000-byte file
        // is reported at 65536, 131072 and 150000 bytes.
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!WriteAll(out, buffer, static_cast<size_t>(got))) {
            ok = false;
            break;
        }
        done += got;
        if (!watch.GoOn(info.st_size, done, CALLBACK_CHUNK_FINISHED)) {
            ok = false;
            break;
        }
    }
    // Saved before close(in), which may change errno, so the cause of a loop failure is not lost.
    const int error = errno;
    close(in);
    if (ok) {
        // Mode bits and access and write times are copied from the source, and only when every
        // byte was copied.
        fchmod(out, info.st_mode & 07777);
        const timespec times[2] = {info.st_atim, info.st_mtim};
        futimens(out, times);
    }
    // close can report a write error that surfaced late, so a failed close fails the copy.
    if (close(out) != 0)
        ok = false;
    if (ok && rename(temporary.c_str(), target.c_str()) != 0)
        ok = false;
    if (!ok) {
        // A cancel takes priority over any errno. Otherwise the current errno (from close or
        // rename) is used, falling back to the one saved after the loop. The temporary is then
        // removed, so the target is left as it was.
        const DWORD code = watch.cancelled ? ERROR_REQUEST_ABORTED : ErrorFromErrno(errno ? errno : error, target.c_str());
        unlink(temporary.c_str());
        // When no cause was found at all, ERROR_CANTWRITE is reported instead of ERROR_SUCCESS, so
        // the call never fails without an error.
        return Fail(code == ERROR_SUCCESS ? ERROR_CANTWRITE : code);
    }
    return TRUE;
}

} // namespace

// Values with no case below become ERROR_INVALID_FUNCTION, and 0 becomes ERROR_SUCCESS.
DWORD ErrorFromErrno(int error, const char* path)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
    case ENOTDIR:
        // Example: for ENOENT on /x/y/f, the answer is ERROR_PATH_NOT_FOUND when /x/y is not a
        // folder, and ERROR_FILE_NOT_FOUND when /x/y is one. A relative name without a folder part
        // skips this check.
        if (path) {
            const std::filesystem::path parent = std::filesystem::path(path).parent_path();
            if (!parent.empty() && !IsDirectory(parent.string()))
                return ERROR_PATH_NOT_FOUND;
        }
        return error == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

// Gives -1 for any handle that does not resolve to a FileObject. The handle calls below then
// return FALSE without setting an error of their own.
int FileHandleDescriptor(HANDLE file)
{
    const FileObject* object = LookUpHandleAs<FileObject>(file);
    return object ? object->fd() : -1;
}

} // namespace vls::win32

using namespace vls::win32;

// The share mode and the template handle are ignored.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES security,
    DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE)
{
    const std::optional<std::string> path = Mapped(fileName);
    if (!path)
        return INVALID_HANDLE_VALUE;

    int flags = 0;
    const bool reads = desiredAccess & GENERIC_READ;
    const bool writes = desiredAccess & GENERIC_WRITE;
    // If neither access bit is asked for, the file is still opened read-only.
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (creationDisposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        if (!writes) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // The descriptor is closed on exec unless the security attributes ask for an inheritable
    // handle.
    if (!(security && security->bInheritHandle))
        flags |= O_CLOEXEC;
    // O_DSYNC makes each write wait until its data is on the device.
    if (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH)
        flags |= O_DSYNC;

    // Checked before the open, because after an O_CREAT open the file always exists. Without this,
    // the ERROR_ALREADY_EXISTS report could not be made.
    const bool existed = ExistsNoFollow(*path);
    // Files only: a folder, a FIFO or a device in the name's place is
    // refused, without waiting on it.
    const int fd = OpenRegularFile(*path, flags, 0666);
    if (fd < 0) {
        // EEXIST maps to ERROR_FILE_EXISTS here, not to the ERROR_ALREADY_EXISTS that
        // ErrorFromErrno would give.
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS
                : errno == EISDIR || errno == EACCES ? ERROR_ACCESS_DENIED
                : ErrorFromErrno(errno, path->c_str()));
        return INVALID_HANDLE_VALUE;
    }
    // Opening over an existing file with CREATE_ALWAYS or OPEN_ALWAYS succeeds
    // and says so through the last error.
    const bool mayCreate = creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    SetLastError(mayCreate && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return RegisterHandle(new FileObject(fd));
}

// Reads until the request is filled or the file ends, so a short count means end of file. On an
// error, *bytesRead still gives what was read before it.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED)
{
    if (bytesRead)
        *bytesRead = 0;
    const int fd = FileHandleDescriptor(file);
    if (fd < 0)
        return FALSE;
    DWORD total = 0;
    char* out = static_cast<char*>(buffer);
    while (total < bytesToRead) {
        const ssize_t got = read(fd, out + total, bytesToRead - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (bytesRead)
                *bytesRead = total;
            return Fail(ErrorFromErrno(errno));
        }
        if (got == 0)
            break;
        total += static_cast<DWORD>(got);
    }
    if (bytesRead)
        *bytesRead = total;
    return TRUE;
}

// *bytesWritten stays 0 on failure, even if part of the buffer was already written.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED)
{
    if (bytesWritten)
        *bytesWritten = 0;
    const int fd = FileHandleDescriptor(file);
    if (fd < 0)
        return FALSE;
    if (!WriteAll(fd, static_cast<const char*>(buffer), bytesToWrite))
        return Fail(ErrorFromErrno(errno));
    if (bytesWritten)
        *bytesWritten = bytesToWrite;
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distanceToMove, LARGE_INTEGER* newPosition, DWORD moveMethod)
{
    const int fd = FileHandleDescriptor(file);
    if (fd < 0)
        return FALSE;
    // Any other move method is refused with ERROR_INVALID_PARAMETER.
    const int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR : moveMethod == FILE_END ? SEEK_END : -1;
    if (whence < 0)
        return Fail(ERROR_INVALID_PARAMETER);
    const off_t position = lseek(fd, static_cast<off_t>(distanceToMove.QuadPart), whence);
    if (position < 0)
        return Fail(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
    if (newPosition)
        newPosition->QuadPart = position;
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod)
{
    LARGE_INTEGER distance;
    // The high part supplies the upper 32 bits: high 1 and low 0x10 give 0x100000010. Without a
    // high part, the low value is taken as signed, so -16 moves back 16 bytes.
    distance.QuadPart = distanceToMoveHigh
        ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceToMoveHigh)) << 32) | static_cast<DWORD>(distanceToMove))
        : distanceToMove;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(file, distance, &position, moveMethod))
        return INVALID_SET_FILE_POINTER;
    if (distanceToMoveHigh)
        *distanceToMoveHigh = position.u.HighPart;
    else if (position.QuadPart > 0xFFFFFFFFLL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    SetLastError(ERROR_SUCCESS); // callers tell a real 0xFFFFFFFF position from failure by this
    return position.u.LowPart;
}

// `size` must not be null; it is written without a check.
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size)
{
    const int fd = FileHandleDescriptor(file);
    if (fd < 0)
        return FALSE;
    struct stat info;
    if (fstat(fd, &info) != 0)
        return Fail(ErrorFromErrno(errno));
    size->QuadPart = info.st_size;
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return INVALID_FILE_SIZE;
    if (fileSizeHigh)
        *fileSizeHigh = static_cast<DWORD>(size.u.HighPart);
    // The last error is cleared, so a true low part of 0xFFFFFFFF can be told apart from
    // INVALID_FILE_SIZE. Without fileSizeHigh, the upper half is dropped.
    SetLastError(ERROR_SUCCESS);
    return size.u.LowPart;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite)
{
    const int fd = FileHandleDescriptor(file);
    if (fd < 0)
        return FALSE;
    struct stat info;
    if (fstat(fd, &info) != 0)
        return Fail(ErrorFromErrno(errno));
    // Linux keeps no creation time in stat; the last status change is the
    // closest it offers.
    if (creation)
        *creation = FileTimeFromTimespec(info.st_ctim);
    if (lastAccess)
        *lastAccess = FileTimeFromTimespec(info.st_atim);
    if (lastWrite)
        *lastWrite = FileTimeFromTimespec(info.st_mtim);
    return TRUE;
}

BOOL SetEndOfFile(HANDLE file)
{
    const int fd = FileHandleDescriptor(file);
    if (fd < 0)
        return FALSE;
    // Cuts or extends the file at the current position, so the position must be set first, for
    // example with SetFilePointer.
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(fd, position) != 0)
        return Fail(ErrorFromErrno(errno));
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    const int fd = FileHandleDescriptor(file);
    if (fd < 0)
        return FALSE;
    // EINVAL means the descriptor does not support syncing, and counts as success.
    if (fsync(fd) != 0 && errno != EINVAL)
        return Fail(ErrorFromErrno(errno));
    return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName)
{
    const std::optional<std::string> path = Mapped(fileName);
    if (!path)
        return FALSE;
    // A folder is refused with ERROR_ACCESS_DENIED before unlink is tried.
    if (IsDirectory(*path))
        return Fail(ERROR_ACCESS_DENIED);
    if (unlink(path->c_str()) != 0)
        return FailFromErrno(*path);
    return TRUE;
}

BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists)
{
    return CopyFileExA(existingFileName, newFileName, nullptr, nullptr, nullptr,
        failIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}

BOOL CopyFileExA(LPCSTR existingFileName, LPCSTR newFileName, LPPROGRESS_ROUTINE progressRoutine, LPVOID data,
    LPBOOL cancel, DWORD copyFlags)
{
    const bool failIfExists = copyFlags & COPY_FILE_FAIL_IF_EXISTS;
    const std::optional<std::string> source = Mapped(existingFileName);
    if (!source)
        return FALSE;
    const std::optional<std::string> target = Mapped(newFileName);
    if (!target)
        return FALSE;
    // The source is checked without following links, so a missing source fails with its own error
    // before the target is looked at.
    if (!ExistsNoFollow(*source))
        return FailFromErrno(*source);
    if (ExistsNoFollow(*target)) {
        if (failIfExists)
            return Fail(ERROR_FILE_EXISTS);
        std::error_code error;
        // Copying a file onto itself, even through another name for the same entry, fails with
        // ERROR_SHARING_VIOLATION.
        if (std::filesystem::equivalent(*source, *target, error))
            return Fail(ERROR_SHARING_VIOLATION);
        // An existing folder at the target is refused instead of being replaced.
        if (IsDirectory(*target))
            return Fail(ERROR_ACCESS_DENIED);
    }
    CopyWatch watch{progressRoutine, data, cancel};
    return CopyThroughTemporary(*source, *target, watch);
}

BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags)
{
    const std::optional<std::string> source = Mapped(existingFileName);
    if (!source)
        return FALSE;
    const std::optional<std::string> target = Mapped(newFileName);
    if (!target)
        return FALSE;
    if (!ExistsNoFollow(*source))
        return FailFromErrno(*source);
    const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    // Renaming a file onto a name that differs only in case is a rename of
    // the same entry, which Windows allows.
    const bool sameEntry = *source != *target && std::filesystem::path(*source).parent_path() == std::filesystem::path(*target).parent_path()
        && [&] { std::error_code e; return std::filesystem::equivalent(*source, *target, e); }();
    // When both names reach one entry, the target check is skipped. So renaming "save.dat" to
    // "SAVE.DAT", where both names reach the same file, does not fail with ERROR_ALREADY_EXISTS.
    if (!sameEntry && ExistsNoFollow(*target)) {
        if (!replace)
            return Fail(ERROR_ALREADY_EXISTS);
        if (IsDirectory(*target))
            return Fail(ERROR_ACCESS_DENIED);
    }
    // rename replaces an existing target in one step.
    if (rename(source->c_str(), target->c_str()) == 0)
        return TRUE;
    // Only a move across devices, with MOVEFILE_COPY_ALLOWED set and a source that is not a
    // folder, falls back to copying and then deleting the source.
    if (errno != EXDEV || !(flags & MOVEFILE_COPY_ALLOWED) || IsDirectory(*source))
        return FailFromErrno(*target);
    CopyWatch unwatched;
    if (!CopyThroughTemporary(*source, *target, unwatched))
        return FALSE;
    // If the source cannot be removed, the copy stays at the target and the call still fails.
    if (unlink(source->c_str()) != 0)
        return FailFromErrno(*source);
    return TRUE;
}

BOOL MoveFileA(LPCSTR existingFileName, LPCSTR newFileName)
{
    // Allows a move across devices, but not replacing an existing target.
    return MoveFileExA(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES)
{
    const std::optional<std::string> path = Mapped(pathName);
    if (!path)
        return FALSE;
    if (mkdir(path->c_str(), 0777) != 0)
        return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno, path->c_str()));
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName)
{
    const std::optional<std::string> path = Mapped(pathName);
    if (!path)
        return FALSE;
    if (rmdir(path->c_str()) != 0)
        return Fail(errno == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(errno, path->c_str()));
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR fileName)
{
    const std::optional<std::string> path = Mapped(fileName);
    if (!path)
        return INVALID_FILE_ATTRIBUTES;
    struct stat info;
    // stat follows links, so a link reports the attributes of what it points to.
    if (stat(path->c_str(), &info) != 0) {
        SetLastError(ErrorFromErrno(errno, path->c_str()));
        return INVALID_FILE_ATTRIBUTES;
    }
    return FileAttributesFromStat(info);
}

BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
    PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes)
{
    const std::optional<std::string> path = directoryName ? MapPath(directoryName) : std::optional<std::string>(".");
    if (!path)
        return FALSE;
    struct statvfs info;
    if (statvfs(path->c_str(), &info) != 0)
        return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno, path->c_str()));
    // Block counts are in units of f_frsize; f_bsize is used when that is 0.
    const ULONGLONG unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    if (freeBytesAvailableToCaller)
        freeBytesAvailableToCaller->QuadPart = unit * info.f_bavail;
    if (totalNumberOfBytes)
        totalNumberOfBytes->QuadPart = unit * info.f_blocks;
    if (totalNumberOfFreeBytes)
        totalNumberOfFreeBytes->QuadPart = unit * info.f_bfree;
    return TRUE;
}

BOOL GetDiskFreeSpaceA(LPCSTR rootPathName, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
    LPDWORD numberOfFreeClusters, LPDWORD totalNumberOfClusters)
{
    const std::optional<std::string> path = rootPathName ? MapPath(rootPathName) : std::optional<std::string>(".");
    if (!path)
        return FALSE;
    struct statvfs info;
    if (statvfs(path->c_str(), &info) != 0)
        return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno, path->c_str()));
    constexpr DWORD kSectorSize = 512;
    const ULONGLONG unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    // Example: 4096-byte units give 8 sectors per cluster, so the cluster counts equal the block
    // counts. Units under 512 bytes give 1 sector per cluster, with the counts taken in 512-byte
    // clusters.
    const DWORD sectors = static_cast<DWORD>(unit >= kSectorSize ? unit / kSectorSize : 1);
    auto clamp = [](ULONGLONG value) { return static_cast<DWORD>(value > 0xFFFFFFFFull ? 0xFFFFFFFFull : value); };
    if (sectorsPerCluster)
        *sectorsPerCluster = sectors;
    if (bytesPerSector)
        *bytesPerSector = kSectorSize;
    if (numberOfFreeClusters)
        *numberOfFreeClusters = clamp(info.f_bavail * unit / (ULONGLONG(sectors) * kSectorSize));
    if (totalNumberOfClusters)
        *totalNumberOfClusters = clamp(info.f_blocks * unit / (ULONGLONG(sectors) * kSectorSize));
    return TRUE;
}

namespace vls::win32 {

DWORD FileAttributesFromStat(const struct stat& info)
{
    // Everything that is not a folder counts as archive. It is read-only when the owner's write
    // bit is off.
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(info.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

} // namespace vls::win32
