// The window's files and settings, and what it tells the user: the title with the unsaved mark,
// File > Recent and the last folder kept in a settings folder of the test's own, Save / Discard
// / Cancel before an unsaved recording is lost, a dropped file, a chart that ends at the last
// recorded point, limited values in the status bar, concentration units, Printer Setup's PDF
// file and the printed document's title.
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>

#include <sys/stat.h>

#include "ExperimentCore.h"
#include "ScopeDisplay.h"
#include "TavrelVersion.h"
#include "TestFiles.h"
#include "ValidatedEdit.h"
#include "WindowSettings.h"

using namespace testing;
using tavrel::TMainFrm;

namespace {

const QString kCaption = QStringLiteral(TAVREL_CAPTION);

// A recording of `n` samples, all at `level`.
QString WriteLevel(const QTemporaryDir& dir, const QString& name, int n, int16_t level) {
    std::vector<int16_t> samples(static_cast<size_t>(n), level);
    const QString path = dir.filePath(name);
    tavrel::files::WriteExperimentFile(QFile::encodeName(path).toStdString(), samples.data(), n, {},
                                       {});
    return path;
}

void Record(TMainFrm& w, int n) {
    const TWindowWidgets ui(w);
    Click(ui.bRecord);
    Ticks(w, n);
    Click(ui.bStop);
}

// Pixels of exactly the trace's colour (blue) in columns [x0, x1) of the chart.
int TracePixels(TMainFrm& w, double from, double to) {
    const TWindowWidgets ui(w);
    const QImage img = ui.scDisplay->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int x0 = static_cast<int>(img.width() * from);
    const int x1 = static_cast<int>(img.width() * to);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < x1; ++x)
            n += img.pixel(x, y) == qRgb(0, 0, 255);
    return n;
}

QString PdfInfo(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class WindowFilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void titleAndUnsavedMark();
    void recentFilesAndLastFolder();
    void closeWithUnsavedRecording_data();
    void closeWithUnsavedRecording();
    void droppedFileLoadsAfterConfirmation();
    void nothingDrawnPastTheLastPoint();
    void truncatedFileIsReported();
    void limitedValueInStatusBar_data();
    void limitedValueInStatusBar();
    void concentrationUnits_data();
    void concentrationUnits();
    void printerSetupFileIsUsedByPrint();
    void printerSetupButtonReadsOK();
    void documentTitleAndCreator();
    void filesAreOpenedByContent_data();
    void filesAreOpenedByContent();
    void settingsFileThatIsNoFile();

private:
    QTemporaryDir dir;
    QTemporaryDir settings; // the user's configuration folder, for these tests
};

void WindowFilesTest::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(dir.isValid() && settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
}

void WindowFilesTest::init() {
    // Every test starts without remembered files or geometry.
    QDir(settings.path()).removeRecursively();
    QDir().mkpath(settings.path());
}

void WindowFilesTest::titleAndUnsavedMark() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    QCOMPARE(w->windowTitle(), "Untitled recording[*] - " + kCaption);
    QVERIFY(!w->isWindowModified());
    Click(ui.bRecord);
    QVERIFY(w->isWindowModified());
    Ticks(*w, 20);
    Click(ui.bStop);

    const QString path = dir.filePath("frog nerve.tvl");
    w.prompts->files << path;
    ui.mnSaveExperiment->trigger();
    QCOMPARE(w->windowTitle(), "frog nerve.tvl[*] - " + kCaption);
    QVERIFY(!w->isWindowModified());
    QCOMPARE(w->CurrentFile(), QFileInfo(path).absoluteFilePath());

    // Recording on marks it again, at the next tick as well as at Record.
    Click(ui.bRecord);
    w->Core().SetUnsavedData(false);
    w->TimerTimer();
    QVERIFY(!w->isWindowModified());
    w->Core().SetUnsavedData(true);
    w->TimerTimer();
    QVERIFY(w->isWindowModified());
    Click(ui.bStop);

    w.prompts->saveChoices << SaveChoice::Discard;
    Click(ui.bNewExperiment);
    QCOMPARE(w->windowTitle(), "Untitled recording[*] - " + kCaption);
    QVERIFY(!w->isWindowModified());
}

