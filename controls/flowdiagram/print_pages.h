// The measures of printed pages, shared by printing and the print preview.
#pragma once

#include "controls/flowdiagram/main_view.h"

#include "platform/mfc/ui/dialogs.h"

class CPrintData;

// The progress dialog of a print job (modeless) and its items.
inline constexpr int kPrintingProgressTemplate = 30722;
inline constexpr int kPrintingDocument = 201;
inline constexpr int kPrintingPrinter = 202;
inline constexpr int kPrintingPort = 203;
inline constexpr int kPrintingPage = 204;

class CPrintingDialog : public CDialog {
public:
    explicit CPrintingDialog(CWnd* parent);
    BOOL OnInitDialog() override;
    // Closes the dialog and stops the job: no further page is printed.
    void OnCancel() override;
    BOOL m_cancelled = FALSE;
};

// Between pages: dispatches the waiting messages; FALSE (stop) once the job was cancelled or the
// program is quitting.
BOOL PrintAbortProc(HDC dc, int code);

// A printer sheet of HORZRES x VERTRES: the part of the diagram one page shows (90 %), the frame
// drawn round it (5 % in from every edge) and the clip area 3 inside the frame.
struct PageGeometry {
    int width = 0;
    int height = 0;
    RECT frame{0, 0, 0, 0};
    RECT clip{0, 0, 0, 0};
};
PageGeometry PrinterPageGeometry(int horzres, int vertres);
// The origins of the pages that cover the extent, in rows from the top, each row from the left.
std::vector<PrintPageRecord> CutIntoPages(SIZE extent, int pageWidth, int pageHeight);
// Where a swimlane's title starts: halfway between the title centred on the lane's left edge and
// the nearest swimlane edge left of it (0 when none).
int SwimlaneTitleX(const CNodeMap& nodes, const CNode& lane, int titleWidth);
// Every swimlane's name at y in the font, measured in the context's current font.
void DrawSwimlaneTitles(HDC dc, const CNodeMap& nodes, const LOGFONTA& font, int y);
// Shapes, then links, laid out and drawn at the copy's zoom.
void DrawPrintObjects(HDC dc, CPrintData& copy);
