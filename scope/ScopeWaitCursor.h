// The hourglass pointer while the chart draws a page or a picture, restored however the drawing
// ends. Qt Widgets only.
#pragma once

#include <QApplication>

namespace tavrel::scope {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace tavrel::scope
