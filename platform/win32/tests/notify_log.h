// Test helper for the common controls: the WM_NOTIFY messages a recording parent receives, copied
// out of their structures while they live (tree, list, header and key notifications), and the
// answer the parent gives to each.
#pragma once

#include "platform/win32/commctrl.h"
#include "window_recorder.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct Notice {
    UINT code = 0;
    UINT_PTR id = 0;
    HWND from = 0;
    UINT action = 0;          // NMTREEVIEW action
    HTREEITEM item = 0;       // itemNew (tree), or the dispinfo item
    LPARAM data = 0;          // itemNew.lParam / NMLISTVIEW lParam / dispinfo lParam
    HTREEITEM oldItem = 0;    // itemOld
    LPARAM oldData = 0;
    int index = -1;           // list view iItem / header iItem
    int subItem = 0;
    UINT oldState = 0;
    UINT newState = 0;
    UINT changed = 0;
    bool hasText = false;     // dispinfo pszText was not null
    std::string text;
    WORD key = 0;
    int width = -1;           // header item width when given
};

inline const char* NoticeName(UINT code) {
    switch (code) {
    case NM_CLICK: return "NM_CLICK";
    case NM_DBLCLK: return "NM_DBLCLK";
    case NM_RCLICK: return "NM_RCLICK";
    case NM_RETURN: return "NM_RETURN";
    case NM_SETFOCUS: return "NM_SETFOCUS";
    case NM_KILLFOCUS: return "NM_KILLFOCUS";
    case TVN_SELCHANGING: return "TVN_SELCHANGING";
    case TVN_SELCHANGED: return "TVN_SELCHANGED";
    case TVN_ITEMEXPANDING: return "TVN_ITEMEXPANDING";
    case TVN_ITEMEXPANDED: return "TVN_ITEMEXPANDED";
    case TVN_BEGINLABELEDIT: return "TVN_BEGINLABELEDIT";
    case TVN_ENDLABELEDIT: return "TVN_ENDLABELEDIT";
    case TVN_DELETEITEM: return "TVN_DELETEITEM";
    case TVN_KEYDOWN: return "TVN_KEYDOWN";
    case TVN_GETDISPINFO: return "TVN_GETDISPINFO";
    case TVN_BEGINDRAG: return "TVN_BEGINDRAG";
    case LVN_ITEMCHANGING: return "LVN_ITEMCHANGING";
    case LVN_ITEMCHANGED: return "LVN_ITEMCHANGED";
    case LVN_INSERTITEM: return "LVN_INSERTITEM";
    case LVN_DELETEITEM: return "LVN_DELETEITEM";
    case LVN_DELETEALLITEMS: return "LVN_DELETEALLITEMS";
    case LVN_COLUMNCLICK: return "LVN_COLUMNCLICK";
    case LVN_BEGINLABELEDIT: return "LVN_BEGINLABELEDIT";
    case LVN_ENDLABELEDIT: return "LVN_ENDLABELEDIT";
    case LVN_KEYDOWN: return "LVN_KEYDOWN";
    case LVN_GETDISPINFO: return "LVN_GETDISPINFO";
    case LVN_ITEMACTIVATE: return "LVN_ITEMACTIVATE";
    case LVN_BEGINDRAG: return "LVN_BEGINDRAG";
    case HDN_ITEMCLICK: return "HDN_ITEMCLICK";
    case HDN_ITEMCHANGING: return "HDN_ITEMCHANGING";
    case HDN_ITEMCHANGED: return "HDN_ITEMCHANGED";
    case HDN_BEGINTRACK: return "HDN_BEGINTRACK";
    case HDN_ENDTRACK: return "HDN_ENDTRACK";
    case HDN_TRACK: return "HDN_TRACK";
    default: return "?";
    }
}

