// The channel strips of a chart's last layout as plain records, for the hit tests and the zoom
// band. Shared by the mouse and zoom code of TScopeDisplay.
#pragma once

#include "ScopeDisplay.h"
#include "ScopeMouseGeometry.h"

#include <array>
#include <span>

namespace tavrel::scope {

struct TChannelStrips {
    std::array<TStrip, MaxChannels> Strips;
    int Count = 0;
    std::span<const TStrip> View() const {
        return {Strips.data(), static_cast<std::size_t>(Count)};
    }
};

inline TStrip StripOf(const TScopeChannel& c) {
    return TStrip{c.InUse, c.Left, c.Top, c.Right, c.Bottom};
}

// Channels 0 .. NumChannels - 1.
inline TChannelStrips ChannelStrips(const TScopeDisplay& d) {
    TChannelStrips s;
    s.Count = d.NumChannels();
    for (int i = 0; i < s.Count; ++i)
        s.Strips[static_cast<std::size_t>(i)] = StripOf(d.GetChannel(i));
    return s;
}

} // namespace tavrel::scope
