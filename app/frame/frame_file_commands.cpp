// The File menu's commands: organisations, process files, Save Process, the imports and exports
// of data, XML, UML, monitor data, employees, workflow definitions and structures, printing, and
// Exit. Commands that need an open organisation do nothing without one.
#include "app/frame/frame_command_parts.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/documents/open_process_notice.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/frame/active_views.h"
#include "app/frame/command_windows.h"
#include "app/frame/data_exchange_blocks.h"
#include "app/frame/frame_commands.h"
#include "app/frame/organisation_commands.h"
#include "app/frame/window_list_menu.h"
#include "app/orgdialogs/org_services.h"
#include "app/printing/diagram_print.h"
#include "app/printing/documentation/multiple_print.h"
#include "app/printing/print_commands.h"
#include "app/printing/window_printing.h"
#include "app/repository/process_commands.h"
#include "app/repository/unit_procedures.h"
#include "app/tables/view_services.h"
#include "app/wfvalidation/wfvalidation_services.h"
#include "libs/dataimport/dataimport.h"
#include "libs/employeeimport/employeeimport.h"
#include "libs/integration/integration.h"
#include "libs/processxml/processxml.h"
#include "libs/umlbridges/umlbridges.h"
#include "outside/verimoss/verimoss.h"
#include "outside/veskexp/veskexp.h"
#include "platform/win32/bytes.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <climits>
#include <iterator>

