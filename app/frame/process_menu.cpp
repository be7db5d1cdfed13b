// The Process popup, rebuilt each time it opens: process tree and information, insertion, the
// traces and calculation (not in the workflow-engine modes), simulation and workflow export, the
// validation submenu by editing mode and workflow form, editing, exceptions, business measures and
// the design-flow submenu of the line-of-visibility mode. Everything after the process tree and the
// two hierarchy windows needs an open process.
#include "app/frame/menu_sets.h"

#include "platform/win32/menu.h"

namespace {

constexpr int kFirstProcessItem = 3;

constexpr UINT kProcedureReport = 531;
constexpr UINT kTraceCriticalPath = 1310;

void WriteValidationMenu(MenuWriter w, const MenuContext& c) {
    w.item(1309, "&Process Model Validation\tAlt+M");
    w.item(1402, "&Kestrelle Server Validation\tAlt+S");
    if (c.mode == editing_modes::Fluxten) w.item(1400, "&Fluxten Model");
    if (c.mode == editing_modes::Integration && c.processDiagramKind != process_diagram_kind::NoDrennModel)
        w.item(1400, "&Drenn Workflow Model\tAlt+Q");
    w.item(7769, "&Automated Model Validation\tAlt+U");
    if (c.mode == editing_modes::Integration) {
        w.separator();
        if (c.processDiagramKind == process_diagram_kind::Krovi)
            w.item(1445, "Krov&i Validation\tAlt+I");
        else
            w.item(1444, "&System Manager Validation\tAlt+N");
    }
}

void WriteMeasuresMenu(MenuWriter w) {
    w.item(1404, "E&xpressions");
    w.item(1412, "Business &Measures");
    w.item(1413, "&Locations");
    w.item(1403, "&Data Fields Metrics");
    w.item(1414, "Business M&easure Report");
    w.item(1415, "Business Measure &Validation");
}

void WriteDesignFlowMenu(MenuWriter w) {
    w.item(1409, "Validate &Design Flow\tAlt+D");
    w.item(1410, "E&xport Design Flow");
    w.item(1411, "Deb&ug Exported File");
}

}  // namespace

void RefreshProcessMenu(HMENU popup, const MenuContext& c) {
    const bool engine = IsEngineMode(c.mode);
    ClearMenu(popup);
    MenuWriter w(popup);
    w.item(1350, "&Process Tree");
    w.item(1361, "Process &Hierarchy");
    w.item(1360, "Organi&zation Chart");
    w.item(1301, "&Info...");
    if (!engine) w.item(kProcedureReport, "Pr&ocedure Report");
    w.separator();
    w.item(1108, "Inser&t Objects...\tCtrl+L");
    w.separator();
    if (!engine) {
        w.item(kTraceCriticalPath, "Trace &Critical Path");
        w.item(1318, "Tr&ace Phi");
        w.item(1315, "Trace Classi&fications...");
        w.item(1319, "Clea&r Trace");
        w.separator();
    }
    WriteValidationMenu(w.popup("Process &Validation"), c);
    if (!engine) w.item(1316, "Calc&ulate");
    // The toolbox's clock and its neighbour, where users look for them first.
    w.item(1330, "&Simulation");
    w.item(1340, "&Workflow Export...");
    w.item(131, "&Edit...\tCtrl+D");
    w.separator();
    w.item(8887, "Process E&xceptions...");
    if (c.mode != editing_modes::Basic) WriteMeasuresMenu(w.popup("&Business Measures"));
    int designFlow = -1;
    if (c.mode == editing_modes::LineOfVisibility) {
        w.separator();
        designFlow = GetMenuItemCount(popup);
        WriteDesignFlowMenu(w.popup("&DesignFlow"));
    }

    // The two hierarchy windows show the organisation and need no open process.
    const int count = GetMenuItemCount(popup);
    for (int position = kFirstProcessItem; position < count; ++position) EnablePosition(popup, position, c.processOpen);
    if (!c.processOpen) return;
    EnableCommand(popup, kProcedureReport, c.procedureKey != 0);
    // Every process but a design flow has a flow of tasks whose critical path can be traced; the
    // calculation traces it for a standard process as for a generated case.
    EnableCommand(popup, kTraceCriticalPath, c.diagramType != diagram_type::DesignFlow);
    if (designFlow >= 0) EnablePosition(popup, designFlow, c.diagramType == diagram_type::DesignFlow);
}
