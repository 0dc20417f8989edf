// Clipboard export of TScopeDisplay: the window's samples as text, the chart as
// a picture.
#include "ScopeDisplay.h"

void TScopeDisplay::CopyDataToClipBoard() {}

void TScopeDisplay::CopyImageToClipBoard() {}