namespace {

// Each menu command is a small handler that takes a FrameCommand, checks what it needs (an open
// organisation, a view of a certain kind, a passed code page or parser test) and hands the work to
// a library or repository call. The handlers keep no state of their own; they ask for the active
// window, the current process and the host window anew on every call. A handler whose check fails
// still returns kDefaultProcessing, so the caller cannot tell a refusal from a finished command.
// One table binds command number ranges to handlers, and FileCommands gives that table to the
// frame. InstallTreePrinting stands apart from it and connects the tree displays to the print
// engine.
constexpr WORD kSpreadsheetPageSetup = 24336;
constexpr WORD kSpreadsheetExport = 24334;
// Estimated file space for one table cell: 1000 rows of 20 columns give 20,000 cells and a need of
// 720,000 bytes. Above 59,652,323 cells the need no longer fits in 32 bits.
constexpr int32_t kExportBytesPerCell = 36;
constexpr const char* kDiskErrorText = "Not Enough Disk Space";
constexpr const char* kDiskErrorCaption = "Disk Error";
// Byte offset into the child window's extra bytes, not an ordinal. A window class with too few
// extra bytes makes GetWindowLongA return 0, which SaveActiveProcess reads as "not a process".
constexpr int kProcessIdLong = 4;

// ---- Organisations ----

CommandResult OrganisationCommand(const FrameCommand& c) {
    // Only meaningful when RunOrganisationCommand returns true; otherwise the command falls
    // through to default processing. The id and code are passed on because this one handler serves
    // a whole range of commands.
    LRESULT status = 0;
    if (RunOrganisationCommand(c.frame, c.id, c.code, &status)) return status;
    return kDefaultProcessing;
}

CommandResult OpenFromSystemManager(const FrameCommand& c) {
    CallImportOrgs(CommandInstance(), c.frame, CommandHost());
    return kDefaultProcessing;
}

CommandResult SaveToSystemManager(const FrameCommand& c) {
    if (OrganisationIsOpen()) CallExportOrgs(CommandInstance(), c.frame, CommandHost());
    return kDefaultProcessing;
}

// ---- Process files ----

CommandResult NewProcessCommand(const FrameCommand& c) {
    ProcessFileCommand(c.frame, process_request::New, 0);
    return kDefaultProcessing;
}

CommandResult OpenProcessesCommand(const FrameCommand& c) {
    ProcessFileCommand(c.frame, process_request::Open, 5);
    return kDefaultProcessing;
}

CommandResult DeleteProcessFilesCommand(const FrameCommand& c) {
    ProcessFileCommand(c.frame, process_request::Delete, 0);
    return kDefaultProcessing;
}

// Closing is left to the process window's own WM_CLOSE handling, and its answer becomes the
// command's result. With a null window SendMessage fails and gives 0.
CommandResult CloseCurrentProcess(const FrameCommand&) {
    return SendMessage(GetProcessWindow(CurrentProcess()), WM_CLOSE, 0, 0);
}

CommandResult SaveActiveProcess(const FrameCommand&) {
    if (!OrganisationIsOpen()) return kDefaultProcessing;
    // The active child counts only when it is the window of an open process.
    HWND window = static_cast<HWND>(SendMessage(MdiClientWindow(), WM_MDIGETACTIVE, 0, 0));
    const int32_t id = window ? GetWindowLongA(window, kProcessIdLong) : 0;
    // Other kinds of child may keep an unrelated number at the same offset, so the id is believed
    // only when looking the window up among the processes gives the same id back.
    if (id == 0 || ProcessIdOfWindow(window) != id) return kDefaultProcessing;
    // A result of 1 ends the command with title and menu untouched; any other result goes on to
    // refresh both.
    if (SaveProcess(id, false) == 1) return kDefaultProcessing;
    uint8_t record[records::process_record::size.bytes] = {};
    // The record is read after the save, so the title shows the name the process has now. If it
    // cannot be read, the old title stays, which is better than one built from the zeroed buffer.
    if (ReadOpenProcessRecord(id, record) != 0) return kDefaultProcessing;
    const std::string name = bytes::load_text(record, records::process_record::name.offset,
                                              records::process_record::name.width);
    SetWindowTextA(window, SavedProcessTitle(name, IsRightToLeftSystem()).c_str());
    // The window list keeps its own entry for the process, so it has to be renamed along with the
    // title bar.
    UpdateProcessWindowMenu(window_list_menu::Rename, id);
    return kDefaultProcessing;
}

// ---- Data import and export ----

CommandResult ImportData(const FrameCommand& c) {
    HGLOBAL block = BuildDataImportBlock();
    if (!block) return kDefaultProcessing;
    IVeskD(c.frame, CommandHost(), block);
    // Comes after the import so that it works on the data as the import left it. It is skipped
    // only when no import block could be built.
    MigrateUnitsToTable78();
    return kDefaultProcessing;
}

CommandResult ExportData(const FrameCommand& c) {
    HWND view = ActiveViewWindow();
    if (ViewWindowKind(view) == kSpreadsheetDocumentKind) {
        // A spreadsheet exports itself through its own command. The return below stands outside
        // this test, so a spreadsheet view without a content window does nothing and never reaches
        // the table export.
        if (HWND sheet = ViewContentWindow(view)) SendMessage(sheet, WM_COMMAND, kSpreadsheetExport, 0);
        return kDefaultProcessing;
    }
    HWND table = ActiveTableWindow();
    // One factor is widened before multiplying, so two large 32-bit counts cannot overflow.
    // Without an active table the count is 0, the space needed is 0, and the export block is built
    // from a null table.
    const int64_t cells = table ? static_cast<int64_t>(ViewRecordValue(table, view_record::kRowCount)) *
                                      ViewRecordValue(table, view_record::kColumnCount)
                                : 0;
    const int64_t needed = cells * kExportBytesPerCell;
    // A need beyond the 32-bit range is short of space whatever the drive holds.
    if (needed < 0 || needed > INT32_MAX || IsDiskSpaceShort(0, static_cast<int32_t>(needed)) != 0) {
        MessageBoxA(ViewContentWindow(table), kDiskErrorText, kDiskErrorCaption, MB_OK);
        return kDefaultProcessing;
    }
    HGLOBAL block = BuildDataExportBlock(table);
    if (block) EXPORTFILES(c.frame, CommandHost(), block);
    return kDefaultProcessing;
}

// ---- XML, UML, monitor, employees, workflow definitions, structures ----

CommandResult ImportXml(const FrameCommand& c) {
    // The test runs before the parser is started, and a failed one ends the command. Unlike
    // ExportXml, the import does not ask for an open organisation here.
    if (PassesCodePageTest(c.frame)) Parse_XML(CommandInstance(), CommandHost());
    return kDefaultProcessing;
}

CommandResult ExportXml(const FrameCommand&) {
    if (OrganisationIsOpen()) Create_XML(CommandInstance(), CommandHost());
    return kDefaultProcessing;
}

CommandResult ImportUml(const FrameCommand& c) {
    if (PassesCodePageTest(c.frame)) Parse_UML(CommandInstance(), CommandHost());
    return kDefaultProcessing;
}

CommandResult ExportUml(const FrameCommand&) {
    if (OrganisationIsOpen()) Create_UML(CommandInstance(), CommandHost());
    return kDefaultProcessing;
}

CommandResult ExportMonitor(const FrameCommand& c) {
    ExportToMonitor(CommandInstance(), c.frame);
    return kDefaultProcessing;
}

CommandResult ImportMonitor(const FrameCommand& c) {
    // Monitor data is imported only while there is no current process; otherwise the user gets a
    // notice and nothing is imported.
    if (CurrentProcess() != 0)
        ShowCloseOpenProcessesFirst(c.frame);
    else
        ImportMonitorData(CommandInstance(), c.frame);
    return kDefaultProcessing;
}

CommandResult ImportEmployees(const FrameCommand& c) {
    Import_employee(CommandInstance(), c.frame, CommandHost());
    return kDefaultProcessing;
}

CommandResult ImportDefinition(const FrameCommand& c) {
    if (PassesCodePageTest(c.frame)) Get_Kvl_Ver(CommandInstance(), c.frame, nullptr);
    return kDefaultProcessing;
}

CommandResult ImportStructureFromUml(const FrameCommand&) {
    ImportStruct(CommandHost());
    return kDefaultProcessing;
}

CommandResult ExportStructureToUml(const FrameCommand&) {
    ExportStruct(CommandHost());
    return kDefaultProcessing;
}

CommandResult ImportBusinessObjects(const FrameCommand& c) {
    // The three structure commands from here on share this parser test; the UML structure pair
    // above runs without it.
    if (PassesParserTest()) CallImportBOs(CommandInstance(), c.frame, CommandHost());
    return kDefaultProcessing;
}

CommandResult ExportBusinessObjects(const FrameCommand& c) {
    if (PassesParserTest()) CallExportBOs(CommandInstance(), c.frame, CommandHost());
    return kDefaultProcessing;
}

CommandResult ExportStructuresAsXsd(const FrameCommand& c) {
    if (PassesParserTest()) CallExportStructuresXSD(CommandInstance(), c.frame, CommandHost());
    return kDefaultProcessing;
}

// ---- Printing and Exit ----

CommandResult PageSetup(const FrameCommand& c) {
    HWND view = ActiveViewWindow();
    // A spreadsheet has its own page setup, so the frame's dialog is shown only for other views.
    // Either way the command ends with 0, not with default processing.
    if (ViewWindowKind(view) == kSpreadsheetDocumentKind) {
        if (HWND sheet = ViewContentWindow(view)) SendMessage(sheet, WM_COMMAND, kSpreadsheetPageSetup, 0);
    } else {
        ShowPageSetupDialog(c.frame);
    }
    return 0;
}


// The active view that prints and previews itself (messages 1142 and 1143, which its window passes
// to what it shows): the communication diagram. Every other view goes to the print engine.
constexpr uint8_t kCommunicationView = 5;
// Returns the view itself or 0, so that Print and PrintPreview can test and use it in one
// condition and fall through to the print engine on 0.
HWND SelfPrintingView() {
    HWND view = ActiveViewWindow();
    return ViewWindowKind(view) == kCommunicationView ? view : 0;
}

constexpr UINT kPrintItself = 1142;
constexpr UINT kPreviewItself = 1143;

CommandResult PrintPreview(const FrameCommand&) {
    // Lives until the handler returns, so the wait cursor also covers the drawing done inside the
    // synchronous SendMessageA.
    WaitCursor wait;
    HWND view = ActiveViewWindow();
    // Tree displays are tested first, then views that print themselves, and the general engine
    // takes the rest. The second argument is 1 for a preview and 0 in Print; both handlers must
    // keep the same order, or a view would preview one way and print another.
    if (IsTreeDisplayWindow(view)) PrintTreeDisplayOfWindow(view, 1);
    else if (HWND self = SelfPrintingView()) SendMessageA(self, kPreviewItself, 0, 0);
    else PreviewActiveWindow();
    return kDefaultProcessing;
}

CommandResult Print(const FrameCommand&) {
    WaitCursor wait;
    HWND view = ActiveViewWindow();
    if (IsTreeDisplayWindow(view)) PrintTreeDisplayOfWindow(view, 0);
    else if (HWND self = SelfPrintingView()) SendMessageA(self, kPrintItself, 0, 0);
    else PrintActiveWindow();
    return kDefaultProcessing;
}

CommandResult MultiplePrint(const FrameCommand&) {
    PrintMultipleProcesses();
    return 0;
}

CommandResult PrinterSetup(const FrameCommand& c) {
    RunPrinterPageSetup(c.frame);
    return kDefaultProcessing;
}

CommandResult Exit(const FrameCommand& c) {
    // SendMessage returns only after the close has been handled, and the frame may be destroyed by
    // then, so nothing may use c.frame after this line.
    SendMessage(c.frame, WM_CLOSE, 0, 0);
    return 1;
}

// Each row holds the first and last command number of an inclusive range, then its handler; a
// single command repeats its number. The first row takes in every number between its two
// constants, so a new command must not be given a number inside that range. Preview and print each
// have two numbers that lead to the same handler.
const FrameCommandEntry kFileCommandEntries[] = {
    {frame_command::NewOrganisation, frame_command::SaveOrganisationAs, OrganisationCommand},
    {7791, 7791, OpenFromSystemManager},
    {7790, 7790, SaveToSystemManager},
    {1100, 1100, NewProcessCommand},
    {1101, 1101, OpenProcessesCommand},
    {frame_command::CloseProcess, frame_command::CloseProcess, CloseCurrentProcess},
    {1102, 1102, SaveActiveProcess},
    {1106, 1106, DeleteProcessFilesCommand},
    {112, 112, ImportData},
    {111, 111, ExportData},
    {497, 497, ImportXml},
    {498, 498, ExportXml},
    {4991, 4991, ImportUml},
    {5991, 5991, ExportUml},
    {5992, 5992, ExportMonitor},
    {999, 999, ImportMonitor},
    {6999, 6999, ImportEmployees},
    {599, 599, ImportDefinition},
    {4999, 4999, ImportStructureFromUml},
    {5999, 5999, ExportStructureToUml},
    {32771, 32771, ImportBusinessObjects},
    {32772, 32772, ExportBusinessObjects},
    {32774, 32774, ExportStructuresAsXsd},
    {105, 105, PageSetup},
    {2235, 2235, PrintPreview},
    {106, 106, PrintPreview},
    {2234, 2234, Print},
    {107, 107, Print},
    {2222, 2222, MultiplePrint},
    {113, 113, PrinterSetup},
    {frame_command::Exit, frame_command::Exit, Exit},
};

}  // namespace

// Hands out a pointer to the static table and its length, so the group stays valid for the whole
// run.
FrameCommandGroup FileCommands() { return {kFileCommandEntries, std::size(kFileCommandEntries)}; }

// The organisation chart and the process tree print themselves through the print engine.
void InstallTreePrinting() {
    SetTreePrintEngine(PrintWindowContents);
    // Any nonzero preview value is reduced to 1, the same 0 or 1 that the print commands use.
    SetTreePrintService([](int32_t preview) { PrintTreeDisplay(preview ? 1 : 0); });
}
