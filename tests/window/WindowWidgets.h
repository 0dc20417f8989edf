// The experiment window's controls for tests and benchmarks, found by their object names: the
// window keeps its widgets to itself, and a test reaches them as a user's tools would. A name
// that is missing or taken twice stops the run and says which, so a renamed control never lets a
// test pass unnoticed. Needs no Qt Test, so benchmarks include it too.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QList>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include "ProtocolsPage.h"
#include "ResponsesPage.h"
#include "ScopeDisplay.h"
#include "ValidatedEdit.h"

namespace testing {

// The one child of `root` (at any depth) of type W named `name`.
template <class W> W* Widget(const QObject& root, const char* name) {
    const QList<W*> found = root.findChildren<W*>(QLatin1String(name));
    if (found.size() != 1)
        qFatal("%lld children of %s of type %s are named \"%s\"; expected one",
               static_cast<long long>(found.size()), qPrintable(root.objectName()),
               W::staticMetaObject.className(), name);
    return found.front();
}

// Clicks a button as the user would, which only an enabled button answers: a click that would
// silently do nothing stops the run instead.
inline void Click(QAbstractButton* button) {
    if (!button->isEnabled())
        qFatal("%s is disabled and cannot be clicked", qPrintable(button->objectName()));
    button->click();
}

// Chooses a menu item, which only an enabled one answers.
inline void Trigger(QAction* action) {
    if (!action->isEnabled())
        qFatal("%s is disabled and cannot be chosen", qPrintable(action->objectName()));
    action->trigger();
}

// The controls most tests use, found once per window.
struct TWindowWidgets {
    explicit TWindowWidgets(const QObject& window)
        : scDisplay(Widget<TScopeDisplay>(window, "scDisplay")),
          sbDisplay(Widget<QScrollBar>(window, "sbDisplay")),
          DisplayPage(Widget<QTabWidget>(window, "DisplayPage")),
          ChartPage(Widget<QWidget>(window, "ChartPage")),
          ResponsesPage(Widget<tavrel::TResponsesPage>(window, "ResponsesPage")),
          ProtocolsPage(Widget<tavrel::TProtocolsPage>(window, "ProtocolsPage")),
          bRecord(Widget<QPushButton>(window, "bRecord")),
          bStop(Widget<QPushButton>(window, "bStop")),
          bNewExperiment(Widget<QPushButton>(window, "bNewExperiment")),
          bStimulusOn(Widget<QPushButton>(window, "bStimulusOn")),
          bStimulusOff(Widget<QPushButton>(window, "bStimulusOff")),
          edNaConc(Widget<tavrel::TValidatedEdit>(window, "edNaConc")),
          // The Protocols page has a drug list of its own.
          cbDrug(Widget<QComboBox>(*Widget<QWidget>(window, "DrugsGrp"), "cbDrug")),
          edDrugConc(Widget<tavrel::TValidatedEdit>(window, "edDrugConc")),
          mnSaveExperiment(Widget<QAction>(window, "mnSaveExperiment")),
          mnRecent(Widget<QMenu>(window, "mnRecent")) {}

    // The chart page and the pages beside it.
    TScopeDisplay* scDisplay;
    QScrollBar* sbDisplay;
    QTabWidget* DisplayPage;
    QWidget* ChartPage;
    tavrel::TResponsesPage* ResponsesPage;
    tavrel::TProtocolsPage* ProtocolsPage;
    // The recorder and the stimulator.
    QPushButton* bRecord;
    QPushButton* bStop;
    QPushButton* bNewExperiment;
    QPushButton* bStimulusOn;
    QPushButton* bStimulusOff;
    // The bath and the drugs.
    tavrel::TValidatedEdit* edNaConc;
    QComboBox* cbDrug;
    tavrel::TValidatedEdit* edDrugConc;
    // Files.
    QAction* mnSaveExperiment;
    QMenu* mnRecent;
};

} // namespace testing
