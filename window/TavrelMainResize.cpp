// FormResize: the right column, the chart and its buttons follow the window's size; the left
// column keeps its place and scrolls when the window is too low for it. Sizes that could vanish
// keep a floor of 2 pixels.
#include "TavrelMain.h"

#include "ScopeDisplay.h"

#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>

namespace tavrel {

void TMainFrm::FormResize() {
    if (!ControlsGrp)
        return;
    const QWidget* client = centralWidget();
    const int CW = client->width();
    const int CH = client->height();

    // The left column fills the height; when that is less than its controls need, it keeps
    // their height and scrolls, its scroll bar pushing the right column over.
    const int column = std::max(2, CH - ControlsScroll->y() - 10);
    const int needed = DrugsGrp->geometry().bottom() + 1 + 8;
    const bool scrolls = column < needed;
    const int bar = scrolls ? ControlsScroll->verticalScrollBar()->sizeHint().width() : 0;
    ControlsGrp->resize(ControlsGrp->width(), std::max(column, scrolls ? needed : 0));
    ControlsScroll->resize(ControlsGrp->width() + bar, column);
    DisplayGrp->move(ControlsScroll->geometry().right() + 1 + 7, DisplayGrp->y());
    DisplayGrp->resize(std::max(2, CW - DisplayGrp->x() - 10),
                       std::max(2, CH - DisplayGrp->y() - 10));
    // No floor here; a widget cannot be smaller than empty, so a negative size shows as 0.
    DisplayPage->resize(DisplayGrp->width() - DisplayPage->x() - 10,
                        DisplayGrp->height() - DisplayPage->y() - 10);

    // The notebook sizes only its visible page; both pages share that size.
    const QSize pageSize = DisplayPage->currentWidget()->size();
    ChartPage->resize(pageSize);
    ExperimentPage->resize(pageSize);

    const QSize chart = ChartPage->size();
    bRecord->move(bRecord->x(), chart.height() - bRecord->height() - 5);
    bStop->move(bStop->x(), bRecord->y());
    bFullView->move(bFullView->x(), bRecord->y());
    sbDisplay->setGeometry(sbDisplay->x(), bRecord->y() - sbDisplay->height() - 2,
                           std::max(2, chart.width() - sbDisplay->x() - 10), sbDisplay->height());
    scDisplay->resize(std::max(2, chart.width() - scDisplay->x() - 10),
                      std::max(2, sbDisplay->y() - scDisplay->y()));

    const QSize page = ExperimentPage->size();
    ExptSetup->move(std::max(4, (page.width() - ExptSetup->width()) / 2),
                    std::max(4, (page.height() - ExptSetup->height()) / 2));
    // The setting sits under the picture (which leaves the lower part of its box empty), as
    // wide as the picture.
    const QSize picture = ExptSetup->PictureSize();
    AnaestheticGrp->setGeometry(ExptSetup->x(), ExptSetup->y() + picture.height() + 4,
                                std::max(2, picture.width()), AnaestheticGrp->height());
}

} // namespace tavrel
