// The chart recorder of TMainFrm: the 50 ms tick, paging the chart's window through the sample
// buffer, Record and Stop with their control enabling, markers in the window, the recorder
// reset, and the stimulator and bath buttons that act on the experiment.
#include "TavrelMain.h"

#include "ChartOutput.h"
#include "ExperimentCore.h"
#include "ScopeDisplay.h"
#include "ValidatedEdit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace tavrel {

namespace {

// The page turn: when 1000 points have been shown the window restarts keeping the last 100.
// Fixed numbers; they do not follow the chart's MaxPoints.
const int kPageTurnAt = 1000;
const int kPointsKept = 100;
const int kScrollGrowth = 1000;

} // namespace

bool TMainFrm::Recording() const {
    return !bRecord->isEnabled();
}

void TMainFrm::ConnectCore() {
    connect(FCore, &TExperimentCore::MarkerAdded, this, &TMainFrm::ShowNewMarker);
    connect(FCore, &TExperimentCore::ExperimentReset, this, &TMainFrm::ResetRecorder);
}

void TMainFrm::TimerTimer() {
    // The zero line returns to 0 whatever was dragged since the last tick.
    scDisplay->SetHorCursor(0, 0);
    if (FCore->UnsavedData() != FTitleModified)
        UpdateTitle();
    if (Recording()) {
        AddPointToChart();
        return;
    }
    // Stopped: the chart's window follows the scroll bar.
    const int position = sbDisplay->value();
    if (scDisplay->XOffset() == position)
        return;
    SetChartWindow(position);
    int numPoints = std::min(scDisplay->MaxPoints(), sbDisplay->maximum() - position);
    // The scroll range reaches past the recording, and the buffer's zeros beyond its end were
    // never recorded: the window ends at the last recorded point (so it never reads past the
    // buffer either).
    numPoints = std::min(numPoints, FCore->NumPointsInBuf() - position);
    scDisplay->SetNumPoints(std::max(0, numPoints));
    UpdateDisplayMarkers();
    scDisplay->Invalidate();
}

void TMainFrm::SetChartWindow(int XOffset) {
    scDisplay->SetXOffset(XOffset);
    SetChartData(XOffset);
}

void TMainFrm::SetChartData(int first) {
    // The chart may read up to the end of the buffer and no further.
    first = std::clamp(first, 0, TExperimentCore::ADCBufferSize);
    const auto bytes =
        static_cast<std::size_t>(TExperimentCore::ADCBufferSize - first) * sizeof(int16_t);
    scDisplay->SetDataBuf(FCore->ADC() + first, bytes);
}

void TMainFrm::AddPointToChart() {
    if (FNumPointsDisplayed >= kPageTurnAt) {
        FNumPointsDisplayed = kPointsKept;
        sbDisplay->setValue(FCore->NumPointsInBuf() - kPointsKept + 1);
        SetChartWindow(sbDisplay->value());
        sbDisplay->setMaximum(sbDisplay->maximum() + kScrollGrowth);
        UpdateDisplayMarkers();
    }
    // The stimulator's mode and rate are read whenever a pulse ends.
    FCore->SetStimulusRepeated(rbRepeatedStimulus->isChecked());
    FCore->SetStimulusRate(edStimulusRate->Value());
    if (!FCore->RecordTick()) {
        StopRecorderBufferFull();
        return;
    }
    ++FNumPointsDisplayed;
    UpdateStimulatorButtons();
    scDisplay->DisplayNewPoints(FCore->NumPointsInBuf() - scDisplay->XOffset());
    // A zoomed chart pages along with the recording: the newest point is always in view.
    scDisplay->KeepPointInView(FCore->NumPointsInBuf() - 1 - scDisplay->XOffset());
    scDisplay->Invalidate();
    if (FCore->NumPointsInBuf() >= TExperimentCore::ADCBufferSize)
        StopRecorderBufferFull();
}

void TMainFrm::StopRecorderBufferFull() {
    if (!Recording())
        return;
    bStopClick();
    FPrompts->Warn(tr("The recording is full (%1 samples). Save it, or start a new "
                      "experiment, to record more.")
                       .arg(TExperimentCore::ADCBufferSize));
}

