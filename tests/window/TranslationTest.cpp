// The German translation: chosen from the user's languages, shown in the window, complete, and
// the window reading a decimal comma. Runs with LANGUAGE=de and LC_ALL=de_DE.UTF-8 (see
// CMakeLists.txt); Qt takes both from the environment, whether or not the C library has the
// locale.
#include <QtTest>

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QXmlStreamReader>

#include "Answers.h"
#include "ClassFile.h"
#include "EntryBoxName.h"
#include "HelpWindow.h"
#include "OutcomeText.h"
#include "ScriptRun.h"
#include "TavrelVersion.h"
#include "ScopeDisplay.h"
#include "Translations.h"
#include "ValidatedEdit.h"
#include "WindowFixture.h"
#include "WindowScriptCommands.h"

using namespace tavrel;
using testing::TWindowWidgets;
using testing::Widget;

namespace {

struct TsMessage {
    QString Context;
    QString Source;
    QString Translation;
    QString Type; // "unfinished", "obsolete", "vanished" or empty
};

QList<TsMessage> ReadTs(const QString& path, QString* error) {
    QList<TsMessage> messages;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return messages;
    }
    QXmlStreamReader xml(&f);
    QString context;
    TsMessage m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name")
            context = xml.readElementText();
        else if (xml.name() == u"message")
            m = TsMessage{context, {}, {}, {}};
        else if (xml.name() == u"source")
            m.Source = xml.readElementText();
        else if (xml.name() == u"translation") {
            m.Type = xml.attributes().value(QLatin1String("type")).toString();
            // A plural text holds one <numerusform> per form, each checked as a translation of
            // its own; the layout between them is not part of any.
            QString text;
            bool plural = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"translation")
                    break;
                if (xml.isStartElement() && xml.name() == u"numerusform") {
                    plural = true;
                    m.Translation = xml.readElementText();
                    messages << m;
                } else if (xml.isCharacters())
                    text += xml.text();
            }
            if (!plural) {
                m.Translation = text;
                messages << m;
            }
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

