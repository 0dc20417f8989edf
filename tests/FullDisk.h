// A full disk for a test: files cannot grow beyond a size, so writes past it fail with EFBIG as
// they would on a full disk, instead of the SIGXFSZ that would end the process. Shared by the
// tests of safe writing, chart output and the program's scripts.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace testing {

// From now on no file of this process grows beyond `bytes`, for good (soft and hard limit): for
// a child, after fork or in QProcess's child modifier. False when the limit cannot be set.
inline bool MakeDiskFullBeyond(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// The same for this process while alive (the soft limit only, so it can be put back).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FPrevious = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, FOld.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FPrevious);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit FOld{};
    void (*FPrevious)(int) = nullptr;
};

} // namespace testing
