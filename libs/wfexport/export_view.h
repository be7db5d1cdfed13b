// CKvlExportView: the workflow-definition export's view inside the MDI child that the main program
// made for it. It loads the organisation's objects and the current process with the sub-processes
// it calls, validates each process for the chosen engine, has each laid out by the auto-arrange
// program, shows the current process's graph over its connector table, and writes the KVL file
// when the user asks for it (tool command 18).
//
// States: expanding (buttons 4, 5 and 7 disabled, the layouts running from the last process to
// the first, one at a time) -> ready (the current process shown; print, write and close enabled;
// write only when no validation failed) -> writing (during command 18, synchronous) -> ready.
// Closed with its MDI child; its destroy releases what it holds, the drawing settings included.
#pragma once

#include "libs/wfexport/export_objects.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_host_window.h"
#include "shared/diagramkit/slot_pool.h"
#include "shared/hostclient/diagram_style_block.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKitToolBar;
class CKVLMgr;
class CKvlActivity;
class CKvlActivityNode;
class CKvlProcess;
class CKvlSpaceWindow;
class KvlControlConnector;
struct KvlGraphState;
struct KvlPathRecord;
class CWorkFlowModel;
class KvlLockedTables;

namespace kvl_button {  // tool bar button indexes
constexpr int32_t Hand = 0;
constexpr int32_t Reduce = 1;
constexpr int32_t BlowUp = 2;
constexpr int32_t Tree = 3;
constexpr int32_t Print = 4;
constexpr int32_t Generate = 5;
constexpr int32_t IntegrationServer = 6;
constexpr int32_t Exit = 7;
constexpr uint8_t WaitingForLayouts = 99;  // button 5 disabled only until the layouts are done
}  // namespace kvl_button

namespace kvl_msg {  // the messages the view and its process windows answer and send
constexpr UINT ModeCommand = 1124;
constexpr UINT Print = 1142;
constexpr UINT PrintPreview = 1143;
constexpr UINT ToolCommand = 1224;
constexpr UINT ProcessHierarchy = 1338;
constexpr UINT ExportOptions = 1343;
constexpr UINT LayoutDone = 1746;
constexpr UINT LayoutFailed = 1747;
constexpr UINT SplitterMoved = 1835;
constexpr UINT ProcessPicked = 1836;
constexpr UINT ProcessName = 1837;
constexpr UINT EngineValidation = 4215;
}  // namespace kvl_msg

namespace kvl_view {
constexpr int32_t ToolBarHeight = 22;
constexpr int32_t HierarchyButtons = 7;   // buttons 0 to 6 wait for the hierarchy window
constexpr uint32_t ProcessRecordBlock = 736;  // what the host's process record service fills
constexpr uint8_t IntegrationServerProcess = 3;  // byte 628 of a process record
constexpr uint8_t IntegratorProcess = 4;
constexpr int32_t FirstMessagingRelease = 30000;  // release codes below: the earlier engine
}  // namespace kvl_view

namespace kvl_picture {  // the view's bitmaps, in their order
constexpr size_t Program = 0;
constexpr size_t Process = 1;
constexpr size_t Block = 2;
constexpr size_t Source = 3;
constexpr size_t Sink = 4;
constexpr size_t Stop = 5;
constexpr size_t Note = 6;
constexpr size_t NoteMask = 7;
constexpr size_t Warning = 8;
constexpr size_t WarningMask = 9;
}  // namespace kvl_picture

namespace kvl_command {  // tool commands (message 1224)
constexpr int32_t ZoomIn = 10;
constexpr int32_t ZoomOut = 11;
constexpr int32_t Hierarchy = 12;
constexpr int32_t WriteFile = 18;
constexpr int32_t Close = 19;
constexpr int32_t Print = 20;
constexpr int32_t IntegrationServer = 21;
// The kit's command 88, given a process window each time it is shown: the kit repaints it; the
// cells keep the size the drawing settings' line record gave them until the user zooms.
constexpr int32_t FitWindow = 88;
}  // namespace kvl_command

// Starts the auto-arrange program on the layout file; false when it could not be started. Tests
// put one of their own in place (SetKvlLayoutStarterForTests).
using KvlLayoutStarter = bool (*)(const char* path, HWND notify);

class CKvlExportView : public CKitHostWindow, public CKitOwner {
public:
    CKvlExportView(HWND mdiChild, HWND host, HGLOBAL drawingSettings, uint8_t targetByte, uint8_t optionByte);
    ~CKvlExportView() override;

    CSlotPool* KitSlotPool() override { return &pool_; }

    int32_t CreateKitWindow() override;
    LRESULT OnDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnSize(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnPrivateMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) override;

    // Loading, validation and the first layout (export_view_start.cpp).
    void StartRoutine();
    // The layouts and the process shown with its connector table (export_view_layout.cpp).
    void LayoutDone(bool succeeded);
    // The program ended without arranging, or gave no answer in time: told once, and the export
    // goes on as after a failed layout.
    void LayoutNotDone(WPARAM why, LPARAM exitCode);
    void ShowProcess(CKvlProcess* process);
    // Tool command 18 (kvl_file_writer.cpp).
    void WriteKvlFile();