// The %1 … %9 a text uses, as a set.
QSet<QString> Placeholders(const QString& text) {
    QSet<QString> found;
    static const QRegularExpression re(QStringLiteral("%\\d"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

} // namespace

class TranslationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void choosesTheTranslation_data();
    void choosesTheTranslation();
    void windowReadsGerman();
    void entryBoxNamedOnce_data();
    void entryBoxNamedOnce();
    void helpInGerman();
    void scriptCommandsInGerman();
    void qtDialogsInGerman();
    void germanTranslationComplete_data();
    void germanTranslationComplete();
    void decimalInputFollowsTheLocale_data();
    void decimalInputFollowsTheLocale();
    void everyChartAndBoxIsHandedTheComma();
    void failureKindsInGerman_data();
    void failureKindsInGerman();
    void classPackFaultsInGerman();
};

void TranslationTest::initTestCase() {
    // Like every test, this one keeps its settings in the build tree, never the user's.
    QVERIFY2(qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(TAVREL_BINARY_DIR),
             qPrintable(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QVERIFY2(UserLanguages().value(0).startsWith(QLatin1String("de")),
             qPrintable(UserLanguages().join(' ')));
    QCOMPARE(InstallTranslations(), QString("de"));
    QCOMPARE(InstalledLanguage(), QString("de"));
}

void TranslationTest::choosesTheTranslation_data() {
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("German of Germany") << QStringList{"de-DE", "de"} << "de";
    QTest::newRow("German of Austria") << QStringList{"de-AT"} << "de";
    QTest::newRow("environment form") << QStringList{"de_CH.UTF-8"} << "de";
    QTest::newRow("English first") << QStringList{"en-GB", "de"} << "";
    QTest::newRow("no translation, then German") << QStringList{"fr-FR", "de"} << "de";
    QTest::newRow("no translation at all") << QStringList{"fr-FR", "it"} << "";
    QTest::newRow("C locale") << QStringList{"C"} << "";
    QTest::newRow("nothing asked") << QStringList{} << "";
}

void TranslationTest::choosesTheTranslation() {
    QFETCH(QStringList, languages);
    QFETCH(QString, chosen);
    QCOMPARE(ChooseTranslation(languages), chosen);
}

void TranslationTest::windowReadsGerman() {
    testing::Window w = testing::OpenWindow();
    const TWindowWidgets ui(*w);
    QCOMPARE(ui.bRecord->text(), QString("Start"));
    QCOMPARE(ui.bRecord->toolTip(), QString("Schreiber starten"));
    QCOMPARE(ui.bNewExperiment->text(), QString("Neuer Versuch"));
    // The class pack's menu items, found under the window's own context.
    QCOMPARE(Widget<QAction>(*w, "mnNewClass")->text(), QString("Neue &Klasse..."));
    QCOMPARE(Widget<QAction>(*w, "mnOpenClass")->text(), QString::fromUtf8("Klasse &öffnen..."));
    // The program's name stays; the document's name is translated.
    QVERIFY(w->windowTitle().endsWith(QString(" - ") + TAVREL_CAPTION));
}

// A box has one name, the entry table's: the label beside it, its accessible name, the status
// bar's note of a limited value and a script's warning all say it, and all in one language.
void TranslationTest::entryBoxNamedOnce_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("name");   // in German
    QTest::addColumn<QString>("label");  // its object name
    QTest::addColumn<QString>("typed");  // beyond the box's limits
    QTest::addColumn<QString>("script"); // the same, set by a script
    QTest::newRow("sodium") << int(TEntryBox::NaConc) << "Natrium (Na)"
                            << "lbNaConc"
                            << "500"
                            << "salt 500 5";
    QTest::newRow("potassium") << int(TEntryBox::KConc) << "Kalium (K)"
                               << "lbKConc"
                               << "500"
                               << "salt 120 500";
    QTest::newRow("drug") << int(TEntryBox::DrugConc) << "Konzentration"
                          << "lbDrugConc"
                          << "3"
                          << "drug TTX 3 M";
    QTest::newRow("amplitude") << int(TEntryBox::StimulusCurrent) << "Reizstärke"
                               << "lbStimulusCurrent"
                               << "500"
                               << "amplitude 500 nA";
    QTest::newRow("duration") << int(TEntryBox::StimulusDuration) << "Dauer"
                              << "lbStimulusDuration"
                              << "0"
                              << "duration 0 ms";
    QTest::newRow("rate") << int(TEntryBox::StimulusRate) << "Frequenz"
                          << "lbStimulusRate"
                          << "0"
                          << "rate 0 Hz";
}

void TranslationTest::entryBoxNamedOnce() {
    QFETCH(int, box);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(QString, typed);
    QFETCH(QString, script);
    QCOMPARE(EntryBoxName(TEntryBox(box)), name);

    testing::Window w = testing::OpenWindow();
    TValidatedEdit* edit = w->EntryEdit(TEntryBox(box));
    const QLabel* shown = Widget<QLabel>(*w, qPrintable(label));
    QCOMPARE(shown->text(), name);
    QCOMPARE(shown->buddy(), edit);
    QCOMPARE(edit->accessibleName(), name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    const QString limited = w->statusBar()->currentMessage();
    QVERIFY2(limited.startsWith(name + " auf ") && limited.endsWith(" begrenzt"),
             qPrintable(limited));

    TExperimentCore core(1);
    const testing::ScriptRun r = testing::RunScript(core, script + "\n", QDir::currentPath());
    QCOMPARE(r.Status, 0);
    QVERIFY2(r.Err.startsWith("s.tvs:1: Warnung: " + name + " "), qPrintable(r.Err));
}

void TranslationTest::helpInGerman() {
    const QString found = FindHelpFile();
    QCOMPARE(QFileInfo(found).fileName(), QString("tavrel.de.html"));
    QFile f(found);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("Aktionspotential")));
    // English stays available to a user who asks for it.
    QCOMPARE(QFileInfo(FindHelpFile(HelpSearchFolders(), QString())).fileName(),
             QString("tavrel.html"));
}

// Every command of the table has a German summary, and `tavrel --help` prints it: a summary
// that never reached the .ts file would show here in English.
void TranslationTest::scriptCommandsInGerman() {
    TExperimentCore core(1);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    TScriptRunner runner(core, outStream, errStream);
    AddWindowCommands(runner);
    const std::vector<TScriptCommand>& commands = runner.Commands();
    QVERIFY(commands.size() > 20);
    QProcess tavrel;
    tavrel.start(QStringLiteral(TAVREL_BINARY_DIR "/app/tavrel"), {"--help"});
    QVERIFY(tavrel.waitForFinished(60000));
    QCOMPARE(tavrel.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(tavrel.readAllStandardOutput()).split('\n');
    for (const TScriptCommand& c : commands) {
        const QString german = c.Summary.Translated();
        QVERIFY2(german != QString::fromUtf8(c.Summary.Source()), qPrintable(c.Name));
        const QString line = QStringLiteral("  ") + c.Usage;
        const auto shown = std::find_if(lines.begin(), lines.end(),
                                        [&](const QString& l) { return l.startsWith(line); });
        QVERIFY2(shown != lines.end(), qPrintable(c.Usage));
        // A long usage has its summary on the next line.
        const QString summaryLine =
            *shown == line && shown + 1 != lines.end() ? shown[1].trimmed() : *shown;
        QVERIFY2(summaryLine.endsWith(german), qPrintable(*shown));
    }
    // An argument error of a command is German too.
    const testing::ScriptRun r =
        testing::RunScript(core, "export-responses\n", QDir::currentPath());
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.startsWith("s.tvs:1: Dateiname fehlt"), qPrintable(r.Err));
}

// Qt's own texts: the buttons of the save question and the keys beside the menu items (Qt's
// translations, which the set-up script installs and the package recommends).
void TranslationTest::qtDialogsInGerman() {
    QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Discard |
                         QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Save)->text(), QString("Speichern"));
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("Abbrechen"));
    QCOMPARE(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText),
             QString("Strg+O"));
}

