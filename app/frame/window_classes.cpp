// The registration table of the main program's window classes and its unregistration list.
// Classes whose window procedure belongs to a part of the program that is not built yet are
// registered with a stand-in procedure (the default frame-less or MDI-child processing), so that
// the table, its order and its required rows hold already; each part puts its procedure here.
// The platform has no icon resources: every class goes without an icon.
#include "app/frame/window_classes.h"

#include "app/base/form_control.h"
#include "app/base/help_bar.h"
#include "app/diagram/communication_window.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_window.h"
#include "app/diagram/mini_view.h"
#include "app/diagram/toolbox.h"
#include "app/frame/bitmap_button.h"
#include "app/frame/host_services.h"
#include "app/frame/main_frame_proc.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/process_windows.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/chart_window.h"
#include "app/tables/windows/gantt_chart.h"
#include "app/tables/windows/table_windows.h"
#include "app/wfvalidation/wfvalidation_services.h"
#include "libs/drawpreview/drawpreview.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/window.h"
#include "shared/grid/form_grid.h"

#include <iterator>

#include <strings.h>

namespace {

// Stand-ins until the owning parts bring their procedures.
LRESULT PendingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Repaints the whole window when its width or height changes and lets it receive double-click
// messages, which Windows sends only to classes with CS_DBLCLKS.
constexpr UINT HVD = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
// Double-clicks only: a change of size does not by itself invalidate the whole window.
constexpr UINT D = CS_DBLCLKS;

constexpr auto kNone = ClassBackground::None;
constexpr auto kWindow = ClassBackground::Window;
constexpr auto kGrey = ClassBackground::LightGrey;
constexpr auto kWhite = ClassBackground::White;

// Rows are registered from top to bottom. The number after the style is the extra storage of each
// window in bytes and must cover every offset at which the row's procedure keeps data, so the two
// have to change together.
const MainWindowClass kClasses[] = {
    {kMainFrameClass, HVD, 4, false, MainFrameWndProc, kNone, true},
    {"draw_Class", D, 20, false, DiagramWndProc, kWindow, false},
    {"Toolbox", D, 8, false, ToolboxWndProc, kGrey, true},
    {"Statusbox", 0, 12, false, StatusBoxWndProc, kGrey, true},
    {"Zoomclass", HVD, 0, false, MiniViewWndProc, kWhite, true},
    {"BmpClass", HVD, 0, false, BitmapLibraryWndProc, kGrey, true},
    {"PatWClass", HVD, 12, false, ProcessWndProc, kNone, true},
    {"PatWClass2", HVD, 8, false, ProcessInnerFrameWndProc, kNone, true},
    {kViewFrameClassName, HVD, 4, false, ViewFrameWndProc, kWhite, true},
    {kCommunicationClassName, HVD, 12, false, CommunicationDiagramWndProc, kWhite, true},
    {kTableWindowClassName, HVD, 8, false, TableWndProc, kWhite, true},
    {kTimeChartClassName, HVD, 16, false, TimeChartWndProc, kWhite, true},
    {kGeneralPurposeClassName, HVD, 4, false, GeneralPurposeWndProc, kWhite, true},
    {kBitmapButtonClass, HVD, 8, false, BitmapButtonWndProc, kWhite, true},
    {kHostServicesClassName, HVD, 4, false, HostServicesWndProc, kNone, true},
    {kChartWindowClassName, HVD, 20, false, ChartWndProc, kWhite, true},
    {"TimeToolBarWClass", HVD, 4, false, PendingWindowProc, kGrey, true},
    {"ScaleWClass", HVD, 0, false, PendingWindowProc, kWhite, true},
    {"ComponentForm", HVD, 4, true, ComponentFormWndProc, kNone, true},
    {"FormClass", HVD, 4, true, FormWndProc, kNone, true},
    {"SFormClass", HVD, 4, true, SFormWndProc, kNone, true},
    {kHelpBarClassName, 0, 0, true, HelpBarWndProc, kGrey, true},
    {kHoverTipClassName, 0, 0, false, SmallBoxWndProc, kNone, true},
    {kPreviewClassName, HVD, 4, true, _Wnd_Proc, kGrey, true},
    {"PIPClass", HVD, 4, true, PipClassWndProc, kGrey, true},
    {kFormGridHostClass, HVD, 16, false, FormGridWndProc, kWhite, true},
};

// Turns a row's background into the class brush. The two stock brushes belong to the system and
// need no deleting.
HBRUSH BrushOf(ClassBackground background) {
    switch (background) {
    // Win32 accepts a system colour number plus one in place of a brush handle; the one added
    // keeps colour 0 apart from "no brush".
    case ClassBackground::Window: return static_cast<HBRUSH>(COLOR_WINDOW + 1);
    case ClassBackground::LightGrey: return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    case ClassBackground::White: return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    case ClassBackground::None: break;
    }
    // Without a class brush the default processing does not erase the background, so the window
    // has to paint its whole area itself.
    return 0;
}

// Unregistered by the frame's destruction, in this order.
const char* const kUnregisterOrder[] = {
    "draw_Class", "Toolbox", "Statusbox", "Zoomclass", "PatWClass", "PatWClass2", "dynwinWClass",
    "EntityDClass", "TableWClass", "ChartWClass", kGeneralPurposeClassName, "BitMapPuttonClass",
    "pieWClass", "TimeToolBarWClass", "FormClass", "SFormClass", "ComponentForm", kHelpBarClassName,
    "ScaleWClass",
};

}  // namespace

