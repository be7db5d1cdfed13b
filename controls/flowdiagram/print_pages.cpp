// The diagram cut into printer pages, left to right and top to bottom, each drawn inside a thin
// frame with its number below. Pages are drawn from a scaled copy of the diagram, never from the
// objects on screen. The page table grows with the diagram: a large diagram on a fine printer prints
// every page it needs.
#include "controls/flowdiagram/main_view.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/frame_companions.h"
#include "controls/flowdiagram/print_pages.h"
#include "controls/flowdiagram/print_snapshot.h"
#include "platform/win32/gdi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

// Works in device pixels, with a margin of 5 percent on each side. For 1000 by 2000 pixels the
// page slice is 900 by 1800, the frame runs from (50, 100) to (950, 1900) and the clip from (53,
// 103) to (947, 1897), which keeps the drawing off the frame line.
PageGeometry PrinterPageGeometry(int horzres, int vertres) {
    PageGeometry g;
    g.width = horzres * 90 / 100;
    g.height = vertres * 90 / 100;
    g.frame = RECT{horzres * 5 / 100, vertres * 5 / 100, horzres - horzres * 5 / 100, vertres - vertres * 5 / 100};
    g.clip = RECT{g.frame.left + 3, g.frame.top + 3, g.frame.right - 3, g.frame.bottom - 3};
    return g;
}

// Returns the top left corner of each page in diagram coordinates. A page size below 1 gives no
// pages and avoids a division by zero.
std::vector<PrintPageRecord> CutIntoPages(SIZE extent, int pageWidth, int pageHeight) {
    std::vector<PrintPageRecord> pages;
    if (pageWidth < 1 || pageHeight < 1) return pages;
    // Rounds up, so a partly filled last column still gets a page: an extent of 1000 on pages 450
    // wide gives 1449 / 450 = 3 columns.
    const int columns = (extent.cx + pageWidth - 1) / pageWidth;
    const int rows = (extent.cy + pageHeight - 1) / pageHeight;
    pages.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    // Row by row: with 3 columns, k = 4 is column 1 of row 1, so its corner is (pageWidth,
    // pageHeight).
    for (int k = 0; k < columns * rows; ++k) pages.push_back(PrintPageRecord{k % columns * pageWidth, k / columns * pageHeight});
    return pages;
}

// Places the title halfway between a, the lane's left edge less half the title, and b, the nearest
// swimlane edge to its left (0 if there is none). With the lane at 400, a title 100 wide and a
// neighbour at 200, a is 350, b is 200 and the result 275.
int SwimlaneTitleX(const CNodeMap& nodes, const CNode& lane, int titleWidth) {
    const int a = lane.m_rect.left - titleWidth / 2;
    int b = 0;
    for (const auto& [id, other] : nodes)
        if (other != &lane && other->m_kind == shape_kind::kSwimlane && other->m_rect.left > 0 &&
            other->m_rect.left < lane.m_rect.left)
            b = std::max<int>(b, other->m_rect.left);
    return a - (a - b) / 2;
}

void DrawSwimlaneTitles(HDC dc, const CNodeMap& nodes, const LOGFONTA& font, int y) {
    for (const auto& [id, lane] : nodes) {
        if (lane->m_kind != shape_kind::kSwimlane) continue;
        const char* name = lane->m_name;
        const int length = static_cast<int>(std::strlen(name));
        SIZE size{0, 0};
        GetTextExtentPoint32A(dc, name, length, &size);
        const int x = SwimlaneTitleX(nodes, *lane, size.cx);
        HFONT title = CreateFontIndirectA(&font);
        HGDIOBJ old = SelectObject(dc, title);
        TextOutA(dc, x, y, name, length);
        // The font must leave the context before it is deleted, as GDI does not delete a selected
        // object properly.
        SelectObject(dc, old);
        DeleteObject(title);
    }
}

// Draws in two passes, shapes first and links second, so that links lie on top whatever their
// order in the map. Texts are laid out at the copy's zoom just before each node is drawn.
void DrawPrintObjects(HDC dc, CPrintData& copy) {
    for (bool links : {false, true})
        for (const auto& [id, node] : copy.m_nodes) {
            if (node->IsLink() != links) continue;
            if (!links && node->m_kind == shape_kind::kSequenceObject) copy.AdjustLifelines();
            for (int i = 0; i < node->m_textCount && i < kNodeTextCount; ++i)
                node->LayoutText(i, copy.m_zoom, links ? nullptr : &node->m_rect);
            node->Draw(dc, FALSE, copy.m_zoom);
        }
}

BOOL CMainView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

// Prepares the page table that OnPrint indexes and switches bands and rulers off for the job;
// OnEndPrinting switches them back.
void CMainView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
    CQz_FlowCtrl* control = Control();
    if (!control || !dc || !info) return;
    HDC printer = dc->GetSafeHdc();
    SIZE extent{100, 100};
    if (m_printMode == 2 && m_printCopy) {
        extent = GetPrintExtent(m_printCopy->m_nodes);
    } else {
        CPrintData copy(*control, m_gridWidth);
        // The same scaling as in OnPrint, so the extent measured here matches what is drawn there.
        copy.Scale(PrintZoom(m_gridWidth, GetDeviceCaps(printer, LOGPIXELSX)));
        extent = GetPrintExtent(copy.m_nodes);
    }
    records::RecordSpan bands = control->m_template.Bands();
    bands.set(band_settings::titleWidth, 0);
    const PageGeometry g = PrinterPageGeometry(GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES));
    m_pages = CutIntoPages(extent, g.width, g.height);
    // The page count is capped at 65535.
    info->SetMaxPage(static_cast<UINT>(std::min<size_t>(m_pages.size(), 0xFFFF)));
    info->m_rectDraw = CRect(0, 0, g.width, g.height);
    CRulers* rulers = Frame() ? Frame()->m_rulers : nullptr;
    // Saves the switches only once until OnEndPrinting clears the flag. A second call would
    // otherwise record the values already turned off, and the user's settings would be lost.
    if (!m_printSwitchesSaved) {
        m_savedBandsSwitch = bands.get(band_settings::enabled);
        m_savedRulerSwitch = rulers ? rulers->m_switch : FALSE;
        m_printSwitchesSaved = TRUE;
    }
    bands.set(band_settings::enabled, 0);
    if (rulers) rulers->m_switch = FALSE;
}

