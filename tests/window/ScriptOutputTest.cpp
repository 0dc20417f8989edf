/*
 * Runs the window's drawing script commands through TScriptRunner and checks what they leave on
 * disk. RunScript points the process's current directory at a QTemporaryDir for the run, so
 * relative file names in a script land there, and then restores it. pagePictureAndScreenshot reads
 * the PDFs back with the external pdftotext tool, the SVG with QSvgRenderer, and the PNGs by pixel
 * size and pixel colour. The error cases check the exit status of 1, the file:line prefix of the
 * error text, and that no file was written.
 */
#include <QtTest>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "ExperimentCore.h"
#include "ScriptRunner.h"
#include "WindowScriptCommands.h"

using tavrel::TExperimentCore;
using tavrel::TScriptRunner;

// The drawing script commands: what a teacher prepares for a handout.
class ScriptOutputTest : public QObject {
    Q_OBJECT
private slots:
    void pagePictureAndScreenshot();
    void argumentErrors_data();
    void argumentErrors();
    void pipesAreNotReplaced_data();
    void pipesAreNotReplaced();
};

namespace {

// Result of one script run: the runner's return value, which stays -1 until RunScript sets it, and
// all text written to the output and error streams.
struct Run {
    int Status = -1;
    QString Out;
    QString Err;
};

// Runs script text with the window's commands added, in `dir`.
Run RunScript(TExperimentCore& core, const QString& text, const QString& dir) {
    // The current directory is process-wide, so it is saved here and restored after the run; later
    // tests and the QTemporaryDir cleanup then see the old directory.
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir);
    Run r;
    QTextStream out(&r.Out), err(&r.Err);
    TScriptRunner runner(core, out, err);
    // Without AddWindowCommands the runner has no print-pdf, export-image or screenshot command.
    tavrel::AddWindowCommands(runner);
    // The name s.tvs only labels errors, which then begin "s.tvs:LINE:" as the expected messages
    // show.
    r.Status = runner.RunText(text, "s.tvs");
    QDir::setCurrent(old);
    return r;
}

} // namespace

void ScriptOutputTest::argumentErrors_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("picture type") << "record 5 points\nexport-image a.txt"
                                  << "s.tvs:2: the file name must end in .svg or .png";
    QTest::newRow("page without file") << "print-pdf"
                                       << "s.tvs:1: missing file name";
    // A start time with no end time: a span needs both bounds.
    QTest::newRow("half a span") << "print-pdf a.pdf 5"
                                 << "s.tvs:1: missing TO";
    // A fresh core has recorded nothing, so even a well-formed print-pdf fails.
    QTest::newRow("empty recording") << "print-pdf a.pdf"
                                     << "s.tvs:1: There is no recording to show.";
}

void ScriptOutputTest::argumentErrors() {
    QFETCH(QString, script);
    QFETCH(QString, message);
    QTemporaryDir dir;
    TExperimentCore core(1);
    const Run r = RunScript(core, script, dir.path());
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.startsWith(message), qPrintable(r.Err));
    // A failing command must leave no file, partial or empty, in the directory.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void ScriptOutputTest::pagePictureAndScreenshot() {
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    TExperimentCore core(5);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    TScriptRunner runner(core, out, err);
    tavrel::AddWindowCommands(runner);
    // The drug change comes after 10 + 20 ms of recording and adds the marker looked for in
    // page.pdf. part.pdf is limited to 5..15 ms and pic.png to 0..20.
    const int status = runner.RunText("record 10 ms\nstimulate\nrecord 20 ms\n"
                                      "drug TTX 1e-6\nrecord 10 ms\n"
                                      "print-pdf page.pdf\nprint-pdf part.pdf 5 15\n"
                                      "export-image pic.svg\nexport-image pic.png 0 20\n"
                                      "screenshot window.png\n",
                                      "s.tvs");
    QDir::setCurrent(old);
    QCOMPARE(status, 0);
    // The runner echoes each written file name on its output.
    for (const char* name : {"page.pdf", "part.pdf", "pic.svg", "pic.png", "window.png"})
        QVERIFY2(outText.contains(name), qPrintable(outText));

    // The whole recording's page carries the marker; the 5..15 ms page, before it, does not.
    auto pdfText = [&](const QString& name) {
        // pdftotext with "-" writes the extracted text to standard output. If the tool cannot run,
        // the text is empty and the checks below fail.
        QProcess p;
        p.start("pdftotext", {dir.filePath(name), "-"});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString page = pdfText("page.pdf");
    QVERIFY2(page.contains("TTX= 1E-6 M") && page.contains("10 mV"), qPrintable(page));
    // The drug marker sits at 30 ms, outside the 5..15 ms span, so its text must not appear.
    QVERIFY(!pdfText("part.pdf").contains("TTX"));

    QSvgRenderer svg(dir.filePath("pic.svg"));
    QVERIFY(svg.isValid());
    // The 0..20 range does not change the PNG's pixel size, which stays 600 by 400.
    QCOMPARE(QImage(dir.filePath("pic.png")).size(), QSize(600, 400));

    // The window as it stands: the trace's action potential reaches the top half of the chart.
    const QImage shot(dir.filePath("window.png"));
    QVERIFY(shot.width() >= 800 && shot.height() >= 500);
    int blue = 0;
    // Counts strongly blue pixels (blue above 150, red and green below 80) in all rows of the
    // right two thirds of the shot. More than 100 such pixels means the trace was drawn.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = shot.width() / 3; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            blue += c.blue() > 150 && c.red() < 80 && c.green() < 80;
        }
    QVERIFY2(blue > 100, qPrintable(QString::number(blue)));
}

void ScriptOutputTest::pipesAreNotReplaced_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("print-pdf") << "print-pdf pipe.pdf";
    QTest::newRow("export-image") << "export-image pipe.svg";
    QTest::newRow("screenshot") << "screenshot pipe.png";
}

void ScriptOutputTest::pipesAreNotReplaced() {
    QFETCH(QString, command);
    QTemporaryDir dir;
    // section(' ', 1) takes the text after the first space. For example, "print-pdf pipe.pdf"
    // gives "pipe.pdf".
    const QString name = command.section(' ', 1);
    const QByteArray pipe = QFile::encodeName(dir.filePath(name));
    // A FIFO at the target path. Opening it for writing would block with no reader, so the command
    // has to refuse it rather than open or replace it.
    QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
    TExperimentCore core(1);
    // Fifty points are recorded first, so the refusal on the second script line comes from the
    // file check and not from an empty recording.
    const Run r = RunScript(core, "record 50 points\n" + command + "\n", dir.path());
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.startsWith("s.tvs:2: " + name + " is not a regular file"), qPrintable(r.Err));
    struct stat st {};
    QCOMPARE(stat(pipe.constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    // Exactly one entry, counting system and hidden files, so nothing was written beside the pipe.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 1);
}

QTEST_MAIN(ScriptOutputTest)
#include "ScriptOutputTest.moc"