void WindowFilesTest::recentFilesAndLastFolder() {
    QStringList saved;
    {
        Window w = OpenWindow();
        const TWindowWidgets ui(*w);
        QVERIFY(!ui.mnRecent->isEnabled());
        QDir(dir.path()).mkdir("week1");
        for (int i = 0; i < 10; ++i) {
            saved << dir.filePath(QString("week1/r%1.tvl").arg(i));
            w.prompts->files << saved.last();
            ui.mnSaveExperiment->trigger();
        }
        saved << dir.filePath("r3 again.tvl");
        // The same file twice is one entry, moved to the front.
        w.prompts->files << saved.at(3);
        ui.mnSaveExperiment->trigger();
        QCOMPARE(w.prompts->StartFolder(), QFileInfo(saved.at(3)).absolutePath());
    }
    // A new window, as at the next start: the list, the folder.
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    const QList<QAction*> items = ui.mnRecent->actions();
    QCOMPARE(items.size(), tavrel::kMaxRecentFiles);
    QVERIFY(ui.mnRecent->isEnabled());
    QCOMPARE(items.at(0)->text(), QString("&1 r3.tvl"));
    QCOMPARE(items.at(1)->text(), QString("&2 r9.tvl"));
    QCOMPARE(items.at(7)->text(), QString("&8 r2.tvl")); // r1 and r0 have dropped out
    QCOMPARE(w.prompts->StartFolder(), QFileInfo(saved.at(3)).absolutePath());

    // Choosing one loads it (nothing unsaved, so nothing is asked).
    w->Core().SetUnsavedData(false);
    items.at(2)->trigger();
    QCOMPARE(w->CurrentFile(), QFileInfo(saved.at(8)).absoluteFilePath());
    QVERIFY(w.prompts->warnings.isEmpty());
    QVERIFY(w.prompts->saveQuestions.isEmpty());
    QCOMPARE(ui.mnRecent->actions().at(0)->text(), QString("&1 r8.tvl"));

    // A file that has gone is reported and leaves the list.
    QFile::remove(saved.at(9));
    QCOMPARE(ui.mnRecent->actions().at(2)->text(), QString("&3 r9.tvl"));
    ui.mnRecent->actions().at(2)->trigger();
    QCOMPARE(w.prompts->warnings, QStringList{"The file r9.tvl could not be found."});
    QCOMPARE(ui.mnRecent->actions().size(), tavrel::kMaxRecentFiles - 1);

    // Nothing but the one settings file is written.
    QStringList written;
    QDirIterator it(settings.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(settings.path()).relativeFilePath(it.next());
    QCOMPARE(written, QStringList{"tavrel/tavrel.conf"});
}

void WindowFilesTest::closeWithUnsavedRecording_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("saveAs"); // in the save dialog; "" cancels it
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("warnings");
    QTest::newRow("Save") << int(SaveChoice::Save) << "closing.tvl" << true << 0;
    QTest::newRow("Save fails") << int(SaveChoice::Save) << "no such folder/c.tvl" << false << 1;
    QTest::newRow("Save cancelled") << int(SaveChoice::Save) << "" << false << 0;
    QTest::newRow("Discard") << int(SaveChoice::Discard) << "" << true << 0;
    QTest::newRow("Cancel") << int(SaveChoice::Cancel) << "" << false << 0;
}

void WindowFilesTest::closeWithUnsavedRecording() {
    QFETCH(int, choice);
    QFETCH(QString, saveAs);
    QFETCH(bool, closes);
    QFETCH(int, warnings);
    Window w = OpenWindow();
    Record(*w, 30);
    w.prompts->saveChoices << SaveChoice(choice);
    if (!saveAs.isEmpty())
        w.prompts->files << dir.filePath(saveAs);
    QCOMPARE(w->close(), closes);
    QCOMPARE(w->isVisible(), !closes);
    // The unsaved recording is offered for saving instead of the plain question.
    QVERIFY(w.prompts->questions.isEmpty());
    QCOMPARE(w.prompts->saveQuestions,
             QStringList{"The recording has not been saved. Save it before closing Tavrel?"});
    QCOMPARE(w.prompts->warnings.size(), warnings);
    if (choice == int(SaveChoice::Save) && closes)
        QCOMPARE(testing::SizeBeforeTrailer(dir.filePath(saveAs)), 8192 + 2 * 30);
    QCOMPARE(w->Core().UnsavedData(), choice != int(SaveChoice::Save) || !closes);
}

