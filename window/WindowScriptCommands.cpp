// Script commands that draw: the printed page, the copied picture and the window itself, so a
// teacher can prepare handouts without opening the program.
#include "WindowScriptCommands.h"

#include "ScriptRunner.h"

#include "ChartOutput.h"
#include "TavrelMain.h"
#include "ValidatedEdit.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>

#include "SafeWrite.h"

namespace tavrel {

namespace {

QString Quote(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Copies the core's sample buffer, its point count and every marker as an index and text pair;
// from and to are in ms, as the usage texts say.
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
    // The question is quoted in the warning, so the script's output shows what was declined.
    Answer AskYesNo(const QString& question) override {
        FRunner.Warn(TScriptRunner::tr("window asked %1; answered No").arg(Quote(question)));
        return Answer::No;
    }
    void Warn(const QString& text) override { FRunner.Warn(text); }
    // Each file chooser gives an empty name.
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChoosePdfFile(const QString&) override { return {}; }

private:
    TScriptRunner& FRunner;
};

// Rows of the script command table (see ScriptCommands.cpp for how to add one).

void PrintPdf(TScriptRunner& r, const QStringList& a) {
    // Both start at 0; FileAndSpan returns the file name and sets the span.
    double from = 0, to = 0;
    const QString file = r.FileAndSpan(a, from, to);
    // A seeded run repeats byte for byte, its PDF's date included.
    if (const Outcome result =
            PrintRecordingToPdf(SpanOf(r.Core(), from, to), file,
                                r.Core().SeedGiven() ? std::optional(kSeededRunDate) : std::nullopt);
        !result)
        TScriptRunner::Fail(result, file);
    r.NoteWritten(file);
}

void ExportImage(TScriptRunner& r, const QStringList& a) {
    double from = 0, to = 0;
    const QString file = r.FileAndSpan(a, from, to);
    // The suffix test ignores case, so "Chart.PNG" is accepted.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png"))
        r.FailUsage(TScriptRunner::tr("the file name must end in .svg or .png"));
    if (const Outcome result = ExportRecordingImage(SpanOf(r.Core(), from, to), file); !result)
        TScriptRunner::Fail(result, file);
    r.NoteWritten(file);
}

void Screenshot(TScriptRunner& r, const QStringList& a) {
    const QString file = r.OneFile(a);
    const std::filesystem::path path = NativePath(file);
    // The target is checked before any window is built.
    if (const Outcome target = files::CheckOutputTarget(path); !target)
        TScriptRunner::Fail(target, file);
    // A core application without widgets is refused, since the main window is a widget.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        TScriptRunner::Fail(
            TScriptRunner::tr("screenshot needs the program's window system (run with tavrel)"));
    // The window over this script's experiment, its boxes holding what the script set.
    TMainFrm window(r.Core(), std::make_unique<TSilentPrompts>(r));
    // Each entry box of the window gets the value the script gave it, indexed by casting the
    // position to TEntryBox.
    for (std::size_t i = 0; i < kNumEntryBoxes; ++i) {
        const auto box = static_cast<TEntryBox>(i);
        window.EntryEdit(box)->SetValue(r.Entries()[box]);
    }
    window.SetRepeatedStimulus(r.Repeated());
    window.show();
    // Lets pending layout and paint events run so the grab shows the filled window.
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    // The PNG is encoded into memory first so the file is written only through WriteFileSafely.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Fails on a null grab or a failed PNG encoding.
    if (image.isNull() || !image.save(&buffer, "PNG"))
        TScriptRunner::Fail(TScriptRunner::tr("the window could not be drawn"));
    if (const Outcome written =
            files::WriteFileSafely(path, png.constData(), static_cast<std::size_t>(png.size()));
        !written)
        TScriptRunner::Fail(written, file);
    r.NoteWritten(file);
}

} // namespace

// Each row gives the command name, its usage, a description marked for translation and the
// function that runs it.
std::vector<TScriptCommand> WindowCommands() {
    return {
        {"print-pdf", "print-pdf FILE.pdf [FROM TO] (ms)",
         TR_MARK("tavrel::TScriptRunner", "the printed page of the recording as a PDF file"),
         PrintPdf},
        {"export-image", "export-image FILE.svg|FILE.png [FROM TO] (ms)",
         TR_MARK("tavrel::TScriptRunner", "the copied picture of the recording as a file"),
         ExportImage},
        {"screenshot", "screenshot FILE.png",
         TR_MARK("tavrel::TScriptRunner", "the experiment window as a PNG picture"), Screenshot},
    };
}

// Adds the three rows to the runner's command table.
void AddWindowCommands(TScriptRunner& runner) {
    runner.AddCommands(WindowCommands());
}

} // namespace tavrel
