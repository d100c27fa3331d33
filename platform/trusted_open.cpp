#include "platform/trusted_open.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_names.h"
#include "platform/interfaces.h"

namespace {

int DosErrorOf(int error, const std::string& path)
{
    switch (error) {
    case ENOENT: {
        // Tell a missing file from a missing directory on the way to it.
        size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return DosFileNotFound;
        std::string dir = slash == 0 ? "/" : path.substr(0, slash);
        struct stat st{};
        if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return DosFileNotFound;
        return DosPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return DosPathNotFound;
    case EMFILE:
    case ENFILE:
        return DosTooManyOpenFiles;
    default:
        return DosAccessDenied;
    }
}

// A link as the last part of a name is followed only when its owner is this
// program's user or root: in a directory that another user can write, a
// planted link would otherwise turn our writes onto a file of their choosing.
bool TrustedLink(const struct stat& link)
{
    return link.st_uid == geteuid() || link.st_uid == 0;
}

// Opens an existing file by path without blocking (a FIFO must not hold the
// program) and without following an untrusted link. -1 with errno on failure.
int OpenExisting(std::string path, int flags)
{
    flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    for (int hops = 0; hops < 40; ++hops) {
        int fd = open(path.c_str(), flags);
        if (fd >= 0 || errno != ELOOP)
            return fd;
        // ELOOP: the name is a link, or the directories on the way loop.
        int link = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (link < 0)
            return -1;
        struct stat st{};
        char target[PATH_MAX];
        ssize_t n = -1;
        if (fstat(link, &st) == 0) {
            if (!S_ISLNK(st.st_mode))
                errno = ELOOP;
            else if (!TrustedLink(st))
                errno = EACCES;
            else
                n = readlinkat(link, "", target, sizeof target);
        }
        int saved = errno;
        close(link);
        errno = saved;
        if (n < 0)
            return -1;
        if (static_cast<size_t>(n) >= sizeof target) {
            errno = ENAMETOOLONG;
            return -1;
        }
        std::string next(target, static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (!next.empty() && next.front() != '/' && slash != std::string::npos)
            next = path.substr(0, slash + 1) + next;
        path = std::move(next);
    }
    errno = ELOOP;
    return -1;
}

// Out of descriptors or memory: the file may well be there, so an open that
// fails for this is never taken for a missing file.
bool ShortOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// The open file itself, whatever name led to it: only a regular file of this
// program's user or of root, with no other name. In a directory that another
// user can write, their file would take our writes (or hand our reader their
// text), and a second name may be a hard link to a file of ours elsewhere.
bool TrustedFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && (st.st_uid == geteuid() || st.st_uid == 0) && st.st_nlink <= 1;
}

}  // namespace

int OpenDos(std::string_view dosName, int flags, mode_t mode, int& dosError, bool create)
{
    dosError = 0;
    if (dosName.empty()) {
        dosError = DosFileNotFound;
        return -1;
    }
    std::string path = MapDosName(dosName);
    int fd = -1;
    bool created = false;
    // A few rounds, for a file that another node makes or removes meanwhile.
    for (int round = 0; round < 8 && fd < 0; ++round) {
        do
            fd = OpenExisting(path, flags);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0 || !create || errno != ENOENT)
            break;
        do
            fd = open(path.c_str(),
                      flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                      mode);
        while (fd < 0 && errno == EINTR);
        created = fd >= 0;
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        dosError = DosErrorOf(error, path);
        if (ShortOfResources(error))
            Host->RunTimeError(dosError);
        return -1;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !TrustedFile(st)) {
        close(fd);
        dosError = DosAccessDenied;
        return -1;
    }
    // Another local user could forge or cut a log that they may write.
    const mode_t wanted = ((st.st_mode & 07777) | S_IRUSR | S_IWUSR) & ~mode_t{S_IWGRP | S_IWOTH};
    if (created && wanted != (st.st_mode & 07777) && fchmod(fd, wanted) != 0) {
        // The writes through this open still work; the next open reports it.
    }
    int status = fcntl(fd, F_GETFL);
    if (status >= 0)
        fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

int FileOpenError(std::string_view dosName)
{
    int error;
    int fd = OpenDos(dosName, O_RDWR, 0, error);
    if (fd < 0)
        return error;
    struct stat st{};
    // Root may open anything; a file with no write bit is still read-only.
    bool writable = fstat(fd, &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    close(fd);
    return writable ? 0 : DosAccessDenied;
}

bool FileCanOpenReadWrite(std::string_view dosName) { return FileOpenError(dosName) == 0; }

bool FileExists(const std::string& name) { return !name.empty() && FileCanOpenReadWrite(name); }

int64_t FileSizeOf(std::string_view dosName)
{
    int error;
    int fd = OpenDos(dosName, O_RDONLY, 0, error);
    if (fd < 0)
        return -1;
    struct stat st{};
    int64_t size = fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    close(fd);
    return size;
}

int ReadableFileStatus(std::string_view dosName)
{
    if (dosName.empty())
        return DosFileNotFound;
    errno = 0;
    int error;
    int fd = OpenDos(dosName, O_RDONLY, 0, error);
    const int openError = errno;
    if (fd >= 0) {
        close(fd);
        return 0;
    }
    // An open takes its descriptor before it looks the name up, so a full
    // table says so even for a name that is not there.
    if (error == DosTooManyOpenFiles || openError == EMFILE || openError == ENFILE)
        return DosTooManyOpenFiles;
    if (openError == ENOMEM)
        return DosAccessDenied;

    const std::string path = MapDosName(dosName);
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == EACCES)
            return DosAccessDenied;
        return error == DosPathNotFound ? DosPathNotFound : DosFileNotFound;
    }
    // Anything but a regular file at the end of the name is not a file for
    // us, so not there: a directory is searched instead.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return DosFileNotFound;
    // A file that is there and refused (a link of another user's, another
    // user's file, a second name of one) is denied, never taken for a
    // missing one: that would end the run as if nothing were wrong.
    return DosAccessDenied;
}
