// Accessible names and descriptions of the window's controls, for screen readers and other
// assistive technology. A box takes the name of the label beside it; a description says what a
// control does (its hover hint, where it has one). The chart describes itself (ScopeAccessible).
#include "TavrelMain.h"

#include "EntryBoxName.h"
#include "ScopeDisplay.h"
#include "ValidatedEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

namespace tavrel {

namespace {

void Describe(QWidget* w, const QString& name, const QString& description) {
    w->setAccessibleName(name);
    w->setAccessibleDescription(description.trimmed());
}

// A control with a hover hint is described by it.
void Describe(QWidget* w, const QString& name) {
    Describe(w, name, w->toolTip());
}

} // namespace

void TMainFrm::SetAccessibleTexts() {
    Describe(ControlsScroll, tr("Experiment controls"),
             tr("New experiment, stimulator, salt solution and drugs"));
    Describe(ControlsGrp, tr("Experiment controls"),
             tr("New experiment, stimulator, salt solution and drugs"));
    Describe(TissueGrp, tr("Tissue"), tr("Starts a new experiment with new tissue"));
    Describe(bNewExperiment, tr("New Experiment"));

    Describe(StimulatorGrp, tr("Stimulator"), tr("Stimulates the nerve with current pulses"));
    Describe(bStimulusOn, tr("Stimulate Nerve"));
    Describe(bStimulusOff, tr("Stop stimulus"));
    Describe(StimulusGrp, tr("Stimulus"), tr("Amplitude and duration of each pulse"));
    Describe(edStimulusCurrent, EntryBoxName(TEntryBox::StimulusCurrent));
    Describe(edStimulusDuration, EntryBoxName(TEntryBox::StimulusDuration));
    Describe(StimulusModeGrp, tr("Stimulus mode"), tr("A single pulse or repeated pulses"));
    Describe(rbSingleStimulus, tr("Single"));
    Describe(rbRepeatedStimulus, tr("Repeated"));
    Describe(RatePanel, tr("Repeat rate"), tr("Rate of repeated pulses"));
    Describe(edStimulusRate, EntryBoxName(TEntryBox::StimulusRate));

    Describe(SaltSolutionGrp, tr("Salt Solution"),
             tr("Sodium and potassium concentrations of the bath"));
    Describe(edNaConc, EntryBoxName(TEntryBox::NaConc),
             tr("Sodium concentration of the new salt solution"));
    Describe(edKConc, EntryBoxName(TEntryBox::KConc),
             tr("Potassium concentration of the new salt solution"));
    Describe(bNewSaltSoln, tr("New Salt Solution"));
    Describe(bStandardSaltSoln, tr("Standard Salt Solution"));

    Describe(DrugsGrp, tr("Drugs"), tr("Channel-blocking drugs added to the bath"));
    Describe(cbDrug, tr("Drug"));
    Describe(edDrugConc, EntryBoxName(TEntryBox::DrugConc));
    Describe(bAddDrug, tr("Add Drug to Bath"));
    Describe(bRemoveDrugs, tr("Remove All Drugs"));

    Describe(DisplayGrp, tr("Chart recorder"), tr("The chart recording and the apparatus"));
    Describe(DisplayPage, tr("Display"), tr("The chart recorder page and the apparatus page"));
    if (auto* tabs = DisplayPage->findChild<QTabBar*>())
        Describe(tabs, tr("Pages"), tr("Chart recorder or experimental setup"));
    // Each tab describes its page (read out as the tab's description).
    DisplayPage->setTabToolTip(DisplayPage->indexOf(ChartPage),
                               tr("The chart recording, its scroll bar, Record and Stop"));
    DisplayPage->setTabToolTip(DisplayPage->indexOf(ExperimentPage),
                               tr("A picture of the apparatus"));
    Describe(ChartPage, tr("Chart"), tr("The chart recorder"));
    Describe(ExperimentPage, tr("Experimental Setup"), tr("The apparatus"));
    Describe(ExptSetup, tr("Apparatus"),
             tr("A neuron in a bath of salt solution, with a stimulator, a recording "
                "micro-electrode and amplifier, salt solution reservoirs and an outflow"));
    Describe(AnaestheticGrp, tr("Local anaesthetic block"),
             tr("How lidocaine blocks the sodium channels: at rest only, or more with every "
                "pulse"));
    Describe(rbClassicBlock, tr("At rest only (classic)"));
    Describe(rbUseDependentBlock, tr("Use-dependent"));
    // The chart's description follows what it shows; only its name is set here.
    scDisplay->setAccessibleName(tr("Chart"));
    Describe(sbDisplay, tr("Chart position"),
             tr("Moves the chart through the recording when stopped: Page Up and Page Down by "
                "a page, the arrow keys by a tenth of a page, Home and End to the start and the "
                "end"));
    Describe(bRecord, tr("Record"));
    Describe(bStop, tr("Stop recording"));

    // Labels name the box beside them, for readers that follow the buddy.
    lbStimulusCurrent->setBuddy(edStimulusCurrent);
    lbStimulusDuration->setBuddy(edStimulusDuration);
    lbStimulusRate->setBuddy(edStimulusRate);
    lbNaConc->setBuddy(edNaConc);
    lbKConc->setBuddy(edKConc);
    lbDrugConc->setBuddy(edDrugConc);
}

} // namespace tavrel
