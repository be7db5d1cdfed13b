// The procedure report commands: the report of the current process's procedure, of procedures
// chosen in "PROCEDSEL", or of one procedure for a library. The RTF document and the report body
// belong to higher layers, which install them; until then the report is not available.
#include "app/orgdialogs/org_services.h"

#include "app/base/message_boxes.h"
#include "app/documents/record_getters.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

// Carries a report request from a menu or library call to the installed services. The public
// commands first make sure the needed services are there, then settle the list of procedures: one
// from the process, one given directly, or those marked in a modal list. WriteReportDocument turns
// that list into one document. The dialog procedure and the command that opens it share one static
// state, through which the chosen keys come back.
constexpr const char* kProcedureSelectionTemplate = "PROCEDSEL";
constexpr int kProcedureSelectionList = 401;
constexpr int32_t kNothingChosenMessage = 30;
constexpr int32_t kProcedureKind = 3;

struct ProcedureReportCommandState {
    ProcedureReportServices services;
    std::vector<int32_t> chosen;  // the procedures PROCEDSEL hands back, in list order
};

ProcedureReportCommandState& ReportCommands() {
    static ProcedureReportCommandState state;
    return state;
}

bool ReportServicesInstalled() {
    const ProcedureReportServices& s = ReportCommands().services;
    // `fillProcedureList` is left out of this test because only the selection dialog needs it, and
    // that dialog checks it before the call.
    return s.askFileName && s.createDocument && s.writeReport && s.pageBreak && s.closeDocument;
}

// Asks for the file, creates the document, writes the procedures with a page break between them
// and shows the closed document. -1 when no file was chosen or it could not be created.
int32_t WriteReportDocument(HWND owner, const std::vector<int32_t>& procedures, int32_t processId) {
    const ProcedureReportServices& s = ReportCommands().services;
    std::string path;
    if (s.askFileName(owner, &path) < 0 || path.empty()) return -1;
    // A result of 0 means that no document was made. Past this line there is no other return
    // before closeDocument, so a created document is closed even when the list is empty.
    if (s.createDocument(path.c_str()) == 0) return -1;
    for (size_t i = 0; i < procedures.size(); ++i) {
        // The break goes before each procedure except the first: three procedures give two breaks
        // and no empty last page.
        if (i) s.pageBreak();
        s.writeReport(procedures[i], processId);
    }
    s.closeDocument(1);
    return 0;
}

const DialogItem kProcedureSelectionItems[] = {
    {.id = -1, .kind = "Static", .caption = "&Procedures", .x = 7, .y = 7, .cx = 150, .cy = 8},
    {.id = kProcedureSelectionList, .kind = "ListBox", .style = LBS_SORT | LBS_EXTENDEDSEL | WS_VSCROLL, .x = 7, .y = 17,
     .cx = 150, .cy = 110},
    {.id = IDOK, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON, .x = 165, .y = 17, .cx = 50, .cy = 14},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 165, .y = 35, .cx = 50, .cy = 14},
};

// Runs the modal selection. OK leaves the keys in the shared state and ends with IDOK; with
// nothing marked it shows a message and the dialog stays open.
INT_PTR ProcedureSelectionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    ProcedureReportCommandState& s = ReportCommands();
    switch (message) {
    case WM_INITDIALOG:
        if (s.services.fillProcedureList) s.services.fillProcedureList(dialog, kProcedureSelectionList, kProcedureKind);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            const LRESULT count = SendDlgItemMessageA(dialog, kProcedureSelectionList, LB_GETSELCOUNT, 0, 0);
            // The test covers LB_ERR, which is negative, as well as an empty selection, so the
            // vector below never gets a negative size.
            if (count <= 0) {
                ShowCatalogError(dialog, kNothingChosenMessage, 0);
                return TRUE;
            }
            std::vector<int> items(static_cast<size_t>(count));
            // LB_GETSELITEMS gives list positions, not keys, and each position is then turned into
            // its item data. If it fails, `got` is negative, the loop does not run and the command
            // finds an empty list.
            const LRESULT got = SendDlgItemMessageA(dialog, kProcedureSelectionList, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                                    reinterpret_cast<LPARAM>(items.data()));
            // The keys have to be taken out here, since the list box no longer exists once
            // DialogBoxParamA has returned.
            s.chosen.clear();
            for (LRESULT i = 0; i < got; ++i) {
                const LRESULT data = SendDlgItemMessageA(dialog, kProcedureSelectionList, LB_GETITEMDATA,
                                                         static_cast<WPARAM>(items[static_cast<size_t>(i)]), 0);
                s.chosen.push_back(static_cast<int32_t>(data));  // the whole key: keys pass 65535
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

// Gives back the services that were installed before, so a caller can put them back later.
ProcedureReportServices SetProcedureReportServices(const ProcedureReportServices& services) {
    const ProcedureReportServices before = ReportCommands().services;
    ReportCommands().services = services;
    return before;
}

// With a process id the report covers that process's procedure and no dialog appears; with 0 the
// user chooses. A process without a procedure and a cancelled dialog both answer 0, while -1 means
// missing services or no document.
int32_t ProcedureReportCommand(HWND owner, int32_t processId) {
    if (!ReportServicesInstalled()) {
        ShowNotAvailable(owner, "The procedure report");
        return -1;
    }
    ProcedureReportCommandState& s = ReportCommands();
    if (processId != 0) {
        const int32_t procedure = GetProcessProcedure(processId);
        if (procedure == 0) return 0;
        return WriteReportDocument(owner, {procedure}, processId);
    }
    s.chosen.clear();
    DialogTemplate selection;
    selection.caption = "Procedure Report";
    selection.cx = 222;
    selection.cy = 134;
    selection.items = kProcedureSelectionItems;
    selection.count = std::size(kProcedureSelectionItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kProcedureSelectionTemplate, selection);
    if (DialogBoxParamA(GetModuleHandle(nullptr), kProcedureSelectionTemplate, owner, ProcedureSelectionProc, 0) != IDOK ||
        s.chosen.empty())
        return 0;
    // The report works on its own copy, so clearing the shared list for another run cannot change
    // the list being written.
    const std::vector<int32_t> chosen = s.chosen;
    return WriteReportDocument(owner, chosen, 0);
}

// The library's way in: no process and no dialog, so the report gets process id 0. Procedure 0
// writes nothing and answers 0, before any file name is asked for.
int32_t WriteProcedureReportFor(HWND owner, int32_t procedure) {
    if (!ReportServicesInstalled()) {
        ShowNotAvailable(owner, "The procedure report");
        return -1;
    }
    if (procedure == 0) return 0;
    return WriteReportDocument(owner, {procedure}, 0);
}
