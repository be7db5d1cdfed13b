// The print preview. The sheet is the printer's printable area shrunk until it fits the window; each
// page is drawn from the preview's own scaled copy with the page table printing uses, so what is
// shown is what Print puts on paper at the zoom step shown.
#include "controls/flowdiagram/print_preview.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/flow_module.h"
#include "controls/flowdiagram/print_pages.h"
#include "controls/flowdiagram/print_snapshot.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

namespace pb = preview_button;

constexpr const char* kNoPrinterDc = "Error: Could not create a printer DC!";

void registerPreviewTemplate() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem items[] = {
        {pb::kPrevious, "Button", "<< &Previous", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, 10, 1, 40, 14},
        {pb::kNext, "Button", "&Next >>", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, 50, 1, 40, 14},
        {pb::kZoomIn, "Button", "Zoom&In", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, 90, 1, 40, 14},
        {pb::kZoomOut, "Button", "Zoom&Out", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, 130, 1, 40, 14},
        {pb::kPrint, "Button", "&Print", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, 170, 1, 40, 14},
        {pb::kClose, "Button", "&Close", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, 210, 1, 40, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Print Preview";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    dialog.cx = 268;
    dialog.cy = 130;
    dialog.items = items;
    dialog.count = std::size(items);
    registered = RegisterDialogTemplate(0, MAKEINTRESOURCE(kPreviewTemplate), dialog) != FALSE;
}

// DEVNAMES gives its strings as offsets in characters from its own start, so the ANSI text lies
// that many bytes past the locked pointer. The text is copied into a std::string before the
// unlock. A null handle or a failed lock gives an empty string.
std::string namesField(HGLOBAL names, WORD DEVNAMES::*field) {
    std::string text;
    if (const auto* n = names ? static_cast<const DEVNAMES*>(GlobalLock(names)) : nullptr) {
        text = reinterpret_cast<const char*>(n) + (n->*field);
        GlobalUnlock(names);
    }
    return text;
}

void setPicture(HWND dialog, int id, HBITMAP picture) {
    ::SendMessageA(::GetDlgItem(dialog, id), BM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(picture));
}

// BM_SETSTATE changes only how the button looks. A button at its limit can still be clicked, which
// is why OnCommand tests the limits again.
void pressed(HWND dialog, int id, bool atLimit) {
    ::SendMessageA(::GetDlgItem(dialog, id), BM_SETSTATE, atLimit ? TRUE : FALSE, 0);
}

}  // namespace

// The strict comparison keeps the earlier entry on a tie. A zoom beyond either end of the table
// still gives a valid index, from 0 to 19.
int NearestZoomStep(int zoom) {
    int best = 0;
    for (int i = 1; i < 20; ++i)
        if (std::abs(kZoomValues[i] - zoom) < std::abs(kZoomValues[best] - zoom)) best = i;
    return best;
}

// The comma expression registers the template before the base constructor receives its id.
CPreview::CPreview(CMainView* view) : CDialog((registerPreviewTemplate(), static_cast<UINT>(kPreviewTemplate)), view), m_view(view) {}

CPreview::~CPreview() { finish(); }

// Opens the printer named in the view's device handles; the caller must release the result with
// DeleteDC. It returns 0 when no printer is set or the device name is empty. The DEVMODE stays
// locked only while CreateDCA reads it.
HDC CPreview::makePrinterDc() const {
    if (!m_view || !m_view->m_printerDevNames) return 0;
    const std::string device = namesField(m_view->m_printerDevNames, &DEVNAMES::wDeviceOffset);
    const std::string output = namesField(m_view->m_printerDevNames, &DEVNAMES::wOutputOffset);
    const auto* mode = m_view->m_printerDevMode ? static_cast<const DEVMODEA*>(GlobalLock(m_view->m_printerDevMode)) : nullptr;
    HDC dc = device.empty() ? 0 : CreateDCA("WINSPOOL", device.c_str(), output.empty() ? nullptr : output.c_str(), mode);
    if (mode) GlobalUnlock(m_view->m_printerDevMode);
    return dc;
}

int CPreview::ZoomValue() const { return kZoomValues[m_zoomIndex]; }

int CPreview::PageCount() const { return static_cast<int>(m_info.GetMaxPage()); }