void WindowFilesTest::droppedFileLoadsAfterConfirmation() {
    const QString path = WriteRecording(dir, "dropped.TVL", 700);
    Window w = OpenWindow();
    QVERIFY(w->acceptDrops());
    Record(*w, 10);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dir.filePath("notes.txt")), QUrl::fromLocalFile(path)});
    auto drop = [&] {
        // As a drag arrives: it enters (and is taken), then is dropped.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(w.frm.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.frm.get(), &event);
        QCoreApplication::processEvents();
    };
    // Anything but a recording is not taken, whatever its name; a recording is, whatever its.
    testing::WriteAll(dir.filePath("notes.tvl"), QByteArray("Notes of the practical\n"));
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(dir.filePath("notes.txt")),
                  QUrl::fromLocalFile(dir.filePath("notes.tvl")), QUrl::fromLocalFile(dir.path())});
    QDragEnterEvent refused(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(w.frm.get(), &refused);
    QVERIFY(!refused.isAccepted());

    w.prompts->saveChoices << SaveChoice::Cancel;
    drop();
    QCOMPARE(w.prompts->saveQuestions.size(), 1);
    QCOMPARE(w->Core().NumPointsInBuf(), 10);
    w.prompts->saveChoices << SaveChoice::Discard;
    drop();
    QCOMPARE(w->Core().NumPointsInBuf(), 700);
    QCOMPARE(w->windowTitle(), "dropped.TVL[*] - " + kCaption);
}

void WindowFilesTest::nothingDrawnPastTheLastPoint() {
    // 300 samples at about +49 mV: the first 30 % of the chart's window.
    const QString path = WriteLevel(dir, "short.tvl", 300, 500);
    Window w = OpenWindow(path);
    const TWindowWidgets ui(*w);
    w->TimerTimer();
    QCOMPARE(ui.scDisplay->NumPoints(), 300);
    QVERIFY(TracePixels(*w, 0.1, 0.25) > 0);
    // No step down to 0 mV and no flat line after the last point.
    QCOMPARE(TracePixels(*w, 0.4, 1.0), 0);

    // Browsing past the end shows only what was recorded.
    ui.sbDisplay->setValue(250);
    w->TimerTimer();
    QCOMPARE(ui.scDisplay->NumPoints(), 50);
    QCOMPARE(TracePixels(*w, 0.2, 1.0), 0);

    // A new experiment clears the chart at once: no 0 mV line.
    Click(ui.bNewExperiment);
    QCOMPARE(ui.scDisplay->NumPoints(), 0);
    w->TimerTimer();
    QCOMPARE(ui.scDisplay->NumPoints(), 0);
    QCOMPARE(TracePixels(*w, 0.0, 1.0), 0);
}

void WindowFilesTest::truncatedFileIsReported() {
    const QString path = WriteLevel(dir, "cut.tvl", 2000, 100);
    QVERIFY(QFile::resize(path, 8192 + 2 * 1200 + 1)); // and half a sample
    Window w = OpenWindow();
    QVERIFY(w->LoadExperimentFromFile(path));
    QCOMPARE(w.prompts->warnings,
             QStringList{"The file cut.tvl was cut short: only 1200 of its 2000 samples could be "
                         "read, and the missing 800 are shown as 0 mV."});
    QVERIFY(w.prompts->details.at(0).contains(QDir::toNativeSeparators(path)));
    QCOMPARE(w->Core().NumPointsInBuf(), 2000);
    QCOMPARE(w->Core().ADC()[1199], int16_t(100));
    QCOMPARE(w->Core().ADC()[1200], int16_t(0));
}

void WindowFilesTest::limitedValueInStatusBar_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // "" when within the limits
    QTest::newRow("amplitude high") << "edStimulusCurrent"
                                    << "500"
                                    << "Amplitude limited to 200 nA";
    QTest::newRow("amplitude low") << "edStimulusCurrent"
                                   << "-900 nA"
                                   << "Amplitude limited to -200 nA";
    QTest::newRow("amplitude within") << "edStimulusCurrent"
                                      << "150"
                                      << "";
    QTest::newRow("duration") << "edStimulusDuration"
                              << "0.001"
                              << "Duration limited to 0.020 ms";
    QTest::newRow("sodium") << "edNaConc"
                            << "500"
                            << "Sodium (Na) limited to 200 mM";
    QTest::newRow("rate") << "edStimulusRate"
                          << "0.5"
                          << "Rate limited to 1 Hz";
    QTest::newRow("rate 1 Hz") << "edStimulusRate"
                               << "1"
                               << "";
    QTest::newRow("concentration") << "edDrugConc"
                                   << "3"
                                   << "Concentration limited to 0.1 M";
}

