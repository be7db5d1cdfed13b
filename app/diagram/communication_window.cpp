// The Communication Diagram window and its tool bar strip. The window is a snapshot: its model is
// built once when it opens; unit colours chosen in it stay in the window.
#include "app/diagram/communication_window.h"

#include "app/base/dialog_painting.h"
#include "app/base/frame_messages.h"
#include "app/base/frame_state.h"
#include "app/base/library_bitmaps.h"
#include "app/base/menu_state_hook.h"
#include "app/diagram/diagram_services.h"
#include "app/printing/window_printing.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print_manager.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr const char* kCommunicationTitle = "Communication Diagram";
constexpr const char* kCommunicationToolBarClass = "EDToolBarWClass";
constexpr const char* kCommunicationButtonClass = "BitMapPuttonClass";
constexpr const char* kResponseEntityText = "Response Entity";
constexpr uint8_t kCommunicationViewKind = 5;
constexpr int32_t kBitmapLibraryTable = 51;
constexpr int32_t kCtrlDownValue = 8;  // window value: 1 while Ctrl is held
constexpr int32_t kOpeningZoom = 4;
constexpr LCID kEnglishUnitedStates = 1033;

// The tool bar's buttons: id, x, window name, hover tip.
struct CommunicationButton {
    int32_t id;
    int32_t x;
    const char* name;
    int32_t tip;
};
constexpr CommunicationButton kCommunicationButtons[] = {
    {200, 0, "Zoon in", 24},
    {100, 30, "Zoon Out", 23},
    {700, 60, "Units", 61},
};
constexpr int32_t kZoomOutButton = 200;
constexpr int32_t kZoomInButton = 100;
constexpr int32_t kUnitsButton = 700;

// The Response Entity dialog: one combo box in use; the template's other two stay hidden.
constexpr const char* kResponseTemplateName = "COMBODLG";
constexpr const char* kResponseCaption = "Response Entity";
enum ResponseDialogControl : int32_t {
    kResponseCombo = 95,
    kResponseHiddenCombo = 1010,
    kResponseHiddenCombo2 = 631,
};

struct CommunicationWindowState {
    CommunicationModel model;
    HWND toolBar = 0;
    HFONT font = 0;
};

// The frame's grey pattern for the Response Entity dialog; 0 leaves the dialog's own colour.
struct CommunicationDialogLook {
    HBRUSH responseBackground = 0;
};

CommunicationDialogLook& CommunicationLook() {
    static CommunicationDialogLook look;
    return look;
}

CommunicationWindowState* CommunicationStateOf(HWND window) {
    return reinterpret_cast<CommunicationWindowState*>(GetWindowLongPtrA(window, 0));
}

void RecreateCommunicationFont(CommunicationWindowState& s) {
    if (s.font) DeleteObject(s.font);
    LOGFONTA spec{};
    if (GetSystemDefaultLCID() != kEnglishUnitedStates)
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof spec, &spec);
    else {
        spec.lfWeight = FW_NORMAL;
        spec.lfQuality = PROOF_QUALITY;
        spec.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        std::strcpy(spec.lfFaceName, "Arial");
    }
    spec.lfHeight = s.model.fontHeight;
    spec.lfWidth = s.model.fontWidth;
    s.font = CreateFontIndirectA(&spec);
}

void SetCommunicationScrollRanges(HWND window, const CommunicationModel& m) {
    SetScrollRange(window, SB_HORZ, 0, std::max(0, m.rangeX), FALSE);
    SetScrollRange(window, SB_VERT, 0, std::max(0, m.rangeY), FALSE);
    SetScrollPos(window, SB_HORZ, m.scrollX, TRUE);
    SetScrollPos(window, SB_VERT, m.scrollY, TRUE);
}

// Repaints what lies below the tool bar strip.
void InvalidateCommunicationArea(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    client.top = kCommunicationToolBarHeight;
    InvalidateRect(window, &client, TRUE);
}

void DrawCommunicationArrowHead(HDC dc, int32_t tipX, int32_t y, int32_t size, bool pointsLeft) {
    const int32_t baseX = pointsLeft ? tipX + size : tipX - size;
    POINT p[3] = {{tipX, y}, {baseX, y - size / 2}, {baseX, y + size / 2}};
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, p, 3);
    SelectObject(dc, oldBrush);
}