class NotifyLog {
public:
    // Records every WM_NOTIFY that reaches `parent`; `answer` (when set) gives the parent's reply.
    void attach(WindowRecorder& recorder, HWND parent) {
        parent_ = parent;
        recorder.handler = [this](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
            if (message != WM_NOTIFY || hwnd != parent_) return -2;
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            // Paints come when the toolkit pleases: kept apart, answered by `customDraw`.
            if (hdr->code == NM_CUSTOMDRAW) return customDraw ? customDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(hdr)) : 0;
            notices.push_back(decode(hdr));
            return answer ? answer(hdr) : 0;
        };
    }

    // The codes received since the last clear, optionally without the focus notices.
    std::vector<std::string> names(bool withFocus = false) const {
        std::vector<std::string> out;
        for (const Notice& n : notices)
            if (withFocus || (n.code != NM_SETFOCUS && n.code != NM_KILLFOCUS)) out.emplace_back(NoticeName(n.code));
        return out;
    }
    std::vector<Notice> only(UINT code) const {
        std::vector<Notice> out;
        for (const Notice& n : notices)
            if (n.code == code) out.push_back(n);
        return out;
    }
    void clear() { notices.clear(); }

    std::vector<Notice> notices;
    std::function<LRESULT(NMHDR*)> answer;
    std::function<LRESULT(NMTVCUSTOMDRAW*)> customDraw;

private:
    static bool inRange(UINT code, UINT first, int count) {
        return static_cast<int>(first - code) >= 0 && static_cast<int>(first - code) < count;
    }

    static Notice decode(NMHDR* hdr) {
        Notice n;
        n.code = hdr->code;
        n.id = hdr->idFrom;
        n.from = hdr->hwndFrom;
        UINT c = hdr->code;
        if (c == TVN_GETDISPINFO || c == TVN_BEGINLABELEDIT || c == TVN_ENDLABELEDIT) {
            auto* d = reinterpret_cast<NMTVDISPINFOA*>(hdr);
            n.item = d->item.hItem;
            n.data = d->item.lParam;
            n.hasText = d->item.pszText != nullptr;
            if (d->item.pszText && c != TVN_GETDISPINFO) n.text = d->item.pszText;
        } else if (c == TVN_KEYDOWN) {
            n.key = reinterpret_cast<NMTVKEYDOWN*>(hdr)->wVKey;
        } else if (inRange(c, TVN_FIRST, 100)) {
            auto* t = reinterpret_cast<NMTREEVIEWA*>(hdr);
            n.action = t->action;
            n.item = t->itemNew.hItem;
            n.data = t->itemNew.lParam;
            n.newState = t->itemNew.state;
            n.oldItem = t->itemOld.hItem;
            n.oldData = t->itemOld.lParam;
        } else if (c == LVN_GETDISPINFO || c == LVN_BEGINLABELEDIT || c == LVN_ENDLABELEDIT) {
            auto* d = reinterpret_cast<NMLVDISPINFOA*>(hdr);
            n.index = d->item.iItem;
            n.subItem = d->item.iSubItem;
            n.data = d->item.lParam;
            n.hasText = d->item.pszText != nullptr;
            if (d->item.pszText && c != LVN_GETDISPINFO) n.text = d->item.pszText;
        } else if (c == LVN_KEYDOWN) {
            n.key = reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey;
        } else if (inRange(c, LVN_FIRST, 100) || c == NM_CLICK || c == NM_DBLCLK || c == NM_RCLICK) {
            // NM_CLICK from a tree view carries only the header; from a list view an NMITEMACTIVATE.
            char cls[32] = {};
            GetClassNameA(hdr->hwndFrom, cls, sizeof cls);
            if (std::string(cls) == "SysListView32" || inRange(c, LVN_FIRST, 100)) {
                auto* l = reinterpret_cast<NMLISTVIEW*>(hdr);
                n.index = l->iItem;
                n.subItem = l->iSubItem;
                n.oldState = l->uOldState;
                n.newState = l->uNewState;
                n.changed = l->uChanged;
                n.data = l->lParam;
            }
        } else if (inRange(c, HDN_FIRST, 100)) {
            auto* h = reinterpret_cast<NMHEADERA*>(hdr);
            n.index = h->iItem;
            if (h->pitem && (h->pitem->mask & HDI_WIDTH)) n.width = h->pitem->cxy;
        }
        return n;
    }

    HWND parent_ = 0;
};
