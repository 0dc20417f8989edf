#include "SafeWrite.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel::files {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

std::string ErrnoText(int e) {
    return std::generic_category().message(e);
}

// What a file that is not a regular file is, in words.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISFIFO(mode))
        return "it is a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    return "it is not a regular file";
}

// The file a link points to, so saving replaces that file and keeps the link; a link whose
// target does not exist yet gets it made. Links to links are followed (at most 40, as the
// system does).
fs::path Resolve(const fs::path& p) {
    fs::path at = p;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        std::error_code ec;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec)
            break;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at;
}

int Close(int& fd) {
    if (fd < 0)
        return 0;
    const int r = ::close(fd);
    fd = -1;
    return r == 0 || errno == EINTR ? 0 : errno;
}

// Writes all of [data, data + size) at the current position (or at `offset` when >= 0). A write
// that moves no byte and gives no reason counts as a full disk.
int WriteAll(int fd, const char* data, std::size_t size, off_t offset = -1) {
    while (size > 0) {
        errno = 0;
        const ssize_t n = offset >= 0 ? ::pwrite(fd, data, size, offset) : ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno ? errno : EIO;
        }
        if (n == 0)
            return errno ? errno : ENOSPC;
        data += n;
        size -= static_cast<std::size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

// A short random name: ".tv" and six letters or digits, so it fits NAME_MAX whatever the
// target's name is, and a leading dot keeps it out of file lists.
std::string TemporaryName() {
    static thread_local std::mt19937_64 rng([] {
        std::random_device rd;
        const auto t = static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        return (static_cast<unsigned long long>(rd()) << 32) ^ rd() ^ t ^
               static_cast<unsigned long long>(::getpid());
    }());
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = ".tv";
    for (int i = 0; i < 6; ++i)
        name += kChars[rng() % (sizeof kChars - 1)];
    return name;
}

// Creates a new file in `dir` with mode `mode` (less the umask); sets `path`. Returns errno.
int CreateTemporary(const fs::path& dir, mode_t mode, fs::path& path, int& fd) {
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        path = dir / TemporaryName();
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        err = fd >= 0 ? 0 : errno;
    }
    if (err != 0)
        path.clear();
    return err;
}

} // namespace

Outcome CheckOutputTarget(const fs::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        const int e = errno;
        if (e == ENOENT)
            return Outcome::Success();
        return Outcome::Failure(KindOfSystemError(e, OutcomeKind::WriteError),
                                "cannot write " + target.string() + ": " + ErrnoText(e),
                                "stat " + target.string() + ": " + ErrnoText(e), e, true);
    }
    if (!S_ISREG(st.st_mode))
        return Outcome::Failure(OutcomeKind::NotRegularFile,
                                "cannot write " + target.string() + ": " + KindOf(st.st_mode),
                                "only a regular file is replaced; " + target.string() +
                                    " is left as it is",
                                0, true);
    return Outcome::Success();
}

Outcome CheckInputSource(const fs::path& source) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) {
        const int e = errno;
        return Outcome::Failure(KindOfSystemError(e, OutcomeKind::ReadError),
                                "cannot open " + source.string() + ": " + ErrnoText(e),
                                "stat " + source.string() + ": " + ErrnoText(e), e);
    }
    if (!S_ISREG(st.st_mode))
        return Outcome::Failure(OutcomeKind::NotRegularFile,
                                "cannot open " + source.string() + ": " + KindOf(st.st_mode),
                                "only a regular file is read");
    return Outcome::Success();
}

TSmallFile ReadSmallFile(const fs::path& source, std::size_t maxBytes) {
    TSmallFile file;
    file.Read = CheckInputSource(source);
    if (!file.Read)
        return file;
    auto failed = [&](const char* what, int e) {
        file.Read =
            Outcome::Failure(KindOfSystemError(e, OutcomeKind::ReadError),
                             std::string(what) + " " + source.string() + ": " + ErrnoText(e),
                             std::string(what) + " " + source.string() + ": " + ErrnoText(e), e);
        file.Bytes.clear();
        return file;
    };
    // Not blocking: the file may have been replaced by a pipe since it was checked.
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return failed("cannot open", errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return failed("cannot open", e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        file.Read = Outcome::Failure(OutcomeKind::NotRegularFile,
                                     "cannot open " + source.string() + ": " + KindOf(st.st_mode),
                                     "only a regular file is read");
        return file;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        file.TooLarge = true;
        return file;
    }
    // One byte more than allowed tells a file that grew since.
    file.Bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), maxBytes) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == file.Bytes.size()) {
            if (got > maxBytes)
                break;
            file.Bytes.resize(std::min(maxBytes + 1, got + kBufferBytes));
        }
        const ssize_t n = ::read(fd, file.Bytes.data() + got, file.Bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int e = errno;
            ::close(fd);
            return failed("cannot read", e);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        file.TooLarge = true;
        file.Bytes.clear();
        return file;
    }
    file.Bytes.resize(got);
    return file;
}