void DrawCommunicationSymbol(HDC dc, const CommunicationPhi& phi, int32_t left, int32_t top, int32_t side) {
    if (!phi.bits.empty()) {
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, phi.bits.size())) {
            if (auto* p = static_cast<uint8_t*>(GlobalLock(block))) {
                std::memcpy(p, phi.bits.data(), phi.bits.size());
                GlobalUnlock(block);
                DrawLibraryBitmapBits(dc, block, left, top, side, side);
            }
            GlobalFree(block);
        }
        return;
    }
    Ellipse(dc, left, top, left + side, top + side);
}

void DrawCommunicationExchange(HDC dc, const CommunicationModel& m, const CommunicationExchange& e) {
    const CommunicationSizes& s = m.sizes;
    const int32_t y = s.originY + e.slot * s.cellHeight + s.cellHeight / 2;
    const int32_t leftColumn = e.arrowColumn == 1 ? 0 : 2;
    const int32_t x1 = s.originX + (leftColumn + 1) * s.cellWidth - s.rightMargin;
    const int32_t x2 = s.originX + (leftColumn + 2) * s.cellWidth + s.leftMargin;
    MoveToEx(dc, x1, y, nullptr);
    LineTo(dc, x2, y);
    const int32_t mid = (x1 + x2) / 2;
    if (e.phi > 0 && static_cast<size_t>(e.phi) < m.phis.size()) {
        const CommunicationPhi& phi = m.phis[static_cast<size_t>(e.phi)];
        DrawCommunicationSymbol(dc, phi, mid - s.symbol / 2, y - s.symbol / 2, s.symbol);
        RECT label{mid - s.cellWidth / 2, y + s.symbol / 2, mid + s.cellWidth / 2, y + s.cellHeight / 2};
        DrawTextA(dc, phi.label.c_str(), -1, &label, DT_CENTER | DT_WORDBREAK);
    }
    // The receiver is the outer unit for exchanges from the Response Entity.
    const bool receiverLeft = (e.arrowColumn == 1) == (e.direction == 0);
    const int32_t size = std::max(4, (s.cellWidth / 8) * m.zoom / 8);
    DrawCommunicationArrowHead(dc, receiverLeft ? x1 : x2, y, size, receiverLeft);
}

void PaintCommunicationUnits(HDC dc, const CommunicationModel& m) {
    const CommunicationSizes& s = m.sizes;
    for (size_t i = 0; i < m.units.size(); ++i) {
        const CommunicationUnit& u = m.units[i];
        if (u.height <= 0) continue;
        const int32_t left = s.originX + u.column * s.cellWidth + s.leftMargin;
        const int32_t top = s.originY + u.slot * s.cellHeight + s.topMargin;
        const int32_t right = s.originX + (u.column + 1) * s.cellWidth - s.rightMargin;
        const int32_t bottom = top + u.height * s.cellHeight - s.labelBand;
        HBRUSH fill = CreateSolidBrush(u.colour);
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        RoundRect(dc, left, top, right, bottom, s.corner, s.corner);
        SelectObject(dc, oldBrush);
        DeleteObject(fill);
        // The name has the whole column: a long word under the narrower box would be cut off.
        RECT band{left - s.leftMargin, bottom, right + s.rightMargin, bottom + s.labelBand};
        DrawTextA(dc, u.name.c_str(), -1, &band, DT_CENTER | DT_WORDBREAK);
        if (static_cast<int32_t>(i) == m.response) continue;
        for (int32_t x : u.fromResponse) DrawCommunicationExchange(dc, m, m.exchanges[static_cast<size_t>(x)]);
        for (int32_t x : u.toResponse) DrawCommunicationExchange(dc, m, m.exchanges[static_cast<size_t>(x)]);
    }
}

void PaintCommunicationAt(HDC dc, const CommunicationModel& m, HFONT font, int32_t x, int32_t y) {
    POINT oldOrigin{};
    SetWindowOrgEx(dc, x, y - kCommunicationToolBarHeight, &oldOrigin);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    PaintCommunicationUnits(dc, m);
    SetBkMode(dc, oldMode);
    if (oldFont) SelectObject(dc, oldFont);
    SetWindowOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
}