// The order matters: the sheet is measured from the printer and the resized window, then the copy
// is made and scaled, then OnBeginPrinting runs with mode, page and copy in place. The pictures
// are loaded before updateButtons, which skips them until all ten are there.
BOOL CPreview::OnInitDialog() {
    CDialog::OnInitDialog();
    HWND self = GetSafeHwnd();
    RECT desktop{};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    ::MoveWindow(self, desktop.left + 5, desktop.top + 5, desktop.right - desktop.left - 10, desktop.bottom - desktop.top - 10, FALSE);
    HDC printer = makePrinterDc();
    if (!printer) {
        MessageBoxA(self, kNoPrinterDc, nullptr, MB_OK | MB_ICONEXCLAMATION);
        EndDialog(0);
        return TRUE;
    }
    RECT button{};
    ::GetWindowRect(::GetDlgItem(self, pb::kPrevious), &button);
    const int bw = button.right - button.left, bh = button.bottom - button.top;
    RECT client{};
    ::GetClientRect(self, &client);
    const int availableWidth = client.right - client.left - 20;
    // The button row with 10 pixels of air, and 5 more at the bottom, are kept free of the sheet.
    const int availableHeight = client.bottom - client.top - (bh + 10) - 5;
    RECT sheet{0, 0, GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES)};
    // Both sides shrink by 2 % a turn, so the proportions hold but for rounding: 1000 becomes 980,
    // 960, 940. A sheet that already fits is not enlarged, and the tests against 0 end the loop
    // when the window leaves no room at all.
    while ((sheet.right > availableWidth || sheet.bottom > availableHeight) && sheet.right > 0 && sheet.bottom > 0) {
        sheet.right = static_cast<int>(sheet.right * 0.98);
        sheet.bottom = static_cast<int>(sheet.bottom * 0.98);
    }
    // A tall sheet would leave wide empty sides, so the window is narrowed evenly about its
    // middle. With 1000 available and a sheet of 600, d is 197: the window moves right by 197 and
    // loses 394. The client area is read again because the centring below depends on it.
    if (availableWidth - sheet.right > 50) {
        const int d = (availableWidth - sheet.right) / 2 - 3;
        RECT window{};
        ::GetWindowRect(self, &window);
        ::MoveWindow(self, window.left + d, window.top, window.right - window.left - 2 * d, window.bottom - window.top, FALSE);
        ::GetClientRect(self, &client);
    }
    const int left = (client.right - sheet.right) / 2;
    const int top = 25 + (client.bottom - 25 - sheet.bottom) / 2;
    m_pageRect = RECT{left, top, left + sheet.right, top + sheet.bottom};
    const int h = (client.right - client.left) / 2;
    // Three buttons on either side of the middle, with one pixel between the groups: for h = 400
    // and bw = 60 they start at 220, 280, 340, 401, 461 and 521.
    const int xs[6] = {h - 3 * bw, h - 2 * bw, h - bw, h + 1, h + bw + 1, h + 2 * bw + 1};
    const int ids[6] = {pb::kPrevious, pb::kNext, pb::kZoomIn, pb::kZoomOut, pb::kPrint, pb::kClose};
    for (int i = 0; i < 6; ++i) ::MoveWindow(::GetDlgItem(self, ids[i]), xs[i], 1, bw, bh, FALSE);

    m_info.m_bPreview = TRUE;
    m_info.m_nCurPage = 1;
    m_view->m_printMode = 2;
    // A zoom between the steps takes the nearest one.
    m_zoomIndex = NearestZoomStep(m_view->m_gridWidth);
    CQz_FlowCtrl* control = m_view->Control();
    if (control) {
        // The copy is declared to be at m_gridWidth, the zoom its objects really have, and not at
        // the chosen step, because Scale derives its factor from the zoom the copy is at.
        m_copy = std::make_unique<CPrintData>(*control, m_view->m_gridWidth);
        m_copy->Scale(PrintZoom(ZoomValue(), GetDeviceCaps(printer, LOGPIXELSX)));
    }
    // The view only borrows this pointer; finish clears it before the copy is destroyed.
    m_view->m_printCopy = m_copy.get();
    CDC dc(printer);
    m_view->OnBeginPrinting(&dc, &m_info);
    DeleteDC(printer);
    for (int resource : kPreviewPictures) m_bitmaps.push_back(MakePreviewButtonImage(resource));
    // Print and Close have no greyed picture and no limit, so theirs are set once here.
    setPicture(self, pb::kPrint, m_bitmaps[8]);
    setPicture(self, pb::kClose, m_bitmaps[9]);
    updateButtons();
    return TRUE;
}