    void ToolCommand(int32_t command);
    void SplitterMoved(int32_t position);
    void Print(int32_t mode);
    void SetButton(int32_t index, uint8_t state);

    // The process list: the new process's object, appended (the list grows while it is loaded).
    CKvlProcess* AddProcess(const uint8_t* element, CKvlProcess* enclosing);
    CKvlProcess* FindProcess(int32_t processId) const;
    void AddTreeLink(int32_t parent, int32_t process);
    // Whether the integration server's export has anything to take: 2 at the first process of kind
    // 3 (byte 628), 1 at the first node marked as an integration-server task (element byte 650 is
    // 1), each process in list order and its kind first; 0 when neither. The button stays enabled
    // unless 0.
    int32_t checkIntegrationServerUse() const;

    // The walk (kvl_walk.cpp): every process walked from SOURCE, its engine names checked, the
    // nodes a loop kept from the walk named, and the export graph placed in the process's window.
    void RunWalks();
    void PumpWalkQueue();
    CKvlActivity* CreateExportActivity(CKvlActivityNode* node, uint8_t kind);
    KvlControlConnector* CreateExportConnector(CKvlProcess* process, CKvlActivity* from, CKvlActivity* to,
                                               const KvlPathRecord& path);
    void PlaceExportGraph(CKvlProcess* process);
    // The process's decisions, choices and data items (each phi use once) in a row of their own
    // below its arranged graph, joined to nothing: the connectors run between the activities.
    void PlaceNodeFigures(CKvlProcess* process);
    // The Processes section (kvl_processes_section.cpp); process id 0 writes every process.
    void WriteProcessesSection(HFILE file, int32_t processId);

    // Which engine the target byte (12 to 17, else 0) means.
    static int32_t ReleaseCodeOfTarget(uint8_t targetByte);
    static int32_t ValidationLevelOfTarget(uint8_t targetByte);
    static uint8_t ReleasePresetOfTarget(uint8_t targetByte);
    // The release code of a release choice of the options dialog; `current` for another choice.
    static int32_t ReleaseCodeOfChoice(uint8_t choice, int32_t current);

    HWND mdiChild;
    CKitToolBar* toolBar = nullptr;
    std::unique_ptr<CWorkFlowModel> model;
    HGLOBAL drawingSettings;
    CKvlExportObjects objects;
    std::vector<std::unique_ptr<CKvlProcess>> processes;  // the current process first
    CKvlProcess* root = nullptr;
    struct ProcessWindow {
        CKvlSpaceWindow* window = nullptr;
        CKvlProcess* process = nullptr;
        bool shown = false;
    };
    std::vector<ProcessWindow> processWindows;
    CKvlSpaceWindow* shownWindow = nullptr;
    int32_t shownCount = 0;
    HWND connectorTable = 0;
    RECT tableRect{};
    HGLOBAL treeLinks = 0;  // 9-byte records: parent process id, process id, flag
    int32_t treeLinkCount = 0;
    int32_t releaseCode;
    uint8_t targetByte;
    uint8_t optionByte;
    uint8_t mainframe = 0;
    std::string workPath;
    std::string processName;
    std::string layoutPath;
    std::string connectorPath;
    HFILE connectorFile = HFILE_ERROR;
    int32_t layoutCountdown = 0;
    int32_t splitPosition = 0;
    bool layoutFailureTold = false;
    bool layoutAwaited = false;  // a started program's answer is awaited
    std::vector<HBITMAP> bitmaps;
    HBITMAP Bitmap(size_t index) const { return index < bitmaps.size() ? bitmaps[index] : 0; }
    // The node styles of the main program's drawing options, copied from its block at construction
    // (their handles are the main program's, never deleted here); null without a block. Program
    // activities take the task style, data items the phi style, decisions and choices the decision
    // style.
    const DiagramTextStyle* NodeStyle(diagram_style::StyleIndex index) const {
        return hasDrawingStyles ? &drawingStyles.styles[static_cast<size_t>(index)] : nullptr;
    }
    DiagramStyleBlock drawingStyles;
    bool hasDrawingStyles = false;
    HFONT viewFont = 0;  // the view's own text font (the stock system font on most locales)
    HPEN gridPen = 0;  // the light grey of the process windows' cell lines
    // The main program's pens of plain and of highlighted connectors, in that order (its handles,
    // never deleted here); 0 without a block.
    std::array<HPEN, 2> linkPens{};
    // The process windows' cell size, zoom step, kept byte and arrow flag from the main program's
    // drawing options, with the view's own cell-line pen.
    KitGridSettings GridSettings() const;
    std::unique_ptr<KvlLockedTables> lockedTables;
    std::unique_ptr<KvlGraphState> graph;

private:
    void startLayout();
    void buildConnectorTable(CKvlProcess* process);
    void validateProcesses();
    void closeOpenedProcesses();
    void writeOrganisationSections(CKVLMgr* manager, HFILE file, bool serverFlag);

    CSlotPool pool_;
};

// The view in an MDI child that _Create_Norvik filled; null for another window.
CKvlExportView* KvlExportViewOf(HWND mdiChild);
KvlLayoutStarter KvlLayoutStarterInUse();
// The connector table's rows of the process (From, To, Control Exp) into its row-data file; the
// number of rows.
int32_t WriteConnectorRows(CKvlProcess* process, HFILE file);