void TMainFrm::bRecordClick() {
    bStop->setEnabled(true);
    HandFocus(bRecord, bStop);
    bRecord->setEnabled(false);
    sbDisplay->setEnabled(false);
    bNewExperiment->setEnabled(false);
    TissueGrp->setEnabled(false);
    FCore->StartRecording(); // stimulator Ready, unsaved data
    UpdateTitle();
    bStimulusOff->setEnabled(false);
    bStimulusOn->setEnabled(true);
    FNumPointsDisplayed = 0;
    // Clamped by the scroll bar: right after a load Max is the number of samples.
    sbDisplay->setValue(FCore->NumPointsInBuf() + 1);
    SetChartWindow(sbDisplay->value());
    sbDisplay->setMaximum(sbDisplay->maximum() + kScrollGrowth);
    UpdateDisplayMarkers();
}

void TMainFrm::bStopClick() {
    bRecord->setEnabled(true);
    HandFocus(bStop, bRecord);
    HandFocus(bStimulusOn, bRecord);
    HandFocus(bStimulusOff, bRecord);
    bStop->setEnabled(false);
    sbDisplay->setEnabled(true);
    bNewExperiment->setEnabled(true);
    TissueGrp->setEnabled(true);
    FCore->StopRecording();
    bStimulusOn->setEnabled(false);
    bStimulusOff->setEnabled(false);
    RefreshResponses(); // measured once per stop, never on the tick
}

void TMainFrm::UpdateDisplayMarkers() {
    scDisplay->ClearMarkers();
    const int xOffset = scDisplay->XOffset();
    for (const TChartMarker& m : FCore->MarkerList()) {
        const long long x = static_cast<long long>(m.Index) - xOffset;
        if (0 < x && x < scDisplay->MaxPoints())
            scDisplay->AddMarker(static_cast<int>(x), m.Text);
    }
}

void TMainFrm::AddChartMarker(const QString& Text) {
    FCore->AddChartMarker(Text);
}

void TMainFrm::ShowNewMarker(const TChartMarker& marker) {
    // Placed at the end of the recording, also when that lies outside the window.
    scDisplay->AddMarker(FCore->NumPointsInBuf() - scDisplay->XOffset(), marker.Text);
}

void TMainFrm::InitialiseExperiment() {
    FCore->InitialiseExperiment(); // the window's part follows in ResetRecorder
}

void TMainFrm::ResetRecorder() {
    FillDrugList();
    // The window's offset stays: the next browsing tick moves it back to the start.
    SetChartData(0);
    SetTimeScale();
    FNumPointsDisplayed = 0;
    // A new recording starts at the full view.
    scDisplay->ResetZoom(RecordingChartSettings());
    bRecord->setEnabled(true);
    HandFocus(bStop, bRecord); // loading while recording
    bStop->setEnabled(false);
    sbDisplay->setMaximum(kScrollGrowth);
    sbDisplay->setValue(0);
    bStopClick();
    FCore->SetUnsavedData(false);
    // The old recording leaves the chart at once: the emptied buffer's zeros are no 0 mV line.
    scDisplay->SetNumPoints(0);
    scDisplay->ClearMarkers();
    scDisplay->Invalidate();
    FCurrentFile.clear();
    UpdateTitle();
}

void TMainFrm::ShowCoreState() {
    FillDrugList();
    (FCore->AnaestheticBlock() == model::TAnaesthesticBlock::UseDependent ? rbUseDependentBlock
                                                                            : rbClassicBlock)
        ->setChecked(true);
    SetTimeScale();
    const int n = FCore->NumPointsInBuf();
    // The last page of the recording, as the recorder would have left it.
    const int first = std::max(0, n - (kPageTurnAt - kPointsKept));
    sbDisplay->setMaximum(std::max(n, 1));
    sbDisplay->setValue(first);
    SetChartWindow(first);
    scDisplay->SetNumPoints(std::min(n - first, scDisplay->MaxPoints()));
    FNumPointsDisplayed = n - first;
    if (FCore->Recording()) {
        bRecord->setEnabled(false);
        bStop->setEnabled(true);
        sbDisplay->setEnabled(false);
        bNewExperiment->setEnabled(false);
        TissueGrp->setEnabled(false);
        UpdateStimulatorButtons();
    } else {
        bStopClick();
    }
    UpdateDisplayMarkers();
    scDisplay->Invalidate();
}

