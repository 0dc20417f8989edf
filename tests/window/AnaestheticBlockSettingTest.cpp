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

class AnaestheticBlockSettingTest : public QObject {
    Q_OBJECT
private slots:
    void buttonsSetThePreparation();
    void windowOverACoreShowsItsSetting();
};

void AnaestheticBlockSettingTest::buttonsSetThePreparation() {
    testing::Window w = testing::OpenWindow();
    QVERIFY(w->rbClassicBlock->isChecked());
    QCOMPARE(w->Core().AnaestheticBlock(), TAnaesthesticBlock::Classic);
    w->DisplayPage->setCurrentWidget(w->ExperimentPage);
    w->rbUseDependentBlock->click();
    QVERIFY(w->rbUseDependentBlock->isChecked());
    QCOMPARE(w->Core().AnaestheticBlock(), TAnaesthesticBlock::UseDependent);
    // A new experiment keeps it, as the stimulator keeps its settings.
    w->bNewExperimentClick();
    QCOMPARE(w->Core().AnaestheticBlock(), TAnaesthesticBlock::UseDependent);
    QVERIFY(w->rbUseDependentBlock->isChecked());
    w->rbClassicBlock->click();
    QCOMPARE(w->Core().AnaestheticBlock(), TAnaesthesticBlock::Classic);

    // Under the picture, inside the page, clear of the picture itself, at the designed size
    // (the test screen is smaller than the window).
    w->resize(887, 575 + w->menuBar()->height() + w->statusBar()->height());
    const QRect group = w->AnaestheticGrp->geometry();
    const QRect picture(w->ExptSetup->pos(), w->ExptSetup->PictureSize());
    QVERIFY(!group.intersects(picture));
    QVERIFY2(w->ExperimentPage->rect().contains(group),
             qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                            .arg(group.x())
                            .arg(group.y())
                            .arg(group.width())
                            .arg(group.height())
                            .arg(w->ExperimentPage->width())
                            .arg(w->ExperimentPage->height())));
}

void AnaestheticBlockSettingTest::windowOverACoreShowsItsSetting() {
    TExperimentCore core(3);
    core.SetAnaestheticBlock(TAnaesthesticBlock::UseDependent);
    TMainFrm w(core, std::make_unique<testing::ScriptedPrompts>());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.rbUseDependentBlock->isChecked());
    QVERIFY(!w.rbClassicBlock->isChecked());
}

QTEST_MAIN(AnaestheticBlockSettingTest)
#include "AnaestheticBlockSettingTest.moc"
