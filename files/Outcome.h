// The one outcome shape of every operation that can fail: ok, or what kind of failure it was, a
// reason and the system's own error. Plain C++, no Qt, so every layer can return it; the window
// and the script runner turn the kind into a sentence in the user's language.
#pragma once

#include <cerrno>
#include <string>
#include <utility>

namespace tavrel {

// What went wrong, as a user would need to know it. New kinds are added at the end.
enum class OutcomeKind {
    None,           // success
    Other,          // none of the kinds below; Reason says it
    NotFound,       // the file or its folder does not exist
    NotRegularFile, // a folder, pipe, device or socket
    NotAllowed,     // the system refuses access (permissions, a read-only disk)
    TooShort,       // shorter than a recording's header
    NotARecording,  // its first bytes are not the header of a recording
    DiskFull,       // no room left (or the file grew past the allowed size)
    DamagedTrailer, // the part after the samples is damaged or foreign; it was not used
    ReadError,      // the system failed while reading
    WriteError,     // the system failed while writing
};

struct Outcome {
    bool Ok = true;
    OutcomeKind Kind = OutcomeKind::None;
    std::string Reason; // one plain sentence in English (UTF-8); empty when Ok
    std::string Detail; // technical detail for a "Details" section: file name, errno text, sizes
    int SystemError = 0; // the system's errno, when it gave one
    bool Writing = false; // the failure happened while writing (else while reading)
    static Outcome Success() { return {}; }
    static Outcome Failure(std::string reason, std::string detail = {});
    static Outcome Failure(OutcomeKind kind, std::string reason, std::string detail = {},
                           int systemError = 0, bool writing = false);
    explicit operator bool() const { return Ok; }
};

// The kind of a system error: those a user can act on get their own kind; the rest are
// `otherwise` (ReadError or WriteError).
inline OutcomeKind KindOfSystemError(int e, OutcomeKind otherwise) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return OutcomeKind::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return OutcomeKind::NotAllowed;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return OutcomeKind::DiskFull;
    case EISDIR:
        return OutcomeKind::NotRegularFile;
    default:
        return otherwise;
    }
}

inline Outcome Outcome::Failure(std::string reason, std::string detail) {
    return Failure(OutcomeKind::Other, std::move(reason), std::move(detail));
}

inline Outcome Outcome::Failure(OutcomeKind kind, std::string reason, std::string detail,
                                int systemError, bool writing) {
    Outcome o;
    o.Ok = false;
    o.Kind = kind;
    o.Reason = std::move(reason);
    o.Detail = std::move(detail);
    o.SystemError = systemError;
    o.Writing = writing;
    return o;
}

} // namespace tavrel
