// Script commands that draw: the printed page, the copied picture and the window itself, so a
// teacher can prepare handouts without opening the program.
#include "ScriptRunner.h"

#include "ChartOutput.h"
#include "TavrelMain.h"
#include "ValidatedEdit.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QRadioButton>
#include <QSaveFile>

namespace tavrel {

namespace {

QString Quote(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

RecordingSpan SpanOf(const TExperimentCore& core, double from, double to) {
    RecordingSpan span;
    span.samples = core.ADC();
    span.numSamples = core.NumPointsInBuf();
    span.from = from;
    span.to = to;
    for (const TChartMarker& m : core.MarkerList())
        span.markers.emplace_back(m.Index, m.Text);
    return span;
}

// Prompts for a window that nobody sees: every question is answered No and noted as a warning.
class TSilentPrompts : public TPrompts {
public:
    explicit TSilentPrompts(TScriptRunner& runner) : FRunner(runner) {}
    Answer AskYesNo(const QString& question) override {
        FRunner.Warn(QStringLiteral("window asked ") + Quote(question) +
                     QStringLiteral("; answered No"));
        return Answer::No;
    }
    void Warn(const QString& text) override { FRunner.Warn(text); }
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChoosePdfFile(const QString&) override { return {}; }

private:
    TScriptRunner& FRunner;
};

} // namespace

void TScriptRunner::ReadTimeSpan(const QStringList& a, int pos, double& from, double& to) {
    from = 0.0;
    to = std::max(0, FCore.NumPointsInBuf() - 1) * TExperimentCore::SampleIntervalMs;
    if (pos >= a.size())
        return;
    from = ReadNumber(a, pos, {"ms"});
    if (pos >= a.size())
        FailUsage(QStringLiteral("missing TO"));
    to = ReadNumber(a, pos, {"ms"});
    if (pos < a.size())
        FailUsage(QStringLiteral("unexpected ") + Quote(a.at(pos)));
    if (from > to)
        FailUsage(QStringLiteral("FROM is after TO"));
}

void TScriptRunner::AddOutputCommands() {
    AddCommand("print-pdf", "print-pdf FILE.pdf [FROM TO] (ms)",
               [](TScriptRunner& r, const QStringList& a) {
                   if (a.isEmpty())
                       r.FailUsage(QStringLiteral("missing file name"));
                   double from = 0, to = 0;
                   r.ReadTimeSpan(a, 1, from, to);
                   const auto result = PrintRecordingToPdf(SpanOf(r.Core(), from, to), a.first());
                   if (!result)
                       Fail(result.reason);
                   r.NoteWritten(a.first());
               });

    AddCommand("export-image", "export-image FILE.svg|FILE.png [FROM TO] (ms)",
               [](TScriptRunner& r, const QStringList& a) {
                   if (a.isEmpty())
                       r.FailUsage(QStringLiteral("missing file name"));
                   const QString suffix = QFileInfo(a.first()).suffix().toLower();
                   if (suffix != QLatin1String("svg") && suffix != QLatin1String("png"))
                       r.FailUsage(QStringLiteral("the file name must end in .svg or .png"));
                   double from = 0, to = 0;
                   r.ReadTimeSpan(a, 1, from, to);
                   const auto result = ExportRecordingImage(SpanOf(r.Core(), from, to), a.first());
                   if (!result)
                       Fail(result.reason);
                   r.NoteWritten(a.first());
               });

    AddCommand("screenshot", "screenshot FILE.png", [](TScriptRunner& r, const QStringList& a) {
        if (a.size() != 1)
            r.FailUsage(a.isEmpty() ? QStringLiteral("missing file name")
                                    : QStringLiteral("too many arguments"));
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            Fail(QStringLiteral("screenshot needs the program's window system (run with tavrel)"));
        // The window over this script's experiment, its boxes holding what the script set.
        TMainFrm window(r.Core(), std::make_unique<TSilentPrompts>(r));
        const TScriptBoxes& b = r.Boxes();
        window.edNaConc->SetValue(b.NaConc);
        window.edKConc->SetValue(b.KConc);
        window.edDrugConc->SetValue(b.DrugConc);
        window.edStimulusCurrent->SetValue(b.StimulusCurrent);
        window.edStimulusDuration->SetValue(b.StimulusDuration);
        window.edStimulusRate->SetValue(b.StimulusRate);
        window.rbRepeatedStimulus->setChecked(b.Repeated);
        window.show();
        QCoreApplication::processEvents();
        const QImage image = window.grab().toImage();
        QSaveFile out(a.first());
        if (image.isNull() || !out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") ||
            !out.commit())
            Fail(QStringLiteral("cannot write ") + a.first() +
                 (out.errorString().isEmpty() ? QString()
                                              : QStringLiteral(": ") + out.errorString()));
        r.NoteWritten(a.first());
    });
}

} // namespace tavrel
