/*
 * Tests the help and About features of the window. They check that the help page is found in the
 * compiled-in resources or in given folders, and that Help > Contents opens one modeless browser
 * window showing it. They also check that a missing file gives a one-line note and that the About
 * text names the version, the licence and any documentation folder. QtTest runs initTestCase
 * before the other slots: it points the temporary folder at tmp_ and writes a help page into
 * source_, and the later tests depend on both folders.
 */
#include <QtTest>

#include "About.h"
#include "HelpWindow.h"
#include "TavrelVersion.h"
#include "WindowFixture.h"

#include <QDir>
#include <QMenu>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace tavrel;
using testing::Widget;

class HelpWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void compiledInHelpIsFound();
    void contentsShowsTheResourceAndWritesNothing();
    void contentsOpensOneModelessWindow();
    void missingFileShowsANote();
    void aboutTellsVersionLicenceAndWhereToRead();

private:
    QTemporaryDir tmp_;    // stands in for the system's temporary folder
    QTemporaryDir source_; // a folder with a help file of its own
};

void HelpWindowTest::initTestCase() {
    QVERIFY(tmp_.isValid() && source_.isValid());
    // Setting TMPDIR makes QDir::tempPath() return tmp_, which the next line checks; this lets a
    // later test watch what the help window writes to the temporary folder.
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(tmp_.path()).canonicalPath());
    QFile f(source_.filePath("tavrel.html"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // contentsOpensOneModelessWindow looks for this heading once FindHelpFile picks this folder,
    // and the compiled-in page carries the same heading.
    f.write("<html><body><h1>Finding the threshold</h1></body></html>");
}

void HelpWindowTest::contentsShowsTheResourceAndWritesNothing() {
    // A page planted in the shared temporary folder under the help's name is never shown.
    QFile planted(tmp_.filePath("tavrel.html"));
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write("<html><body>planted page</body></html>");
    planted.close();
    // The listing is taken after the plant, so the comparison at the end catches any file the help
    // window adds, removes or renames there.
    const QStringList before = QDir(tmp_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QWidget owner;
    HelpWindow* w = ShowHelpContents(&owner, FindHelpFile());
    const QString text = w->Browser()->toPlainText();
    QVERIFY(text.contains("Finding the threshold"));
    QVERIFY(!text.contains("planted page"));
    // A "qrc" scheme shows the browser loaded the page from the Qt resources and not from a file
    // on disk.
    QCOMPARE(w->Browser()->source().scheme(), QString("qrc"));
    QCOMPARE(QDir(tmp_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void HelpWindowTest::aboutTellsVersionLicenceAndWhereToRead() {
    testing::Window w = testing::OpenWindow();
    auto* const mnAbout = Widget<QAction>(*w, "mnAbout");
    QVERIFY(Widget<QMenu>(*w, "mnHelp")->actions().contains(mnAbout));
    mnAbout->trigger();
    // The prompt records two strings, the title first and then the body.
    QCOMPARE(w.prompts->informed.size(), 2);
    QCOMPARE(w.prompts->informed.at(0), QString("About Tavrel"));
    const QString text = w.prompts->informed.at(1);
    // "&gt;" appears because the body is HTML, so the ">" of the menu path is escaped.
    for (const char* part :
         {"Tavrel " TAVREL_VERSION, "MIT licence", "Help &gt; Contents", "man tavrel"})
        QVERIFY2(text.contains(part), part);

    // Installed: the documentation folder beside the program is named; in a build tree there is
    // none, and nothing is named.
    QTemporaryDir prefix;
    QVERIFY(QDir().mkpath(prefix.filePath("bin")) &&
            QDir().mkpath(prefix.filePath("share/doc/tavrel")));
    QCOMPARE(DocumentationFolder(prefix.filePath("bin")), QString());
    QFile copyright(prefix.filePath("share/doc/tavrel/copyright"));
    QVERIFY(copyright.open(QIODevice::WriteOnly));
    copyright.close();
    const QString docs = DocumentationFolder(prefix.filePath("bin"));
    QCOMPARE(docs, prefix.filePath("share/doc/tavrel"));
    QVERIFY(AboutText(docs).contains(docs + "</code>"));
    QVERIFY(!AboutText(QString()).contains("demo.tvs"));

    // The window's icon, the one the menu entry shows.
    QVERIFY(!ProgramIcon().pixmap(32, 32).isNull());
}

void HelpWindowTest::compiledInHelpIsFound() {
    const QString found = FindHelpFile();
    // A path starting with ":/" is a Qt resource, so with no folders given the compiled-in help is
    // the one found.
    QVERIFY2(found.startsWith(":/"), qPrintable("the help comes from the resources: " + found));
    QFile f(found);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("Finding the threshold"));
}

void HelpWindowTest::contentsOpensOneModelessWindow() {
    QWidget owner;
    owner.show();
    // Each folder is tried in turn: the nonexistent first one is passed over and the one holding
    // tavrel.html wins. The paths are compared canonically because temporary paths may pass
    // through symbolic links.
    const QString file = FindHelpFile({tmp_.filePath("nowhere"), source_.path()});
    QCOMPARE(QFileInfo(file).canonicalFilePath(),
             QFileInfo(source_.filePath("tavrel.html")).canonicalFilePath());
    HelpWindow* w = ShowHelpContents(&owner, file);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(w->isWindow());
    QVERIFY(!w->isModal());
    QVERIFY(w->Browser()->toPlainText().contains("Finding the threshold"));
    QCOMPARE(ShowHelpContents(&owner, file), w); // a second Contents raises the same window
}

void HelpWindowTest::missingFileShowsANote() {
    QWidget owner;
    // The "gone" folder is never created, so this path cannot exist.
    HelpWindow* w = ShowHelpContents(&owner, tmp_.filePath("gone/tavrel.html"));
    QVERIFY(w->isVisible());
    const QString text = w->Browser()->toPlainText();
    QVERIFY(text.contains("could not be found"));
    // No newline at all means the note is a single line.
    QCOMPARE(text.count('\n'), 0);
}

QTEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
