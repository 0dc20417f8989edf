// A chart marker as plain data, the one form the layers below the experiment share: the file
// layer writes and reads it, the analysis reads the bath and the drugs from it. Plain C++.
#pragma once

#include <cstdint>
#include <string>

namespace tavrel {

// A marker's text and the sample index it was placed at (it applies from that sample on). The
// text is bytes: Latin-1 in a file's header, UTF-8 everywhere else.
struct TMarker {
    std::string Text;
    int32_t Index = 0;
    bool operator==(const TMarker&) const = default;
};

} // namespace tavrel
