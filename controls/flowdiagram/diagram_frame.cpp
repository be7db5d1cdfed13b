// The frame: its creation (view, then the three standard bars), the arrangement of its bars, the
// view's rectangle beside the band-title column and the rulers, command routing through the view,
// and the bars' tips.
#include "controls/flowdiagram/diagram_frame.h"

#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/main_view.h"
#include "platform/mfc/ui/winapp.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/memory.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CFrame, CFrameWnd)

CFrame::CFrame() {
    m_creationContext = new CCreateContext;
    m_creationContext->m_pNewViewClass = RUNTIME_CLASS(CMainView);
    MapCommand(frame_command::kBirdsEye, [this] { ToggleBirdsEye(); });
}

CFrame::~CFrame() {
    delete m_creationContext;
    FreeFontTable();
}

CQz_FlowCtrl* CFrame::Control() const { return m_hWnd ? CQz_FlowCtrl::FromHandle(::GetParent(m_hWnd)) : nullptr; }

int CFrame::OnCreate(CREATESTRUCT* cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!OnCreateClient(cs, m_creationContext)) return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    CreateShapeStyleBar();
    CreateDiagramViewBar();
    CreateFormattingBar();
    ArrangeBars();
    ShowWindow(SW_SHOW);
    UpdateWindow();
    ShowZoom(m_view ? m_view->m_gridWidth : 100);
    return 0;
}

BOOL CFrame::OnCreateClient(CREATESTRUCT*, CCreateContext* context) {
    if (m_view) return TRUE;
    CWnd* view = CreateView(context ? context : m_creationContext, kViewId);
    if (!view) return FALSE;
    m_view = static_cast<CMainView*>(view);
    SetActiveView(m_view, FALSE);
    return TRUE;
}

HWND CFrame::PaneWindow() const { return m_view ? m_view->m_hWnd : 0; }

BOOL CFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
    if (m_view && m_view->OnCmdMsg(id, code, extra, info)) {
        if (code == CN_COMMAND && !info) OnUpdateControlBars();
        return TRUE;
    }
    return CFrameWnd::OnCmdMsg(id, code, extra, info);
}

// ---- Layout --------------------------------------------------------------------------------------

int CFrame::BandColumnWidth() const {
    if (!m_template) return 0;
    const records::RecordView bands = m_template->Bands();
    return bands.get(band_settings::enabled) ? bands.get(band_settings::titleWidth) : 0;
}

void CFrame::RecalcLayout(BOOL notify) {
    CFrameWnd::RecalcLayout(notify);
    if (!m_view || !m_view->m_hWnd) return;
    CRect view;
    m_view->GetWindowRect(&view);
    ScreenToClient(&view);
    view.left += BandColumnWidth();
    if (m_rulers) {
        if (m_rulers->m_verticalShown) view.left += m_rulers->m_thickness;
        if (m_rulers->m_horizontalShown) view.top += m_rulers->m_thickness;
    }
    if (view.right < view.left) view.right = view.left;
    if (view.bottom < view.top) view.bottom = view.top;
    m_view->MoveWindow(view, FALSE);
    if (m_rulers) m_rulers->Reposition(view);
    m_view->UpdateWindow();
}

void CFrame::ArrangeBars() {
    CControlBar* row[3];
    int count = 0;
    if (m_shapeStyleShown) row[count++] = &m_shapeStyleBar;
    if (m_shapeStyleShown) {
        if (m_diagramViewShown) row[count++] = &m_diagramViewBar;
        if (m_formattingShown) row[count++] = &m_formattingBar;
    } else {
        if (m_formattingShown) row[count++] = &m_formattingBar;
        if (m_diagramViewShown) row[count++] = &m_diagramViewBar;
    }
    if (count > 0) DockControlBar(row[0], CBRS_ALIGN_TOP, nullptr);
    for (int i = 1; i < count; ++i) DockBarRightOf(row[i], row[i - 1]);
    RecalcLayout(TRUE);
}

void CFrame::DockBarRightOf(CControlBar* bar, CControlBar* reference) {
    RecalcLayout(TRUE);
    CRect rect;
    reference->GetWindowRect(&rect);
    const int width = rect.Width();
    rect.left += width - 2;
    rect.right += width - 2;
    const DWORD style = reference->GetBarStyle();
    DWORD side = CBRS_ALIGN_TOP;
    for (DWORD candidate : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT}) {
        if (style & candidate) {
            side = candidate;
            break;
        }
    }
    DockControlBar(bar, side, &rect);
}

void CFrame::ShowBar(int bar, BOOL show) {
    CControlBar* target = nullptr;
    BOOL* shown = nullptr;
    switch (bar) {
    case kConstructionBar: target = &m_constructionBar, shown = &m_constructionShown; break;
    case kShapeStyleBar: target = &m_shapeStyleBar, shown = &m_shapeStyleShown; break;
    case kFormattingBar: target = &m_formattingBar, shown = &m_formattingShown; break;
    case kDiagramViewBar: target = &m_diagramViewBar, shown = &m_diagramViewShown; break;
    default: break;
    }
    if (target) {
        if (target->m_hWnd) ShowControlBar(target, show, TRUE);
        *shown = show ? 1 : 0;
    }
    ArrangeBars();
}

