// The kit's drawing aids and the commands around them: turning and mirroring the selection, a
// polyline's contour, the object list, layers and grid dialogs, snapping to the grid, the zoom and
// layers bar, rulers and snap points.
#include "platform/formkit/form_view.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

POINT Turned(POINT p, double cx, double cy, int quarters) {
    const double dx = p.x - cx, dy = p.y - cy;
    // Screen y runs down: a clockwise quarter takes (dx, dy) to (-dy, dx).
    const double x = quarters > 0 ? cx - dy : cx + dy;
    const double y = quarters > 0 ? cy + dx : cy - dx;
    return POINT{static_cast<LONG>(x >= 0 ? x + 0.5 : x - 0.5), static_cast<LONG>(y >= 0 ? y + 0.5 : y - 0.5)};
}

RECT BoundsOf(const std::vector<POINT>& points) {
    RECT r{points.front().x, points.front().y, points.front().x, points.front().y};
    for (const POINT& p : points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

// ---- Dialogs: a template of labelled fields, a list, and OK / Cancel --------------------------------

constexpr int kDrawFirstField = 300;
constexpr int kDrawList = 299;

struct DrawDialogData {
    std::vector<std::string> texts;  // in: the fields' texts; out: what OK found in them
    std::vector<int> checks;         // the same for the check boxes (after the fields)
    std::vector<std::string> items;  // the list's lines, when there is a list
    int chosen = -1;                 // the list's line chosen at OK
};

INT_PTR CALLBACK DrawDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static DrawDialogData* data = nullptr;
    switch (message) {
    case WM_INITDIALOG:
        data = reinterpret_cast<DrawDialogData*>(lParam);
        for (size_t i = 0; i < data->texts.size(); ++i)
            SetDlgItemTextA(dialog, kDrawFirstField + static_cast<int>(i), data->texts[i].c_str());
        for (size_t i = 0; i < data->checks.size(); ++i)
            CheckDlgButton(dialog, kDrawFirstField + static_cast<int>(data->texts.size() + i), data->checks[i] ? BST_CHECKED : BST_UNCHECKED);
        for (const std::string& item : data->items)
            SendDlgItemMessageA(dialog, kDrawList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kDrawList && HIWORD(wParam) == LBN_DBLCLK)) {
            for (size_t i = 0; i < data->texts.size(); ++i) {
                char text[256] = {};
                GetDlgItemTextA(dialog, kDrawFirstField + static_cast<int>(i), text, sizeof text);
                data->texts[i] = text;
            }
            for (size_t i = 0; i < data->checks.size(); ++i)
                data->checks[i] = IsDlgButtonChecked(dialog, kDrawFirstField + static_cast<int>(data->texts.size() + i)) == BST_CHECKED;
            if (!data->items.empty()) data->chosen = static_cast<int>(SendDlgItemMessageA(dialog, kDrawList, LB_GETCURSEL, 0, 0));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Runs a dialog of `labels` (one edit field each), `checkLabels` (one check box each) and, with
// items, a list; TRUE at OK.
BOOL RunDrawDialog(HWND owner, const char* caption, const std::vector<std::string>& labels,
                   const std::vector<std::string>& checkLabels, DrawDialogData& data) {
    std::vector<DialogItem> items;
    if (!data.items.empty()) items.push_back(DialogItem{kDrawList, "ListBox", nullptr, LBS_NOTIFY | WS_VSCROLL | WS_BORDER, -1, -1, 0, 80});
    for (size_t i = 0; i < labels.size(); ++i) {
        items.push_back(DialogItem{0, "Static", labels[i].c_str(), SS_LEFT});
        items.push_back(DialogItem{kDrawFirstField + static_cast<int>(i), "Edit", "", ES_AUTOHSCROLL});
    }
    for (size_t i = 0; i < checkLabels.size(); ++i)
        items.push_back(DialogItem{kDrawFirstField + static_cast<int>(labels.size() + i), "Button", checkLabels[i].c_str(), BS_AUTOCHECKBOX});
    items.push_back(DialogItem{IDOK, "Button", "OK", BS_DEFPUSHBUTTON});
    items.push_back(DialogItem{IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON});
    DialogTemplate dialog;
    dialog.caption = caption;
    dialog.cx = 200;
    dialog.items = items.data();
    dialog.count = items.size();
    return DialogBoxIndirectParamA(0, &dialog, owner, DrawDialogProc, reinterpret_cast<LPARAM>(&data)) == IDOK;
}

bool ReadCount(const std::string& text, long least, long most, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || v < least || v > most) return false;
    *out = v;
    return true;
}

}  // namespace

// ---- Turning and mirroring ----------------------------------------------------------------------------

void CHyperRunView::RotateSelection(int quarters) {
    const std::vector<CHyperOb*> selection = Selection();
    if (selection.empty() || m_runMode || quarters == 0) return;
    CheckPoint();
    for (CHyperOb* object : selection) {
        const RECT r = object->GetRect();
        const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
        if (object->Shape() == ObShape::polyline && object->m_points.size() >= 2) {
            for (POINT& p : object->m_points) p = Turned(p, cx, cy, quarters);
            object->SetRect(BoundsOf(object->m_points));
        } else if (object->Shape() == ObShape::line) {
            // A line runs from its rectangle's first corner to its second.
            const POINT a = Turned(POINT{r.left, r.top}, cx, cy, quarters);
            const POINT b = Turned(POINT{r.right, r.bottom}, cx, cy, quarters);
            object->SetRect(RECT{a.x, a.y, b.x, b.y});
        } else {
            const LONG w = r.right - r.left, h = r.bottom - r.top;
            const LONG left = static_cast<LONG>(cx - h / 2.0), top = static_cast<LONG>(cy - w / 2.0);
            object->SetRect(RECT{left, top, left + h, top + w});
        }
        object->OnChangeRect();
    }
    Changed();
}

void CHyperRunView::FlipSelection() {
    const std::vector<CHyperOb*> selection = Selection();
    if (selection.empty() || m_runMode) return;
    CheckPoint();
    for (CHyperOb* object : selection) {
        const RECT r = object->GetRect();
        const LONG mirror = r.left + r.right;
        if (object->Shape() == ObShape::polyline) {
            for (POINT& p : object->m_points) p.x = mirror - p.x;
        } else if (object->Shape() == ObShape::line) {
            object->SetRect(RECT{r.right, r.top, r.left, r.bottom});
        }
        object->OnChangeRect();
    }
    Changed();
}

// ---- Contours -------------------------------------------------------------------------------------

void CHyperRunView::EditContour() {
    CHyperOb* selected = Selected();
    if (m_runMode || !selected || selected->Shape() != ObShape::polyline) return;
    m_contour = m_contour == selected ? nullptr : selected;
    m_contourPoint = -1;
    Repaint();
}

void CHyperRunView::CloseContour() {
    CHyperOb* polyline = m_contour ? m_contour : Selected();
    if (m_runMode || !polyline || polyline->Shape() != ObShape::polyline || polyline->m_points.size() < 2) return;
    const POINT first = polyline->m_points.front(), last = polyline->m_points.back();
    m_contour = nullptr;
    if (first.x == last.x && first.y == last.y) {
        Repaint();
        return;
    }
    CheckPoint();
    polyline->m_points.push_back(first);
    Changed();
}

// ---- Layers and grid ----------------------------------------------------------------------------------

BOOL CHyperRunView::IsShown(const CHyperOb* object) const {
    if (m_runMode || m_hiddenLayers.empty()) return TRUE;
    const LONG layer = const_cast<CHyperOb*>(object)->GroupInfo()->layer;
    return !IsLayerHidden(layer);
}

BOOL CHyperRunView::IsLayerHidden(LONG layer) const {
    return std::find(m_hiddenLayers.begin(), m_hiddenLayers.end(), layer) != m_hiddenLayers.end();
}

void CHyperRunView::SetLayerHidden(LONG layer, BOOL hidden) {
    m_hiddenLayers.erase(std::remove(m_hiddenLayers.begin(), m_hiddenLayers.end(), layer), m_hiddenLayers.end());
    if (hidden) m_hiddenLayers.push_back(layer);
    // A hidden object cannot stay selected.
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(), [this](CHyperOb* o) { return !IsShown(o); }),
                      m_selection.end());
    Repaint();
}