void WindowFilesTest::limitedValueInStatusBar() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Window w = OpenWindow();
    auto* edit = w->findChild<tavrel::TValidatedEdit*>(box);
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(w->statusBar()->currentMessage(), message);

    // Read without Enter (a button that uses the box): said as well, once.
    w->statusBar()->clearMessage();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    edit->Value();
    QCOMPARE(w->statusBar()->currentMessage(), message);
    w->statusBar()->clearMessage();
    edit->Value();
    QCOMPARE(w->statusBar()->currentMessage(), QString());
}

void WindowFilesTest::concentrationUnits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("molar");
    QTest::addColumn<QString>("shown");
    QTest::newRow("uM") << "1 uM" << 1e-6f << " 1E-006 M";
    QTest::newRow("micro sign") << QString::fromUtf8("2.5\u00B5M") << 2.5e-6f << " 2.5E-006 M";
    QTest::newRow("nM") << "10 nM" << 1e-8f << " 1E-008 M";
    QTest::newRow("mM") << "0.5 mM" << 5e-4f << " 0.0005 M";
    QTest::newRow("M") << "2e-7 M" << 2e-7f << " 2E-007 M";
    QTest::newRow("no unit is M") << "0.001" << 1e-3f << " 0.001 M";
    QTest::newRow("unknown unit is M") << "3 pM" << 0.1f << " 0.1 M";
    QTest::newRow("below the limit") << "0.01 nM" << 1e-10f << " 1E-010 M";
}

void WindowFilesTest::concentrationUnits() {
    QFETCH(QString, typed);
    QFETCH(float, molar);
    QFETCH(QString, shown);
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    ui.edDrugConc->setFocus();
    ui.edDrugConc->selectAll();
    QTest::keyClicks(ui.edDrugConc, typed);
    QTest::keyClick(ui.edDrugConc, Qt::Key_Return);
    QCOMPARE(ui.edDrugConc->Value(), molar);
    QCOMPARE(ui.edDrugConc->text(), shown);
    // Only the concentration takes units in place of its own.
    ui.edNaConc->setFocus();
    ui.edNaConc->selectAll();
    QTest::keyClicks(ui.edNaConc, "100 uM");
    QTest::keyClick(ui.edNaConc, Qt::Key_Return);
    QCOMPARE(ui.edNaConc->Value(), 100.0f);
}

void WindowFilesTest::printerSetupFileIsUsedByPrint() {
    Window w = OpenWindow();
    auto* const mnPrinterSetup = Widget<QAction>(*w, "mnPrinterSetup");
    auto* const mnPrint = Widget<QAction>(*w, "mnPrint");
    Record(*w, 50);
    // Cancelled: Print asks for its file as before.
    mnPrinterSetup->trigger();
    QCOMPARE(w.prompts->printerSetups, 1);
    const QString asked = dir.filePath("asked.pdf");
    w.prompts->files << asked;
    mnPrint->trigger();
    QCOMPARE(w.prompts->dialogs, QStringList{"Print to PDF File"});
    QVERIFY(QFileInfo(asked).size() > 0);

    // Accepted with a PDF file: Print writes it without asking, and the next Print too.
    const QString chosen = dir.filePath("from setup.pdf");
    w.prompts->printerSetupFile = chosen;
    mnPrinterSetup->trigger();
    mnPrint->trigger();
    QCOMPARE(w.prompts->dialogs.size(), 1);
    QVERIFY2(w.prompts->warnings.isEmpty(), qPrintable(w.prompts->details.join('\n')));
    QVERIFY(QFileInfo(chosen).size() > 0);
    QVERIFY(PdfInfo(chosen).contains("Pages:"));
}

void WindowFilesTest::printerSetupButtonReadsOK() {
    // The program's own dialog, closed from within its event loop.
    QWidget owner;
    tavrel::TQtPrompts prompts(&owner);
    QPrinter printer;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                buttons << ok->text();
        dialog->reject();
    });
    QVERIFY(!prompts.SetUpPrinter(printer));
    QCOMPARE(buttons, QStringList{"OK"});
}

