// The view's side of in-place editing: opening the editor over a text (the text is cleared under it
// while it is open), the Formatting bar's commands while it is open, and the end of the edit, when
// the editor's window goes: the host may refuse the new text (the old one then stays), the style
// goes into the text either way, and the change becomes one undo step.
#include "controls/flowdiagram/main_view.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/edit_box.h"
#include "controls/flowdiagram/flow_control.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>

namespace {

DWORD alignmentStyle(uint16_t alignment) {
    return alignment == 1 ? ES_CENTER : alignment == 2 ? ES_RIGHT : 0;
}

}  // namespace

void CMainView::OpenEditorOn(CNode* node, uint16_t index, RECT where) {
    NodeText& entry = node->m_texts[index];
    auto* editor = new EditBox;
    editor->m_font = entry.font;
    editor->m_font.lfEscapement = editor->m_font.lfOrientation = 0;
    editor->m_colour = entry.color;
    editor->m_alignment = entry.align;
    editor->m_zoom = m_gridWidth;
    OffsetRect(&where, -m_scrollX, -m_scrollY);
    const DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | alignmentStyle(entry.align);
    if (!editor->CreateEditor(style, where, this, kEditorId)) {
        delete editor;
        return;
    }
    m_editor = editor;
    m_editedId = node->m_id;
    m_editedText = index;
    m_textBeforeEdit = entry;
    editor->SetFocus();
    editor->SetWindowText(entry.text);
    editor->FitToText();
    RECT old = entry.rect;
    entry.text = "";
    SetRectEmpty(&entry.rect);
    InflateRect(&old, 5, 5);
    OffsetRect(&old, -m_scrollX, -m_scrollY);
    InvalidateRect(m_hWnd, &old, TRUE);
    ShowSelectionStyle();
}

void CMainView::BeginTextEdit(uint16_t textIndex) {
    CNode* node = m_selectedNode;
    if (!node || m_editor || textIndex >= kNodeTextCount) return;
    OpenEditorOn(node, textIndex, node->m_texts[textIndex].rect);
}

void CMainView::OpenTextEditor(CNode* node, int field) {
    if (!node || field < 0 || field >= node->m_textCount || field >= kNodeTextCount || m_editor) return;
    if (m_gridWidth != 100) {
        const uint16_t id = node->m_id;
        SetZoom(100, FALSE);
        if (!(node = FindNode(id))) return;
    }
    const RECT& r = node->m_texts[field].rect;
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    CRect client;
    GetClientRect(&client);
    // The field's centre into view.
    const auto bring = [](int centreAt, int position, int extent) {
        return centreAt < position || centreAt >= position + extent ? std::max(0, centreAt - extent / 2) : position;
    };
    const int x = bring(centre.x, m_scrollX, client.Width()), y = bring(centre.y, m_scrollY, client.Height());
    if (x != m_scrollX || y != m_scrollY) {
        m_scrollX = x;
        m_scrollY = y;
        SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
        SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
        Invalidate(TRUE);
    }
    StartTextEdit(node, static_cast<uint16_t>(field));
    if (m_editor) m_editor->SetSel(0, -1);
}

void CMainView::StartTextEdit(CNode* node, uint16_t index) {
    if (!node || index >= kNodeTextCount || (m_editor && m_editor->m_hWnd)) return;
    const uint16_t id = node->m_id;
    // Texts are edited at 100 per cent.
    if (m_gridWidth != 100) SetZoom(100, FALSE);
    node = FindNode(id);
    if (!node) return;
    if (m_selectedNode && m_selectedNode != node) InvalidateNode(m_selectedNode);
    m_selectedId = id;
    m_selectedNode = node;
    m_selectedText = index;
    m_handles.clear();
    m_handleCodes.clear();
    if (CFrame* frame = Frame()) frame->ShowZoom(m_gridWidth);
    OpenEditorOn(node, index, node->m_texts[index].rect);
}

