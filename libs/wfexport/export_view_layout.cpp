// The layouts of the export's processes through the auto-arrange program, from the last process to
// the first, one at a time: the process's grid goes into the layout file beside the process, the
// program rewrites the rows and columns and answers 1746, and the grid is built again from the
// file. Then the current process is shown over its connector table.
//
// A layout that cannot run (the file cannot be made, the program cannot be started) counts as
// failed (1747): the positions stay, the user is told once, and the export goes on.
#include "libs/wfexport/export_view.h"

#include "libs/singletable/singletable.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/space_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_layout_file.h"
#include "shared/diagramkit/kit_toolbar.h"
#include "shared/notesxml/library_message_boxes.h"

#include <array>

namespace {

constexpr char kConnectorExtension[] = "KCT";
constexpr char kFinishedText[] = "Drenn Expansion is finished successfully";
constexpr char kFinishedCaption[] = "Note";
constexpr char kLayoutFailedText[] =
    "The workflow definition export could not arrange the processes: the auto-arrange program did not start. They "
    "keep the places they have.";

constexpr const char* kConnectorColumns[] = {"From", "To", "Control Exp"};

// The path goes through MapWindowsPath only here, just before it reaches the program; startLayout
// hands the unmapped path to the file calls and to whichever starter is in use.
bool StartAutoArrange(const char* path, HWND notify) { return StartAutoArrangeProgram(MapWindowsPath(path), notify); }

// The starter sits in a function-local static that is set to the default on the first call. It is
// returned by reference so that the setter below can assign through it, and it is shared by all
// views of the program.
KvlLayoutStarter& LayoutStarter() {
    static KvlLayoutStarter starter = StartAutoArrange;
    return starter;
}

// The path with its last three characters replaced.

}  // namespace

KvlLayoutStarter KvlLayoutStarterInUse() { return LayoutStarter(); }

// A null starter brings the default back, so the stored pointer is never null and startLayout can
// call it without a check.
extern "C" void SetKvlLayoutStarterForTests(KvlLayoutStarter starter) {
    LayoutStarter() = starter != nullptr ? starter : StartAutoArrange;
}

// Begins the layout of the process at layoutCountdown and returns without waiting for it. Either
// the program was started and layoutAwaited is set, or LayoutFailed is posted; in both cases the
// next step comes later, from a message.
void CKvlExportView::startLayout() {
    // The countdown rests at -1 once process 0 is finished, so a call outside a run ends here.
    if (layoutCountdown < 0 || static_cast<size_t>(layoutCountdown) >= processes.size()) return;
    CKvlProcess* process = processes[static_cast<size_t>(layoutCountdown)].get();
    const HostServiceClient& host = hostClient();
    // The root is selected before the path is asked for, whichever process is being arranged, so
    // the host answers with the same process current in every round.
    host.selectProcess(root->processId);
    std::string path;
    host.workFilePaths(window, 1, nullptr, nullptr, &path);
    layoutPath = KitWorkFileSibling(path, kKitLayoutExtension);
    bool started = false;
    std::string failure = kLayoutFailedText;
    if (!layoutPath.empty() && process->window != nullptr) {
        // _lcreat empties a file that already exists, so nothing of an earlier round is left in
        // it.
        const HFILE file = _lcreat(layoutPath.c_str(), 0);
        if (file != HFILE_ERROR) {
            // WriteLayoutFile answers 0 for success. The file is closed before the starter is
            // called, because the program has to open and rewrite it, and a failed write keeps the
            // starter from being called at all.
            const bool written = WriteLayoutFile(process->window->grid(), file, window) == 0;
            _lclose(file);
            started = written && LayoutStarter()(layoutPath.c_str(), window);
        } else {
            // The error code is read straight after the failed _lcreat, before another system call
            // can replace it.
            failure = FileNotMadeText(layoutPath.c_str(), GetLastError());
        }
    }
    if (started) {
        layoutAwaited = true;
        return;
    }
    // The flag is shared with LayoutNotDone, so whichever failure comes first is the only one
    // told. If three processes fail in a row, the user sees one box.
    if (!layoutFailureTold) {
        layoutFailureTold = true;
        ShowProgramMessageBox(window, failure.c_str(), MB_OK | MB_ICONWARNING);
    }
    // Posting lets this call return before the failure is dealt with. A direct call to LayoutDone
    // would call startLayout again from inside itself, one level deeper for each failing process.
    PostMessageA(window, kvl_msg::LayoutFailed, 0, 0);
}

