// A user on a field tree (the Data Fields or Expression display a host window shows): the lines as
// the vertical tree draws them, indented four blanks a level, and a click on one of them. Header only:
// the tests that use it link the organisation dialogs themselves.
#pragma once

#include "app/orgdialogs/tree_display.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <string>
#include <vector>

namespace field_tree_driver {

// "Name", a group "Name []", a copy "Name[n]".
inline std::string RowLine(const CTreeDisplay& d, const CTreeDisplay::TreeRow& r) {
    std::string text = r.baseId ? d.NodeText(r.baseId) : r.groupId ? d.NodeText(r.groupId) + " []" : d.NodeText(r.id);
    if (r.occurrence) text += "[" + std::to_string(r.occurrence - 1) + "]";
    return std::string(static_cast<size_t>(r.level > 0 ? r.level - 1 : 0) * 4, ' ') + text;
}

inline std::vector<std::string> Lines(const char* title) {
    std::vector<std::string> out;
    if (const CTreeDisplay* d = CurrentTreeDisplay(title))
        for (const CTreeDisplay::TreeRow& r : d->rows) out.push_back(RowLine(*d, r));
    return out;
}

// Opens every level (the tree window's level message).
inline void OpenAll(const char* title) {
    CTreeDisplay* d = CurrentTreeDisplay(title);
    if (d && d->tree) SendMessageA(d->tree, tree_msg::ShowLevels, static_cast<WPARAM>(-1), 0);
}

// Opens every level, then clicks the first row drawn as `line`;
// false when the tree shows no such line.
inline bool ChooseLine(const char* title, const std::string& line) {
    CTreeDisplay* d = CurrentTreeDisplay(title);
    if (!d || !d->tree) return false;
    OpenAll(title);
    for (size_t row = 0; row < d->rows.size(); ++row) {
        if (RowLine(*d, d->rows[row]) != line) continue;
        d->scrollV = static_cast<int32_t>(row);  // the row scrolled to the top, as the user would
        const int32_t level = d->rows[row].level;
        const LPARAM at = MAKELPARAM((level - 1) * d->indent + 4 * level + 2, 2);
        SendMessageA(d->tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(d->tree, WM_LBUTTONUP, 0, at);
        return true;
    }
    return false;
}

}  // namespace field_tree_driver