void CMainView::OnPrint(CDC* dc, CPrintInfo* info) {
    CQz_FlowCtrl* control = Control();
    // Page numbers start at 1, while m_pages is indexed from 0. A number outside the table draws
    // nothing.
    if (!control || !dc || !info || info->m_nCurPage < 1 || info->m_nCurPage > m_pages.size()) return;
    HDC printer = dc->GetSafeHdc();
    const int horzres = GetDeviceCaps(printer, HORZRES);
    const int vertres = GetDeviceCaps(printer, VERTRES);
    const PageGeometry g = PrinterPageGeometry(horzres, vertres);
    SetMapMode(printer, MM_ANISOTROPIC);
    // The previous page left its own shifted origin in this context; frame and label need plain
    // sheet coordinates.
    SetWindowOrgEx(printer, 0, 0, nullptr);
    Rectangle(printer, g.frame.left, g.frame.top, g.frame.right, g.frame.bottom);
    SetBkMode(printer, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(printer, GetStockObject(SYSTEM_FONT));
    char label[32];
    std::snprintf(label, sizeof label, "Page %u", info->m_nCurPage);
    TextOutA(printer, g.frame.left + (g.frame.right - g.frame.left) / 2 - 50, g.frame.bottom + 5, label,
             static_cast<int>(std::strlen(label)));
    // A clip region is taken in device coordinates, so the origin shift below does not move it.
    HRGN clip = CreateRectRgn(g.clip.left, g.clip.top, g.clip.right, g.clip.bottom);
    if (!info->m_bPreview) SelectClipRgn(printer, clip);
    const PrintPageRecord origin = m_pages[info->m_nCurPage - 1];
    // The mode is read before the next line overwrites it. From here on the page counts as a
    // preview, which decides the copy, the title font and the margin painting.
    if (m_printMode == 2) info->m_bPreview = TRUE;
    m_printMode = 1;
    // Moves this page's corner onto the frame's corner: with origin.x 900 and a frame at 50 the
    // window origin is 850, so diagram point 900 lands on device pixel 50.
    SetWindowOrgEx(printer, origin.x - g.frame.left, origin.y - g.frame.top, nullptr);

    std::unique_ptr<CPrintData> ownCopy;
    CPrintData* copy = m_printCopy;
    // Real printing scales a fresh copy for every page; a preview borrows the view's copy if there
    // is one. Only the fresh copy is freed here.
    if (!info->m_bPreview || !copy) {
        ownCopy = std::make_unique<CPrintData>(*control, m_gridWidth);
        ownCopy->Scale(PrintZoom(m_gridWidth, GetDeviceCaps(printer, LOGPIXELSX)));
        copy = ownCopy.get();
    }
    if (control->m_diagramKind == 8) {
        LOGFONTA system;
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
        LOGFONTA font{};
        font.lfHeight = -(m_gridWidth * 64 / 100);
        font.lfWeight = 400;
        font.lfItalic = 1;
        font.lfCharSet = info->m_bPreview ? 0 : system.lfCharSet;
        font.lfQuality = 2;
        font.lfPitchAndFamily = 0x31;
        if (info->m_bPreview) std::strcpy(font.lfFaceName, "Arial");
        // The titles sit at the top of the diagram, so on lower page rows they fall above the
        // visible area.
        DrawSwimlaneTitles(printer, copy->m_nodes, font, 0);
    }
    DrawPrintObjects(printer, *copy);
    ownCopy.reset();
    m_printMode = 0;
    if (info->m_bPreview) {
        // The unclipped drawing may have reached the margins: paint them white again.
        SetWindowOrgEx(printer, 0, 0, nullptr);
        HRGN sheet = CreateRectRgn(-50, -50, horzres + 50, vertres + 50);
        CombineRgn(sheet, sheet, clip, RGN_DIFF);
        FillRgn(printer, sheet, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DeleteObject(sheet);
    }
    // The context serves the next page too: it keeps no clip of this one.
    if (!info->m_bPreview) SelectClipRgn(printer, 0);
    // SelectClipRgn works with a copy of the region, so this handle remained valid for the margin
    // painting and must be freed here.
    DeleteObject(clip);
    SelectObject(printer, oldFont);
    SetBkMode(printer, OPAQUE);
}

// Does nothing unless OnBeginPrinting saved the switches, so a repeated call cannot restore stale
// values.
void CMainView::OnEndPrinting(CDC*, CPrintInfo*) {
    CQz_FlowCtrl* control = Control();
    if (!control || !m_printSwitchesSaved) return;
    control->m_template.Bands().set(band_settings::enabled, static_cast<int16_t>(m_savedBandsSwitch));
    if (CRulers* rulers = Frame() ? Frame()->m_rulers : nullptr) rulers->m_switch = m_savedRulerSwitch;
    m_printSwitchesSaved = FALSE;
}
