// Test helpers for the bar-like common controls: a recording parent window, controls made on it,
// the WM_NOTIFY codes it received (with what the test wants to see while each notification lives)
// and the answer it gives, and its WM_COMMAND / scroll messages.
#pragma once

#include "platform/win32/commctrl.h"
#include "platform/win32/dialog.h"
#include "window_recorder.h"

#include <functional>
#include <vector>

struct BarNote {
    UINT code = 0;
    UINT_PTR id = 0;
    HWND from = 0;
    LPARAM seen = 0;  // what `look` returned while the notification lived
    bool operator==(const BarNote& o) const { return code == o.code && id == o.id && seen == o.seen; }
};

class BarsTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        parent_ = rec().create("Parent", WS_OVERLAPPEDWINDOW);
        rec().handler = [this](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
            if (message != WM_NOTIFY || hwnd != parent_) return -2;
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            BarNote note{header->code, header->idFrom, header->hwndFrom, look ? look(header) : 0};
            notes_.push_back(note);
            return answer ? answer(header) : 0;
        };
    }

    HWND make(const char* cls, const char* text, DWORD style, int id, int x = 5, int y = 5, int w = 200,
              int h = 100) {
        HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                                 static_cast<HMENU>(id), 0, nullptr);
        clear();
        return c;
    }
    void clear() {
        rec().clear();
        notes_.clear();
    }
    std::vector<UINT> codes() const {
        std::vector<UINT> out;
        for (const BarNote& n : notes_) out.push_back(n.code);
        return out;
    }
    // (code, position) of WM_HSCROLL / WM_VSCROLL to the parent, in order.
    std::vector<std::pair<int, int>> scrolls(UINT message) {
        std::vector<std::pair<int, int>> out;
        for (const RecordedMessage& m : rec().seen({message}))
            if (m.hwnd == parent_) out.emplace_back(LOWORD(m.wParam), static_cast<SHORT>(HIWORD(m.wParam)));
        return out;
    }
    std::vector<int> commands() {
        std::vector<int> out;
        for (const RecordedMessage& m : rec().seen({WM_COMMAND}))
            if (m.hwnd == parent_) out.push_back(LOWORD(m.wParam));
        return out;
    }
    static LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

    HWND parent_ = 0;
    std::vector<BarNote> notes_;
    std::function<LRESULT(NMHDR*)> answer;  // the parent's answer to a WM_NOTIFY
    std::function<LPARAM(NMHDR*)> look;      // what to note while the notification lives
};