void WindowFilesTest::documentTitleAndCreator() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    auto* const mnPrint = Widget<QAction>(*w, "mnPrint");
    Record(*w, 50);
    const QString untitled = dir.filePath("untitled.pdf");
    w.prompts->files << untitled;
    mnPrint->trigger();
    QString info = PdfInfo(untitled);
    QVERIFY2(info.contains(QRegularExpression("Title: +Untitled recording\n")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Creator: +Tavrel " TAVREL_VERSION "\n")),
             qPrintable(info));

    w.prompts->files << dir.filePath("squid.tvl") << dir.filePath("squid.pdf");
    ui.mnSaveExperiment->trigger();
    mnPrint->trigger();
    info = PdfInfo(dir.filePath("squid.pdf"));
    QVERIFY2(info.contains(QRegularExpression("Title: +squid.tvl\n")), qPrintable(info));

    // The copied picture carries the same title.
    Widget<QAction>(*w, "mnCopyImage")->trigger();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    const QByteArray svg = mime->data("image/svg+xml");
    QVERIFY2(svg.contains("<title>squid.tvl</title>"), svg.left(400).constData());
}

void WindowFilesTest::filesAreOpenedByContent_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: a real recording of 30 samples
    QTest::addColumn<QString>("warning");  // empty: it loads
    QTest::newRow("a recording named rec.dat") << "rec.dat" << QByteArray() << "";
    QTest::newRow("a recording without an extension") << "recording" << QByteArray() << "";
    QTest::newRow("a PDF named .tvl") << "paper.tvl"
                                      << QByteArray("%PDF-1.4\n").append(QByteArray(9000, 'x'))
                                      << "paper.tvl is not a Tavrel recording.";
    QTest::newRow("notes") << "notes.txt" << QByteArray("Practical notes\n").repeated(600)
                           << "notes.txt is not a Tavrel recording.";
    QTest::newRow("too short") << "short.tvl" << QByteArray("NPOINTS=3\r\n")
                               << "short.tvl is not a Tavrel recording: it is too short.";
}

// Given on the command line, a file is loaded by what it holds, whatever its name; a file that
// holds no recording is refused with a plain sentence and stays out of the recent files.
void WindowFilesTest::filesAreOpenedByContent() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    const QString path = dir.filePath(name);
    if (bytes.isEmpty())
        WriteRecording(dir, name, 30);
    else
        testing::WriteAll(path, bytes);
    Window w = OpenWindow(path);
    const TWindowWidgets ui(*w);
    if (warning.isEmpty()) {
        QVERIFY(w.prompts->warnings.isEmpty());
        QCOMPARE(w->Core().NumPointsInBuf(), 30);
        QCOMPARE(w->CurrentFile(), QFileInfo(path).absoluteFilePath());
        QCOMPARE(ui.mnRecent->actions().size(), 1);
    } else {
        QCOMPARE(w.prompts->warnings, QStringList{warning});
        QCOMPARE(w->Core().NumPointsInBuf(), 0);
        QVERIFY(w->CurrentFile().isEmpty());
        QVERIFY(ui.mnRecent->actions().isEmpty());
        QVERIFY(!w->windowTitle().contains(name));
    }
}

// A settings file that is a pipe would hold the window up for ever: it is never opened, the
// defaults serve, and the status bar says so.
void WindowFilesTest::settingsFileThatIsNoFile() {
    QVERIFY(QDir(settings.path()).mkpath("tavrel"));
    const QString conf = settings.path() + "/tavrel/tavrel.conf";
    QCOMPARE(mkfifo(QFile::encodeName(conf).constData(), 0600), 0);
    QVERIFY(!tavrel::TWindowSettings::Usable());
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    QVERIFY2(w->statusBar()->currentMessage().contains("is not a regular file"),
             qPrintable(w->statusBar()->currentMessage()));
    const QString saved = dir.filePath("kept.tvl");
    w.prompts->files << saved;
    ui.mnSaveExperiment->trigger();
    QVERIFY(QFileInfo::exists(saved));
    QVERIFY(ui.mnRecent->actions().isEmpty()); // nothing is kept, nothing is read
    QVERIFY(QFileInfo(conf).exists() && !QFileInfo(conf).isFile());
}

QTEST_MAIN(WindowFilesTest)
#include "WindowFilesTest.moc"
