// The exports of the tree dialogs. Each keeps the host-services window for the call. The
// organisation trees run their editing dialogs; the others lock the tables they read, build their
// nodes and run the read-only tree dialog: the locations tree the locations under
// their enclosing locations with the units placed at each; the processes tree every process of the
// organisation. The exception-causes tree and the data-structures editor, which edit what they
// show, tell the user that they are not available.
#include "libs/trees/trees.h"

#include "libs/trees/tree_dialog.h"
#include "libs/trees/org_unit_trees.h"
#include "libs/trees/causes_tree.h"
#include "libs/trees/processes_tree.h"
#include "libs/trees/tree_host.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <string>

namespace {

// The tables read: organisation units (the location a unit stands at is its 32-bit value at 48),
// locations and the organisation's processes.
namespace unit = records::org_unit_table;
namespace location = records::location_table;

// Location records get keys of their own range so that they never meet a unit's key.
constexpr int32_t kLocationKeyBase = 0x40000000;

void Begin(HWND host) { LibraryHost().setHostWindow(host); }

int32_t ReportReadFailure(HWND owner, int32_t status) {
    ShowTreeErrorBox(owner, "Data Server Error No: " + std::to_string(status), "", MB_OK | MB_ICONSTOP);
    return IDCANCEL;
}

int32_t NotAvailable(HWND owner, const char* what) {
    char caption[64] = "";
    LoadStringA(0, 11895, caption, sizeof caption);
    const std::string text = std::string(what) + " is not available in this version.";
    MessageBoxA(owner, text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
    return IDCANCEL;
}

}  // namespace

// The organisation trees: the main program's menu and the object-fields library open the one with
// resources; the one with employees only is kept for older hosts.
template <typename Dialog>
int32_t RunOrgTree(HWND owner, HWND host, int32_t mode) {
    Begin(host);
    Dialog dialog(host, owner);
    dialog.SetMode(mode);
    return dialog.DoModal();
}

extern "C" int32_t CallOrgUnitTree(HINSTANCE, HWND owner, HWND host, int32_t mode) {
    return RunOrgTree<COrgUnitEmployeeTreeDialog>(owner, host, mode);
}

extern "C" int32_t CallOrgUnitResTree(HINSTANCE, HWND owner, HWND host, int32_t mode) {
    return RunOrgTree<COrgUnitResourceTreeDialog>(owner, host, mode);
}

extern "C" int32_t CallLocationTree(HINSTANCE, HWND owner, HWND host, int32_t) {
    Begin(host);
    std::vector<TreeRecord> items;
    int32_t status = 0;
    {
        TreeTableLock locations(location::table.number, 0);
        status = WalkHostTable(location::table.number, 0, location::size.bytes, [&](const uint8_t* r) {
            const records::RecordView l(r, location::size);
            const int32_t parent = l.get(location::head_location);
            items.push_back({kLocationKeyBase + l.get(location::key), parent ? kLocationKeyBase + parent : 0,
                               l.get(location::name)});
        });
    }
    if (status != 0) return ReportReadFailure(owner, status);
    {
        // Units without a location are not part of this tree.
        TreeTableLock units(unit::table.number, 0);
        status = WalkHostTable(unit::table.number, 0, unit::size.bytes, [&](const uint8_t* r) {
            const records::RecordView u(r, unit::size);
            const int32_t at = u.get(unit::location);
            if (at == 0) return;
            items.push_back({u.get(unit::key), kLocationKeyBase + at, u.get(unit::name)});
        });
    }
    if (status != 0) return ReportReadFailure(owner, status);
    return RunTreeDialog(owner, "Locations Tree", BuildTreeNodes(items));
}

extern "C" int32_t CallProcessesTree(HINSTANCE, HWND owner, HWND host, int32_t) {
    return RunOrgTree<CProcessesTreeDlg>(owner, host, 0);
}

extern "C" int32_t CallCausesTree(HINSTANCE, HWND owner, HWND host, int32_t mode) {
    return RunOrgTree<CCausesTreeDialog>(owner, host, mode);
}

extern "C" int32_t CallCausesTreeDlg(HINSTANCE, HWND owner, HWND host, int32_t mode) {
    return RunOrgTree<CCausesTreeEditDialog>(owner, host, mode);
}

extern "C" int32_t CallDialog(HINSTANCE, HWND owner, HWND host, int32_t) {
    Begin(host);
    return NotAvailable(owner, "The data structures tree");
}