BOOL CFrame::IsBarShown(int bar) const {
    switch (bar) {
    case kConstructionBar: return m_constructionShown;
    case kShapeStyleBar: return m_shapeStyleShown;
    case kFormattingBar: return m_formattingShown;
    case kDiagramViewBar: return m_diagramViewShown;
    default: return FALSE;
    }
}

void CFrame::CheckCurrentTool() {
    if (!m_constructionBar.m_hWnd) return;
    for (int i = 0; i < m_constructionBar.GetCount(); ++i) {
        const UINT id = m_constructionBar.GetItemID(i);
        if (id != ID_SEPARATOR) m_constructionBar.SendMessage(TB_CHECKBUTTON, id, MAKELPARAM(0, 0));
    }
    if (m_view && m_view->m_currentTool != 0)
        m_constructionBar.SendMessage(TB_CHECKBUTTON, static_cast<WPARAM>(m_view->m_currentTool), MAKELPARAM(1, 0));
}

void CFrame::ViewScrolled(int bar, int position) {
    if (bar == 1 && BandColumnWidth() > 0) {
        CRect client;
        GetClientRect(&client);
        client.right = client.left + BandColumnWidth() + 1;
        InvalidateRect(m_hWnd, &client, TRUE);
    }
    if (m_rulers) m_rulers->Scrolled(bar, position);
}

void CFrame::CloseBirdsEye() {
    CZoomWnd* window = m_birdsEye;
    m_birdsEye = nullptr;
    if (!window) return;
    if (window->m_hWnd) window->DestroyWindow();  // it deletes itself once its window is gone
    else delete window;
}

// ---- Messages ------------------------------------------------------------------------------------

BOOL CFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_PAINT:
        OnPaint();
        *result = 0;
        return TRUE;
    case WM_ERASEBKGND: *result = TRUE; return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); *result = 0; return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); *result = 0; return TRUE;
    case WM_LBUTTONUP: OnLButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); *result = 0; return TRUE;
    case WM_NOTIFY:
        if (auto* header = reinterpret_cast<NMHDR*>(lParam); header && header->code == TTN_GETDISPINFOA &&
                                                              OnToolTipText(header)) {
            *result = 0;
            return TRUE;
        }
        break;
    case WM_DESTROY:
        // The control forgets its frame while the frame still knows its parent.
        if (CQz_FlowCtrl* control = Control(); control && control->m_frame == this) control->m_frame = nullptr;
        CloseBirdsEye();
        if (m_rulers) {
            m_rulers->CleanUp();
            delete m_rulers;
            m_rulers = nullptr;
        }
        break;
    default: break;
    }
    return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

namespace {

// The status text and the tip of each command of the bars, split at the line feed.
struct CommandText {
    UINT command;
    const char* text;
};
constexpr CommandText kCommandTexts[] = {
    {frame_command::kFontList, "Change text font\nChange Font"},
    {frame_command::kSizeList, "Change Font Size\nFont Size"},
    {frame_command::kAlignLeft, "Left text alignment\nLeft Text"},
    {frame_command::kAlignCentre, "Center text alignment\nCenter Text"},
    {frame_command::kAlignRight, "Right Text Alignment\nRight Text"},
    {frame_command::kBold, "Use Bold Face\nBold"},
    {frame_command::kItalic, "Use Italic Face\nItalic"},
    {frame_command::kUnderline, "Use Underline Face\nUnderline"},
    {frame_command::kPatternBackColourList, "Change Pattern Back Color\nPattern Back Color"},
    {frame_command::kPatternList, "Change Shape Pattern\nShape Pattern"},
    {frame_command::kShapeColourList, "Change Shape Color\nShape Color"},
    {frame_command::kLineStyleList, "Change Line Style\nLine Style"},
    {frame_command::kLineColour, "Change Line Color\nLine Color"},
    {frame_command::kShadow, "Make Shadow For Selected Shape\nShadow"},
    {frame_command::kProperties, "Display Item Properties\nProprties"},
    {frame_command::kBirdsEye, "Enable or Disable Bird's Eye View\nToggle Bird's Eye View"},
    {frame_command::kGrid, "Enable or Disable Grid Lines\nToggel Grid"},
    {frame_command::kEnlarge, "Enlarge Scale\nEnlarge"},
    {frame_command::kReduce, "Reduce Scale\nReduce"},
    {frame_command::kPointer, "Select and move objects\nSelect"},
};

}  // namespace

const char* CommandTextOf(UINT command) {
    for (const CommandText& c : kCommandTexts)
        if (c.command == command) return c.text;
    return nullptr;
}

BOOL CFrame::OnToolTipText(NMHDR* header) {
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    const UINT command = static_cast<UINT>(header->idFrom);
    std::string tip;
    if (const char* text = CommandTextOf(command)) {
        const char* lineFeed = std::strchr(text, '\n');
        tip = lineFeed ? lineFeed + 1 : text;
    } else if (command >= 500 && command < 600 && m_template) {
        // A shape's button shows the shape's name.
        for (const ShapeDefinition& d : m_template->shapes) {
            if (d.commandId != command) continue;
            tip = d.name.str();
            break;
        }
        while (!tip.empty() && tip.back() == ' ') tip.pop_back();
    }
    if (tip.empty()) return FALSE;
    std::strncpy(info->szText, tip.c_str(), sizeof info->szText - 1);
    info->lpszText = info->szText;
    return TRUE;
}
