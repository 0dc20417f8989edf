/*
 * Adapts TRecorder to Qt. Strings and the class session are converted between QString or
 * QByteArray and std::string, and file names go through NativePath. The recorder's marker,
 * buffer-full and reset callbacks become signals, and a load's report becomes warnings in the
 * user's language. Both exports write through WriteText, which checks the target before writing.
 */
#include "ExperimentCore.h"

#include <QFile>
#include <QFileInfo>

#include "OutcomeText.h"
#include "SafeWrite.h"

namespace tavrel {

std::filesystem::path NativePath(const QString& fileName) {
    // The name is encoded with QFile::encodeName, and its bytes are carried through std::string
    // into the path.
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

namespace {

TChartMarker ChartMarker(const TMarker& m) {
    return {QString::fromStdString(m.Text), m.Index};
}

// A refused target returns its failure unchanged, and nothing is written.
Outcome WriteText(const QString& fileName, const std::string& text) {
    const std::filesystem::path path = NativePath(fileName);
    if (Outcome target = files::CheckOutputTarget(path); !target)
        return target;
    return files::WriteFileSafely(path, text.data(), text.size());
}

} // namespace

TExperimentCore::TExperimentCore(std::optional<uint64_t> seed, QObject* parent)
    : QObject(parent), TRecorder(seed) {}

TExperimentCore::~TExperimentCore() = default;

QList<TChartMarker> TExperimentCore::MarkerList() const {
    QList<TChartMarker> list;
    list.reserve(static_cast<qsizetype>(Markers().size()));
    for (const TMarker& m : Markers())
        list.append(ChartMarker(m));
    return list;
}

QString TExperimentCore::TidyMarkerText(const QString& text) {
    return QString::fromStdString(TRecorder::TidyMarkerText(text.toStdString()));
}

// Runs for each marker the recorder appends and passes it on as a chart marker.
void TExperimentCore::OnMarkerAdded(const TMarker& marker) {
    emit MarkerAdded(ChartMarker(marker));
}

// An empty session clears the recorder's. Otherwise each field is converted, with the class file's
// bytes kept in a std::string.
void TExperimentCore::SetClassSession(std::optional<TClassSessionInfo> session) {
    if (!session) {
        TRecorder::SetClassSession(std::nullopt);
        return;
    }
    TRecorder::SetClassSession(TClassRecord{session->ClassName.toStdString(), session->ClassSeed,
                                            session->StudentId.toStdString(),
                                            session->ClassFile.toStdString()});
}

std::optional<TClassSessionInfo> TExperimentCore::ClassSession() const {
    const std::optional<TClassRecord>& r = TRecorder::ClassSession();
    if (!r)
        return std::nullopt;
    return TClassSessionInfo{QString::fromStdString(r->ClassName), r->ClassSeed,
                             QString::fromStdString(r->StudentId),
                             QByteArray::fromStdString(r->ClassFile)};
}

Outcome TExperimentCore::ExportResponses(const QString& fileName, double fromMs,
                                         double toMs) const {
    return WriteText(fileName, ResponsesCsvText(fromMs, toMs));
}

Outcome TExperimentCore::ExportCsv(const QString& fileName, double fromMs, double toMs) const {
    return WriteText(fileName, CsvText(fromMs, toMs));
}

// On failure, returns at once and leaves warnings and samplesRead untouched. The report's warnings
// are passed on verbatim. Each trailer problem then becomes the DamagedTrailer sentence, naming
// the file without its folder, followed by the problem in brackets.
Outcome TExperimentCore::LoadExperimentFromFile(const QString& fileName, QStringList* warnings,
                                                int32_t* samplesRead) {
    TLoadReport report;
    Outcome r = TRecorder::LoadExperimentFromFile(NativePath(fileName), &report);
    if (!r)
        return r;
    if (samplesRead)
        *samplesRead = report.SamplesRead;
    if (warnings) {
        for (const std::string& w : report.Warnings)
            warnings->append(QString::fromStdString(w));
        // Said as a damaged trailer is said everywhere, with what was wrong in brackets.
        const QString name = QFileInfo(fileName).fileName();
        for (const std::string& problem : report.TrailerProblems)
            warnings->append(
                OutcomeSentence(Outcome::Failure(OutcomeKind::DamagedTrailer, problem), name) +
                QStringLiteral(" (") + QString::fromStdString(problem) + u')');
    }
    return r;
}

} // namespace tavrel
