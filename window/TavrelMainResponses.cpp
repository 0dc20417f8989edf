// TMainFrm's Responses page: made beside the chart and the apparatus, refreshed when the
// recording stops or is loaded, and a row's moment shown on the chart.
#include "TavrelMain.h"

#include "ExperimentCore.h"
#include "ResponsesPage.h"
#include "ScopeDisplay.h"

#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>

namespace tavrel {

void TMainFrm::CreateResponsesPage() {
    ResponsesPage = new TResponsesPage(
        *FCore, [this]() -> TPrompts& { return *FPrompts; },
        [this]() -> QPrinter& { return Printer(); });
    ResponsesPage->setFont(font());
    DisplayPage->addTab(ResponsesPage, tr("Responses"));
    DisplayPage->setTabToolTip(DisplayPage->indexOf(ResponsesPage),
                               tr("One row per stimulus, and their sweeps laid over each other"));
    connect(ResponsesPage, &TResponsesPage::ShowSample, this, &TMainFrm::ShowRecordingAt);
}

bool TMainFrm::ResponsesShown() const {
    return ResponsesPage && DisplayPage->currentWidget() == ResponsesPage;
}

void TMainFrm::RefreshResponses() {
    if (ResponsesPage)
        ResponsesPage->Refresh();
}

void TMainFrm::ShowRecordingAt(int sample) {
    DisplayPage->setCurrentWidget(ChartPage);
    // While recording the chart follows the recording; the moment is there once stopped.
    if (Recording())
        return;
    // The page starts so that the sample lies a quarter into the zoomed window, whatever the
    // zoom; where the page cannot start there (near the recording's start), the zoomed window
    // moves to it.
    const int zoomed = scDisplay->XMax() - scDisplay->XMin() + 1;
    const int first = std::clamp(sample - scDisplay->XMin() - zoomed / 4, 0,
                                 std::max(0, FCore->NumPointsInBuf() - 1));
    sbDisplay->setValue(first);
    TimerTimer(); // the chart's window follows the scroll bar now, not at the next tick
    scDisplay->KeepPointInView(sample - scDisplay->XOffset());
    scDisplay->SetVertCursor(0, sample - scDisplay->XOffset());
    scDisplay->Invalidate();
}

} // namespace tavrel
