// Handing the station diagram to the auto-arrange program and taking its layout back. The program
// is started by its absolute path in the program folder with the layout file's path as its one
// argument (no shell reads it); its answer, message 1746, is taken once and only while this view
// awaits it.
#include "libs/stationview/station_view.h"

#include "libs/stationview/station_space_window.h"

#include "platform/win32/cross_post.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_layout_file.h"

namespace {

bool StartArrangeProgram(const std::string& path, HWND notify) { return StartAutoArrangeProgram(MapWindowsPath(path), notify); }

StationArrangeStarter& ArrangeStarter() {
    static StationArrangeStarter starter = StartArrangeProgram;
    return starter;
}

}  // namespace

void SetStationArrangeStarterForTests(StationArrangeStarter starter) {
    ArrangeStarter() = starter != nullptr ? starter : StartArrangeProgram;
}

void CStationView::HandOverToTidyform() {
    if (layoutState != 0 || model == nullptr || model->derivedGrid == nullptr) return;
    std::string first;
    hostClient().workFilePaths(window, 1, nullptr, &first, &workPath);
    layoutPath = LayoutPathOf(workPath);
    if (layoutPath.empty()) return;
    const HFILE file = _lcreat(layoutPath.c_str(), 0);
    if (file == HFILE_ERROR) {
        MessageBoxA(window, FileNotMadeText(layoutPath.c_str(), GetLastError()).c_str(), "Arrange", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int32_t written = WriteLayoutFile(model->derivedGrid.get(), file, window);
    _lclose(file);
    // Without the program nothing comes back: the derived grid stays as it is.
    if (written != 0 || !ArrangeStarter()(layoutPath, window)) return;
    layoutState = 1;
}

void CStationView::ArrangeNotDone(WPARAM why, LPARAM exitCode) {
    if (layoutState != 1) return;
    layoutState = 0;
    const std::string text =
        "The station diagram could not be arranged: " + KitArrangeFailureReason(why, exitCode, "it") + ". It keeps its layout.";
    MessageBoxA(window, text.c_str(), "Arrange", MB_OK | MB_ICONEXCLAMATION);
}

void CStationView::ReloadArrangedLayout() {
    if (layoutState != 1 || model == nullptr || model->derivedGrid == nullptr) return;
    EndAutoArrangeWait(window);
    layoutState = -1;
    const HFILE file = _lopen(layoutPath.c_str(), OF_READ);
    if (file == HFILE_ERROR) return;  // the derived grid keeps its places
    auto arranged = std::make_unique<CKitGrid>(*model->derivedGrid);
    ReadLayoutFile(arranged.get(), file, model->derivedGrid.get());
    _lclose(file);
    if (space != nullptr) space->SetGrid(nullptr);
    model->derivedGrid = std::move(arranged);  // the old grid goes with its nodes and links
    RelinkElements(model->derivedGrid.get());
    model->derivedGrid->RouteAllLinks();
    if (space != nullptr) space->SetGrid(model->derivedGrid.get());
}
