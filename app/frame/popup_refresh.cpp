// The refreshers of the popups that keep their items and only follow the state (Edit, View,
// Table, Format, Help), and the dispatch of a refresh by popup position. File, Repository,
// Process and Report have files of their own; the Window popup lives with the window list.
#include "app/frame/menu_sets.h"

#include "app/base/file_texts.h"
#include "app/diagram/diagram_services.h"
#include "app/frame/active_views.h"
#include "app/frame/menu_state.h"
#include "app/frame/view_menus.h"
#include "platform/win32/menu.h"
#include "platform/win32/strings.h"

#include <string>

namespace {

constexpr UINT kGanttChart = 1322;
constexpr UINT kResourceRequirements = 1321;
constexpr UINT kCustomChart = 604;
constexpr UINT kLastQuickChart = 25015;
constexpr int kProcessDataViews = 2;
constexpr int kSelectLayout = 4;
constexpr int kFilterTable = 8;
constexpr int kLastTableViewItem = 11;
constexpr UINT kPrintSpecial = 605;
constexpr UINT kShowPrinterGrid = 707;
constexpr UINT kHelpItem = 902;
constexpr UINT kAboutItem = 904;

// Diagram availability test kinds.
constexpr int32_t kHasSelection = 0;
constexpr int32_t kClipboardHolds = 1;
constexpr int32_t kUndoStep = 2;
constexpr int32_t kElementSelected = 3;
constexpr int32_t kRedoStep = 4;

}  // namespace

void RefreshEditMenu(HMENU popup, const MenuContext& c) {
    const uint8_t both = menu_flag::Organisation | menu_flag::Process;
    if ((c.flags & both) != both) return;
    struct Item {
        int position;
        int32_t kind;
    };
    const Item items[] = {{0, kUndoStep}, {1, kRedoStep}, {4, kClipboardHolds}, {5, kClipboardHolds},
                          {3, kElementSelected}, {13, kHasSelection}};
    for (const Item& i : items) EnablePosition(popup, i.position, IsDiagramCommandAvailable(i.kind));
}

void RefreshViewMenu(HMENU popup, const MenuContext& c) {
    const int count = GetMenuItemCount(popup);
    for (int position = 0; position < count; ++position) EnablePosition(popup, position, c.processOpen);
    for (UINT id = kFirstQuickChart; id <= kLastQuickChart; ++id) EnableCommand(popup, id, c.processOpen);
    // Every process but a design flow has its schedule (Table's Activity Schedule shows its Gantt
    // chart), as Trace Critical Path has.
    const bool scheduled = c.processOpen && c.diagramType != diagram_type::DesignFlow;
    EnableCommand(popup, kGanttChart, scheduled);
    EnableCommand(popup, kResourceRequirements, scheduled);
    EnableCommand(popup, kCustomChart, c.tableWindow != 0);
}

void RefreshTableMenu(HMENU popup, const MenuContext& c) {
    EnablePosition(popup, kProcessDataViews, c.processOpen);
    const bool tableView = c.tableViewFlag && c.tableWindow;
    if (tableView) {
        const std::string view = ViewWindowNumber(c.tableWindow);
        if (HMENU filters = GetSubMenu(popup, kFilterTable)) FillFilterMenu(filters, view);
        if (HMENU layouts = GetSubMenu(popup, kSelectLayout)) FillLayoutMenu(layouts, view);
    }
    for (int position = kSelectLayout; position <= kLastTableViewItem; ++position)
        EnablePosition(popup, position, tableView);
    EnableCommand(popup, kPrintSpecial, c.tableWindow != 0);
    // A list without entries offers nothing to choose: its item is greyed rather than opening empty.
    for (int position : {0, 1, kProcessDataViews, kSelectLayout, kFilterTable})
        if (HMENU list = GetSubMenu(popup, position); list && GetMenuItemCount(list) == 0)
            EnablePosition(popup, position, false);
}

void RefreshFormatMenu(HMENU popup, const MenuContext& c) { EnableCommand(popup, kShowPrinterGrid, c.processOpen); }

void RefreshHelpMenu(HMENU popup, const MenuContext&) {
    ModifyMenuA(popup, 0, MF_BYPOSITION | MF_STRING, kHelpItem, kHelpMenuText);
    DeleteMenu(popup, kAboutItem, MF_BYCOMMAND);
    const std::string about = "&About " + std::string(FindStringResource(0, file_string::kProductName));
    AppendMenuA(popup, MF_STRING, kAboutItem, about.c_str());
}

void RefreshPopupMenu(HMENU popup, int position) {
    if (!popup) return;
    const MenuContext c = ReadMenuContext();
    switch (position) {
    case menu_popup::File: RefreshFileMenu(popup, c); break;
    case menu_popup::Edit: RefreshEditMenu(popup, c); break;
    case menu_popup::Repository: RefreshRepositoryMenu(popup, c); break;
    case menu_popup::Process: RefreshProcessMenu(popup, c); break;
    case menu_popup::View: RefreshViewMenu(popup, c); break;
    case menu_popup::Report: RefreshReportMenu(popup, c); break;
    case menu_popup::Table: RefreshTableMenu(popup, c); break;
    case menu_popup::Format: RefreshFormatMenu(popup, c); break;
    case menu_popup::Window: RefreshWindowMenu(popup, c); break;
    case menu_popup::Help: RefreshHelpMenu(popup, c); break;
    default: break;
    }
}