void PaintCommunicationWithFont(HDC dc, const CommunicationModel& m, HFONT font) {
    PaintCommunicationAt(dc, m, font, m.scrollX, m.scrollY);
}

// One printed page of the diagram: its slice only, nothing of the next page.
struct CommunicationPrintJob {
    const CommunicationModel* model = nullptr;
    HFONT font = 0;
    CommunicationPages pages;
};

void PaintCommunicationPrintPage(void* context, HDC dc, int32_t page, int32_t acrossFirst) {
    const auto* job = static_cast<const CommunicationPrintJob*>(context);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, job->pages.pageWidth, job->pages.pageHeight);
    PaintCommunicationPage(dc, *job->model, job->pages, page, acrossFirst != 0, job->font);
    RestoreDC(dc, saved);
}

// Asks the print engine for a page first (it tells the user when there is no printer), then prints
// or previews the pages of the screen turned on its side.
void PrintCommunicationDiagram(const CommunicationWindowState& s, int32_t mode) {
    const CommunicationModel& m = s.model;
    const std::array<int32_t, 4> measured = PrintWindowContents(4, MainFrameWindow(), nullptr);
    if (measured[2] <= 0 || measured[3] <= 0) return;
    CommunicationPrintJob job;
    job.model = &m;
    job.font = s.font;
    job.pages = CommunicationPrintPages(m, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    PrintContentsPainter painter;
    painter.paint = PaintCommunicationPrintPage;
    painter.context = &job;
    const DWORD token = MakeAddressToken(&painter);
    namespace rq = print_request;
    uint8_t block[rq::kBytes] = {};
    block[rq::kMark] = 2;
    bytes::store_i32(block, rq::kTotalWidth, m.rangeX);
    bytes::store_i32(block, rq::kTotalHeight, m.rangeY);
    bytes::store_i32(block, rq::kPageWidth, job.pages.pageWidth);
    bytes::store_i32(block, rq::kPageHeight, job.pages.pageHeight);
    bytes::store_i32(block, rq::kPagesDown, job.pages.down);
    bytes::store_i32(block, rq::kPagesAcross, job.pages.across);
    bytes::store_u32(block, rq::kPainter, token);
    PrintWindowContents(mode, MainFrameWindow(), block);
    ReleaseAddressToken(token);
}

// Line steps are a twentieth of the range; a horizontal page a tenth, a vertical page the whole range.
int32_t NextCommunicationScroll(int32_t position, int32_t range, WORD code, WORD thumb, bool vertical) {
    const int32_t line = range / 20;
    const int32_t page = vertical ? range : range / 10;
    switch (code) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = thumb; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = range; break;
    default: break;
    }
    return std::clamp(position, 0, std::max(0, range));
}

void ScrollCommunicationDiagram(HWND window, CommunicationWindowState& s, bool vertical, WPARAM wParam) {
    CommunicationModel& m = s.model;
    int32_t& position = vertical ? m.scrollY : m.scrollX;
    const int32_t next = NextCommunicationScroll(position, vertical ? m.rangeY : m.rangeX, LOWORD(wParam),
                                                 HIWORD(wParam), vertical);
    if (next == position) return;
    position = next;
    SetScrollPos(window, vertical ? SB_VERT : SB_HORZ, position, TRUE);
    InvalidateCommunicationArea(window);
}

