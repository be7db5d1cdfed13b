// The Report popup, refreshed each time it opens: the data matrices submenu is taken away and,
// except in the basic mode, put back at the end; the documentation reports follow the open
// process, and a design-flow process in the line-of-visibility mode gets the system-design
// documents, two of them titled by the note headers of the Options library.
#include "app/frame/menu_sets.h"

#include "app/base/frame_state.h"
#include "outside/options/options.h"
#include "platform/win32/menu.h"

#include <cstring>

namespace {

constexpr UINT kDataFlowMatrix = 6001;
constexpr UINT kStandardDocumentation = 4095;
constexpr UINT kFirstSystemDesign = 1501;
constexpr UINT kLastSystemDesign = 1507;
constexpr UINT kAbsent = 0xFFFFFFFFu;
constexpr int kNoteHeaderBytes = 32;

bool Holds(HMENU menu, UINT id) { return menu && GetMenuState(menu, id, MF_BYCOMMAND) != kAbsent; }

// The position of the submenu that holds the command, -1 when none does.
int SubmenuHolding(HMENU popup, UINT id) {
    const int count = GetMenuItemCount(popup);
    for (int position = 0; position < count; ++position)
        if (Holds(GetSubMenu(popup, position), id)) return position;
    return -1;
}

// A submenu's state carries its item count in the high byte, so submenus are told apart first.
bool IsSeparatorItem(HMENU menu, int position) {
    if (GetSubMenu(menu, position)) return false;
    const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return state != kAbsent && (state & MF_SEPARATOR);
}

// Takes the data matrices submenu and the separator in front of it away.
void RemoveMatrices(HMENU popup) {
    const int position = SubmenuHolding(popup, kDataFlowMatrix);
    if (position < 0) return;
    DeleteMenu(popup, static_cast<UINT>(position), MF_BYPOSITION);
    if (position > 0 && IsSeparatorItem(popup, position - 1))
        DeleteMenu(popup, static_cast<UINT>(position - 1), MF_BYPOSITION);
}

// Takes the system-design items of an earlier refresh, and the separator in front of them, away.
void RemoveSystemDesignItems(HMENU documentation) {
    bool removed = false;
    for (UINT id = kFirstSystemDesign; id <= kLastSystemDesign; ++id)
        removed = DeleteMenu(documentation, id, MF_BYCOMMAND) || removed;
    const int last = GetMenuItemCount(documentation) - 1;
    if (removed && last >= 0 && IsSeparatorItem(documentation, last))
        DeleteMenu(documentation, static_cast<UINT>(last), MF_BYPOSITION);
}

// The header text of notes section 1 or 2, the default unless Options has one configured.
void NoteHeader(int32_t section, const char* fallback, char* text) {
    std::strncpy(text, fallback, kNoteHeaderBytes - 1);
    text[kNoteHeaderBytes - 1] = '\0';
    Get_note_header(section, text, HostServicesWindow());
    text[kNoteHeaderBytes - 1] = '\0';
}

void AppendSystemDesignItems(HMENU documentation) {
    char participant[kNoteHeaderBytes];
    char design[kNoteHeaderBytes];
    NoteHeader(1, "Process &Participant View", participant);
    NoteHeader(2, "System D&esign View", design);
    MenuWriter w(documentation);
    w.separator();
    w.item(1501, "Role &Definitions...");
    w.item(1502, "Application &Integration Definition");
    w.item(1503, participant);
    w.item(1504, design);
    w.item(1505, "Activity &Matrix");
    w.item(1506, "Information &Flow");
    w.item(1507, "&All");
}

void WriteMatrices(MenuWriter w) {
    w.item(kDataFlowMatrix, "Data &Flow Matrix");
    w.item(6002, "Data &Elements Matrix");
    w.item(6003, "&Program Elements Matrix");
    w.item(6004, "Program &Activities Matrix");
}

}  // namespace

void RefreshReportMenu(HMENU popup, const MenuContext& c) {
    RemoveMatrices(popup);
    const int docsAt = SubmenuHolding(popup, kStandardDocumentation);
    HMENU documentation = docsAt >= 0 ? GetSubMenu(popup, docsAt) : 0;
    if (documentation) RemoveSystemDesignItems(documentation);
    if (c.mode != editing_modes::Basic) {
        MenuWriter w(popup);
        w.separator();
        WriteMatrices(w.popup("Data &Matrices"));
    }
    for (UINT id : {kDataFlowMatrix, 6002u, 6004u}) EnableCommand(popup, id, c.processOpen);
    if (c.processOpen && documentation && c.mode == editing_modes::LineOfVisibility &&
        c.diagramType == diagram_type::DesignFlow)
        AppendSystemDesignItems(documentation);
    for (UINT id : {4096u, 4097u, 4099u}) EnableCommand(popup, id, c.processOpen);
}