// Hands out the static table itself, so the pointer stays valid and must not be freed; `count` may
// be null.
const MainWindowClass* MainWindowClassTable(size_t* count) {
    if (count) *count = std::size(kClasses);
    return kClasses;
}

// Answers 1 when every required class is registered and 0 at the first required one that fails.
// The rows before the failing one stay registered and those after it are not tried.
int RegisterWindowClasses(HINSTANCE instance) {
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    for (const MainWindowClass& row : kClasses) {
        WNDCLASS wc;
        wc.style = row.style;
        wc.lpfnWndProc = row.procedure;
        wc.cbWndExtra = row.windowExtra;
        wc.hInstance = instance;
        // A class without a cursor leaves the pointer's shape to the window, which has to set it
        // as the mouse moves over it.
        wc.hCursor = row.arrowCursor ? arrow : 0;
        wc.hbrBackground = BrushOf(row.background);
        wc.lpszClassName = row.name;
        // Registration is tried for every row reached; `required` only decides whether a failure,
        // such as a name already taken, ends the start-up.
        if (!RegisterClass(&wc) && row.required) return 0;
    }
    return 1;
}

// Windows does not unregister a class while a window of it exists, so the windows must be gone
// before this runs. The results are not looked at: a name that cannot be removed does not hold up
// the rest.
void UnregisterWindowClasses() {
    HINSTANCE instance = GetModuleHandle(nullptr);
    for (const char* name : kUnregisterOrder) UnregisterClass(name, instance);
    WNDCLASS existing;
    // The validation report class has no row in kClasses, so it is looked up first and removed
    // only if it is registered.
    if (GetClassInfo(instance, kValidationReportClassName, &existing))
        UnregisterClass(kValidationReportClassName, instance);
}

// Answers kOldCtlColorMessage with 0 itself, so that it does not reach the default processing.
LRESULT ComponentFormWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kOldCtlColorMessage) return 0;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Compares without regard to case, as Windows does with class names, so "EDIT" matches "Edit". It
// is the window's own class that counts: a control derived under another name does not match.
bool HasWindowClass(HWND window, const char* name) {
    char text[256] = "";
    // A null or already destroyed window simply has no matching class, so callers such as the
    // thread hooks need no test of their own.
    if (!window || !IsWindow(window)) return false;
    GetClassNameA(window, text, sizeof text);
    return strcasecmp(text, name) == 0;
}
