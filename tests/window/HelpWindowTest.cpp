#include <QtTest>

#include "HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace tavrel;

class HelpWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void copyLandsInTemporaryFolder();
    void missingFileStillNamesTheCopy();
    void compiledInHelpIsFound();
    void contentsOpensOneModelessWindow();
    void missingFileShowsANote();

private:
    QTemporaryDir tmp_;    // stands in for the system's temporary folder
    QTemporaryDir source_; // a program folder with its help file
};

void HelpWindowTest::initTestCase() {
    QVERIFY(tmp_.isValid() && source_.isValid());
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(tmp_.path()).canonicalPath());
    QFile f(source_.filePath("tavrel.html"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html><body><h1>Finding the threshold</h1></body></html>");
}

void HelpWindowTest::copyLandsInTemporaryFolder() {
    QFile::remove(tmp_.filePath("tavrel.html"));
    QFile stale(tmp_.filePath("tavrel.html")); // an older copy is replaced
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    const QString copy = PrepareHelpFile({tmp_.filePath("nowhere"), source_.path()});
    QCOMPARE(QFileInfo(copy).canonicalFilePath(),
             QFileInfo(tmp_.filePath("tavrel.html")).canonicalFilePath());
    QFile f(copy);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("Finding the threshold"));
}

void HelpWindowTest::missingFileStillNamesTheCopy() {
    QFile::remove(tmp_.filePath("tavrel.html"));
    const QString copy = PrepareHelpFile({tmp_.filePath("nowhere")});
    QCOMPARE(QFileInfo(copy).fileName(), QString("tavrel.html"));
    QVERIFY(!QFile::exists(copy));
}

void HelpWindowTest::compiledInHelpIsFound() {
    const QString found = FindHelpFile();
    QVERIFY2(found.startsWith(":/"), qPrintable("the help comes from the resources: " + found));
    QFile f(found);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("Finding the threshold"));
}

void HelpWindowTest::contentsOpensOneModelessWindow() {
    QWidget owner;
    owner.show();
    const QString copy = PrepareHelpFile({source_.path()});
    HelpWindow* w = ShowHelpContents(&owner, copy);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(w->isWindow());
    QVERIFY(!w->isModal());
    QVERIFY(w->Browser()->toPlainText().contains("Finding the threshold"));
    QCOMPARE(ShowHelpContents(&owner, copy), w); // a second Contents raises the same window
}

void HelpWindowTest::missingFileShowsANote() {
    QWidget owner;
    HelpWindow* w = ShowHelpContents(&owner, tmp_.filePath("gone/tavrel.html"));
    QVERIFY(w->isVisible());
    const QString text = w->Browser()->toPlainText();
    QVERIFY(text.contains("could not be found"));
    QCOMPARE(text.count('\n'), 0);
}

QTEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