// Rescales the existing copy instead of taking a new one, and goes back to page 1, so a zoom
// change or a print job leaves the preview on the first page. The printer context serves only to
// prepare; paint draws on the window's own.
BOOL CPreview::PreparePreview() {
    HDC printer = makePrinterDc();
    if (!printer) {
        MessageBoxA(GetSafeHwnd(), kNoPrinterDc, nullptr, MB_OK | MB_ICONEXCLAMATION);
        EndDialog(0);
        return FALSE;
    }
    m_info.m_bPreview = TRUE;
    m_info.m_nCurPage = 1;
    m_view->m_printMode = 2;
    if (m_copy) m_copy->Scale(PrintZoom(ZoomValue(), GetDeviceCaps(printer, LOGPIXELSX)));
    m_view->m_printCopy = m_copy.get();
    CDC dc(printer);
    m_view->OnBeginPrinting(&dc, &m_info);
    DeleteDC(printer);
    return TRUE;
}

void CPreview::updateButtons() {
    HWND self = GetSafeHwnd();
    const int page = static_cast<int>(m_info.m_nCurPage);
    // Each stepping button: pushed and greyed at its limit, else released with its own picture.
    struct Step {
        int id;
        bool atLimit;
        int picture;  // the usable picture's place in m_bitmaps; the greyed one follows it
    };
    // On page 1, for example, Previous is at its limit and shows m_bitmaps[3], the greyed picture
    // after its usable one at 2. The zoom steps run from 0 to 19.
    const Step steps[4] = {{pb::kPrevious, page < 2, 2},
                           {pb::kNext, page >= PageCount(), 0},
                           {pb::kZoomOut, m_zoomIndex < 1, 6},
                           {pb::kZoomIn, m_zoomIndex == 19, 4}};
    for (const Step& step : steps) {
        pressed(self, step.id, step.atLimit);
        if (m_bitmaps.size() == std::size(kPreviewPictures))
            setPicture(self, step.id, m_bitmaps[static_cast<size_t>(step.picture + (step.atLimit ? 1 : 0))]);
    }
}

// Draws the sheet, frame and labels in window pixels first, then maps the page's part of the
// diagram into the frame and draws the objects there.
void CPreview::paint(HDC dc) {
    const RECT& r = m_pageRect;
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The mode alone leaves one unit equal to one pixel, so the labels still use window
    // coordinates. The extents set further down would be ignored in MM_TEXT.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetBkMode(dc, TRANSPARENT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const RECT inner{r.left + w * 5 / 100, r.top + h * 5 / 100, r.right - w * 5 / 100, r.bottom - h * 5 / 100};
    Rectangle(dc, inner.left, inner.top, inner.right, inner.bottom);
    updateButtons();
    char text[32];
    std::snprintf(text, sizeof text, "Page %u", m_info.m_nCurPage);
    TextOutA(dc, inner.left + (inner.right - inner.left) / 2 - 50, inner.bottom + 1, text, static_cast<int>(std::strlen(text)));
    const int centre = (r.left + r.right) / 2;
    SIZE label{0, 0};
    GetTextExtentPoint32A(dc, "Zoom:", 5, &label);
    TextOutA(dc, centre - label.cx, r.top + 3, "Zoom:", 5);
    std::snprintf(text, sizeof text, " %d %%", ZoomValue());
    TextOutA(dc, centre, r.top + 3, text, static_cast<int>(std::strlen(text)));
    const size_t page = m_info.m_nCurPage;
    // Without a copy or a valid page the sheet stays empty, with its labels.
    if (!m_copy || page < 1 || page > m_view->m_pages.size()) {
        SetBkMode(dc, OPAQUE);
        return;
    }
    const int saved = SaveDC(dc);
    // The clip is set while units are still pixels, since its coordinates are logical ones; it
    // keeps the frame line from being drawn over.
    IntersectClipRect(dc, inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1);
    const CRect& draw = m_info.m_rectDraw;
    // m_rectDraw's size is stretched over the frame, and the page's origin is put at the frame's
    // top left corner. With a width of 1200 shown in 540 pixels and an origin of x = 1200, a point
    // at x = 1800 lands 270 pixels inside the frame. The minimum of 1 avoids an empty extent.
    SetWindowExtEx(dc, std::max(1, draw.Width()), std::max(1, draw.Height()), nullptr);
    SetViewportExtEx(dc, inner.right - inner.left, inner.bottom - inner.top, nullptr);
    SetViewportOrgEx(dc, inner.left, inner.top, nullptr);
    const PrintPageRecord origin = m_view->m_pages[page - 1];
    SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
    CQz_FlowCtrl* control = m_view->Control();
    if (control && control->m_diagramKind == 8) {
        LOGFONTA system;
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
        LOGFONTA font{};
        // The title height follows the copy's zoom: 16 units at 100, 32 at 200. The negative sign
        // asks for character height rather than cell height.
        font.lfHeight = -(m_copy->m_zoom * 64 / 400);
        font.lfWeight = 400;
        font.lfCharSet = system.lfCharSet;
        font.lfQuality = 2;
        font.lfPitchAndFamily = 0x31;
        DrawSwimlaneTitles(dc, m_copy->m_nodes, font, 10);
    }
    const int mode = m_view->m_printMode;
    m_view->m_printMode = 2;
    DrawPrintObjects(dc, *m_copy);
    m_view->m_printMode = mode;
    RestoreDC(dc, saved);
    SetBkMode(dc, OPAQUE);
}

