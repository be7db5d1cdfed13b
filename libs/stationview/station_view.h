// CStationView: the station view inside the MDI child that the main program made for it: a tool
// bar (hand, reduce, blow up, generate, exit), the station diagram window, and the routing table
// below it. Its start reads the current process, derives stations, dockets and routes, shows them
// and hands the station diagram to the auto-arrange program; message 1746 brings the arranged
// layout back once.
//
// Layout hand-over: idle -> awaiting (the file written, the program started) -> answered.
#pragma once

#include "libs/stationview/station_model.h"
#include "shared/diagramkit/kit_host_window.h"

#include <cstdint>
#include <memory>
#include <string>

class CKitToolBar;
class CStationSpaceWindow;

namespace station_msg {
constexpr UINT ModeTool = 1124;
constexpr UINT ToolCommand = 1224;
constexpr UINT Arranged = 1746;
constexpr UINT TableHeight = 1835;
constexpr UINT TableProcessName = 1149;
constexpr UINT TableWriteScript = 1147;
}  // namespace station_msg

namespace station_command {
constexpr int32_t Hand = 1;
constexpr int32_t ZoomIn = 10;
constexpr int32_t ZoomOut = 11;
constexpr int32_t Generate = 18;
constexpr int32_t Exit = 19;
}  // namespace station_command

constexpr int32_t kStationToolBarHeight = 22;

// Starts the auto-arrange program on the layout file; false when it could not be started. Tests
// put one of their own in place.
using StationArrangeStarter = bool (*)(const std::string& path, HWND notify);
void SetStationArrangeStarterForTests(StationArrangeStarter starter);

class CStationView : public CKitHostWindow {
public:
    CStationView(HWND host, HWND mdiChild, HGLOBAL headerBlock);
    ~CStationView() override;

    int32_t CreateKitWindow() override;
    LRESULT OnDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnSize(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnPrivateMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) override;

    // Reading, derivation, table and hand-over, in that order.
    void Start();
    void ToolCommand(int32_t command);
    void TableHeightChanged(int32_t height);
    // The routing table window anew from the present routes.
    void ShowRoutingTable();
    // Writes the layout file and starts the program.
    void HandOverToTidyform();
    // 1746: the arranged layout, once per hand-over.
    void ReloadArrangedLayout();
    // The program ended without arranging, or gave no answer in time: the derived grid keeps its
    // places, the user is told, and the next hand-over may run.
    void ArrangeNotDone(WPARAM why, LPARAM exitCode);

    HWND mdiChild;
    HGLOBAL headerBlock;
    std::unique_ptr<CStationModel> model;
    CKitToolBar* toolBar = nullptr;
    CStationSpaceWindow* space = nullptr;
    HWND table = 0;
    RECT tableRect{};
    int32_t tableHeight = 0;
    std::string workPath;
    std::string processName;
    std::string layoutPath;
    int32_t layoutState = 0;  // 0 idle, 1 awaiting the answer, -1 answered
    HBITMAP stationPicture = 0;
    HBITMAP stopPicture = 0;
};

// The view in the MDI child that _Create_Timbrel filled; null for another window.
CStationView* StationViewOf(HWND mdiChild);
// The work-file path with its last three characters replaced by "lYT".
std::string LayoutPathOf(const std::string& workPath);