// The unit whose box is at the client point, or -1.
int32_t CommunicationUnitAt(const CommunicationModel& m, int32_t x, int32_t y) {
    const CommunicationSizes& s = m.sizes;
    if (s.cellWidth <= 0 || s.cellHeight <= 0) return -1;
    const int32_t column = (m.scrollX + x - s.originX) / s.cellWidth;
    const int32_t slot = (m.scrollY + y - kCommunicationToolBarHeight - s.originY) / s.cellHeight;
    for (size_t i = 0; i < m.units.size(); ++i) {
        const CommunicationUnit& u = m.units[i];
        if (u.height > 0 && u.column == column && slot >= u.slot && slot < u.slot + u.height)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void ChooseCommunicationUnitColour(HWND window, CommunicationUnit& unit) {
    static COLORREF custom[16] = {};
    CHOOSECOLORA cc{};
    cc.hwndOwner = window;
    cc.rgbResult = unit.colour;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN;
    if (!ChooseColorA(&cc)) return;
    unit.colour = cc.rgbResult;
    InvalidateCommunicationArea(window);
}

void StoreCommunicationInViewRecord(HWND window) {
    HWND child = GetParent(window);
    HGLOBAL record = child ? static_cast<HGLOBAL>(GetWindowLongA(child, 0)) : 0;
    if (auto* r = record ? static_cast<uint8_t*>(GlobalLock(record)) : nullptr) {
        bytes::store_u32(r, view_window_record::kFirstChild, static_cast<uint32_t>(window));
        GlobalUnlock(record);
    }
}

void RegisterResponseEntityTemplate() {
    static const DialogItem items[] = {
        {.id = kResponseCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 10, .y = 10, .cx = 150, .cy = 100},
        {.id = kResponseHiddenCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST, .x = 10, .y = 30, .cx = 150, .cy = 100},
        {.id = kResponseHiddenCombo2, .kind = "ComboBox", .style = CBS_DROPDOWNLIST, .x = 10, .y = 50, .cx = 150, .cy = 100},
        {.id = IDOK, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON, .x = 170, .y = 10, .cx = 50, .cy = 14},
        {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 170, .y = 28, .cx = 50, .cy = 14},
    };
    DialogTemplate dialog;
    dialog.caption = kResponseCaption;
    dialog.items = items;
    dialog.count = std::size(items);
    RegisterDialogTemplate(GetModuleHandleA(nullptr), kResponseTemplateName, dialog);
}

// Asks for the Response Entity and makes the choice current.
void ChooseResponseEntity(HWND diagram) {
    RegisterResponseEntityTemplate();
    const INT_PTR chosen = DialogBoxParamA(GetModuleHandleA(nullptr), kResponseTemplateName, diagram,
                                           ResponseEntityDlgProc, static_cast<LPARAM>(diagram));
    if (chosen <= 0) return;
    SendMessageA(diagram, communication_message::SetResponse, static_cast<WPARAM>(chosen - 1), 0);
    if (CommunicationWindowState* s = CommunicationStateOf(diagram); s && s->toolBar)
        InvalidateRect(s->toolBar, nullptr, TRUE);
}

LRESULT CommunicationToolBarWndProc(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        for (const CommunicationButton& b : kCommunicationButtons) {
            HWND button = CreateWindowExA(0, kCommunicationButtonClass, b.name, WS_CHILD | WS_VISIBLE, b.x, 0, 30, 30,
                                          strip, static_cast<HMENU>(b.id), 0, nullptr);
            if (button && MainFrameWindow()) SendMessageA(MainFrameWindow(), frame_msg::AddHoverTip, button, b.tip);
        }
        return 0;
    case WM_COMMAND: {
        HWND diagram = GetParent(strip);
        if (LOWORD(wParam) == kZoomOutButton) SendMessageA(diagram, communication_message::ZoomOut, 0, 0);
        if (LOWORD(wParam) == kZoomInButton) SendMessageA(diagram, communication_message::ZoomIn, 0, 0);
        if (LOWORD(wParam) == kUnitsButton) ChooseResponseEntity(diagram);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(strip, &ps);
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const int length = static_cast<int>(std::strlen(kResponseEntityText));
        TextOutA(dc, 110, 5, kResponseEntityText, length);
        const CommunicationModel* m = CommunicationModelOf(GetParent(strip));
        if (m && m->response >= 0 && static_cast<size_t>(m->response) < m->units.size()) {
            SIZE size{};
            GetTextExtentPoint32A(dc, kResponseEntityText, length, &size);
            const std::string& name = m->units[static_cast<size_t>(m->response)].name;
            TextOutA(dc, size.cx + 120, 5, name.c_str(), static_cast<int>(name.size()));
        }
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldFont);
        EndPaint(strip, &ps);
        return 0;
    }
    default: break;
    }
    return DefWindowProcA(strip, message, wParam, lParam);
}