void TranslationTest::germanTranslationComplete_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("type");
    QString error;
    const QList<TsMessage> messages =
        ReadTs(QStringLiteral(TAVREL_SOURCE_DIR "/translations/tavrel_de.ts"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!messages.isEmpty());
    for (const TsMessage& m : messages)
        QTest::addRow("%s: %s", qPrintable(m.Context), qPrintable(m.Source.simplified().left(60)))
            << m.Source << m.Translation << m.Type;
}

void TranslationTest::germanTranslationComplete() {
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QFETCH(QString, type);
    QVERIFY2(type.isEmpty(), qPrintable("marked " + type));
    QVERIFY2(!translation.trimmed().isEmpty(), "no translation");
    QCOMPARE(Placeholders(translation), Placeholders(source));
    // Captions padded with spaces sit on group frames as designed; keep the padding.
    QCOMPARE(translation.startsWith(' '), source.startsWith(' '));
    QCOMPARE(translation.endsWith(' '), source.endsWith(' '));
    QCOMPARE(translation.endsWith('\n'), source.endsWith('\n'));
    QCOMPARE(translation.count('&'), source.count('&'));
}

void TranslationTest::decimalInputFollowsTheLocale_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("value");
    QTest::newRow("comma") << " 1,5 ms" << 0.0015f;
    QTest::newRow("point") << "1.5" << 0.0015f;
    QTest::newRow("comma, more decimals") << "2,25" << 0.00225f;
}

void TranslationTest::decimalInputFollowsTheLocale() {
    QFETCH(QString, typed);
    QFETCH(float, value);
    QCOMPARE(QLocale::system().decimalPoint(), QString(","));
    testing::Window w = testing::OpenWindow();
    TValidatedEdit* box = Widget<tavrel::TValidatedEdit>(*w, "edStimulusDuration");
    QCOMPARE(box->text(), QString(" 1,500 ms"));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->Value(), value);
    QCOMPARE(box->text(), QLocale::system().toString(value * 1000.0f, 'f', 3).prepend(' ') + " ms");
}

// The locale is read in one place; the chart and the boxes, which do not read it themselves, are
// handed its comma (the overlay chart of the Responses page too).
void TranslationTest::everyChartAndBoxIsHandedTheComma() {
    QCOMPARE(tavrel::LocaleDecimalSeparator(), ',');
    testing::Window w = testing::OpenWindow();
    const auto boxes = w->findChildren<TValidatedEdit*>();
    QVERIFY(boxes.size() >= int(tavrel::kNumEntryBoxes));
    for (const TValidatedEdit* box : boxes)
        QVERIFY2(box->DecimalSeparator() == ',', qPrintable(box->objectName()));
    const auto charts = w->findChildren<TScopeDisplay*>();
    QVERIFY(charts.size() >= 2);
    for (const TScopeDisplay* chart : charts)
        QVERIFY2(chart->DecimalSeparator() == ',', qPrintable(chart->objectName()));
}