// Takes the case where the program was started but did not arrange the grid, and then carries on
// through LayoutDone as for any failed layout.
void CKvlExportView::LayoutNotDone(WPARAM why, LPARAM exitCode) {
    // A report that comes when no layout is awaited is dropped. Otherwise a second report for the
    // same process would move the countdown twice and pass over a process.
    if (!layoutAwaited) return;
    layoutAwaited = false;
    if (!layoutFailureTold) {
        layoutFailureTold = true;
        const std::string text = "The workflow definition export could not arrange the processes: " +
                                 KitArrangeFailureReason(why, exitCode, "them") + ". They keep the places they have.";
        ShowProgramMessageBox(window, text.c_str(), MB_OK | MB_ICONWARNING);
    }
    LayoutDone(false);
}

// Finishes the process at layoutCountdown and goes on to the one before it. With three processes
// the countdown runs 2, 1, 0 and then rests at -1, and only that last step shows the root and
// gives the buttons back.
void CKvlExportView::LayoutDone(bool succeeded) {
    if (layoutCountdown < 0 || static_cast<size_t>(layoutCountdown) >= processes.size()) return;
    if (succeeded) EndAutoArrangeWait(window);
    layoutAwaited = false;
    CKvlProcess* process = processes[static_cast<size_t>(layoutCountdown)].get();
    if (succeeded && process->window != nullptr && process->window->grid() != nullptr) {
        // If the file cannot be opened again, the old grid stays in the window and the run
        // continues with the next process.
        const HFILE file = _lopen(layoutPath.c_str(), 0);
        if (file != HFILE_ERROR) {
            // The file is read into a copy, because ReadLayoutFile also needs the window's present
            // grid as its third argument. The window gets the copy, and its ownership, only after
            // the links are routed.
            auto arranged = std::make_unique<CKitGrid>(*process->window->grid());
            ReadLayoutFile(arranged.get(), file, process->window->grid());
            _lclose(file);
            arranged->RouteAllLinks();  // the rebuilt links start at their nodes' corners
            process->window->ReplaceGrid(std::move(arranged));
        }
    }
    PlaceNodeFigures(process);  // beside the arranged graph, never arranged with it
    if (layoutCountdown > 0) {
        // The countdown must be lowered before startLayout, which reads it to choose the process.
        --layoutCountdown;
        startLayout();
        return;
    }
    // The countdown is reset before the message box opens. The box handles messages while it
    // waits, and a late layout answer arriving then is turned away by the range check at the top.
    layoutCountdown = -1;
    ShowProcess(root);
    if (succeeded) MessageBoxA(window, kFinishedText, kFinishedCaption, MB_OK);
    // The export goes on after a failed layout as after a done one: printing, closing and writing
    // come back (writing only when nothing else keeps it off).
    SetButton(kvl_button::Print, KitButtonNormal);
    SetButton(kvl_button::Exit, KitButtonNormal);
    if (toolBar != nullptr && toolBar->rememberedState == kvl_button::WaitingForLayouts)
        SetButton(kvl_button::Generate, KitButtonNormal);
}