void RegisterCommunicationToolBarClass() {
    WNDCLASSA wc{};
    if (GetClassInfoA(0, kCommunicationToolBarClass, &wc)) return;
    wc = WNDCLASSA{};
    wc.lpfnWndProc = CommunicationToolBarWndProc;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kCommunicationToolBarClass;
    RegisterClassA(&wc);
}

LRESULT CreateCommunicationWindow(HWND window, LPARAM lParam) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto* s = static_cast<CommunicationWindowState*>(create ? create->lpCreateParams : nullptr);
    if (!s) return -1;
    SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(s));
    RECT client{};
    GetClientRect(window, &client);
    s->toolBar = CreateWindowExA(0, kCommunicationToolBarClass, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0,
                                 client.right, kCommunicationToolBarHeight, window, 0, 0, nullptr);
    CommunicationModel& m = s->model;
    m.scrollX = m.scrollY = 0;
    if (GetSystemDefaultLCID() != kEnglishUnitedStates) {
        m.fontHeight = 32;
        m.fontWidth = 16;
    }
    ZoomCommunicationModel(m, kOpeningZoom);
    RecreateCommunicationFont(*s);
    SendMessageA(window, communication_message::SetResponse, 0, 0);
    StoreCommunicationInViewRecord(window);
    SetFocus(window);
    return 0;
}

void ZoomCommunicationWindow(HWND window, CommunicationWindowState& s, int32_t step) {
    if (!ZoomCommunicationModel(s.model, s.model.zoom + step)) return;
    RecreateCommunicationFont(s);
    s.model.scrollX = std::min(s.model.scrollX, s.model.rangeX);
    s.model.scrollY = std::min(s.model.scrollY, std::max(0, s.model.rangeY));
    SetCommunicationScrollRanges(window, s.model);
    InvalidateCommunicationArea(window);
}

}  // namespace

const CommunicationModel* CommunicationModelOf(HWND window) {
    if (!window || !IsWindow(window)) return nullptr;
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, kCommunicationClassName) != 0) return nullptr;
    const CommunicationWindowState* s = CommunicationStateOf(window);
    return s ? &s->model : nullptr;
}

