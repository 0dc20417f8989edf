// The Experimental Setup page's local-anaesthetic block setting: classic by default, each button
// sets the preparation's block, a window over an experiment driven elsewhere shows its setting,
// and the setting sits under the apparatus picture.
#include <QtTest>

#include <QRadioButton>
#include <QTabWidget>
#include <QGroupBox>
#include <QMenuBar>
#include <QStatusBar>

#include "ExperimentCore.h"
#include "WindowFixture.h"

using tavrel::TExperimentCore;
using tavrel::TMainFrm;
using tavrel::model::TAnaesthesticBlock;
using testing::Click;
using testing::TWindowWidgets;
using testing::Widget;

class AnaestheticBlockSettingTest : public QObject {
    Q_OBJECT
private slots:
    void buttonsSetThePreparation();
    void windowOverACoreShowsItsSetting();
};

void AnaestheticBlockSettingTest::buttonsSetThePreparation() {
    testing::Window w = testing::OpenWindow();
    const TWindowWidgets ui(*w);
    auto* const rbClassicBlock = Widget<QRadioButton>(*w, "rbClassicBlock");
    auto* const ExptSetup = Widget<tavrel::TPictureBox>(*w, "ExptSetup");
    auto* const ExperimentPage = Widget<QWidget>(*w, "ExperimentPage");
    auto* const rbUseDependentBlock = Widget<QRadioButton>(*w, "rbUseDependentBlock");
    QVERIFY(rbClassicBlock->isChecked());
    QCOMPARE(w->Core().AnaestheticBlock(), TAnaesthesticBlock::Classic);
    ui.DisplayPage->setCurrentWidget(ExperimentPage);
    rbUseDependentBlock->click();
    QVERIFY(rbUseDependentBlock->isChecked());
    QCOMPARE(w->Core().AnaestheticBlock(), TAnaesthesticBlock::UseDependent);
    // A new experiment keeps it, as the stimulator keeps its settings.
    Click(ui.bNewExperiment);
    QCOMPARE(w->Core().AnaestheticBlock(), TAnaesthesticBlock::UseDependent);
    QVERIFY(rbUseDependentBlock->isChecked());
    rbClassicBlock->click();
    QCOMPARE(w->Core().AnaestheticBlock(), TAnaesthesticBlock::Classic);

    // Under the picture, inside the page, clear of the picture itself, at the designed size
    // (the test screen is smaller than the window).
    w->resize(887, 575 + w->menuBar()->height() + w->statusBar()->height());
    const QRect group = Widget<QGroupBox>(*w, "AnaestheticGrp")->geometry();
    const QRect picture(ExptSetup->pos(), ExptSetup->PictureSize());
    QVERIFY(!group.intersects(picture));
    QVERIFY2(ExperimentPage->rect().contains(group),
             qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                            .arg(group.x())
                            .arg(group.y())
                            .arg(group.width())
                            .arg(group.height())
                            .arg(ExperimentPage->width())
                            .arg(ExperimentPage->height())));
}

void AnaestheticBlockSettingTest::windowOverACoreShowsItsSetting() {
    TExperimentCore core(3);
    core.SetAnaestheticBlock(TAnaesthesticBlock::UseDependent);
    TMainFrm w(core, std::make_unique<testing::ScriptedPrompts>());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(Widget<QRadioButton>(w, "rbUseDependentBlock")->isChecked());
    QVERIFY(!Widget<QRadioButton>(w, "rbClassicBlock")->isChecked());
}

QTEST_MAIN(AnaestheticBlockSettingTest)
#include "AnaestheticBlockSettingTest.moc"
