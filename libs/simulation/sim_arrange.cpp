// Arranging a diagram of the simulation window through the auto-arrange program: the diagram goes
// into the layout exchange file beside the process's work files, the program (started by its
// absolute path in the program folder, the file's path one argument) rewrites the rows and columns
// and posts 1746 back to the kit window, and the diagram is built again from the file. One file at
// a time: while one is out, further arranging and case-row choices wait.
#include "libs/simulation/sim_view.h"

#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_progress.h"

#include "platform/win32/cross_post.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_layout_file.h"
#include "shared/diagramkit/kit_toolbar.h"

#include <memory>
#include <string>

namespace {

constexpr int32_t kArrangeMainDiagram = 3259;

SimArrangeStarter& ArrangeStarter() {
    static SimArrangeStarter starter = StartAutoArrangeProgram;
    return starter;
}

int32_t NodesAndLinks(const CKitGrid* grid) { return grid->nodes()->count() + grid->links()->count(); }

}  // namespace

void SetSimArrangeStarterForTests(SimArrangeStarter starter) {
    ArrangeStarter() = starter != nullptr ? starter : StartAutoArrangeProgram;
}

void CSimulationView::enableWindows(bool on) {
    if (mdiChild != 0) EnableWindow(mdiChild, on ? TRUE : FALSE);
    if (window != 0) EnableWindow(window, on ? TRUE : FALSE);
}

void CSimulationView::Arrange(int32_t code) {
    if (window == 0 || !layoutPath.empty()) return;
    const bool mainDiagram = code == kArrangeMainDiagram;
    CKitGrid* grid = mainDiagram ? (processes.empty() ? nullptr : processes.front()->ownGrid.get()) : shownDiagram;
    if (grid == nullptr) return;
    std::string namePath, basePath;
    SimWorkFilePaths(window, 1, nullptr, &namePath, &basePath);
    if (basePath.size() < 3) return;
    const std::string path = KitWorkFileSibling(basePath, kKitLayoutExtension);
    const HFILE file = _lcreat(path.c_str(), 0);
    if (file == HFILE_ERROR) {
        ShowSimMessage(window, FileNotMadeText(path.c_str(), GetLastError()).c_str(), "Arrange", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    int32_t written = 0;
    if (layoutMode == 2 && !mainDiagram) {
        written = WriteLayoutFile(grid, file, window);
    } else {
        const bool progress = OpenSimProgress(this, sim_progress::SavingLayouts);
        if (progress) SetSimProgressStage(this, "Saving  Layouts", NodesAndLinks(grid));
        enableWindows(false);
        written = WriteLayoutFile(grid, file, window);
        enableWindows(true);
        if (progress) CloseSimProgress(this);
    }
    _lclose(file);
    if (mainDiagram) layoutMode = 3;
    // The program reads the file by its own path, not the Windows form the host gave.
    if (written != 0 || !ArrangeStarter()(MapWindowsPath(path), window)) {
        // Nothing will come back: the diagram keeps its places, and arranging and the choice of
        // case rows go on working.
        DeleteFileA(path.c_str());
        arrangePending = false;
        ShowSimMessage(window, "The diagram could not be arranged: the auto-arrange program did not start. It keeps its layout.",
                       "Arrange", MB_OK | MB_ICONEXCLAMATION);
        if (mainDiagram) layoutMode = 1;
        return;
    }
    layoutPath = path;
    layoutGrid = grid;
    arrangePending = true;
}

void CSimulationView::ArrangeNotDone(WPARAM why, LPARAM exitCode) {
    if (layoutPath.empty() || window == 0) return;
    DeleteFileA(layoutPath.c_str());
    layoutPath.clear();
    layoutGrid = nullptr;
    arrangePending = false;
    if (layoutMode == 3) layoutMode = 1;
    const std::string text = "The diagram could not be arranged: " + KitArrangeFailureReason(why, exitCode, "it") + ". It keeps its layout.";
    ShowSimMessage(window, text.c_str(), "Arrange", MB_OK | MB_ICONEXCLAMATION);
}

void CSimulationView::ArrangeFinished() {
    if (layoutPath.empty()) return;
    EndAutoArrangeWait(window);
    const std::string path = layoutPath;
    CKitGrid* written = layoutGrid;
    layoutPath.clear();
    layoutGrid = nullptr;
    arrangePending = false;
    // The grid that was written, wherever the view keeps it now; a grid that has gone since (the
    // case view left, another case shown) takes nothing from the file.
    std::unique_ptr<CKitGrid>* owner = nullptr;
    for (std::unique_ptr<CKitGrid>* candidate :
         {&caseDiagram, &expandedDiagram, processes.empty() ? nullptr : &processes.front()->ownGrid})
        if (candidate != nullptr && *candidate != nullptr && candidate->get() == written) owner = candidate;
    const HFILE file = owner != nullptr ? _lopen(path.c_str(), OF_READ) : HFILE_ERROR;
    if (file == HFILE_ERROR) {
        DeleteFileA(path.c_str());
        return;
    }
    const bool mainDiagram = layoutMode == 3;
    const bool quiet = layoutMode == 2;
    CKitGrid* old = owner->get();
    const bool progress = !quiet && OpenSimProgress(this, sim_progress::LoadingLayouts);
    if (progress) SetSimProgressStage(this, "Loading Layouts", NodesAndLinks(old));
    if (!quiet) enableWindows(false);
    auto fresh = std::make_unique<CKitGrid>(*old);
    ReadLayoutFile(fresh.get(), file, old);
    _lclose(file);
    DeleteFileA(path.c_str());
    const bool shown = shownDiagram == old;
    if (shown && pane != nullptr) pane->SetContent(nullptr);
    *owner = std::move(fresh);  // the old grid goes with its nodes and links, not the elements
    if (shown) ShowDiagram(owner->get());
    (*owner)->RouteAllLinks();
    if (!quiet) enableWindows(true);
    if (progress) CloseSimProgress(this);
    if (mainDiagram) {
        RelinkElements(owner->get());
        layoutMode = 1;
        // The expanded diagram is arranged next.
        if (window != 0) PostMessageA(window, sim_view_msg::ToolCommand, 23, 0);
    }
    RedrawPane();
}