INT_PTR ResponseEntityDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextA(dialog, kResponseCaption);
        ShowWindow(GetDlgItem(dialog, kResponseHiddenCombo), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, kResponseHiddenCombo2), SW_HIDE);
        if (const CommunicationModel* m = CommunicationModelOf(static_cast<HWND>(lParam))) {
            for (const CommunicationUnit& u : m->units)
                SendDlgItemMessageA(dialog, kResponseCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u.name.c_str()));
            SendDlgItemMessageA(dialog, kResponseCombo, CB_SETCURSEL, static_cast<WPARAM>(m->response), 0);
        }
        return TRUE;
    }
    case WM_CTLCOLORDLG: return static_cast<INT_PTR>(CommunicationLook().responseBackground);
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(dialog, &ps);
        DrawControlRangeFrames(dc, dialog, kResponseCombo, kResponseCombo, 0);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const LRESULT selection = SendDlgItemMessageA(dialog, kResponseCombo, CB_GETCURSEL, 0, 0);
            EndDialog(dialog, selection < 0 ? 0 : selection + 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

CommunicationPages CommunicationPrintPages(const CommunicationModel& m, int32_t screenWidth, int32_t screenHeight) {
    CommunicationPages p;
    p.pageWidth = screenHeight;
    p.pageHeight = screenWidth;
    auto pagesOver = [](int32_t range, int32_t page) { return page > 0 ? std::max(1, (range + page - 1) / page) : 1; };
    p.across = pagesOver(m.rangeX, p.pageWidth);
    p.down = pagesOver(m.rangeY, p.pageHeight);
    return p;
}

void PaintCommunicationPage(HDC dc, const CommunicationModel& m, const CommunicationPages& pages, int32_t page, bool acrossFirst,
                            HFONT font) {
    const int32_t n = std::max(1, page) - 1;
    const int32_t across = std::max(1, pages.across), down = std::max(1, pages.down);
    const int32_t column = acrossFirst ? n % across : n / down;
    const int32_t row = acrossFirst ? n / across : n % down;
    PaintCommunicationAt(dc, m, font, column * pages.pageWidth, row * pages.pageHeight);
}

void PaintCommunicationDiagram(HDC dc, const CommunicationModel& model) { PaintCommunicationWithFont(dc, model, 0); }

LRESULT CommunicationDiagramWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return CreateCommunicationWindow(window, lParam);
    CommunicationWindowState* s = CommunicationStateOf(window);
    if (!s) return DefWindowProcA(window, message, wParam, lParam);
    CommunicationModel& m = s->model;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        PaintCommunicationWithFont(dc, m, s->font);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_SIZE:
        if (s->toolBar) MoveWindow(s->toolBar, 0, 0, LOWORD(lParam), kCommunicationToolBarHeight, TRUE);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: ScrollCommunicationDiagram(window, *s, message == WM_VSCROLL, wParam); return 0;
    case communication_message::ZoomIn: ZoomCommunicationWindow(window, *s, 1); return 0;
    case communication_message::ZoomOut: ZoomCommunicationWindow(window, *s, -1); return 0;
    case communication_message::SetResponse: {
        const int32_t unit = static_cast<int32_t>(wParam);
        if (unit < 0 || static_cast<size_t>(unit) >= m.units.size()) return 0;
        LayOutCommunicationModel(m, unit);
        m.scrollX = std::min(m.scrollX, m.rangeX);
        m.scrollY = std::min(m.scrollY, std::max(0, m.rangeY));
        SetCommunicationScrollRanges(window, m);
        InvalidateCommunicationArea(window);
        if (s->toolBar) InvalidateRect(s->toolBar, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        const int32_t unit = CommunicationUnitAt(m, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        if (unit >= 0) ChooseCommunicationUnitColour(window, m.units[static_cast<size_t>(unit)]);
        else ChooseResponseEntity(window);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_CONTROL) SetWindowLongA(window, kCtrlDownValue, 1);
        else if (GetWindowLongA(window, kCtrlDownValue) != 0 && (wParam == VK_F4 || wParam == VK_F6))
            SendMessageA(GetParent(window), WM_SYSCOMMAND, wParam == VK_F4 ? SC_CLOSE : SC_NEXTWINDOW, 0);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_CONTROL) SetWindowLongA(window, kCtrlDownValue, 0);
        return 0;
    case WM_MDIACTIVATE:
        // The MDI child forwards its activation; coming back from a table view leaves its menus stale.
        if (static_cast<HWND>(lParam) == GetParent(window)) {
            SetFocus(window);
            RequestMenuState(menu_state::NoTableViewActive);
        }
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
            RECT parent{};
            GetClientRect(GetParent(window), &parent);
            MoveWindow(window, 0, 0, parent.right, parent.bottom, TRUE);
            return 0;
        }
        break;
    case communication_message::PrintMode0:
    case communication_message::PrintMode1:
        PrintCommunicationDiagram(*s, message == communication_message::PrintMode0 ? 0 : 1);
        return 0;
    case WM_DESTROY:
        if (s->font) DeleteObject(s->font);
        SetWindowLongPtrA(window, 0, 0);
        delete s;
        return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void SetResponseEntityBackground(HBRUSH brush) { CommunicationLook().responseBackground = brush; }

int32_t OpenCommunicationDiagram() {
    const int32_t status = RunRepoRequest(repo_op::LoadAndIndex, kBitmapLibraryTable, 0, 0, nullptr).status;
    if (status != 0) return status;
    auto* s = new CommunicationWindowState;
    BuildCommunicationModel(s->model);
    LayOutCommunicationModel(s->model, 0);
    RunRepoRequest(repo_op::Close, kBitmapLibraryTable, 0, 0, nullptr);
    RegisterCommunicationToolBarClass();
    HWND child = ViewMdiClient() ? CreateGeneralPurposeChild(ViewMdiClient(), kCommunicationViewKind) : 0;
    if (!child) {
        delete s;
        return 0;
    }
    SetWindowTextA(child, kCommunicationTitle);
    RECT client{};
    GetClientRect(child, &client);
    HWND diagram = CreateWindowExA(0, kCommunicationClassName, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0,
                                   client.right, client.bottom, child, 0, 0, s);
    if (!diagram) delete s;
    return 0;
}
