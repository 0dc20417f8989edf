// The one outcome shape of every operation that can fail: ok, or a reason a user can read plus
// technical detail. Plain C++, no Qt, so every layer can return it.
#pragma once

#include <string>
#include <utility>

namespace tavrel {

struct Outcome {
    bool Ok = true;
    std::string Reason; // one plain sentence a student can read (UTF-8); empty when Ok
    std::string Detail; // technical detail for a "Details" section: file name, errno text, sizes
    static Outcome Success() { return {}; }
    static Outcome Failure(std::string reason, std::string detail = {});
    explicit operator bool() const { return Ok; }
};

inline Outcome Outcome::Failure(std::string reason, std::string detail) {
    Outcome o;
    o.Ok = false;
    o.Reason = std::move(reason);
    o.Detail = std::move(detail);
    return o;
}

} // namespace tavrel