void CMainView::EndTextEdit() {
    EditBox* editor = m_editor;
    if (!editor) return;
    CQz_FlowCtrl* control = Control();
    CNode* node = m_editedId ? FindNode(m_editedId) : nullptr;
    if (!node || !control) {
        m_editor = nullptr;
        m_editedId = 0;
        ShowSelectionStyle();
        return;
    }
    const uint16_t index = m_editedText;
    const uint16_t id = node->m_id;
    // The host is asked with the text as it was before the edit in place.
    node->m_texts[index].text = m_textBeforeEdit.text;
    CString text;
    editor->GetWindowText(text);
    const BOOL allowed = control->FireNodeTextBeingChange(node, static_cast<int16_t>(index), &text);
    node = FindNode(id);  // the host may have taken it away while it was asked
    RECT former{0, 0, 0, 0};
    if (editor->m_hWnd) {
        editor->GetWindowRect(&former);
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&former.left));
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&former.right));
    }
    m_editor = nullptr;
    m_editedId = 0;
    if (node) {
        NodeText& edited = node->m_texts[index];
        // A refused text keeps the one it had before the edit, or what the host wrote into it while
        // it was asked; the style goes in either way.
        if (allowed) edited.text = text;
        edited.color = editor->m_colour;
        edited.font = editor->m_font;
        edited.align = editor->m_alignment;
        edited.rect = m_textBeforeEdit.rect;
        if (node->m_kind == shape_kind::kClass && index == 0) node->m_name = edited.text;
        const ShapeKindFlags kind = node->m_kind;
        const bool wholeObject = kind == shape_kind::kNoteLike || kind == shape_kind::kNote || kind == shape_kind::kListA ||
                                 kind == shape_kind::kListB || kind == shape_kind::kClass ||
                                 (kind == shape_kind::kListC && index == 0);
        if (kind == shape_kind::kTextField) {
            RECT field = former;
            OffsetRect(&field, m_scrollX, m_scrollY);
            if (!IsRectEmpty(&field)) node->m_rect = field;
            node->LayoutText(index, m_gridWidth, nullptr);
            InvalidateDiagramRect(node->m_rect, 2);
        } else if (wholeObject) {
            std::vector<uint16_t> incoming, outgoing;
            GetLinksOf(node, &incoming, &outgoing);
            HRGN region = NodeRegion(node);
            for (int i = 0; i < node->m_textCount && i < kNodeTextCount; ++i) node->LayoutText(i, m_gridWidth, nullptr);
            for (uint16_t linkId : incoming)
                if (CNode* link = FindNode(linkId)) {
                    AddRegion(region, link);
                    link->PlaceLinkEnds(FindNode(link->m_fromId), node);
                    AddRegion(region, link);
                }
            for (uint16_t linkId : outgoing)
                if (CNode* link = FindNode(linkId)) {
                    AddRegion(region, link);
                    link->PlaceLinkEnds(node, FindNode(link->m_toId));
                    AddRegion(region, link);
                }
            AddRegion(region, node);
            InvalidateRegion(region);
        } else {
            node->LayoutText(index, m_gridWidth, nullptr);
            InvalidateDiagramRect(edited.rect, 2);
        }
        m_history.RecordText(m_textBeforeEdit, edited, id, index, this);
    }
    InflateRect(&former, 2, 2);
    InvalidateRect(m_hWnd, &former, TRUE);
    ShowSelectionStyle();
}

BOOL CMainView::ChangeEditorStyle(UINT command) {
    EditBox* editor = m_editor;
    CFrame* frame = Frame();
    if (!editor || !editor->m_hWnd) return FALSE;
    switch (command) {
    case frame_command::kBold:
        editor->m_font.lfWeight = editor->m_font.lfWeight < FW_BOLD ? FW_BOLD : FW_NORMAL;
        editor->SetEditFont(nullptr);
        break;
    case frame_command::kItalic:
        editor->m_font.lfItalic = !editor->m_font.lfItalic;
        editor->SetEditFont(nullptr);
        break;
    case frame_command::kUnderline:
        editor->m_font.lfUnderline = !editor->m_font.lfUnderline;
        editor->SetEditFont(nullptr);
        break;
    case frame_command::kNextTextColour: editor->NextColour(); break;
    case frame_command::kFontList:
    case frame_command::kSizeList: {
        LOGFONTA chosen;
        int size = 0;
        if (frame && frame->GetChosenFont(&chosen)) editor->SetEditFont(&chosen);
        if (frame && frame->GetChosenSize(&size)) editor->SetEditSize(size);
        break;
    }
    default: return FALSE;
    }
    return TRUE;
}
