// Mouse handling of TScopeDisplay: cursor picking and dragging, channel boundary dragging.
#include "ScopeDisplay.h"

#include <QMouseEvent>

void TScopeDisplay::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

void TScopeDisplay::MouseMove(Qt::KeyboardModifiers, int, int) {}

void TScopeDisplay::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

void TScopeDisplay::Click() {}

void TScopeDisplay::DblClick() {}

bool TScopeDisplay::TrackHorizontalCursor(int, int) {
    return false;
}

bool TScopeDisplay::TrackVerticalCursor(int, int) {
    return false;
}

void TScopeDisplay::MoveChannelBoundary(int, int) {}

void TScopeDisplay::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
}

void TScopeDisplay::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
}

void TScopeDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
}

void TScopeDisplay::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
}

void TScopeDisplay::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
}
