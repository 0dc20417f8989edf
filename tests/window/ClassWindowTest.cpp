// The class pack in the window: File > Open Class asks for the ID once and makes every New
// Experiment the student's nerve, with the class and ID in the title and the unknowns in the drug
// list; File > New Class writes the class file and the key. With TAVREL_SCREENSHOT_DIR set, the
// student's and the teacher's windows are saved there as pictures.
#include <QtTest>

#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>

#include "ClassKey.h"
#include "ExperimentCore.h"
#include "MakeClass.h"
#include "TestFiles.h"
#include "WindowFixture.h"

using namespace tavrel;
using namespace testing;

namespace {

void Shot(QWidget& w, const QString& name) {
    const QByteArray dir = qgetenv("TAVREL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(w.grab().save(QString::fromLocal8Bit(dir) + '/' + name));
}

} // namespace

class ClassWindowTest : public QObject {
    Q_OBJECT
private slots:
    void openClass();
    void newClass();
};

void ClassWindowTest::openClass() {
    QTemporaryDir dir;
    classroom::TMakeClassRequest request;
    request.Name = "Physiology 2b";
    request.Seed = 77;
    request.OutDir = dir.path();
    const auto made = classroom::MakeClass(request, {}, nullptr);
    QVERIFY(made);

    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    w.prompts->files = {made->ClassFile};
    w.prompts->texts = {"no/slashes", "S017"};
    Widget<QAction>(*w, "mnOpenClass")->trigger();
    // A bad ID is refused with the reason and asked again; the good one is taken.
    QCOMPARE(w.prompts->textQuestions.size(), 2);
    QCOMPARE(w.prompts->warnings.size(), 1);
    QVERIFY(w.prompts->warnings.first().contains("not a student ID"));
    QVERIFY2(w->windowTitle().contains(QStringLiteral("Physiology 2b \u2013 S017")),
             qPrintable(w->windowTitle()));

    // The unknowns in the drug list, and the student's own nerve in every new experiment.
    QCOMPARE(ui.cbDrug->count(), 3 + 4);
    QCOMPARE(ui.cbDrug->itemText(3), QStringLiteral("Compound X"));
    const model::TPreparationFactors f = classroom::StudentFactors(made->Key.Class, "S017");
    const float ttx = w->Core().Preparation().Drugs[model::TetrodotoxinIndex].EC50_GNa;
    ui.bNewExperiment->click();
    QCOMPARE(w->Core().Preparation().Factors.Size, f.Size);
    QCOMPARE(w->Core().Preparation().Drugs[model::TetrodotoxinIndex].EC50_GNa, ttx);
    QCOMPARE(ui.cbDrug->count(), 3 + 4);
    QVERIFY(w->windowTitle().contains("S017"));

    Click(ui.bRecord);
    Ticks(*w, 30);
    ui.cbDrug->setCurrentIndex(3);
    Click(Widget<QPushButton>(*w, "bAddDrug"));
    Ticks(*w, 10);
    Click(ui.bStop);
    ui.cbDrug->showPopup();
    Shot(*w, "class-student.png");
    ui.cbDrug->hidePopup();
    // Asked once: a new experiment asks nothing more.
    QCOMPARE(w.prompts->textQuestions.size(), 2);
}

void ClassWindowTest::newClass() {
    QTemporaryDir dir;
    const QString ids = dir.filePath("ids.txt");
    WriteAll(ids, "S001\nS002\n");
    Window w = OpenWindow();
    auto* const mnNewClass = Widget<QAction>(*w, "mnNewClass");
    w.prompts->files = {dir.filePath("Lab 3.tvclass"), ids};
    w.prompts->texts = {"2"};
    w.prompts->answers = {Answer::Yes};
    mnNewClass->trigger();
    QVERIFY2(w.prompts->warnings.isEmpty(), qPrintable(w.prompts->warnings.join('\n')));
    QVERIFY(QFileInfo::exists(dir.filePath("Lab 3.tvclass")));
    QString error;
    const auto key = classroom::ReadKeyFile(dir.filePath("Lab 3.tvkey"), &error);
    QVERIFY2(key, qPrintable(error));
    QCOMPARE(key->Class.Name, QStringLiteral("Lab 3"));
    QCOMPARE(int(key->Unknowns.size()), 2);
    QCOMPARE(key->Students.keys(), (QList<QString>{"S001", "S002"}));
    QVERIFY(key->Students.value("S001").contains(classroom::ThresholdQuantity));
    QVERIFY(w->statusBar()->currentMessage().contains("Lab 3.tvkey"));
    Shot(*w, "class-teacher.png");

    // A number of unknowns out of range is refused and nothing is written.
    w.prompts->files = {dir.filePath("Other.tvclass")};
    w.prompts->texts = {"21"};
    mnNewClass->trigger();
    QCOMPARE(w.prompts->warnings.size(), 1);
    QVERIFY(!QFileInfo::exists(dir.filePath("Other.tvclass")));
}

QTEST_MAIN(ClassWindowTest)
#include "ClassWindowTest.moc"
