// The snapshot of the program's state that a popup refresh reads, and the small menu helpers the
// refreshers share.
#include "app/frame/menu_sets.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/frame/active_views.h"
#include "app/frame/menu_state.h"
#include "platform/win32/menu.h"
#include "shared/records/org_model_records.h"

#include <vector>

// Builds one snapshot from the menu-state flags, the open documents and the active windows, so
// that the refresher it is passed to tests plain fields instead of asking again. The helpers below
// then change the menu itself: they empty it, enable or grey items, or append new ones through a
// writer that can nest submenus.
MenuContext ReadMenuContext() {
    namespace pr = records::process_record;
    MenuContext c;
    c.flags = MenuStateFlags();
    c.mode = CurrentEditingMode();
    c.organisationOpen = (c.flags & menu_flag::Organisation) != 0;
    c.writable = (c.flags & menu_flag::Writable) != 0;
    c.readOnly = Organisation().open && Organisation().readOnly;
    c.processOpen = (c.flags & menu_flag::Process) != 0;
    c.tableViewFlag = (c.flags & menu_flag::TableView) != 0;
    c.currentProcessId = CurrentProcessId();
    // With no process the record is not read, so diagramType, processDiagramKind and procedureKey
    // keep their 0 defaults.
    if (c.processOpen && c.currentProcessId != 0) {
        c.diagramType = ProcessSlots().currentKind;
        std::vector<uint8_t> record(pr::size.bytes);
        // A failed read also leaves the kind and the procedure key at 0, though diagramType is
        // already set.
        if (ReadOpenProcessRecord(c.currentProcessId, record.data()) == 0) {
            const records::RecordView r(record.data(), pr::size);
            c.processDiagramKind = r.get(pr::diagram_kind);
            c.procedureKey = r.get(pr::procedure);
        }
    }
    c.tableWindow = ActiveTableWindow();
    HWND view = ActiveViewWindow();
    c.viewWindowActive = view != 0;
    c.spreadsheetActive = view && ViewWindowKind(view) == kSpreadsheetDocumentKind;
    return c;
}

bool IsEngineMode(int32_t mode) { return mode == editing_modes::Fluxten || mode == editing_modes::Integration; }

void ClearMenu(HMENU menu) {
    // Deletes at position 0 each time because the remaining items move up. A failed count gives -1
    // and skips the loop.
    for (int n = GetMenuItemCount(menu); n > 0; --n)
        if (!DeleteMenu(menu, 0, MF_BYPOSITION)) break;
}

void EnableCommand(HMENU menu, UINT id, bool enabled) {
    EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void EnablePosition(HMENU menu, int position, bool enabled) {
    EnableMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

void MenuWriter::item(UINT id, const char* text) { AppendMenuA(menu_, MF_STRING, id, text); }

void MenuWriter::separator() { AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr); }

MenuWriter MenuWriter::popup(const char* text) {
    HMENU sub = CreatePopupMenu();
    // A menu owns only the submenus attached to it, so one that could not be appended is destroyed
    // here and the writer gets a null handle.
    if (sub && !AppendMenuA(menu_, MF_POPUP, sub, text)) {
        DestroyMenu(sub);
        sub = 0;
    }
    return MenuWriter(sub);
}
