// CSimulationView: the one object behind a simulation window. It owns the view's kit window inside
// the MDI child the host made, the three tool bars and the diagram pane, the display settings of
// the host's process header block, and everything the window simulates: the elements and links,
// the calendars, the random streams, the two pending message lists and the case records of the
// waves. Nothing of it is shared with another simulation window.
//
// Run states (SimRunState) and the child's title: 0 "Expanded Process" (the process bar), 1
// "Process Cases" (the case bar), 2 to 7 a simulation (the simulation bar). The view enters state 0
// when it is made; the tool commands move it on.
#pragma once

#include "libs/simulation/random_streams.h"
#include "libs/simulation/service_times.h"
#include "libs/simulation/sim_calendar.h"
#include "libs/simulation/sim_cases.h"
#include "libs/simulation/sim_messages.h"
#include "libs/simulation/sim_resources.h"
#include "libs/simulation/sim_time.h"
#include "libs/simulation/sim_work_file.h"

#include "platform/win32/gdi_types.h"
#include "shared/diagramkit/kit_window.h"
#include "shared/diagramkit/slot_pool.h"
#include "shared/hostclient/host_client.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CKitGrid;
class CKitShape;
class CKitToolBar;
class CKitScrollPane;
class CKitLinkElement;
class CSimElement;
class CSimLink;
class CSimPhi;
class CSimProcess;
class CSimDecision;
class CSimDecisionBase;
class CSimGoTo;
class CSimRun;

namespace sim_run_state {
constexpr uint8_t ExpandedProcess = 0;
constexpr uint8_t Cases = 1;
constexpr uint8_t SteppedPause = 2;
constexpr uint8_t Running = 3;
constexpr uint8_t Completed = 4;
constexpr uint8_t Paused = 5;
constexpr uint8_t Stopped = 6;
constexpr uint8_t Ready = 7;
}  // namespace sim_run_state

// The view's messages, as the host and the tool bars send them.
namespace sim_view_msg {
constexpr UINT ModeButton = 1124;
constexpr UINT HoverTip = 1125;
constexpr UINT PrintShown = 1142;
constexpr UINT PrintShownPlain = 1143;
constexpr UINT ToolCommand = 1224;
constexpr UINT ReportCases = 1357;
constexpr UINT ReportCase = 1358;
constexpr UINT Ignored1430 = 1430;
constexpr UINT DisplaySettings = 1513;
constexpr UINT ArrangeFinished = 1746;
constexpr UINT TableHeight = 1835;
constexpr UINT CaseRowChosen = 1836;
}  // namespace sim_view_msg

// The display settings of one element kind from the process header block: the host's brush, fill
// mode, two fonts, two label choices and two text colours (the host keeps the handles).
struct SimKindDisplay {
    uint32_t fillBrush = 0;
    uint8_t fillMode = 0;
    uint32_t fonts[2] = {0, 0};
    uint8_t labelChoices[2] = {0, 0};
    uint32_t textColours[2] = {0, 0};
};

// The grid pen record: the five pen settings at the head of the block.
struct SimGridPenRecord {
    int32_t gridStep = 0;
    uint8_t option = 0;
    uint8_t showGrid = 0;
    int32_t pen = 0;
    uint8_t arrows = 0;
};

// A case link whose drawing waits for its element to act (it came over a back link).
struct DeferredCaseLink {
    CSimElement* sender = nullptr;
    CSimElement* element = nullptr;
    CSimLink* link = nullptr;
};

class CSimulationView : public CKitWindow, public CKitOwner {
public:
    static constexpr int32_t kBarHeight = 22;
    static constexpr int32_t kMostDecisions = 350;

    // Construction: the lists, the default calendar, the tool bars, display objects and the empty
    // expanded diagram; the window comes with CreateKitWindow.
    CSimulationView(HWND hostWindow, HWND mdiChild);
    ~CSimulationView() override;

