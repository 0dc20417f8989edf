// Zooming of TScopeDisplay: XZoom/YZoom/ZoomOut, the buttons' actions and the zoom band.
#include "ScopeDisplay.h"

void TScopeDisplay::ZoomIn(int) {}

void TScopeDisplay::ZoomOut() {}

void TScopeDisplay::XZoom(float) {}

void TScopeDisplay::YZoom(int, float) {}

void TScopeDisplay::StartZoomRect(int, int) {}

void TScopeDisplay::DrawZoomRect(int, int) {}

void TScopeDisplay::ApplyZoomRect() {}

void TScopeDisplay::HighlightZoomButton() {}

void TScopeDisplay::ZoomButtonAction() {}

void TScopeDisplay::DrawZoomBandAfterPaint() {}