void TranslationTest::failureKindsInGerman_data() {
    using tavrel::OutcomeKind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QString>("german");
    QTest::newRow("not found") << int(OutcomeKind::NotFound) << false
                               << "Die Datei r.tvl wurde nicht gefunden.";
    QTest::newRow("no folder") << int(OutcomeKind::NotFound) << true
                               << "Der Ordner für r.tvl wurde nicht gefunden.";
    QTest::newRow("not a regular file") << int(OutcomeKind::NotRegularFile) << false
                                        << "r.tvl ist keine gewöhnliche Datei";
    QTest::newRow("not allowed to read") << int(OutcomeKind::NotAllowed) << false
                                         << "Sie haben keine Berechtigung, die Datei r.tvl zu lesen.";
    QTest::newRow("not allowed to write") << int(OutcomeKind::NotAllowed) << true
                                          << "Sie haben keine Berechtigung, r.tvl zu schreiben.";
    QTest::newRow("too short") << int(OutcomeKind::TooShort) << false
                               << "r.tvl ist keine Tavrel-Aufzeichnung: sie ist zu kurz.";
    QTest::newRow("not a recording") << int(OutcomeKind::NotARecording) << false
                                     << "r.tvl ist keine Tavrel-Aufzeichnung.";
    QTest::newRow("disk full") << int(OutcomeKind::DiskFull) << true
                               << "Auf dem Datenträger ist kein Platz mehr für r.tvl";
    QTest::newRow("damaged trailer") << int(OutcomeKind::DamagedTrailer) << false
                                     << "Der Teil von r.tvl nach den Messpunkten";
    QTest::newRow("read error") << int(OutcomeKind::ReadError) << false
                                << "Die Datei r.tvl konnte nicht gelesen werden.";
    QTest::newRow("write error") << int(OutcomeKind::WriteError) << true
                                 << "r.tvl konnte nicht geschrieben werden";
}

// Each kind of failure reaches a German user as a German sentence, in the window and in scripts.
void TranslationTest::failureKindsInGerman() {
    QFETCH(int, kind);
    QFETCH(bool, writing);
    QFETCH(QString, german);
    const tavrel::Outcome o = tavrel::Outcome::Failure(static_cast<tavrel::OutcomeKind>(kind),
                                                       "English reason", {}, 0, writing);
    QVERIFY2(tavrel::OutcomeSentence(o, "r.tvl").startsWith(german),
             qPrintable(tavrel::OutcomeSentence(o, "r.tvl")));
}

// What is wrong with a class file or an answers file is said in the plain layer in English and
// in German by the window and the scripts: no kind is left in English.
void TranslationTest::classPackFaultsInGerman() {
    using student::TClassFileFault;
    for (int f = int(TClassFileFault::NotAClassFile); f <= int(TClassFileFault::FileTooLarge);
         f++) {
        student::TClassFileError e;
        e.Fault = TClassFileFault(f);
        const QString german = classroom::ClassFileErrorSentence(e);
        const QString english = QString::fromUtf8(student::ClassFileFaultText(e.Fault));
        QVERIFY2(!english.isEmpty() && !german.isEmpty() && german != english, qPrintable(english));
    }
    using student::TAnswersFault;
    for (int f = int(TAnswersFault::TooLarge); f <= int(TAnswersFault::GivenTwice); f++) {
        student::TAnswersError e;
        e.Fault = TAnswersFault(f);
        e.Line = 3;
        e.Given = "X.ic50_M";
        e.Expected = "S1";
        e.FirstLine = 1;
        const QString german = classroom::AnswersErrorSentence(e);
        const QString english = QString::fromStdString(student::AnswersErrorText(e));
        QVERIFY2(german.startsWith(QStringLiteral("Zeile 3: ")) && german != english &&
                     !german.contains(u'%'),
                 qPrintable(german));
    }
}

QTEST_MAIN(TranslationTest)
#include "TranslationTest.moc"
