// Output that never lies and never destroys: every file the program writes goes through
// SafeWriter. Plain C++ and POSIX, no Qt.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Outcome.h"

namespace tavrel::files {

// An existing target that is not a regular file (device node, FIFO, socket, directory) is refused.
// A target that does not exist yet is fine. Links are followed.
Outcome CheckOutputTarget(const std::filesystem::path& target);

// A source that is not a regular file is refused before it is opened; never blocks (FIFOs).
Outcome CheckInputSource(const std::filesystem::path& source);

// A small file from outside read whole: a regular file (CheckInputSource) of at most a given
// size. Never blocks, and never reads more than one byte past the limit however the file grows.
struct TSmallFile {
    Outcome Read;          // failed: not a regular file, or it could not be opened or read
    bool TooLarge = false; // larger than the limit: Bytes holds nothing
    std::string Bytes;
    bool Ok() const { return Read.Ok && !TooLarge; }
};
TSmallFile ReadSmallFile(const std::filesystem::path& source, std::size_t maxBytes);

// Writes a file so that a failure never leaves a cut-short file or destroys the earlier one.
// Normal path: a temporary file beside the target (its name always fits NAME_MAX), every write
// checked, flushed and fsync'ed, then renamed over the target keeping its owner and mode where the
// system allows. A link is followed and its target replaced, so the link stays (a dangling link's
// target is made). A writable target in a read-only folder, or a file with several hard links: a
// careful in-place write instead (the new content is first written in full to a temporary file,
// beside the target or in the temporary folder; the old content is kept in memory and put back
// if writing over the target fails), so every link sees the new content.
// A mode given to SetMode() is the file's mode afterwards whatever the earlier file's was, and
// the temporary file never allows more than it, so a private file is never readable by others.
// Not thread-safe; one writer per output.
class SafeWriter {
public:
    explicit SafeWriter(std::filesystem::path target);
    ~SafeWriter(); // removes the temporary file unless committed
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;

    // Before Open(): the permission bits the written file gets (0600 for the user alone).
    void SetMode(unsigned mode) { FMode = mode; }
    Outcome Open();                                    // checks the target, creates the temp file
    Outcome Write(const void* data, std::size_t size); // every short write is an error
    // For producers that write by file name themselves (a PDF printer, an image writer): the file
    // they must write; after they finish, Commit() checks and moves it into place. Empty before
    // a successful Open().
    const std::filesystem::path& WorkPath() const { return work_; }
    Outcome Commit(); // flush, fsync, rename (or copy in place)
    void Abort();

    // Whether Open() chose the in-place path (the target's folder cannot take a new file, or the
    // target has several hard links).
    bool InPlace() const { return inPlace_; }

private:
    Outcome Fail(const std::string& what, int err, const std::string& detail = {});
    Outcome FlushBuffer();
    Outcome CommitByRename();
    Outcome CommitInPlace();

    std::filesystem::path shown_;  // the name as given, for messages
    std::filesystem::path target_; // the file that is replaced (a link's target)
    std::filesystem::path work_;   // the temporary file
    int fd_ = -1;                  // open on work_ while writing
    bool inPlace_ = false;
    bool failed_ = false;
    bool committed_ = false;
    Outcome failure_;          // the first failure, repeated by Commit()
    std::vector<char> buffer_; // small writes are gathered here
    unsigned long long written_ = 0;
    std::optional<unsigned> FMode; // none: the earlier file's mode, or the usual one
};

// Convenience for a whole buffer; `mode` as SafeWriter::SetMode.
Outcome WriteFileSafely(const std::filesystem::path& target, const void* data, std::size_t size,
                        std::optional<unsigned> mode = std::nullopt);

} // namespace tavrel::files
