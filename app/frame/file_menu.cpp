// The File popup, rebuilt completely each time it opens: the organisation and process commands,
// the import and export submenus (system-manager exchange in the workflow-integration mode only;
// no imports and no saves in a read-only organisation), printing and Exit; then each item is
// enabled or greyed by what it needs.
#include "app/frame/menu_sets.h"

#include "platform/win32/menu.h"

namespace {

// What an item needs to be enabled.
enum Need : uint8_t {
    None = 0,
    Org = 0x01,          // an open organisation
    Process = 0x02,      // an open process
    Writable = 0x04,     // a writable organisation
    TableOrSheet = 0x08, // an active table window or spreadsheet document
    AnyView = 0x10,      // an active table window or view window
};

struct ItemNeeds {
    UINT id;
    uint8_t needs;
};

constexpr ItemNeeds kNeeds[] = {
    {101, None},           {102, None},           {103, Org | Writable},
    {7791, None},          {7790, Org | Writable},
    {1100, Org | Writable}, {1101, Org},          {1104, Org | Process},
    {1102, Org | Process | Writable},             {1103, Org | Process | Writable},
    {109, Org},            {108, Org},            {112, Org},            {111, Org | TableOrSheet},
    {497, None},           {498, Org},            {4991, None},          {5991, Org},
    {5992, Org},           {999, Org},            {6999, Org},           {599, None},
    {4999, Org},           {5999, Org},           {32771, Org},          {32772, Org},
    {32774, Org},
    {1106, Org | Writable},
    {105, Org},            {113, None},           {106, Org | AnyView},  {107, Org | AnyView},  {2222, Org},
    {110, None},
};

bool Satisfied(uint8_t needs, const MenuContext& c) {
    if ((needs & Org) && !c.organisationOpen) return false;
    if ((needs & Process) && !c.processOpen) return false;
    if ((needs & Writable) && !c.writable) return false;
    if ((needs & TableOrSheet) && !(c.tableWindow || c.spreadsheetActive)) return false;
    if ((needs & AnyView) && !(c.tableWindow || c.viewWindowActive)) return false;
    return true;
}

void WriteXmlMenu(MenuWriter xml) {
    xml.item(497, "Import Zelt &XML ...\tAlt+B");
    xml.item(498, "Ex&port Zelt XML...\tAlt+A");
    xml.separator();
    xml.item(4991, "Import &From UML ...");
    xml.item(5991, "Export To &UML...");
    xml.separator();
    xml.item(5992, "Export To &Monitor...");
}

void WriteStructuresMenu(MenuWriter structures, const MenuContext& c) {
    if (!c.readOnly) structures.item(4999, "Import &Structure From UML...");
    structures.item(5999, "E&xport Structure To UML...");
    if (c.mode != editing_modes::Integration) return;
    structures.separator();
    if (!c.readOnly) structures.item(32771, "Import Struct&ure From System Manager");
    structures.item(32772, "Export Structure To System Mana&ger");
    structures.separator();
    structures.item(32774, "Export Structure as XS&D");
}

void WriteImportExportMenu(MenuWriter io, const MenuContext& c) {
    const bool drenn = c.mode == editing_modes::Integration;
    if (!c.readOnly) io.item(109, "Impor&t Processes...\tCtrl+I");
    io.item(108, "Expo&rt Processes...\tCtrl+K");
    io.separator();
    if (!c.readOnly) io.item(112, "I&mport Data...\tCtrl+M");
    io.item(111, "&Export Data...\tCtrl+E");
    io.separator();
    WriteXmlMenu(io.popup("Import/Export &XML"));
    io.separator();
    io.item(999, "Import Mo&nitor Data...");
    if (!c.readOnly) io.item(6999, "Import Em&ployees ...");
    if (drenn) io.item(599, "Import &KVL...");
    io.separator();
    WriteStructuresMenu(io.popup("Import/Export &Structures"), c);
}

}  // namespace

void RefreshFileMenu(HMENU popup, const MenuContext& c) {
    ClearMenu(popup);
    MenuWriter w(popup);
    w.item(101, "Ne&w Organization...");
    w.item(102, "Open Organi&zation...");
    w.item(103, "S&ave Organization As...");
    w.separator();
    if (c.mode == editing_modes::Integration) {
        w.item(7791, "Open Organization &From System Manager...");
        w.item(7790, "Save Organization To System &Manager...");
        w.separator();
    }
    w.item(1100, "&New Process\tCtrl+N");
    w.item(1101, "&Open Process...\tCtrl+O");
    w.item(1104, "&Close Process\tCtrl+F4");
    if (!c.readOnly) {
        w.item(1102, "&Save Process\tCtrl+S");
        w.item(1103, "Sa&ve Process As...");
    }
    w.separator();
    WriteImportExportMenu(w.popup("Import/&Export"), c);
    w.separator();
    w.item(1106, "&Delete...");
    w.separator();
    w.item(105, "Pa&ge Setup...");
    w.item(113, "Print Se&tup...");  // the printer and its paper: no other place to choose them here
    w.item(106, "Pr&int Preview");
    w.item(107, "&Print...\tCtrl+P");
    w.item(2222, "M&ultiple Print...\tCtrl+U");
    w.separator();
    w.item(110, "E&xit");

    for (const ItemNeeds& n : kNeeds) EnableCommand(popup, n.id, Satisfied(n.needs, c));
}
