// TMainFrm's Protocols page: made after the Responses page, on the window's experiment.
#include "TavrelMain.h"

#include "ProtocolsPage.h"

#include <QTabWidget>

namespace tavrel {

void TMainFrm::CreateProtocolsPage() {
    // The prompts and printer are reached through lambdas, so the page uses whatever FPrompts and
    // Printer() hold each time it calls them, not what they held when it was made.
    ProtocolsPage = new TProtocolsPage(
        *FCore, [this]() -> TPrompts& { return *FPrompts; },
        [this]() -> QPrinter& { return Printer(); });
    ProtocolsPage->setFont(font());
    DisplayPage->addTab(ProtocolsPage, tr("Protocols"));
    DisplayPage->setTabToolTip(
        DisplayPage->indexOf(ProtocolsPage),
        tr("Threshold, strength-duration, refractory period, trains and drug concentrations "
           "measured in one run"));
}

bool TMainFrm::ProtocolsShown() const {
    // The null check lets this be asked before the page is created; it then answers false.
    return ProtocolsPage && DisplayPage->currentWidget() == ProtocolsPage;
}

} // namespace tavrel