void TMainFrm::SetTimeScale() {
    // Time per chart point in ms.
    scDisplay->SetTScale(static_cast<float>(TExperimentCore::SampleIntervalMs));
}

// The drug names as the list shows them; scripts and markers keep the model's own names.
[[maybe_unused]] static const char* const kDrugNames[] = {
    QT_TRANSLATE_NOOP("Drugs", "Tetrodotoxin"),
    QT_TRANSLATE_NOOP("Drugs", "3,4 diaminopyridine"),
    QT_TRANSLATE_NOOP("Drugs", "Lidocaine"),
};

void TMainFrm::FillDrugList() {
    cbDrug->clear();
    const model::TPreparation& prep = FCore->Preparation();
    for (const model::TDrugListItem& item : prep.DrugList()) {
        // A class's unknowns are "Compound X" ...: the word translated, the letter kept.
        const bool compound = item.Index > model::LidocaineIndex;
        cbDrug->addItem(compound ? tr("Compound %1")
                                       .arg(QString::fromStdString(prep.Drugs[item.Index].ShortName))
                                 : QCoreApplication::translate("Drugs", item.Name.c_str()),
                        item.Index);
    }
    cbDrug->setCurrentIndex(0);
}

void TMainFrm::UpdateStimulatorButtons() {
    if (!Recording())
        return;
    const bool inProgress = FCore->StimulusInProgress();
    if (inProgress) {
        bStimulusOff->setEnabled(true);
        HandFocus(bStimulusOn, bStimulusOff);
        bStimulusOn->setEnabled(false);
    } else {
        // A single pulse has ended: ready for the next one.
        bStimulusOn->setEnabled(true);
        HandFocus(bStimulusOff, bStimulusOn);
        bStimulusOff->setEnabled(false);
    }
}

void TMainFrm::bStimulusOnClick() {
    bStimulusOff->setEnabled(true);
    HandFocus(bStimulusOn, bStimulusOff);
    bStimulusOn->setEnabled(false);
    FCore->StimulateNerve(edStimulusCurrent->Value(), edStimulusDuration->Value());
}

void TMainFrm::bStimulusOffClick() {
    bStimulusOn->setEnabled(true);
    HandFocus(bStimulusOff, bStimulusOn);
    bStimulusOff->setEnabled(false);
    FCore->StopStimulus();
}

void TMainFrm::rbSingleStimulusClick() {
    RatePanel->hide();
}

void TMainFrm::rbRepeatedStimulusClick() {
    RatePanel->show();
}

void TMainFrm::SetRepeatedStimulus(bool repeated) {
    (repeated ? rbRepeatedStimulus : rbSingleStimulus)->setChecked(true);
    RatePanel->setVisible(repeated);
}

void TMainFrm::rbClassicBlockClick() {
    FCore->SetAnaestheticBlock(model::TAnaesthesticBlock::Classic);
}

void TMainFrm::rbUseDependentBlockClick() {
    FCore->SetAnaestheticBlock(model::TAnaesthesticBlock::UseDependent);
}

void TMainFrm::bNewSaltSolnClick() {
    FCore->NewSaltSolution(edNaConc->Value(), edKConc->Value(), FDecimalSeparator);
}

void TMainFrm::bStandardSaltSolnClick() {
    edNaConc->SetValue(EntryBoxSpec(TEntryBox::NaConc).Default);
    edKConc->SetValue(EntryBoxSpec(TEntryBox::KConc).Default);
    bNewSaltSolnClick();
}

void TMainFrm::bAddDrugClick() {
    const int d = cbDrug->currentData().toInt();
    FCore->AddDrug(d, edDrugConc->Value(), FDecimalSeparator);
}

void TMainFrm::bRemoveDrugsClick() {
    FCore->RemoveAllDrugs();
}

} // namespace tavrel
