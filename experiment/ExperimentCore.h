// The recorder as the window and the script runner drive it: the plain recorder (recorder/) with
// Qt at its edge. Its watchers' calls become signals, texts and file names are QStrings, and a
// load's warnings are sentences in the user's language. Uses the layers below and Qt Core; knows
// no window and no chart.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "Outcome.h"
#include "Recorder.h"

namespace tavrel {

// One chart marker: its text and the buffer index of the sample it was placed at.
struct TChartMarker {
    QString Text;
    int32_t Index = 0;
    bool operator==(const TChartMarker&) const = default;
};

// A class session: the class and the student whose nerve the preparation is (its factors are
// set by whoever starts the session). Recordings carry it; nothing that prints the drawn values
// of the nerve may run while it is set.
struct TClassSessionInfo {
    QString ClassName;
    uint64_t ClassSeed = 0;
    QString StudentId;
    QByteArray ClassFile; // the class file's bytes, so a recording can be replayed on its own
    bool operator==(const TClassSessionInfo&) const = default;
};

// A file name as the system takes it (the local 8-bit encoding).
std::filesystem::path NativePath(const QString& fileName);

class TExperimentCore : public QObject, public TRecorder {
    Q_OBJECT
public:
    explicit TExperimentCore(std::optional<uint64_t> seed = std::nullopt,
                             QObject* parent = nullptr);
    ~TExperimentCore() override;

    // The markers as the chart shows them.
    QList<TChartMarker> MarkerList() const;
    void AddChartMarker(const QString& text) { TRecorder::AddChartMarker(text.toStdString()); }
    static QString TidyMarkerText(const QString& text);
    int DrugIndex(const QString& name) const { return TRecorder::DrugIndex(name.toStdString()); }

    void SetClassSession(std::optional<TClassSessionInfo> session);
    std::optional<TClassSessionInfo> ClassSession() const;

    // The responses whose onsets lie within [fromMs, toMs] as CSV, written safely (on failure an
    // existing file is left as it was; a target that is not a regular file is refused).
    Outcome ExportResponses(const QString& fileName, double fromMs, double toMs) const;
    // The recorded samples within [fromMs, toMs] as "Time (ms),Vm (mV)" lines, written safely.
    Outcome ExportCsv(const QString& fileName, double fromMs, double toMs) const;
    // TRecorder's, by the user's file name.
    Outcome SaveExperimentToFile(const QString& fileName) {
        return TRecorder::SaveExperimentToFile(NativePath(fileName));
    }
    // TRecorder's; `warnings` gets what had to be limited or was ignored, a damaged or foreign
    // trailer said as everywhere else, naming the file. `samplesRead`, if given, receives how
    // many samples the file held.
    Outcome LoadExperimentFromFile(const QString& fileName, QStringList* warnings = nullptr,
                                   int32_t* samplesRead = nullptr);

signals:
    // A marker was appended (the last of MarkerList()); the window hands it to the chart.
    void MarkerAdded(const tavrel::TChartMarker& marker);
    // The buffer is full: the recorder should stop.
    void BufferFull();
    // InitialiseExperiment ran (New Experiment, a load, start-up).
    void ExperimentReset();

protected:
    void OnMarkerAdded(const TMarker& marker) override;
    void OnBufferFull() override { emit BufferFull(); }
    void OnReset() override { emit ExperimentReset(); }
};

} // namespace tavrel