    // Kit window slots.
    int32_t CreateKitWindow() override;
    LRESULT OnDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnSize(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    void Paint(HDC, PAINTSTRUCT) override {}
    LRESULT OnPrivateMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    CSlotPool* KitSlotPool() override { return &pool; }

    // The view's own operations.
    HostRepoReply RepositoryRequest(int32_t operation, int32_t table, int32_t argument, int32_t field, uint32_t key);
    // Takes over the process header block (freed with the view) and builds the display settings.
    void SetProcessHeader(HGLOBAL block);
    void LoadDisplaySettings();
    void ToolCommand(int32_t code);
    // Lays the pane (and a lower table window) out in the client area.
    void LayOut();
    void SetRunState(uint8_t state);
    // The case commands (13 leave the case view, 14 cases, 22 the case table's layout); false for
    // any other code.
    bool CaseCommand(int32_t code);
    // Builds the decision tree and enumerates the cases once; false (with its message) when there
    // are none to have.
    bool EnsureCases();
    // Shows the case of the sorted index in the case diagram.
    void ShowCase(int32_t index);
    // 1357: the cases block of the reports into *out (0 when there is none).
    void ReportCases(HGLOBAL* out);
    // 1358: the case of the sorted index shown, a process generated from it without dialog, and
    // its case block into *out (0 when there is none); the case diagram goes again.
    void ReportCase(int32_t index, HGLOBAL* out);
    // Command 15: the selected case shown, then a process generated from it with the naming
    // dialog and shown by the host.
    void GenerateFromCase();
    // 1836: a row of the case table chosen (1-based).
    void CaseRowChosen(int32_t row);
    // The run commands of the simulation bar (enter, step, play, pause, stop, reset, options,
    // leave); false for any other code.
    bool RunCommand(int32_t code);

    // HandOverResults: the tables window of a finished run below the diagram, with the task and
    // resource rows, the currency, the run calendar's hours and the job rows.
    void HandOverResults(CSimRun& finished);

    // Commands 23 (the shown diagram) and 3259 (the main process's diagram): the diagram goes to the
    // layout file and the auto-arrange program is started on it; nothing while an earlier file is
    // out. A program that cannot be started leaves the diagram as it is and says so.
    void Arrange(int32_t code);
    // 1746: the program has rewritten the layout file; the written diagram is built again from it.
    void ArrangeFinished();
    // The program ended without arranging, or gave no answer in time: the diagram keeps its places,
    // the user is told, and arranging works again.
    void ArrangeNotDone(WPARAM why, LPARAM exitCode);

    // Elements, links and calendars of the view.
    CSimElement* AdoptElement(CSimElement* element);
    CSimLink* AdoptLink(CSimLink* link);
    // The calendar of the key, loaded on first use.
    CSimCalendar* Calendar(int32_t key);
    int32_t NextSequenceNumber() { return ++elementCounter; }

    // The waves: posting, the two pending lists and the loop guard of a wave.
    void PostSimMessage(const PendingSimMessage& message);
    // Mode 0 the first list, 1 the second, 9 the first with the second emptied before each message.
    void RunPendingMessages(int32_t mode);
    void StartVisitedList() { visited = std::make_unique<std::vector<CSimElement*>>(); }
    void EndVisitedList() { visited.reset(); }
    // False when the element is in the wave's visited list more than twice; else it is added.
    bool LoopGuardAccepts(CSimElement* element);

    // The grid the pane shows.
    CKitGrid* ShownDiagram() const { return shownDiagram; }
    void ShowDiagram(CKitGrid* grid);
    void RedrawPane();

    // Windows and state.
    HWND hostWindow;
    HostServiceClient host;  // every request of the view goes to its host-services window
    HWND mdiChild;
    HGLOBAL processHeader = 0;
    CKitToolBar* processBar = nullptr;
    CKitToolBar* caseBar = nullptr;
    CKitToolBar* simulationBar = nullptr;
    CKitToolBar* shownBar = nullptr;
    CKitScrollPane* pane = nullptr;
    HWND tableWindow = 0;
    int32_t tableHeight = 0;
    // The progress window of a long step (sim_progress.h), its status block and its steps.
    HWND progressWindow = 0;
    HGLOBAL progressData = 0;
    int32_t progressStep = 0;
    int32_t progressTotal = 0;
    uint8_t runState = sim_run_state::ExpandedProcess;
    int32_t animation = -1;  // the settings' animation value; drawing of a run waits for it
    SimTime clock{};
    int32_t runStreamNumber = 0;

    // Display settings.
    SimGridPenRecord gridPenRecord;
    std::array<SimKindDisplay, 9> kindDisplay{};
    HPEN gridPen = 0;
    HPEN markedPen = 0;    // the view's copies of the block's two pens
    HPEN unmarkedPen = 0;
    HFONT font = 0;
    HBITMAP bitmaps[6] = {0, 0, 0, 0, 0, 0};  // "AGENTE", "AGENTM", "AGENTH", "TRAY", "ErrorMARK", "STOPOL"
    bool outlineShapes = false;  // shapes drawn as outlines instead of filled
    // The shapes of the elements: three task shapes, then one per other look.
    std::vector<std::unique_ptr<CKitShape>> shapes;
    CKitShape* taskShapes[3] = {nullptr, nullptr, nullptr};
    CKitShape* externalProcessShape = nullptr;
    CKitShape* externalEntityShape = nullptr;
    CKitShape* processShape = nullptr;
    CKitShape* decisionShape = nullptr;
    CKitShape* goToShape = nullptr;
    CKitShape* stopShape = nullptr;
    CKitShape* choiceShape = nullptr;
    CKitShape* phiShape = nullptr;
    // The pictures of the phi types, made once per picture of the bitmap library (by its key), and
    // the shape that draws each.
    struct PhiPictureEntry {
        int32_t key = 0;
        HBITMAP bitmap = 0;
        CKitShape* shape = nullptr;
    };
    std::vector<PhiPictureEntry> phiPictures;
    // The picture of a phi type (table 11) from the bitmap library (table 51); 0 for the default.
    HBITMAP PhiPicture(int32_t phiTypeKey);
    // The shape drawing a picture of PhiPicture; null for another.
    CKitShape* PhiPictureShape(HBITMAP picture) const;

    // Diagrams.
    CSlotPool pool;
    std::unique_ptr<CKitGrid> expandedDiagram;
    std::unique_ptr<CKitGrid> caseDiagram;
    CKitGrid* shownDiagram = nullptr;

    // What the view simulates.
    std::vector<std::pair<int32_t, std::unique_ptr<CSimCalendar>>> calendars;  // by the key asked for
    std::vector<std::unique_ptr<CSimElement>> elements;
    std::vector<std::unique_ptr<CSimLink>> links;
    std::vector<CSimProcess*> processes;        // the main process first
    std::vector<CSimGoTo*> goTos;
    std::vector<CSimDecisionBase*> decisionBases;
    std::vector<CSimDecision*> decisions;       // positions of the case records, at most 350
    std::vector<std::unique_ptr<CSimLink>> decisionLinks;
    std::vector<std::unique_ptr<CSimDecisionBase>> ownBases;  // the leader
    CSimDecisionBase* leader = nullptr;
    CSimProcess* currentProcess = nullptr;
    CSimGoTo* probeOrigin = nullptr;
    int32_t elementCounter = 0;
    RandomStreamTable streams;
    // The resources of the organisation with their availability entries, and the requirements of
    // the elements on them.
    std::vector<std::unique_ptr<SimResource>> resources;
    std::vector<std::unique_ptr<SimRequirement>> requirements;
    // The organisation's base currency, in which resource costs are kept.
    std::string currencySign = "$";
    // What the drawn diagram holds that the run leaves out (shapes without a name), said once when
    // the run is first entered; empty when nothing is left out or it was said.
    std::string leftOutText;
    // The sub-processes the loading left out for want of a process of their own, by name.
    std::vector<std::string> subProcessesLeftOut;
    float currencyRate = 1.0f;

    // The run: the settings block (locked while the view lives) and the run of the simulation bar.
    HGLOBAL settingsBlock = 0;
    uint8_t* settings = nullptr;
    // Shared with a continuous run on the stack, which may outlive a command that closes it or
    // the window's destruction while messages are pumped between instants.
    std::shared_ptr<CSimRun> run;
    // An element or connector being deleted leaves the run's id table at once: a new object given
    // its address later must not take its id.
    void ForgetRunObject(const void* object);
    // False once the view is gone: what runs on after a pumped message asks it first.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    SimTime runStart{};

    // The waves.
    std::deque<PendingSimMessage> firstPending;
    std::deque<PendingSimMessage> secondPending;
    std::unique_ptr<std::vector<CSimElement*>> visited;

    // Cases.
    SimCaseRecord* currentCase = nullptr;
    std::vector<SimCaseRecord> newCases;
    std::vector<DeferredCaseLink> deferredCaseLinks;
    int32_t shownCounter = 0;
    // Counters of the records of a generated case process.
    int32_t caseElementCounter = 0;
    int32_t caseActivityCounter = 0;
    int32_t caseDemandCounter = 0;
    int32_t casePhiCounter = 0;
    int32_t caseLinkCounter = 0;
    int32_t casesState = 0;
    // The cases file, the record numbers in order of probability (largest first), and the open rows
    // file of the case table.
    SimWorkFile casesFile;
    std::vector<int32_t> caseIndex;
    int32_t numberOfCases = 0;
    int32_t casesToShow = 0;
    HFILE caseRowsFile = HFILE_ERROR;
    std::string caseRowsPath;
    int32_t selectedCase = 0;
    int32_t caseShown = -1;
    SimCaseRecord shownCase;  // the record the case waves read
    bool decisionTreeFailed = false;
    // Arranging: the layout mode (1 the expanded diagram, 2 the case view, 3 the main process's
    // diagram after loading), the layout file out with the program and the grid written into it.
    int32_t layoutMode = 1;
    std::string layoutPath;
    CKitGrid* layoutGrid = nullptr;
    bool arrangePending = false;
    bool noCases = false;
    // The recursion record: set when a process calls one of the processes it lies in.
    bool recursion = false;
    std::string recursionElement;
    std::string recursionOwner;

    // The MDI child and the kit window take input (or not) while a long step runs.
    void enableWindows(bool on);

private:
    // The case diagram untangled and arranged (layout mode 2).
    void arrangeCase();
    void makeToolBars();
    void makeSettings();
    bool createWorkFiles();
    void closeRun();
    void applySettings();
    void readyButtons();
    void simulationButtons(int step, int play, int pause, int stop, int options);
    void showBar(CKitToolBar* bar);
    void makeShapes();
    void freeDisplaySettings();
    void destroyView();
    LRESULT onTableHeight(int32_t height);
    void onDisplaySettings(HGLOBAL block);
};

// Starts the auto-arrange program on the layout file; false when it did not start. The tests put
// their own in place (null puts the program back).
using SimArrangeStarter = bool (*)(const std::string& path, HWND notify);
void SetSimArrangeStarterForTests(SimArrangeStarter starter);

// The view whose kit window this is; null for any other window.
CSimulationView* SimulationViewOf(HWND kitWindow);
