// TScopeDisplay, the chart recorder widget: up to 32 channels of a caller's interleaved sample
// buffer with scales, grid, buttons, markers, cursors, an overlay line and storage mode; it
// prints and copies itself. Depends on scope/ geometry and canvas, text/ formatting and Qt
// Widgets, PrintSupport and Svg.
//
// Files: ScopeDisplay.cpp (data, properties), ScopePaint.cpp (full paint, background, traces,
// storage), ScopeCursors.cpp (cursor drawing, new points), ScopeMouse.cpp (mouse), ScopeZoom.cpp
// (zooming), ScopePrint.cpp (printing), ScopeExport.cpp (clipboard).
//
// The widget keeps ScreenImage, the picture that is on screen. Everything drawn "on the screen"
// goes into it followed by update(rect). Invalidate() marks it dirty; the next paintEvent runs
// the full Paint; an expose alone copies ScreenImage.
#pragma once

#include "ScopeCanvas.h"
#include "ScopeGeometry.h"
#include "ScopeMarkerLayout.h"
#include "ScopeSettings.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QTemporaryFile;

class TScopeDisplay : public QWidget {
    Q_OBJECT
public:
    // The chart's own types, by the names its interface has always used.
    using TColor = tavrel::scope::TColor;
    using TPenStyle = tavrel::scope::TPenStyle;
    using TRect = tavrel::scope::TRect;
    using TScopeChannel = tavrel::scope::TScopeChannel;
    using TZoomButton = tavrel::scope::TZoomButton;
    using TButtonType = tavrel::scope::TButtonType;
    using TNotifyEvent = std::function<void(TScopeDisplay* Sender)>;
    using TMouseEvent = std::function<void(TScopeDisplay* Sender, Qt::MouseButton Button,
                                           Qt::KeyboardModifiers Shift, int X, int Y)>;
    using TMouseMoveEvent =
        std::function<void(TScopeDisplay* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

    // Sets every field to its initial value, 200 x 150 pixels, opaque.
    explicit TScopeDisplay(QWidget* AOwner = nullptr);
    // Forgets the buffer; closes and deletes the storage file.
    ~TScopeDisplay() override;

    // --- settings as values ------------------------------------------------------------------
    // The set-up of every channel (NumChannels of them), the time axis and the page.
    tavrel::scope::TChartSettings Settings() const;
    // Sets all of it at once; the data, the window, markers and cursors stay. Invalidate to show.
    void ApplySettings(const tavrel::scope::TChartSettings& Settings);
    // The sample window back to the whole of MaxPoints and every channel's value range back to
    // `Settings` (a zoom undone); repaints.
    void ResetZoom(const tavrel::scope::TChartSettings& Settings);
    // Moves the sample window, keeping its width, so that point `Point` lies within it; true
    // when it moved (the caller repaints).
    bool KeepPointInView(int Point);

    // --- repainting --------------------------------------------------------------------------
    // Marks the display dirty and asks for a repaint; the next paintEvent runs Paint.
    void Invalidate();
    // The full paint into the screen image (also called directly by tests and benchmarks).
    void Paint();
    // The picture on screen, the background-and-traces image, and the cursor composition image.
    const QImage& GetScreenImage() const { return ScreenImage; }
    // Background and traces without the cursors; drawn when first asked for after a paint.
    const QImage& GetBackBitmap();
    const QImage& GetForeBitmap() const { return ForeBitmap; }
    // One cursor drag step: a copy of background and traces with the cursors over it, put on
    // screen without replotting.
    void ComposeCursorLayer();

    // --- data --------------------------------------------------------------------------------
    // Points the display at the caller's interleaved samples (not owned). BufBytes is the size
    // of the block; nothing outside it is ever read or written.
    void SetDataBuf(const void* Buf, std::size_t BufBytes);
    // Sets NumPoints (unlimited) and draws the newly arrived trace pieces on screen.
    void DisplayNewPoints(int NewPoints);

    // --- markers -----------------------------------------------------------------------------
    void AddMarker(int AtPoint, const QString& Text); // repaints
    void ClearMarkers();                              // repaints
    int MarkerCount() const { return static_cast<int>(FMarkerText.size()); }

    // --- cursors -----------------------------------------------------------------------------
    void ClearHorizontalCursors();
    // Lowest free slot, or -1 when all 32 are in use. iChannel must be 0..31.
    int AddHorizontalCursor(int iChannel, TColor Color, bool UseAsZeroLevel,
                            const QString& CursorText);
    void ClearVerticalCursors(); // also removes all links
    // Lowest free slot at NumPoints div 2, or -1 when all 65 are in use. Chan -1: all channels.
    int AddVerticalCursor(int Chan, TColor Color, const QString& CursorText);
    // Moves the last vertical cursor picked by the mouse within XMin..XMax; repaints.
    void MoveActiveVerticalCursor(int Step);
    // Ignored with 32 links, an index outside 0..64 or a free slot.
    void LinkVerticalCursors(int C0, int C1);
    int NumVerticalCursorLinks() const { return FNumVerticalCursorLinks; }
    // The readout vertical cursor iCursor shows under channel Ch (empty when it reads none
    // there), from the buffer as it is now.
    QString GetVertCursorReadout(int iCursor, int Ch) const;

    // --- zooming -----------------------------------------------------------------------------
    void ZoomIn(int Chan); // does nothing
    void ZoomOut();        // full ranges; repaints
    void XZoom(float PercentChange);
    void YZoom(int Chan, float PercentChange);

    // --- printing and export -----------------------------------------------------------------
    void CopyDataToClipBoard();
    void CopyImageToClipBoard();
    void Print();
    void ClearPrinterTitle();
    void AddPrinterTitleLine(const QString& Line);
    // The printer Print uses and the margins convert with; not owned; null for none.
    void SetPrinter(QPrinter* Printer);
    QPrinter* Printer() const;

    // --- overlay line ------------------------------------------------------------------------
    void CreateLine(int Ch, TColor iColor, TPenStyle iStyle, int Width);
    void AddPointToLine(float x, float y);
    int LineCount() const { return FLineCount; }

    // --- mapping (geometry of the last paint) ------------------------------------------------
    int XToScreenCoord(int Chan, float Value);
    int YToScreenCoord(int Chan, float Value); // not limited to the strip
    float ScreenCoordToX(int Chan, int Value);
    float ScreenCoordToY(int Chan, int Value);
    int GetXScreenCoord(int Value) { return XToScreenCoord(0, Value); }

    // Read-only views of the geometry and buttons of the last paint.
    const TScopeChannel& GetChannel(int Ch) const;
    const TScopeChannel& GetHorCursorRecord(int iCursor) const;
    const TScopeChannel& GetVertCursorRecord(int iCursor) const;
    int GetNumZoomButtons() const { return NumZoomButtons; }
    const TZoomButton& GetZoomButton(int i) const;
    TRect GetDisplayRect() const { return DisplayRect; }
    // Overlaid channels: the legend beside the strip (its texts left to right from the strip's
    // right edge plus a gap); empty otherwise.
    const tavrel::scope::LegendLayout& GetLegend() const { return FLegend; }
    int TopOfDisplayArea() const { return FTopOfDisplayArea; }
    int BottomOfDisplayArea() const { return FBottomOfDisplayArea; }
    int GetMouseX() const { return MouseX; }
    int GetMouseY() const { return MouseY; }
    TRect GetZoomRect() const { return ZoomRect; }
    int GetZoomRectCount() const { return ZoomRectCount; }
    int GetZoomChannel() const { return ZoomChannel; }
    // The storage-mode temporary file, empty until the first paint in storage mode.
    QString StorageFileName() const { return FStorageFileName; }

    // --- mouse (the Qt event overrides below call these in the documented order) -------------
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void Click();
    void DblClick();

    // --- properties --------------------------------------------------------------------------
    int NumChannels() const { return FNumChannels; }
    void SetNumChannels(int Value);
    int NumPoints() const { return FNumPoints; }
    void SetNumPoints(int Value);
    int MaxPoints() const { return FMaxPoints; }
    void SetMaxPoints(int Value);
    int XMin() const { return FXMin; }
    void SetXMin(int Value);
    int XMax() const { return FXMax; }
    void SetXMax(int Value);
    int XOffset() const { return FXOffset; }
    void SetXOffset(int Value) { FXOffset = Value; }
    bool CursorsEnabled() const { return FCursorsEnabled; }
    void SetCursorsEnabled(bool Value) { FCursorsEnabled = Value; }
    int ActiveHorizontalCursor() const { return FHorCursorSelected; }
    // The vertical cursor MoveActiveVerticalCursor moves.
    int ActiveVerticalCursor() const { return FLastVertCursorSelected; }
    float TScale() const { return FTScale; }
    void SetTScale(float Value) { FTScale = Value; }
    QString TUnits() const { return FTUnits; }
    void SetTUnits(const QString& Value) { FTUnits = Value; }
    float TCalBar() const { return FTCalBar; }
    void SetTCalBar(float Value) { FTCalBar = Value; }
    bool ZoomDisableHorizontal() const { return FZoomDisableHorizontal; }
    void SetZoomDisableHorizontal(bool Value) { FZoomDisableHorizontal = Value; }
    bool ZoomDisableVertical() const { return FZoomDisableVertical; }
    void SetZoomDisableVertical(bool Value) { FZoomDisableVertical = Value; }
    bool DisableChannelVisibilityButton() const { return FDisableChannelVisibilityButton; }
    void SetDisableChannelVisibilityButton(bool Value) { FDisableChannelVisibilityButton = Value; }
    int PrinterFontSize() const { return FPrinterFontSize; }
    void SetPrinterFontSize(int Value) { FPrinterFontSize = Value; }
    int PrinterPenWidth() const { return FPrinterPenWidth; }
    void SetPrinterPenWidth(int Value) { FPrinterPenWidth = Value; }
    QString PrinterFontName() const { return FPrinterFontName; }
    void SetPrinterFontName(const QString& Value) { FPrinterFontName = Value; }
    // Margins in millimetres, stored in printer pixels; 0 without a printer.
    int PrinterLeftMargin() const;
    void SetPrinterLeftMargin(int Value);
    int PrinterRightMargin() const;
    void SetPrinterRightMargin(int Value);
    int PrinterTopMargin() const;
    void SetPrinterTopMargin(int Value);
    int PrinterBottomMargin() const;
    void SetPrinterBottomMargin(int Value);
    bool PrinterDisableColor() const { return FPrinterDisableColor; }
    void SetPrinterDisableColor(bool Value) { FPrinterDisableColor = Value; }
    bool PrinterShowLabels() const { return FPrinterShowLabels; }
    void SetPrinterShowLabels(bool Value) { FPrinterShowLabels = Value; }
    bool PrinterShowZeroLevels() const { return FPrinterShowZeroLevels; }
    void SetPrinterShowZeroLevels(bool Value) { FPrinterShowZeroLevels = Value; }
    // The title pictures carry (the SVG's title, the PNG's "Title" text); "Chart" when empty.
    QString DocumentTitle() const { return FDocumentTitle; }
    void SetDocumentTitle(const QString& Value) { FDocumentTitle = Value; }
    int MetafileWidth() const { return FMetafileWidth; }
    void SetMetafileWidth(int Value) { FMetafileWidth = Value; }
    int MetafileHeight() const { return FMetafileHeight; }
    void SetMetafileHeight(int Value) { FMetafileHeight = Value; }
    bool StorageMode() const { return FStorageMode; }
    void SetStorageMode(bool Value); // forgets all stored sweeps; repaints
    // Every channel in one strip, traces over each other in their colours; the channel names
    // become a legend in the strip's top left corner, one line each in its channel's colour.
    bool OverlaidChannels() const { return FOverlaidChannels; }
    void SetOverlaidChannels(bool Value) { FOverlaidChannels = Value; } // Invalidate to show
    // Overlaid channels: the legend also on screen (true), or only on the page and the picture,
    // for a window that lists the channels beside the chart itself.
    bool ScreenLegend() const { return FScreenLegend; }
    // Overlaid channels: a line in black above the legend's names (what they all share).
    QString LegendTitle() const { return FLegendTitle; }
    void SetLegendTitle(const QString& Value) { FLegendTitle = Value; }
    void SetScreenLegend(bool Value) { FScreenLegend = Value; } // Invalidate to show
    int RecordNumber() const { return FRecordNum; }
    void SetRecordNumber(int Value) { FRecordNum = Value; }
    bool DisplayGrid() const { return FDrawGrid; }
    void SetDisplayGrid(bool Value); // repaints
    int MaxADCValue() const { return FMaxADCValue; }
    void SetMaxADCValue(int Value) { FMaxADCValue = Value; }
    int MinADCValue() const { return FMinADCValue; }
    void SetMinADCValue(int Value) { FMinADCValue = Value; }
    int NumVerticalCursors() const;   // slots in use
    int NumHorizontalCursors() const; // slots in use
    int NumBytesPerSample() const { return FNumBytesPerSample; }
    void SetNumBytesPerSample(int Value) { FNumBytesPerSample = Value; }
    bool FixZeroLevels() const { return FFixZeroLevels; }
    void SetFixZeroLevels(bool Value); // repaints
    bool DisplaySelected() const { return FDisplaySelected; }
    void SetDisplaySelected(bool Value) { FDisplaySelected = Value; }
    int FontSize() const { return FFontSize; }
    void SetFontSize(int Value) { FFontSize = Value; }
    TNotifyEvent OnCursorChange() const { return FOnCursorChange; }
    void SetOnCursorChange(TNotifyEvent Value) { FOnCursorChange = std::move(Value); }
    bool CursorChangeInProgress() const { return FCursorChangeInProgress; }
    void SetCursorChangeInProgress(bool Value) { FCursorChangeInProgress = Value; }
    int ChanZeroAvg() const { return FChanZeroAvg; }
    void SetChanZeroAvg(int Value); // limited to 1..NumPoints
    TMouseEvent OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(TMouseEvent Value) { FOnMouseDown = std::move(Value); }
    TMouseMoveEvent OnMouseMove() const { return FOnMouseMove; }
    void SetOnMouseMove(TMouseMoveEvent Value) { FOnMouseMove = std::move(Value); }
    TMouseEvent OnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(TMouseEvent Value) { FOnMouseUp = std::move(Value); }
    // Decimal separator of every number shown; taken from the system locale at creation.
    char DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(char Value) { FDecimalSeparator = Value; }

    // Indexed properties: reads use the nearest valid index; channel writes outside 0..31 are
    // ignored; cursor writes use the nearest valid slot and repaint.
    QString GetChanName(int Ch) const;
    void SetChanName(int Ch, const QString& Value);
    QString GetChanUnits(int Ch) const; // index limited to 0..NumChannels-1
    void SetChanUnits(int Ch, const QString& Value);
    float GetChanScale(int Ch) const;
    void SetChanScale(int Ch, float Value);
    float GetChanCalBar(int Ch) const;
    void SetChanCalBar(int Ch, float Value);
    int GetChanZero(int Ch) const;
    void SetChanZero(int Ch, int Value);
    int GetChanZeroAt(int Ch) const;
    void SetChanZeroAt(int Ch, int Value);
    int GetChanOffset(int Ch) const;
    void SetChanOffset(int Ch, int Value);
    bool GetChanVisible(int Ch) const;
    void SetChanVisible(int Ch, bool Value);
    TColor GetChanColor(int Ch) const;
    void SetChanColor(int Ch, TColor Value);
    float GetYSize(int Ch) const;
    void SetYSize(int Ch, float Value);
    float GetYMin(int Ch) const;
    void SetYMin(int Ch, float Value);
    float GetYMax(int Ch) const;
    void SetYMax(int Ch, float Value);
    int GetHorCursor(int iCursor) const; // -1 for a free slot
    void SetHorCursor(int iCursor, int Value);
    int GetVertCursor(int iCursor) const; // -1 for a free slot
    void SetVertCursor(int iCursor, int Value);

    // --- printing and export: public additions -------------------------------------------------
    // The Copy Image picture (MetafileWidth x MetafileHeight) as SVG and as pixels of the same
    // drawing, without touching the clipboard. Print, CopyImageToClipBoard and this throw
    // tavrel::scope::OutputError (ScopePrintLayout.h) when the output cannot be made.
    void RenderImage(QByteArray& Svg, QImage& Image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    using TLinePoint = tavrel::scope::TLinePoint;
    using TScopeCanvas = tavrel::scope::TScopeCanvas;
    using TPenState = tavrel::scope::TPenState;
    using TTextCache = tavrel::scope::TTextCache;

    // --- mapping and layout (ScopeDisplay.cpp) -----------------------------------------------
    static int IntLimitTo(int Value, int Lo, int Hi);
    int XToCanvasCoord(const TScopeChannel& Rec, float x) const;
    int CanvasToXCoord(const TScopeChannel& Rec, int X) const;
    int YToCanvasCoord(TScopeChannel& Rec, float y) const;
    int CanvasToYCoord(TScopeChannel& Rec, int Y) const;
    void LayoutChannels(TScopeCanvas& Canvas);

    // --- painting (ScopePaint.cpp) -------------------------------------------------------------
    void DrawBackground(TScopeCanvas& Canvas);
    // Traces of every visible channel of Table (32 entries) from the display's buffer, with the
    // zero-level averaging marks. Points must hold at least PolylineBatch + 1 entries.
    void PlotChannels(TScopeCanvas& Canvas, TScopeChannel* Table, QPoint* Points);
    // As PlotChannels, reading the samples from Data (Bytes long) instead of the buffer.
    void PlotChannelsFrom(TScopeCanvas& Canvas, TScopeChannel* Table, QPoint* Points,
                          const void* Data, std::size_t Bytes);
    void DrawZoomButton(TScopeCanvas& Canvas, int X, int Y, int Size, TButtonType ButtonType,
                        int Chan);
    // The glyph and frame of a button with its top-left corner at (X, Y).
    void DrawButtonFace(TScopeCanvas& Canvas, int X, int Y, int Size, TButtonType ButtonType,
                        bool ChannelVisible);
    // Overlaid channels: the legend (the title, if any, then the visible channels' names) for a
    // strip `Height` pixels high, at most MaxWidth wide, in the canvas font.
    tavrel::scope::LegendLayout LegendOf(TScopeCanvas& Canvas, int Height, int MaxWidth) const;
    // Pixels between the strip and the legend, and between its columns.
    static int LegendGap(TScopeCanvas& Canvas);
    // Each visible channel's name in its colour as Legend places it, right of the strip (in
    // Table's geometry); then the units of the first at the left.
    void DrawLegend(TScopeCanvas& Canvas, const TScopeChannel* Table,
                    const tavrel::scope::LegendLayout& Legend);
    // Stored sweeps in aqua; StoreThisSweep also files the buffer's sweep under RecordNumber.
    void DrawStoredSweeps(TScopeCanvas& Canvas, bool StoreThisSweep = true);
    // Background, stored sweeps, traces and overlay line: what lies under the cursors.
    void DrawBackgroundAndTraces(TScopeCanvas& Canvas, bool StoreThisSweep);
    // Rebuilds BackBitmap when a paint has happened since it was last drawn.
    void EnsureBackBitmap();
    // The overlay line mapped through Table; PenWidth < 0 keeps the line's own width.
    void DrawOverlayLine(TScopeCanvas& Canvas, TScopeChannel* Table, QPoint* Points,
                         int PenWidth = -1);
    // Element e of Data as 16 or 32 bits (NumBytesPerSample); 0 outside 0..Bytes.
    int SampleAt(const void* Data, std::size_t Bytes, long long e) const;
    // The valid sample index range of channel Rec within Data: [First, Last].
    void SampleRange(const TScopeChannel& Rec, std::size_t Bytes, long long& First,
                     long long& Last) const;
    // Bytes of one storage record: NumChannels x NumPoints x 2, limited to the buffer.
    std::size_t StorageRecordBytes() const;
    // The scratch array for traces and the overlay line, kept between paints.
    QPoint* ScratchPoints();
    // Asks the widget to show a region of the screen image that was drawn into.
    void ScreenChanged(const QRect& Rect);

    // --- cursors and new points (ScopeCursors.cpp) ---------------------------------------------
    void DrawHorizontalCursor(TScopeCanvas& Canvas, int i);
    void DrawVerticalCursor(TScopeCanvas& Canvas, int i);
    void DrawVerticalCursorLinks(TScopeCanvas& Canvas);
    void DrawCursorsAndLinks(TScopeCanvas& Canvas); // horizontal, links, vertical
    void SetUpTextCanvas(QPainter& Painter, TScopeCanvas& Canvas);
    // Calls OnCursorChange unless it is unassigned or a change is in progress.
    void NotifyCursorChange();

    // --- mouse and zoom (ScopeMouse.cpp, ScopeZoom.cpp) ----------------------------------------
    bool TrackHorizontalCursor(int X, int Y);
    bool TrackVerticalCursor(int X, int Y);
    void MoveChannelBoundary(int X, int Y);
    void StartZoomRect(int X, int Y);
    void DrawZoomRect(int X, int Y);
    void ApplyZoomRect();
    void HighlightZoomButton();
    void ZoomButtonAction();
    // Shows the zoom band again after a full repaint; called once at the end of every Paint.
    void DrawZoomBandAfterPaint();

    // --- printing (ScopePrint.cpp) -------------------------------------------------------------
    void DrawPrinterTitle(TScopeCanvas& Canvas, int X, int Y);

    // --- fields --------------------------------------------------------------------------------
    int FMinADCValue = -32768;
    int FMaxADCValue = 32768;
    int FNumChannels = 1;
    int FNumPoints = 0;
    int FMaxPoints = 1024;
    int FXMin = 0;
    int FXMax = 1023;
    int FXOffset = 0;
    std::array<TScopeChannel, tavrel::scope::MaxChannels> Channel;
    std::array<TScopeChannel, tavrel::scope::MaxHorCursors> HorCursors;
    std::array<TScopeChannel, tavrel::scope::MaxVertCursors> VertCursors;
    int FNumVerticalCursorLinks = 0;
    struct TCursorLink {
        int C0 = 0;
        int C1 = 0;
    };
    std::array<TCursorLink, tavrel::scope::MaxVerticalCursorLinks> FLinkVerticalCursors;
    int FChanZeroAvg = 20;
    int FTopOfDisplayArea = 0;
    int FBottomOfDisplayArea = 150;
    const void* FBuf = nullptr;
    std::size_t FBufBytes = 0;
    int FNumBytesPerSample = 2;
    bool FCursorsEnabled = true;
    bool FHorCursorActive = false;
    int FHorCursorSelected = -1;
    bool FVertCursorActive = false;
    int FVertCursorSelected = -1;
    int FLastVertCursorSelected = 0;
    int FBetweenChannel = -1;
    bool FZoomDisableHorizontal = false;
    bool FZoomDisableVertical = false;
    bool FDisableChannelVisibilityButton = false;
    float FTScale = 1;
    QString FTUnits = QStringLiteral("s");
    float FTCalBar = -1;
    int FFontSize = 8;
    TNotifyEvent FOnCursorChange;
    bool FCursorChangeInProgress = false;
    TMouseEvent FOnMouseDown;
    TMouseMoveEvent FOnMouseMove;
    TMouseEvent FOnMouseUp;
    int FPrinterFontSize = 0;
    int FPrinterPenWidth = 0;
    QString FPrinterFontName;
    int FPrinterLeftMargin = 0;
    int FPrinterRightMargin = 0;
    int FPrinterTopMargin = 0;
    int FPrinterBottomMargin = 0;
    bool FPrinterDisableColor = false;
    bool FPrinterShowLabels = true;
    bool FPrinterShowZeroLevels = true;
    QString FDocumentTitle;
    int FMetafileWidth = 0;
    int FMetafileHeight = 0;
    QStringList FTitle;
    std::unique_ptr<TLinePoint[]> FLine; // MaxLinePoints entries once CreateLine has run
    int FLineCount = 0;
    int FLineChannel = 0;
    TPenState FLinePen;
    bool FStorageMode = false;
    bool FOverlaidChannels = false;
    bool FScreenLegend = true;
    QString FLegendTitle;
    QString FStorageFileName;
    std::unique_ptr<QTemporaryFile> FStorageFile;
    std::array<int, tavrel::scope::StorageSlots> FStorageList;
    int FRecordNum = -1;
    bool FDrawGrid = true;
    TColor FGridColor = tavrel::scope::clSilver;
    TColor FTraceColor = tavrel::scope::clBlue;
    TColor FBackgroundColor = tavrel::scope::clWhite;
    TColor FCursorColor = tavrel::scope::clNavy;
    TColor FNonZeroHorizontalCursorColor = tavrel::scope::clRed;
    TColor FZeroHorizontalCursorColor = tavrel::scope::clGreen;
    bool FFixZeroLevels = false;
    bool FDisplaySelected = false;
    bool FMouseDown = false;
    QImage ScreenImage; // what is on screen
    QImage BackBitmap;  // background and traces
    QImage ForeBitmap;  // cursors composed over BackBitmap during a drag
    TRect DisplayRect;
    struct TMarker {
        QString Text;
        int AtPoint = 0;
    };
    std::vector<TMarker> FMarkerText;
    int MouseX = 0;
    int MouseY = 0;
    TRect ZoomRect;
    int ZoomRectCount = 0;
    int ZoomChannel = 0;
    std::array<TZoomButton, tavrel::scope::MaxZoomButtons + 1> ZoomButtonList;
    int NumZoomButtons = 0;

    // Our own: a full paint is due, the decimal separator, the scratch point array.
    bool FDirty = true;
    char FDecimalSeparator = '.';
    std::vector<QPoint> FScratch;
    int FLastVisible = 0;       // last visible channel of the last layout
    tavrel::scope::LegendLayout FLegend; // overlaid channels' legend of the last layout
    bool FInPaintEvent = false; // the region being painted is copied after Paint anyway
    TTextCache FTextCache;      // labels and readouts of the screen images
    // A paint draws straight into ScreenImage; BackBitmap is drawn only when a cursor drag
    // needs it, which saves a whole-image copy on every paint.
    bool FBackBitmapStale = true;
    // The cursor layer: ForeBitmap must be copied whole from BackBitmap before the next drag
    // step; otherwise FCursorRects (logical pixels) is where the last step drew cursors.
    bool FForeBitmapStale = true;
    std::vector<QRect> FCursorRects;
    // An image for the screen: the widget's logical size at its device pixel ratio.
    QImage ScreenSizedImage() const;
    // Image holds the widget's logical size at its device pixel ratio.
    bool FitsScreen(const QImage& Image) const;
    // Device pixels of the screen images covering a logical rectangle.
    QRect DeviceRect(const QRect& r) const;
    std::array<QImage, 8> FButtonFaces; // types 0..5, 6 visible, 7 hidden; screen size only
    QRect FPaintEventRect;

    // --- mouse and zoom state ------------------------------------------------------------------
    // The band is inverted on ScreenImage right now; every erase checks this, since a full
    // paint or a cursor-layer copy replaces the picture under the band.
    bool FZoomBandOnScreen = false;
    // A left press on the control waits for its release to become a Click.
    bool FClickPending = false;
    // Inverts ZoomRect on ScreenImage and flips FZoomBandOnScreen.
    void InvertZoomBand();

    // --- printing and export state -------------------------------------------------------------
    QPrinter* FPrinter = nullptr;
    // The page (Printer true) or the picture, Width x Height pixels, on Canvas (ScopePrint.cpp).
    void DrawPage(TScopeCanvas& Canvas, bool Printer, int Width, int Height, QPoint* Points);
    // The widest channel name or calibration label in the canvas font.
    int PageLabelWidth(const TScopeCanvas& Canvas) const;
    // Storage-mode sweeps read from the storage file into a scratch copy, for a page.
    void PlotStoredRecords(TScopeCanvas& Canvas, TScopeChannel* Table, QPoint* Points);
};
