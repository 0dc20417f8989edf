// What assistive technology learns about a TScopeDisplay: its role (a chart) and a description
// of what it shows, worked out whenever it is asked for. Depends on Qt Widgets.
#pragma once

#include <QString>

class TScopeDisplay;

namespace tavrel::scope {

// "Vm (mV), 0 to 120 ms shown; cursor at 60 ms: -70.3 mV": each visible channel with its units,
// the span of the window in the time units, and every readout cursor's text.
QString AccessibleDescription(const TScopeDisplay& Display);

// Registers the accessibility interface of TScopeDisplay with Qt; once is enough, again is
// harmless.
void InstallScopeAccessibility();

} // namespace tavrel::scope