// Makes one process window the visible one and rebuilds the connector table for it. A process
// without a window leaves the display as it was, because the check comes before anything is
// hidden.
void CKvlExportView::ShowProcess(CKvlProcess* process) {
    ProcessWindow* record = nullptr;
    for (ProcessWindow& p : processWindows)
        if (p.process == process) record = &p;
    if (record == nullptr || record->window == nullptr) return;
    // Whatever is shown is hidden first, the requested window included if it was already up, so
    // that flags and shownCount stay in step and one window remains shown.
    for (ProcessWindow& p : processWindows)
        if (p.shown && p.window != nullptr) {
            p.window->Hide();
            p.shown = false;
            --shownCount;
        }
    record->window->Show();
    record->shown = true;
    ++shownCount;
    shownWindow = record->window;
    shownWindow->ZoomCommand(kvl_command::FitWindow);
    // The table may already be gone, hence the IsWindow test. It has to go before
    // buildConnectorTable runs, which closes the file whose handle the old table was given and
    // overwrites connectorTable.
    if (connectorTable != 0 && IsWindow(connectorTable)) DestroyWindow(connectorTable);
    connectorTable = 0;
    buildConnectorTable(process);
}

// Writes the process's connectors to a work file and creates the table window from a record that
// names the columns, the cell count and the file.
void CKvlExportView::buildConnectorTable(CKvlProcess* process) {
    // The file stays open after a build because its handle travels in the table's record; it is
    // closed here when the next table is built.
    if (connectorFile != HFILE_ERROR) _lclose(connectorFile);
    connectorPath = KitWorkFileSibling(workPath, kConnectorExtension);
    connectorFile = connectorPath.empty() ? HFILE_ERROR : _lcreat(connectorPath.c_str(), 0);
    if (connectorFile == HFILE_ERROR && !connectorPath.empty())
        ShowProgramMessageBox(window, FileNotMadeText(connectorPath.c_str(), GetLastError()).c_str(), MB_OK | MB_ICONWARNING);
    HGLOBAL names = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, unitab_record::name_bytes * std::size(kConnectorColumns));
    HGLOBAL record = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, unitab_record::size);
    auto* n = names != 0 ? static_cast<uint8_t*>(GlobalLock(names)) : nullptr;
    auto* r = record != 0 ? static_cast<uint8_t*>(GlobalLock(record)) : nullptr;
    // Each block is unlocked only if its lock succeeded and freed only if it was allocated. The
    // view is then left without a table, as ShowProcess has already set connectorTable to 0.
    if (n == nullptr || r == nullptr) {
        if (n != nullptr) GlobalUnlock(names);
        if (r != nullptr) GlobalUnlock(record);
        if (names != 0) GlobalFree(names);
        if (record != 0) GlobalFree(record);
        return;
    }
    for (size_t i = 0; i < std::size(kConnectorColumns); ++i)
        bytes::store_text(n, i * unitab_record::name_bytes, unitab_record::name_bytes, kConnectorColumns[i]);
    GlobalUnlock(names);
    // The table wants cells, not rows: four connector rows in three columns make 12.
    const int32_t cells = 3 * WriteConnectorRows(process, connectorFile);
    bytes::store_i32(r, unitab_record::columns, static_cast<int32_t>(std::size(kConnectorColumns)));
    bytes::store_i32(r, unitab_record::cells, cells);
    // The record carries the handle of the names block, not a pointer, so the block can be
    // unlocked beforehand. Neither block is freed here after a successful build, since the table
    // receives both.
    bytes::store_u32(r, unitab_record::names, static_cast<uint32_t>(names));
    bytes::store_i32(r, unitab_record::file, connectorFile);
    bytes::store_text(r, unitab_record::path, unitab_record::path_bytes, connectorPath);
    GlobalUnlock(record);
    const int32_t half = (height - kvl_view::ToolBarHeight) / 2;
    // The four values are position and size. With half at 300 they are -5, 327, width + 10 and
    // 303, and the fourth, being smaller than the second, cannot be a lower edge. tableRect keeps
    // them in the same order, so its right and bottom hold a width and a height.
    const std::array<int32_t, 4> rectangle{-5, half + 27, width + 10, half + 3};
    tableRect = RECT{rectangle[0], rectangle[1], rectangle[2], rectangle[3]};
    connectorTable = _CreateUNITABTable(window, rectangle.data(), record);
}
