// The figures the help quotes are the ones the program prints: the protocols are run as a script
// would run them, and each quoted figure is looked for in the English and the German help.
#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString Help(const QString& name) {
    QFile f(QStringLiteral(TAVREL_SOURCE_DIR "/resources/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The summary lines of a script, by protocol.
QMap<QString, QString> Summaries(const QString& script) {
    QTemporaryDir dir;
    QFile f(dir.filePath("figures.tvs"));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(script.toUtf8());
    f.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(TAVREL_EXE, {"--run", "figures.tvs", "--seed", "1"});
    p.waitForFinished(240000);
    QMap<QString, QString> lines;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        const int colon = line.indexOf(": ");
        if (colon > 0)
            lines.insert(line.left(colon), line);
    }
    return lines;
}

QString Value(const QString& line, const QString& key) {
    const auto m = QRegularExpression(QRegularExpression::escape(key) + "=(\\S+)").match(line);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

class HelpFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void quotedFiguresArePrinted();
};

void HelpFiguresTest::quotedFiguresArePrinted() {
    const auto s = Summaries("strength-duration\n"
                             "refractory\n"
                             "train-following rates 90 92 94 96 98 100 amplitude 6\n");
    const QString sd = s.value("strength-duration");
    const QString refractory = s.value("refractory");
    const QString trains = s.value("train-following");
    QVERIFY2(!sd.isEmpty() && !refractory.isEmpty() && !trains.isEmpty(), "a protocol printed nothing");
    for (const QString& name : {QStringLiteral("tavrel.html"), QStringLiteral("tavrel.de.html")}) {
        const QString help = Help(name);
        QVERIFY(!help.isEmpty());
        // The example line, up to the ellipsis, and its count of trials.
        const auto example =
            QRegularExpression("<code>(strength-duration: [^&]*) &hellip; (trials=\\d+)</code>")
                .match(help);
        QVERIFY2(example.hasMatch(), qPrintable(name));
        QVERIFY2(sd.startsWith(example.captured(1) + " ") && sd.endsWith(example.captured(2)),
                 qPrintable(name + ": " + sd));
        // The refractory periods with the default intervals, and the train followed.
        const bool german = name.contains(".de.");
        const QString absolute = Value(refractory, "absolute_ms").replace('.', german ? "," : ".");
        QVERIFY2(help.contains("(" + absolute + "&nbsp;ms"), qPrintable(name + ": " + refractory));
        const QString relative = Value(refractory, "relative_ms");
        QVERIFY2(help.contains(relative + "&nbsp;ms"), qPrintable(name + ": " + refractory));
        QVERIFY2(help.contains("1:1 " + QString(german ? "bis " : "up to ") + Value(trains, "followed_Hz") +
                               "&nbsp;Hz"),
                 qPrintable(name + ": " + trains));
    }
}

QTEST_GUILESS_MAIN(HelpFiguresTest)
#include "HelpFiguresTest.moc"
