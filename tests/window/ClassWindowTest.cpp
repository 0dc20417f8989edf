// The class pack in the window: File > Open Class asks for the ID once and makes every New
// Experiment the student's nerve, with the class and ID in the title and the unknowns in the drug
// list; File > New Class writes the class file and the key. With TAVREL_SCREENSHOT_DIR set, the
// student's and the teacher's windows are saved there as pictures.
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "ClassKey.h"
#include "ExperimentCore.h"
#include "MakeClass.h"
#include "ScopeDisplay.h"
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

// Watches File > New Class's progress dialog while the class is made: every value its bar shows,
// with the label at that moment, and a click on its Cancel button once `cancelAt` students are
// done (never when 0).
struct TProgressWatch {
    int cancelAt = 0;
    QList<int> values;
    QStringList labels;
    bool cancelled = false;
    bool modal = false;
    QTimer timer;
    QMetaObject::Connection watching;

    explicit TProgressWatch(QWidget& window) {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this, &window] {
            auto* dialog = window.findChild<QProgressDialog*>("MakingClassProgress");
            if (!dialog || watching)
                return;
            modal = dialog->isVisible() && dialog->windowModality() == Qt::WindowModal;
            auto* bar = dialog->findChild<QProgressBar*>();
            auto* label = dialog->findChild<QLabel*>();
            watching = QObject::connect(bar, &QProgressBar::valueChanged, dialog, [=, this](int v) {
                values << v;
                labels << label->text();
                if (cancelAt > 0 && v >= cancelAt && !cancelled) {
                    cancelled = true;
                    Shot(*dialog, "class-progress.png");
                    dialog->findChild<QPushButton*>()->click();
                }
            });
        });
        timer.start();
    }
};

// The class the students open, made in `dir` without a list of students.
std::optional<classroom::TMadeClass> PhysiologyClass(const QString& dir) {
    classroom::TMakeClassRequest request;
    request.Name = "Physiology 2b";
    request.Seed = 77;
    request.OutDir = dir;
    return classroom::MakeClass(request, {}, nullptr);
}

} // namespace

class ClassWindowTest : public QObject {
    Q_OBJECT
private slots:
    void openClass();
    void newClass();
    void newClassProgressAndCancel();
    void openClassIgnoresCase();
};

void ClassWindowTest::openClass() {
    QTemporaryDir dir;
    const auto made = PhysiologyClass(dir.path());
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
    const model::TPreparationFactors f = student::StudentFactors(made->Key.Class, "S017");
    const float ttx = w->Core().Preparation().Drugs[model::TetrodotoxinIndex].EC50_GNa;
    ui.bNewExperiment->click();
    QCOMPARE(w->Core().Preparation().Factors.Size, f.Size);
    QCOMPARE(w->Core().Preparation().Drugs[model::TetrodotoxinIndex].EC50_GNa, ttx);
    QCOMPARE(ui.cbDrug->count(), 3 + 4);
    QVERIFY(w->windowTitle().contains("S017"));

    // A response before and after Compound X, for the picture.
    Click(ui.bRecord);
    Ticks(*w, 100);
    Click(ui.bStimulusOn);
    Ticks(*w, 250);
    ui.cbDrug->setCurrentIndex(3);
    Click(Widget<QPushButton>(*w, "bAddDrug"));
    Ticks(*w, 150);
    Click(ui.bStimulusOn);
    Ticks(*w, 300);
    Click(ui.bStop);
    ui.scDisplay->Invalidate();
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
    QCOMPARE(key->Class.Name, std::string("Lab 3"));
    QCOMPARE(int(key->Unknowns.size()), 2);
    QCOMPARE(key->Students.keys(), (QList<QString>{"S001", "S002"}));
    QVERIFY(key->Students.value("S001").contains(classroom::ThresholdQuantity));
    QCOMPARE(w->statusBar()->currentMessage(),
             QStringLiteral("Class Lab 3 made: Lab 3.tvclass for the students, Lab 3.tvkey for "
                            "you only (in %1)")
                 .arg(QDir::toNativeSeparators(QFileInfo(dir.path()).absoluteFilePath())));
    Shot(*w, "class-teacher.png");

    // The same name again: the key beside the class files handed out is replaced only when the
    // teacher says so, in words that name both files.
    const QByteArray firstKey = ReadAll(dir.filePath("Lab 3.tvkey"));
    w.prompts->questions.clear();
    w.prompts->files = {dir.filePath("Lab 3.tvclass")};
    w.prompts->texts = {"1"};
    w.prompts->answers = {Answer::No};
    mnNewClass->trigger();
    QCOMPARE(w.prompts->questions.size(), 1);
    QVERIFY2(w.prompts->questions.first().startsWith("The class Lab 3 exists already (") &&
                 w.prompts->questions.first().contains("Lab 3.tvkey") &&
                 w.prompts->questions.first().endsWith("Replace the class Lab 3?"),
             qPrintable(w.prompts->questions.first()));
    QCOMPARE(ReadAll(dir.filePath("Lab 3.tvkey")), firstKey);
    w.prompts->files = {dir.filePath("Lab 3.tvclass")};
    w.prompts->texts = {"1"};
    w.prompts->answers = {Answer::Yes, Answer::No}; // replace; no list of students
    mnNewClass->trigger();
    QVERIFY2(w.prompts->warnings.isEmpty(), qPrintable(w.prompts->warnings.join('\n')));
    const auto replaced = classroom::ReadKeyFile(dir.filePath("Lab 3.tvkey"), nullptr);
    QVERIFY(replaced);
    QCOMPARE(int(replaced->Unknowns.size()), 1);
    QVERIFY(replaced->Students.isEmpty());
    QCOMPARE(QFileInfo(dir.filePath("Lab 3.tvkey")).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());

    // A number of unknowns out of range is refused and nothing is written.
    w.prompts->files = {dir.filePath("Other.tvclass")};
    w.prompts->texts = {"21"};
    mnNewClass->trigger();
    QCOMPARE(w.prompts->warnings.size(), 1);
    QVERIFY(!QFileInfo::exists(dir.filePath("Other.tvclass")));
}