void CHyperRunView::SetGrid(int x, int y) {
    m_gridX = std::clamp(x, 2, 200);
    m_gridY = std::clamp(y, 2, 200);
    Repaint();
}

POINT CHyperRunView::Snapped(POINT at) const {
    if (!m_snapToGrid) return at;
    const auto snap = [](LONG v, int step) { return static_cast<LONG>(((v >= 0 ? v + step / 2 : v - step / 2) / step) * step); };
    return POINT{snap(at.x, m_gridX), snap(at.y, m_gridY)};
}

BOOL CHyperRunView::ShowObjectList() {
    if (m_runMode || m_objects.empty()) return FALSE;
    DrawDialogData data;
    std::vector<CHyperOb*> listed;
    for (CHyperOb* object : m_objects)
        if (IsShown(object)) {
            data.items.emplace_back(static_cast<const char*>(object->GetCode()));
            listed.push_back(object);
        }
    if (!RunDrawDialog(GetSafeHwnd(), "Objects", {}, {}, data)) return FALSE;
    if (data.chosen < 0 || data.chosen >= static_cast<int>(listed.size())) return FALSE;
    Select(listed[static_cast<size_t>(data.chosen)]);
    Repaint();
    return TRUE;
}

BOOL CHyperRunView::EditLayers() {
    if (m_runMode) return FALSE;
    const std::vector<CHyperOb*> selection = Selection();
    DrawDialogData data;
    std::string hidden;
    for (LONG layer : m_hiddenLayers) hidden += (hidden.empty() ? "" : ",") + std::to_string(layer);
    data.texts = {selection.empty() ? "" : std::to_string(selection.front()->GroupInfo()->layer), hidden};
    if (!RunDrawDialog(GetSafeHwnd(), "Layers", {"Layer of the selection", "Hidden layers"}, {}, data)) return FALSE;
    long layer = 0;
    if (!selection.empty() && !data.texts[0].empty()) {
        if (!ReadCount(data.texts[0], 0, 99, &layer)) {
            MessageBoxA(GetSafeHwnd(), "A layer is a number from 0 to 99.", "Layers", MB_OK | MB_ICONWARNING);
            return FALSE;
        }
        CheckPoint();
        for (CHyperOb* object : selection) object->GroupInfo()->layer = layer;
        if (GetDocument()) GetDocument()->SetModifiedFlag(TRUE);
    }
    std::vector<LONG> hiddenLayers;
    std::string list = data.texts[1];
    for (size_t at = 0; at <= list.size();) {
        const size_t comma = list.find(',', at);
        std::string part = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        if (!part.empty()) {
            if (!ReadCount(part, 0, 99, &layer)) {
                MessageBoxA(GetSafeHwnd(), "A layer is a number from 0 to 99.", "Layers", MB_OK | MB_ICONWARNING);
                return FALSE;
            }
            hiddenLayers.push_back(layer);
        }
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    m_hiddenLayers.clear();
    for (LONG hide : hiddenLayers) SetLayerHidden(hide, TRUE);
    Repaint();
    return TRUE;
}

BOOL CHyperRunView::EditGridSettings() {
    if (m_runMode) return FALSE;
    DrawDialogData data;
    data.texts = {std::to_string(m_gridX), std::to_string(m_gridY)};
    data.checks = {m_snapToGrid ? 1 : 0, m_showSnapPoints ? 1 : 0};
    if (!RunDrawDialog(GetSafeHwnd(), "Grid Settings", {"Horizontal spacing", "Vertical spacing"},
                       {"Snap to grid", "Show snap points"}, data))
        return FALSE;
    long x = 0, y = 0;
    if (!ReadCount(data.texts[0], 2, 200, &x) || !ReadCount(data.texts[1], 2, 200, &y)) {
        MessageBoxA(GetSafeHwnd(), "The grid's spacing is a number of pixels from 2 to 200.", "Grid Settings", MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    SetGrid(static_cast<int>(x), static_cast<int>(y));
    m_snapToGrid = data.checks[0] != 0;
    m_showSnapPoints = data.checks[1] != 0;
    Repaint();
    return TRUE;
}

// ---- Rulers, snap points and the zoom and layers bar ---------------------------------------------

namespace {
// The width of a text of the zoom and layers bar in the bar's font.
LONG ZoomBarTextWidth(HWND window, const std::string& text) {
    HDC dc = ::GetDC(window);
    const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return size.cx;
}
constexpr LONG kZoomBarTextLeft = 6;  // where "Zoom n%" begins
constexpr LONG kZoomBarGap = 8;       // between a text and the box beside it
constexpr LONG kZoomBarPadding = 10;  // a box's width beyond its text
}  // namespace

// Each box as wide as its text needs, the texts beside them measured too, so that none runs into a
// box at any zoom.
std::vector<std::pair<RECT, LONG>> CHyperRunView::ZoomBarBoxes() const {
    std::vector<std::pair<RECT, LONG>> boxes;
    RECT client{0, 0, 0, 0};
    const HWND window = GetSafeHwnd();
    if (window) ::GetClientRect(window, &client);
    const LONG top = client.bottom - kZoomBarHeight + 3, bottom = client.bottom - 3;
    LONG x = kZoomBarTextLeft + ZoomBarTextWidth(window, "Zoom 400%") + kZoomBarGap;
    for (const char* label : {"-", "+", "100%"}) {
        const LONG width = std::max<LONG>(20, ZoomBarTextWidth(window, label) + kZoomBarPadding);
        boxes.emplace_back(RECT{x, top, x + width, bottom}, -1);
        x += width + 4;
    }
    x += kZoomBarGap + ZoomBarTextWidth(window, "Layers") + kZoomBarGap;
    std::vector<LONG> layers;
    for (CHyperOb* object : m_objects) layers.push_back(object->GroupInfo()->layer);
    for (LONG layer : m_hiddenLayers) layers.push_back(layer);
    std::sort(layers.begin(), layers.end());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    for (LONG layer : layers) {
        const LONG width = std::max<LONG>(22, ZoomBarTextWidth(window, std::to_string(layer)) + kZoomBarPadding);
        boxes.emplace_back(RECT{x, top, x + width, bottom}, layer);
        x += width + 4;
    }
    return boxes;
}

BOOL CHyperRunView::ZoomBarClick(POINT client) {
    if (!m_showZoomBar || m_runMode) return FALSE;
    RECT area{0, 0, 0, 0};
    if (GetSafeHwnd()) ::GetClientRect(GetSafeHwnd(), &area);
    if (client.y < area.bottom - kZoomBarHeight) return FALSE;
    const std::vector<std::pair<RECT, LONG>> boxes = ZoomBarBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        const RECT& r = boxes[i].first;
        if (client.x < r.left || client.x >= r.right || client.y < r.top || client.y >= r.bottom) continue;
        if (i == 0) SendMessage(WM_COMMAND, formkit_id::ZoomOut, 0);
        else if (i == 1) SendMessage(WM_COMMAND, formkit_id::ZoomIn, 0);
        else if (i == 2) SetZoom(100);
        else SetLayerHidden(boxes[i].second, !IsLayerHidden(boxes[i].second));
        break;
    }
    return TRUE;  // the bar takes every click on it
}

void CHyperRunView::PaintViewAids(HDC dc, const RECT& client) {
    if (m_runMode) return;
    if (m_showSnapPoints)
        for (LONG y = 0; y < client.bottom; y += m_gridY)
            for (LONG x = 0; x < client.right; x += m_gridX) SetPixel(dc, x, y, RGB(0, 0, 0));
    const auto text = [dc](LONG x, LONG y, const std::string& s) { TextOutA(dc, x, y, s.c_str(), static_cast<int>(s.size())); };
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    HBRUSH face = CreateSolidBrush(RGB(212, 208, 200));
    if (m_showRulers) {
        RECT top{0, 0, client.right, kRulerSize}, left{0, 0, kRulerSize, client.bottom};
        FillRect(dc, &top, face);
        FillRect(dc, &left, face);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        // A tick every 10 form pixels, longer every 50, numbered every 100.
        for (LONG v = 0; v * m_zoom / 100 < std::max(client.right, client.bottom); v += 10) {
            const LONG at = v * m_zoom / 100;
            const LONG length = v % 50 == 0 ? 8 : 4;
            MoveToEx(dc, at, kRulerSize - length, nullptr);
            LineTo(dc, at, kRulerSize);
            MoveToEx(dc, kRulerSize - length, at, nullptr);
            LineTo(dc, kRulerSize, at);
            if (v % 100 == 0 && v > 0) text(at + 2, 0, std::to_string(v));
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    if (m_showZoomBar) {
        RECT bar{0, client.bottom - kZoomBarHeight, client.right, client.bottom};
        FillRect(dc, &bar, face);
        const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        char zoom[32];
        std::snprintf(zoom, sizeof zoom, "Zoom %d%%", m_zoom);
        text(kZoomBarTextLeft, bar.top + 4, zoom);
        const std::vector<std::pair<RECT, LONG>> boxes = ZoomBarBoxes();
        const char* const labels[] = {"-", "+", "100%"};
        for (size_t i = 0; i < boxes.size(); ++i) {
            const RECT& r = boxes[i].first;
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
            const std::string label = i < 3 ? labels[i] : std::to_string(boxes[i].second);
            text(r.left + kZoomBarPadding / 2, r.top + 2, label);
            if (i >= 3 && IsLayerHidden(boxes[i].second)) {
                // A hidden layer's box is crossed out.
                MoveToEx(dc, r.left, r.top, nullptr);
                LineTo(dc, r.right, r.bottom);
            }
        }
        if (boxes.size() > 3)
            text(boxes[3].first.left - kZoomBarGap - ZoomBarTextWidth(GetSafeHwnd(), "Layers"), bar.top + 4, "Layers");
        SelectObject(dc, oldFont);
    }
    DeleteObject(face);
}

// ---- Commands ----------------------------------------------------------------------------------------

void CHyperRunView::RegisterDrawingCommands() {
    namespace id = formkit_id;
    const auto editing = [this](CCmdUI* ui) { ui->Enable(!m_runMode && !Selection().empty()); };
    const auto polyline = [this](CCmdUI* ui) {
        ui->Enable(!m_runMode && Selected() && Selected()->Shape() == ObShape::polyline);
    };
    MapCommand(id::RotateLeft, [this] { RotateSelection(-1); });
    MapCommand(id::RotateRight, [this] { RotateSelection(1); });
    MapCommand(id::Flip, [this] { FlipSelection(); });
    for (UINT command : {id::RotateLeft, id::RotateRight, id::Flip}) MapUpdateCommandUI(command, editing);
    MapCommand(id::EditContour, [this] { EditContour(); });
    MapUpdateCommandUI(id::EditContour, [this, polyline](CCmdUI* ui) {
        polyline(ui);
        ui->SetCheck(m_contour && m_contour == Selected() ? 1 : 0);
    });
    MapCommand(id::CloseContour, [this] { CloseContour(); });
    MapUpdateCommandUI(id::CloseContour, polyline);
    MapCommand(id::ObjectList, [this] { ShowObjectList(); });
    MapUpdateCommandUI(id::ObjectList, [this](CCmdUI* ui) { ui->Enable(!m_runMode && !m_objects.empty()); });
    MapCommand(id::Layers, [this] { EditLayers(); });
    MapCommand(id::GridSettings, [this] { EditGridSettings(); });
    for (UINT command : {id::Layers, id::GridSettings})
        MapUpdateCommandUI(command, [this](CCmdUI* ui) { ui->Enable(!m_runMode); });
    const auto toggle = [this](UINT command, BOOL CHyperRunView::*flag) {
        MapCommand(command, [this, flag] {
            this->*flag = !(this->*flag);
            Repaint();
        });
        MapUpdateCommandUI(command, [this, flag](CCmdUI* ui) {
            ui->Enable(!m_runMode);
            ui->SetCheck(this->*flag ? 1 : 0);
        });
    };
    toggle(id::ZoomLayersBar, &CHyperRunView::m_showZoomBar);
    toggle(id::RulerBars, &CHyperRunView::m_showRulers);
    toggle(id::SnapPoints, &CHyperRunView::m_showSnapPoints);
    toggle(id::SnapToGrid, &CHyperRunView::m_snapToGrid);
    MapCommand(id::CancelTool, [this] {
        m_tool = id::Select;
        m_contour = nullptr;
        m_selection.clear();
        Repaint();
    });
    MapCommand(id::EditObject, [this] { EditProperties(); });
    MapUpdateCommandUI(id::EditObject, [this](CCmdUI* ui) { ui->Enable(!m_runMode); });
}