SafeWriter::SafeWriter(fs::path target) : shown_(std::move(target)) {}

SafeWriter::~SafeWriter() {
    Abort();
}

Outcome SafeWriter::Fail(const std::string& what, int err, const std::string& detail) {
    Outcome o = Outcome::Failure(KindOfSystemError(err, OutcomeKind::WriteError),
                                 what + " " + shown_.string() + ": " + ErrnoText(err),
                                 detail.empty() ? ErrnoText(err) : detail, err, true);
    if (!failed_) {
        failed_ = true;
        failure_ = o;
    }
    return o;
}

Outcome SafeWriter::Open() {
    if (fd_ >= 0 || committed_ || failed_)
        return Outcome::Failure(OutcomeKind::WriteError, "cannot write " + shown_.string() +
                                ": it is already being written", {}, 0, true);
    if (Outcome check = CheckOutputTarget(shown_); !check) {
        failed_ = true;
        failure_ = check;
        return check;
    }
    target_ = Resolve(shown_);
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    // A file the user may not write stays as it is, although a rename could replace it.
    if (exists && ::access(target_.c_str(), W_OK) != 0)
        return Fail("cannot write", errno);

    const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    // A file with several names: a rename would give this name a new file and leave the others
    // with the old content, so it is written in place, and every name sees the new content.
    const bool severalLinks = exists && st.st_nlink > 1;
    const mode_t fresh = FMode ? static_cast<mode_t>(*FMode & 0666) : 0666;
    const int err = CreateTemporary(dir, severalLinks ? 0600 & fresh : fresh, work_, fd_);
    if (err == 0) {
        inPlace_ = severalLinks;
        buffer_.reserve(kBufferBytes);
        return Outcome::Success();
    }
    // The folder takes no new file, but the file itself may be written: in place.
    if (exists && (err == EACCES || err == EPERM || err == EROFS)) {
        std::error_code ec;
        const fs::path tmpDir = fs::temp_directory_path(ec);
        const int err2 = ec ? ENOENT : CreateTemporary(tmpDir, 0600, work_, fd_);
        if (err2 == 0) {
            inPlace_ = true;
            buffer_.reserve(kBufferBytes);
            return Outcome::Success();
        }
        return Fail("cannot write", err,
                    "the folder takes no new file (" + ErrnoText(err) +
                        ") and no temporary file could be made in " + tmpDir.string() + " (" +
                        ErrnoText(err2) + ")");
    }
    return Fail("cannot create", err, "temporary file in " + dir.string() + ": " + ErrnoText(err));
}

Outcome SafeWriter::FlushBuffer() {
    if (buffer_.empty())
        return Outcome::Success();
    const int e = WriteAll(fd_, buffer_.data(), buffer_.size());
    const std::size_t n = buffer_.size();
    buffer_.clear();
    if (e != 0)
        return Fail("cannot write", e,
                    "writing " + std::to_string(n) + " bytes to " + work_.string() + " after " +
                        std::to_string(written_) + " bytes: " + ErrnoText(e));
    written_ += n;
    return Outcome::Success();
}

Outcome SafeWriter::Write(const void* data, std::size_t size) {
    if (failed_)
        return failure_;
    if (fd_ < 0)
        return Outcome::Failure(OutcomeKind::WriteError,
                                "cannot write " + shown_.string() + ": it is not open", {}, 0, true);
    const char* p = static_cast<const char*>(data);
    if (buffer_.size() + size <= kBufferBytes) {
        buffer_.insert(buffer_.end(), p, p + size);
        return Outcome::Success();
    }
    if (Outcome o = FlushBuffer(); !o)
        return o;
    if (size < kBufferBytes) {
        buffer_.insert(buffer_.end(), p, p + size);
        return Outcome::Success();
    }
    if (const int e = WriteAll(fd_, p, size); e != 0)
        return Fail("cannot write", e,
                    "writing " + std::to_string(size) + " bytes to " + work_.string() + " after " +
                        std::to_string(written_) + " bytes: " + ErrnoText(e));
    written_ += size;
    return Outcome::Success();
}

Outcome SafeWriter::Commit() {
    if (committed_)
        return Outcome::Success();
    if (failed_) {
        Abort();
        return failure_;
    }
    if (fd_ < 0)
        return Outcome::Failure(OutcomeKind::WriteError,
                                "cannot write " + shown_.string() + ": it is not open", {}, 0, true);
    Outcome o = FlushBuffer();
    if (o)
        o = inPlace_ ? CommitInPlace() : CommitByRename();
    if (!o) {
        Abort();
        return o;
    }
    committed_ = true;
    return o;
}