BOOL CPreview::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
        paint(dc);
        ::EndPaint(GetSafeHwnd(), &ps);
        if (result) *result = 0;
        return TRUE;
    }
    // Cleaning up here, while the buttons still exist, lets finish take their pictures away; the
    // later call from the destructor then does nothing.
    if (message == WM_DESTROY) finish();
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

BOOL CPreview::OnCommand(WPARAM wParam, LPARAM lParam) {
    HWND self = GetSafeHwnd();
    const int page = static_cast<int>(m_info.m_nCurPage);
    // The index must change before PreparePreview, which reads it through ZoomValue.
    auto zoomTo = [&](int index) {
        m_view->m_printCopy = m_copy.get();
        m_zoomIndex = index;
        PreparePreview();
    };
    switch (LOWORD(wParam)) {
    case pb::kPrevious:
        // At a limit nothing is redrawn; the button only gets its pushed look back after the
        // click.
        if (page < 2) return pressed(self, pb::kPrevious, true), TRUE;
        m_info.m_nCurPage = static_cast<UINT>(page - 1);
        break;
    case pb::kNext:
        if (page >= PageCount()) return pressed(self, pb::kNext, true), TRUE;
        m_info.m_nCurPage = static_cast<UINT>(page + 1);
        break;
    case pb::kZoomIn:
        if (m_zoomIndex > 18) return pressed(self, pb::kZoomIn, true), TRUE;
        zoomTo(m_zoomIndex + 1);
        break;
    case pb::kZoomOut:
        if (m_zoomIndex < 1) return pressed(self, pb::kZoomOut, true), TRUE;
        zoomTo(m_zoomIndex - 1);
        break;
    case pb::kClose:
    case IDCANCEL: EndDialog(0); return TRUE;
    case pb::kPrint:
        m_info.m_bPreview = TRUE;
        m_view->m_printCopy = m_copy.get();
        m_view->PrintDiagramPages();
        // The job used the same view, so page, mode and copy are set up again before the preview
        // goes on. On failure the dialog is already closing and needs no repaint.
        if (!PreparePreview()) return TRUE;
        m_view->m_printMode = 2;
        break;
    default: return CDialog::OnCommand(wParam, lParam);
    }
    updateButtons();
    ::InvalidateRect(self, &m_pageRect, TRUE);
    return TRUE;
}

// Runs its work once, whether WM_DESTROY or the destructor comes first. m_bPreview tells whether
// printing was begun, so a dialog that found no printer skips OnEndPrinting.
void CPreview::finish() {
    if (finished_ || !m_view) return;
    finished_ = true;
    if (m_info.m_bPreview) {
        m_info.m_bPreview = FALSE;
        m_view->OnEndPrinting(nullptr, &m_info);
    }
    m_view->m_printMode = 0;
    m_view->m_printCopy = nullptr;
    if (m_view->GetSafeHwnd()) m_view->Invalidate(TRUE);
    m_copy.reset();
    HWND self = GetSafeHwnd();
    // The buttons let go of their pictures before the bitmaps are deleted.
    for (int id : {pb::kPrevious, pb::kNext, pb::kZoomIn, pb::kZoomOut, pb::kPrint, pb::kClose})
        if (self) setPicture(self, id, 0);
    for (HBITMAP picture : m_bitmaps) DeleteObject(picture);
    m_bitmaps.clear();
}

void CMainView::ShowPrintPreview() {
    CPreview preview(this);
    preview.DoModal();
}