void ClassWindowTest::newClassProgressAndCancel() {
    QTemporaryDir dir;
    const QString ids = dir.filePath("ids.txt");
    QByteArray list;
    for (int i = 1; i <= 24; i++)
        list += QStringLiteral("S%1\n").arg(i, 3, 10, QChar('0')).toUtf8();
    WriteAll(ids, list);
    Window w = OpenWindow();

    // Cancelled half-way: the dialog goes, nothing is written, the status bar says so.
    {
        TProgressWatch watch(*w);
        watch.cancelAt = 12;
        w.prompts->files = {dir.filePath("Big.tvclass"), ids};
        w.prompts->texts = {"1"};
        w.prompts->answers = {Answer::Yes};
        Trigger(Widget<QAction>(*w, "mnNewClass"));
        QVERIFY(watch.modal);
        QVERIFY(watch.cancelled);
        QVERIFY2(w.prompts->warnings.isEmpty(), qPrintable(w.prompts->warnings.join('\n')));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"ids.txt"});
        QVERIFY2(w->statusBar()->currentMessage().contains("no file was written"),
                 qPrintable(w->statusBar()->currentMessage()));
        QVERIFY(!w->findChild<QProgressDialog*>());
    }
    // To the end: the count climbs to every student, and both files are there.
    {
        TProgressWatch watch(*w);
        w.prompts->files = {dir.filePath("Big.tvclass"), ids};
        w.prompts->texts = {"1"};
        w.prompts->answers = {Answer::Yes};
        Trigger(Widget<QAction>(*w, "mnNewClass"));
        QVERIFY2(w.prompts->warnings.isEmpty(), qPrintable(w.prompts->warnings.join('\n')));
        QVERIFY(!watch.values.isEmpty());
        QCOMPARE(watch.values.last(), 24);
        QVERIFY(std::is_sorted(watch.values.cbegin(), watch.values.cend()));
        QCOMPARE(watch.labels.last(), QStringLiteral("Making the class: 24 of 24 students"));
        QVERIFY(QFileInfo::exists(dir.filePath("Big.tvclass")));
        const auto key = classroom::ReadKeyFile(dir.filePath("Big.tvkey"), nullptr);
        QVERIFY(key);
        QCOMPARE(int(key->Students.size()), 24);
    }
}

void ClassWindowTest::openClassIgnoresCase() {
    QTemporaryDir dir;
    const auto made = PhysiologyClass(dir.path());
    QVERIFY(made);
    Window w = OpenWindow();
    w.prompts->files = {made->ClassFile};
    w.prompts->texts = {"s017"};
    Trigger(Widget<QAction>(*w, "mnOpenClass"));
    // The title keeps the ID as typed; the nerve is the one the teacher's S017 has.
    QVERIFY2(w->windowTitle().contains(QStringLiteral("Physiology 2b \u2013 s017")),
             qPrintable(w->windowTitle()));
    const model::TPreparationFactors f = student::StudentFactors(made->Key.Class, "S017");
    QCOMPARE(w->Core().Preparation().Factors.Size, f.Size);
    QCOMPARE(w->Core().Preparation().Drugs[3].EC50_GNa, [&] {
        model::TPreparation p;
        p.Factors = f;
        p.InitialiseExperiment();
        return p.Drugs[3].EC50_GNa;
    }());
}

QTEST_MAIN(ClassWindowTest)
#include "ClassWindowTest.moc"