Outcome SafeWriter::CommitByRename() {
    // A producer that wrote by name may have replaced the file: work on what the name holds now.
    int fd = ::open(work_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return Fail("cannot write", errno, "reopening " + work_.string() + ": " + ErrnoText(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close(fd);
        return Fail("cannot write", EINVAL, work_.string() + " is no longer a regular file");
    }
    // Keep the owner and mode of the file being replaced. Only the superuser may give a file
    // away, so a refused owner is no failure; the mode is set after, as a change of owner
    // clears the set-id bits.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) {
        if ((old.st_uid != st.st_uid || old.st_gid != st.st_gid) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (!FMode && ::fchmod(fd, old.st_mode & 07777) != 0) {
            const int e = errno;
            Close(fd);
            return Fail("cannot write", e, "keeping the mode of " + target_.string());
        }
    }
    // Exactly the mode asked for, whatever the umask and the earlier file allowed.
    if (FMode && ::fchmod(fd, static_cast<mode_t>(*FMode & 07777)) != 0) {
        const int e = errno;
        Close(fd);
        return Fail("cannot write", e, "setting the mode of " + target_.string());
    }
    if (::fsync(fd) != 0) {
        const int e = errno;
        Close(fd);
        return Fail("cannot write", e, "fsync " + work_.string() + ": " + ErrnoText(e));
    }
    Close(fd);
    if (const int e = Close(fd_); e != 0)
        return Fail("cannot write", e, "close " + work_.string() + ": " + ErrnoText(e));
    if (::rename(work_.c_str(), target_.c_str()) != 0) {
        const int e = errno;
        return Fail("cannot write", e,
                    "rename " + work_.string() + " to " + target_.string() + ": " + ErrnoText(e));
    }
    work_.clear();
    // Make the new name durable too; a folder that cannot be synced changes nothing written.
    const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        Close(dfd);
    }
    return Outcome::Success();
}

// The folder takes no new file, so the target itself is overwritten: the new content is
// complete in the temporary file before the target is touched, the old content is kept in
// memory, and any failure while writing over the target puts the old content back.
Outcome SafeWriter::CommitInPlace() {
    if (::fsync(fd_) != 0 && errno != EINVAL)
        return Fail("cannot write", errno, "fsync " + work_.string() + ": " + ErrnoText(errno));
    Close(fd_);
    int src = ::open(work_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (src < 0)
        return Fail("cannot write", errno, "reopening " + work_.string() + ": " + ErrnoText(errno));
    std::vector<char> fresh;
    {
        struct stat st {};
        if (::fstat(src, &st) != 0 || !S_ISREG(st.st_mode)) {
            Close(src);
            return Fail("cannot write", EINVAL, work_.string() + " is no longer a regular file");
        }
        fresh.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < fresh.size()) {
            const ssize_t n = ::read(src, fresh.data() + got, fresh.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        Close(src);
        if (got != fresh.size())
            return Fail("cannot write", EIO, "reading back " + work_.string());
    }

    bool canRestore = true;
    int fd = ::open(target_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 && errno == EACCES) {
        canRestore = false;
        fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    }
    if (fd < 0)
        return Fail("cannot write", errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close(fd);
        return Outcome::Failure(OutcomeKind::NotRegularFile,
                                "cannot write " + shown_.string() + ": " + KindOf(st.st_mode), {}, 0,
                                true);
    }
    std::vector<char> old;
    if (canRestore) {
        old.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < old.size()) {
            const ssize_t n =
                ::pread(fd, old.data() + got, old.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (got != old.size()) {
            Close(fd);
            return Fail("cannot write", EIO, "the old content could not be kept; nothing changed");
        }
    }

    // The mode first: the new content is never readable by more than it allows.
    if (FMode && ::fchmod(fd, static_cast<mode_t>(*FMode & 07777)) != 0) {
        const int c = errno;
        Close(fd);
        return Fail("cannot write", c, "setting the mode of " + target_.string());
    }
    int e = WriteAll(fd, fresh.data(), fresh.size(), 0);
    if (e == 0 && ::ftruncate(fd, static_cast<off_t>(fresh.size())) != 0)
        e = errno;
    if (e == 0 && ::fsync(fd) != 0)
        e = errno;
    if (e == 0) {
        if (const int c = Close(fd); c != 0)
            return Fail("cannot write", c, "close " + target_.string() + ": " + ErrnoText(c));
        ::unlink(work_.c_str());
        work_.clear();
        return Outcome::Success();
    }
    std::string detail = "writing over " + target_.string() + " in place: " + ErrnoText(e) + "; ";
    if (canRestore && WriteAll(fd, old.data(), old.size(), 0) == 0 &&
        ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && ::fsync(fd) == 0)
        detail += "the earlier content was put back";
    else
        detail += "the earlier content could not be put back";
    Close(fd);
    return Fail("cannot write", e, detail);
}

void SafeWriter::Abort() {
    Close(fd_);
    buffer_.clear();
    if (!committed_ && !work_.empty()) {
        ::unlink(work_.c_str());
        work_.clear();
    }
}

Outcome WriteFileSafely(const fs::path& target, const void* data, std::size_t size,
                        std::optional<unsigned> mode) {
    SafeWriter w(target);
    if (mode)
        w.SetMode(*mode);
    if (Outcome o = w.Open(); !o)
        return o;
    if (Outcome o = w.Write(data, size); !o)
        return o;
    return w.Commit();
}

} // namespace tavrel::files
