// Printing of TScopeDisplay: one page in the style of a chart recorder, with a
// title.
#include "ScopeDisplay.h"

void TScopeDisplay::Print() {}

void TScopeDisplay::ClearPrinterTitle() { FTitle.clear(); }

void TScopeDisplay::AddPrinterTitleLine(const QString &Line) {
  FTitle.append(Line);
}

void TScopeDisplay::SetPrinter(QPrinter *Printer) { FPrinter = Printer; }

QPrinter *TScopeDisplay::Printer() const { return FPrinter; }

int TScopeDisplay::PrinterLeftMargin() const { return 0; }
void TScopeDisplay::SetPrinterLeftMargin(int) {}
int TScopeDisplay::PrinterRightMargin() const { return 0; }
void TScopeDisplay::SetPrinterRightMargin(int) {}
int TScopeDisplay::PrinterTopMargin() const { return 0; }
void TScopeDisplay::SetPrinterTopMargin(int) {}
int TScopeDisplay::PrinterBottomMargin() const { return 0; }
void TScopeDisplay::SetPrinterBottomMargin(int) {}

void TScopeDisplay::DrawPrinterTitle(TScopeCanvas &, int, int) {}
