// The "msctls_statusbar32" class: a bar along the bottom (CCS_TOP: top) of its parent, split into
// parts by their right edges, each with a text and a border type; in simple mode one part across
// the bar. It places itself when created and whenever it gets WM_SIZE (the parent forwards its own).
#include "comctl/commctrl_bars_internal.h"

#include <algorithm>

namespace win32 {

namespace {

// Lays out a status bar and stores its texts in a state object that lives from WM_NCCREATE to
// WM_NCDESTROY. WM_CREATE and WM_SIZE place the bar against its parent, while the SB_ messages
// edit the parts or read them back. Part rectangles are not stored but computed from the right
// edges and the current client width on request, so a resize needs no update of the parts.
constexpr int kDefaultHeight = 22;
constexpr int kMaxParts = 256;

struct Part {
    std::string text;
    WORD type = 0;  // SBT_ bits
};

struct StatusState : ControlState {
    // A negative edge means the part runs to the right end of the bar. This list and parts start
    // with one entry each and are resized together in setParts.
    std::vector<int> rights{-1};
    std::vector<Part> parts{Part{}};
    bool simple = false;
    Part simplePart;
    int minHeight = 0;
    // Set around SetWindowPos, because resizing can send WM_SIZE back to this window and enter
    // placeStatusBar again.
    bool placing = false;
};

StatusState* statusState(HWND hwnd) { return StateAs<StatusState>(hwnd); }

void placeStatusBar(HWND hwnd, StatusState* s) {
    DWORD style = StyleOf(hwnd);
    HWND parent = GetParent(hwnd);
    if ((style & CCS_NORESIZE) || !parent || s->placing) return;
    RECT client, own;
    GetClientRect(parent, &client);
    GetWindowRect(hwnd, &own);
    // A minimum of 30 gives a bar 34 high; a minimum of 10 gives 14, so the default 22 wins.
    int height = std::max(kDefaultHeight, s->minHeight + 4);
    // The window's present top, converted to parent coordinates, is the y that CCS_NOPARENTALIGN
    // keeps.
    POINT at{own.left, own.top};
    ScreenToClient(parent, &at);
    int y = at.y;
    // Both low style bits are compared, because CCS_BOTTOM contains the CCS_TOP bit. In a parent
    // 300 high, a bar of 22 not at the top goes to y 278.
    if (!(style & CCS_NOPARENTALIGN)) y = (style & 0x3) == CCS_TOP ? 0 : client.bottom - height;
    s->placing = true;
    SetWindowPos(hwnd, 0, 0, y, client.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
    s->placing = false;
}

std::vector<RECT> partRects(HWND hwnd, const StatusState& s) {
    RECT client;
    GetClientRect(hwnd, &client);
    std::vector<RECT> rects;
    if (s.simple) {
        rects.push_back(client);
        return rects;
    }
    int left = 0;
    for (int right : s.rights) {
        int r = right < 0 ? client.right : std::min<int>(right, client.right);
        // Edges that run backwards give an empty part, not a negative width: in a bar 300 wide,
        // edges 100, 50, -1 give 0-100, 100-100 and 100-300.
        r = std::max(r, left);
        RECT rect;
        SetRect(&rect, left, client.top, r, client.bottom);
        rects.push_back(rect);
        left = r;
    }
    return rects;
}

Part* partAt(StatusState* s, WPARAM wParam) {
    // The low byte of wParam picks the part and the next byte carries the border type, so 0x0201
    // means part 1 with type 0x0200.
    size_t index = wParam & 0xFF;
    if (index == SB_SIMPLEID) return &s->simplePart;
    return index < s->parts.size() ? &s->parts[index] : nullptr;
}

LRESULT setText(HWND hwnd, StatusState* s, WPARAM wParam, LPCSTR text) {
    Part* part = partAt(s, wParam);
    if (!part) return FALSE;
    part->text = text ? text : "";
    part->type = static_cast<WORD>(wParam & 0xFF00);
    NativeControlChanged(hwnd);
    return TRUE;
}

LRESULT setParts(HWND hwnd, StatusState* s, WPARAM count, const int* rights) {
    if (count == 0 || count > static_cast<WPARAM>(kMaxParts) || !rights) return FALSE;
    s->rights.assign(rights, rights + count);
    // Parts that remain keep their text and type; added ones start empty.
    s->parts.resize(count);
    NativeControlChanged(hwnd);
    return TRUE;
}

LRESULT CALLBACK statusProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    if (message == WM_NCCREATE) {
        auto* state = new StatusState;
        // The window's creation text becomes the text of the first part.
        if (auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam); cs && cs->lpszName)
            state->parts[0].text = cs->lpszName;
        AttachControlState(hwnd, state);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    StatusState* s = statusState(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY: DeleteControlState(hwnd); return 0;
    case WM_CREATE: placeStatusBar(hwnd, s); return 0;
    case WM_SIZE:
        placeStatusBar(hwnd, s);
        NativeControlChanged(hwnd);
        return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
        // Window text goes to part 0 even in simple mode, whose own text is set through
        // SB_SIMPLEID.
        s->parts[0].text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        NativeControlChanged(hwnd);
        return r;
    }
    case SB_SETTEXTA: return setText(hwnd, s, wParam, reinterpret_cast<LPCSTR>(lParam));
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
        Part* part = partAt(s, wParam);
        if (!part) return 0;
        // The length shares the result with the type, 16 bits each, so it is capat 65535, and the
        // copy below stops there too.
        WORD length = static_cast<WORD>(std::min<size_t>(part->text.size(), 0xFFFF));
        if (message == SB_GETTEXTA && lParam) {
            // The caller's buffer must hold the whole text, as the length message tells.
            auto* out = reinterpret_cast<char*>(lParam);
            std::copy(part->text.begin(), part->text.begin() + length, out);
            out[length] = '\0';
        }
        return MAKELRESULT(length, part->type);
    }
    case SB_SETPARTS: return setParts(hwnd, s, wParam, reinterpret_cast<const int*>(lParam));
    case SB_GETPARTS: {
        auto* out = reinterpret_cast<int*>(lParam);
        // At most wParam edges are written, but the result is the full number of parts, so a call
        // with a null array just asks for the count.
        for (size_t i = 0; out && i < s->rights.size() && i < wParam; ++i) out[i] = s->rights[i];
        return static_cast<LRESULT>(s->rights.size());
    }
    case SB_GETRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        std::vector<RECT> rects = partRects(hwnd, *s);
        // In simple mode there is one rectangle, so only index 0 succeeds.
        if (!out || wParam >= rects.size()) return FALSE;
        *out = rects[wParam];
        return TRUE;
    }
    case SB_SIMPLE:
        s->simple = wParam != 0;
        NativeControlChanged(hwnd);
        return 0;
    case SB_ISSIMPLE: return s->simple ? TRUE : FALSE;
    case SB_SETMINHEIGHT:
        // Only stored here; the height changes the next time placeStatusBar runs, for instance on
        // WM_SIZE.
        s->minHeight = static_cast<int>(wParam);
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC StatusBarProcedure() { return statusProc; }

std::string StatusPartDisplayText(const std::string& text, int* alignment) {
    // Up to two leading tabs are counted and removed: two tabs before "Ln 4" give alignment 2 and
    // "Ln 4", and a third tab would stay in the text.
    size_t tabs = 0;
    while (tabs < text.size() && tabs < 2 && text[tabs] == '\t') ++tabs;
    if (alignment) *alignment = static_cast<int>(tabs);
    return text.substr(tabs);
}

}  // namespace win32
