// The "tooltips_class32" class: a list of tools and their texts. Mouse messages relayed to it (or
// seen through a tap on the windows of TTF_SUBCLASS tools) show the tip of the tool under the mouse
// at once, asking the tool's window for callback texts (TTN_GETDISPINFO), and hide it when the mouse
// leaves the tool or a button goes down. The control itself stays hidden: the shown text is its
// window text, and the toolkit's tooltip displays it while the GUI runs.
#include "comctl/commctrl_bars_internal.h"

#include "platform/win32/strings.h"

#include <algorithm>
#include <cstring>

namespace win32 {

namespace {

// The structure has no field for the buffer's length, so callers must provide room for 80
// characters, the closing zero included.
constexpr size_t kToolTextRoom = 80;  // what TTM_GETTOOLINFO may write into lpszText

// Names a window, or a rectangle within one, and the text for it. hwnd and id together identify
// the tool.
struct Tool {
    UINT flags = 0;
    HWND hwnd = 0;
    UINT_PTR id = 0;
    RECT rect;
    HINSTANCE hinst = 0;
    std::string text;
    bool callback = false;
    LPARAM data = 0;
    // With TTF_IDISHWND the id is itself the handle of the window to watch, and hwnd is the window
    // that gets asked for texts.
    HWND window() const { return (flags & TTF_IDISHWND) ? static_cast<HWND>(id) : hwnd; }
};

// current is the index of the tool whose tip is shown, or -1, and must be corrected when an
// earlier tool is erased.
struct TipState : ControlState {
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;
    int current = -1;
    POINT shownAt;  // where the tip was shown (screen)
};

TipState* tipState(HWND hwnd) { return StateAs<TipState>(hwnd); }

// A tool matches only if both window and id agree, so two windows may use the same ids. A null
// info finds nothing, which covers the null check for the callers.
int findTool(const TipState& s, const TOOLINFOA* info) {
    if (!info) return -1;
    for (size_t i = 0; i < s.tools.size(); ++i)
        if (s.tools[i].hwnd == info->hwnd && s.tools[i].id == info->uId) return static_cast<int>(i);
    return -1;
}

std::string loadString(HINSTANCE instance, LPCSTR id) {
    char buffer[1024];
    // A string that cannot be loaded counts as 0 characters and gives an empty text.
    int n = LoadStringA(instance, static_cast<UINT>(reinterpret_cast<uintptr_t>(id)), buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(std::max(0, n)));
}

void takeText(Tool& tool, const TOOLINFOA& info) {
    // The order of the tests matters: neither the callback marker nor a resource id is a readable
    // pointer, so both must be ruled out before lpszText is copied as a string.
    tool.callback = info.lpszText == LPSTR_TEXTCALLBACKA;
    if (tool.callback)
        tool.text.clear();
    else if (info.lpszText && info.hinst && IS_INTRESOURCE(info.lpszText))
        tool.text = loadString(info.hinst, info.lpszText);
    else
        tool.text = info.lpszText ? info.lpszText : "";
}

// Passes mouse messages on with the tapped window as their source, which relay compares with the
// tools. It returns false for every message and leaves the result alone.
bool tapToolWindow(HWND tooltip, WNDPROC, HWND target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT*) {
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE) {
        MSG msg;
        msg.hwnd = target;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        SendMessageA(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    return false;
}

void untapIfUnused(HWND tooltip, const TipState& s, HWND window) {
    // Several tools can share one window, so the tap goes only when no remaining one needs it. The
    // deleted tool must be out of the list by then, or it would keep its own tap alive.
    for (const Tool& t : s.tools)
        if ((t.flags & TTF_SUBCLASS) && t.window() == window) return;
    RemoveMessageTap(window, tooltip);
}

// The tool's text now: a callback asks the tool's window each time.
std::string resolveText(HWND tooltip, Tool& tool) {
    if (!tool.callback) return tool.text;
    NMTTDISPINFOA info;
    info.hdr.hwndFrom = tooltip;
    info.hdr.idFrom = tool.id;
    info.hdr.code = TTN_GETDISPINFOA;
    info.lParam = tool.data;
    info.uFlags = tool.flags;
    if (tool.hwnd) SendMessageA(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    // The window may have filled szText to the last character, so the end is set before it is read
    // as a string.
    info.szText[sizeof info.szText - 1] = '\0';
    std::string text;
    // The answer may be in szText, or lpszText may point to another string or hold a resource id.
    // A callback marker as the answer gives an empty text.
    if (!info.lpszText || info.lpszText == info.szText)
        text = info.szText;
    else if (info.lpszText == LPSTR_TEXTCALLBACKA)
        text.clear();
    else if (info.hinst && IS_INTRESOURCE(info.lpszText))
        text = loadString(info.hinst, info.lpszText);
    else
        text = info.lpszText;
    if (info.uFlags & TTF_DI_SETITEM) {
        tool.text = text;
        tool.callback = false;
    }
    return text;
}

// Without TTS_NOPREFIX a single '&' is dropped and "&&" shows one.
std::string displayText(HWND hwnd, const std::string& text) {
    if (StyleOf(hwnd) & TTS_NOPREFIX) return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // Pairs are taken from the left: "a&&&b" gives "a&b", as the first two make one '&'
            // and the third is dropped. A single '&' at the end disappears too.
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

void pop(HWND hwnd, TipState* s) {
    // With no tip shown there is nothing to undo, so callers can use this freely on every mouse
    // message.
    if (s->current < 0) return;
    s->current = -1;
    SetWindowTextA(hwnd, "");
    HideToolkitToolTip(hwnd);
}

void show(HWND hwnd, int index, POINT screen) {
    TipState* s = tipState(hwnd);
    std::string text = displayText(hwnd, resolveText(hwnd, s->tools[index]));
    s = tipState(hwnd);  // the tool's window may have done anything
    if (!s || index >= static_cast<int>(s->tools.size())) return;
    // A tool without text shows nothing, and the tip of the tool left behind must go as well.
    if (text.empty()) {
        pop(hwnd, s);
        return;
    }
    s->current = index;
    s->shownAt = screen;
    SetWindowTextA(hwnd, text.c_str());
    ShowToolkitToolTip(hwnd, text, screen, s->maxWidth);
}

void relay(HWND hwnd, TipState* s, const MSG* msg) {
    if (!msg) return;
    // Leaving the window, a button message or the wheel hides the tip, even while the control is
    // inactive.
    if (msg->message == WM_MOUSELEAVE ||
        (msg->message != WM_MOUSEMOVE && msg->message >= WM_LBUTTONDOWN && msg->message <= WM_MOUSELAST)) {
        pop(hwnd, s);
        return;
    }
    if (msg->message != WM_MOUSEMOVE || !s->active) return;
    POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    int hit = -1;
    // The first match wins, so where rectangles overlap the tool added earlier is shown.
    for (size_t i = 0; i < s->tools.size() && hit < 0; ++i) {
        const Tool& t = s->tools[i];
        // A window tool covers its whole window and its rect is ignored. Other tools compare the
        // point with a rect in their window's client coordinates.
        if (t.flags & TTF_IDISHWND)
            hit = t.window() == msg->hwnd ? static_cast<int>(i) : -1;
        else if (t.hwnd == msg->hwnd && PtInRect(&t.rect, p))
            hit = static_cast<int>(i);
    }
    if (hit < 0) {
        pop(hwnd, s);
        return;
    }
    // Moving within the same tool neither asks for the text again nor moves the tip.
    if (hit == s->current) return;
    POINT screen = p;
    ClientToScreen(msg->hwnd, &screen);
    show(hwnd, hit, screen);
}

LRESULT addTool(HWND hwnd, TipState* s, const TOOLINFOA* info) {
    // A tool needs a window to watch: hwnd, or the id when TTF_IDISHWND is set.
    if (!info || (!info->hwnd && !(info->uFlags & TTF_IDISHWND))) return FALSE;
    Tool tool;
    tool.flags = info->uFlags;
    tool.hwnd = info->hwnd;
    tool.id = info->uId;
    tool.rect = info->rect;
    tool.hinst = info->hinst;
    tool.data = info->lParam;
    takeText(tool, *info);
    // Adding a tool with a known window and id replaces the old entry in its place, so indices,
    // current included, stay right.
    int at = findTool(*s, info);
    if (at >= 0)
        s->tools[at] = tool;
    else
        s->tools.push_back(tool);
    if ((tool.flags & TTF_SUBCLASS) && IsWindow(tool.window())) AddMessageTap(tool.window(), hwnd, tapToolWindow);
    return TRUE;
}

void deleteTool(HWND hwnd, TipState* s, const TOOLINFOA* info) {
    int at = findTool(*s, info);
    if (at < 0) return;
    // Hiding the tip sets current to -1, so the next line does not apply. If another tool's tip is
    // shown, its index moves down: current 3 becomes 2 when tool 1 is deleted.
    if (at == s->current) pop(hwnd, s);
    if (s->current > at) --s->current;
    // Read before the erase, after which this tool is no longer there to ask.
    HWND window = s->tools[at].window();
    bool tapped = (s->tools[at].flags & TTF_SUBCLASS) != 0;
    s->tools.erase(s->tools.begin() + at);
    if (tapped) untapIfUnused(hwnd, *s, window);
}

void copyOut(const std::string& text, char* out, size_t room) {
    if (!out || room == 0) return;
    // One place is kept for the closing zero: "Hello" in a room of 4 becomes "Hel".
    size_t n = std::min(text.size(), room - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

LRESULT getToolInfo(const Tool& tool, TOOLINFOA* out) {
    out->uFlags = tool.flags;
    out->hwnd = tool.hwnd;
    out->uId = tool.id;
    out->rect = tool.rect;
    out->hinst = tool.hinst;
    out->lParam = tool.data;
    // A callback tool returns the marker instead of asking for a text. Otherwise lpszText is an
    // input, the caller's buffer, and null means no text is wanted.
    if (tool.callback)
        out->lpszText = LPSTR_TEXTCALLBACKA;
    else if (out->lpszText && out->lpszText != LPSTR_TEXTCALLBACKA)
        copyOut(tool.text, out->lpszText, kToolTextRoom);
    return TRUE;
}

LRESULT CALLBACK tipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    if (message == WM_NCCREATE) {
        AttachControlState(hwnd, new TipState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    TipState* s = tipState(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
    switch (message) {
    case WM_NCDESTROY: {
        HideToolkitToolTip(hwnd);
        std::vector<Tool> tools = s->tools;
        // The taps go before the state is deleted, so the watched windows stop relaying to a
        // tooltip that is ending.
        for (const Tool& t : tools)
            if (t.flags & TTF_SUBCLASS) RemoveMessageTap(t.window(), hwnd);
        DeleteControlState(hwnd);
        return 0;
    }
    case TTM_ACTIVATE:
        s->active = wParam != 0;
        if (!s->active) pop(hwnd, s);
        return 0;
    case TTM_ADDTOOLA: return addTool(hwnd, s, info);
    case TTM_DELTOOLA: deleteTool(hwnd, s, info); return 0;
    case TTM_NEWTOOLRECTA:
        if (int at = findTool(*s, info); at >= 0) s->tools[at].rect = info->rect;
        return 0;
    case TTM_RELAYEVENT: relay(hwnd, s, reinterpret_cast<const MSG*>(lParam)); return 0;
    case TTM_GETTOOLINFOA: {
        int at = findTool(*s, info);
        return at >= 0 ? getToolInfo(s->tools[at], info) : FALSE;
    }
    case TTM_GETTEXTA: {
        int at = findTool(*s, info);
        if (at < 0 || !info->lpszText) return 0;
        std::string text = resolveText(hwnd, s->tools[at]);
        // A wParam of 0 stands for the usual 80 characters. The text is copied as stored or
        // answered, with its '&' characters, because displayText applies only to what is shown.
        copyOut(text, info->lpszText, wParam ? static_cast<size_t>(wParam) : kToolTextRoom);
        return 0;
    }
    case TTM_UPDATETIPTEXTA: {
        int at = findTool(*s, info);
        if (at < 0) return 0;
        s->tools[at].hinst = info->hinst;
        takeText(s->tools[at], *info);
        // A visible tip is shown again at its old point, since relay ignores further moves over
        // the same tool and would keep the old text.
        if (at == s->current) show(hwnd, at, s->shownAt);
        return 0;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s->tools.size());
    case TTM_GETCURRENTTOOLA:
        if (s->current < 0) return FALSE;
        // info may be null when the caller only wants to know whether a tip is shown.
        if (info) getToolInfo(s->tools[s->current], info);
        return TRUE;
    case TTM_SETMAXTIPWIDTH: {
        int previous = s->maxWidth;
        // Going through 32 bits keeps -1 negative even if the caller filled only the low half of
        // lParam.
        s->maxWidth = static_cast<int>(static_cast<int32_t>(lParam));
        return previous;
    }
    case TTM_GETMAXTIPWIDTH: return s->maxWidth;
    case TTM_POP: pop(hwnd, s); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC ToolTipsProcedure() { return tipProc; }

}  // namespace win32
