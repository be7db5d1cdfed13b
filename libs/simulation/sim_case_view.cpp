// The case view of a simulation window: the cases command enumerates the cases once and shows them
// in a table below the diagram, most probable first; a chosen row shows that case's path in the
// case diagram; the reports ask for all cases as one block.
#include "libs/simulation/sim_case_enumeration.h"
#include "libs/simulation/sim_decision.h"
#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_run.h"
#include "libs/simulation/sim_view.h"

#include "libs/singletable/singletable.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_toolbar.h"

#include <array>
#include <string>

namespace {
namespace case_command {
constexpr int32_t LeaveCases = 13;
constexpr int32_t Cases = 14;
constexpr int32_t CaseTable = 22;
}  // namespace case_command

constexpr UINT kTableLayOutAgain = 1121;

namespace cases_block {
constexpr size_t size = 12;
constexpr size_t decisionBytes = 44;
constexpr size_t branchBytes = 40;
}  // namespace cases_block

}  // namespace

bool CSimulationView::EnsureCases() {
    if (casesState < 1) BuildDecisionTree(this);
    if (decisionTreeFailed) {
        MessageBoxA(window, "Can not create decision tree", "Cases Error", MB_OK | MB_ICONERROR);
        numberOfCases = 0;
        return false;
    }
    if (casesState == 3) return true;
    std::string namePath, basePath;
    SimWorkFilePaths(window, 1, nullptr, &namePath, &basePath);
    if (basePath.empty()) {
        MessageBoxA(window, "Can not create file names", "Cases Error", MB_OK | MB_ICONERROR);
        return false;
    }
    // The cases file takes the "CS1" name beside the table's rows ("CS2"), so the two never meet
    // whatever the process file is called.
    caseRowsPath = basePath;
    EnumerateCases(this, CSimRun::WorkFileName(basePath, "CS1"));
    casesState = 3;
    return true;
}

bool CSimulationView::CaseCommand(int32_t code) {
    switch (code) {
    case case_command::Cases: {
        if (!EnsureCases()) return true;
        int32_t count = numberOfCases;
        std::string namePath, basePath;
        if (SimWorkFilePaths(window, 0, &count, &namePath, &basePath) != 0 || count < 0) return true;
        casesToShow = count == 0 || count > numberOfCases ? numberOfCases : count;
        if (numberOfCases == 0) {
            MessageBoxA(window, "No Cases Fonud", "BRVL", MB_OK | MB_ICONINFORMATION);
            return true;
        }
        if (runState == sim_run_state::Cases) return true;
        if (expandedDiagram) ShowDiagram(expandedDiagram.get());
        HGLOBAL table = WriteCaseTable(this, caseRowsPath);
        selectedCase = 0;
        runState = sim_run_state::Cases;
        if (table != 0) {
            const int32_t d = (height - kBarHeight) / 2;
            const std::array<int32_t, 4> rectangle{-5, d + 27, width + 10, d + 3};
            tableWindow = _CreateUNITABTable(window, rectangle.data(), table);
        }
        caseShown = -1;
        ShowCase(0);
        if (caseDiagram) ShowDiagram(caseDiagram.get());
        if (mdiChild) SetWindowTextA(mdiChild, "Process Cases");
        showBar(caseBar);
        LayOut();
        arrangeCase();
        RedrawPane();
        return true;
    }
    case case_command::LeaveCases:
        if (runState == sim_run_state::ExpandedProcess) return true;
        ShowDiagram(expandedDiagram.get());
        if (runState == sim_run_state::Cases && tableWindow != 0) {
            DestroyWindow(tableWindow);
            tableWindow = 0;
        }
        runState = sim_run_state::ExpandedProcess;
        layoutMode = 1;
        if (mdiChild) SetWindowTextA(mdiChild, "Expanded Process");
        showBar(processBar);
        LayOut();
        RedrawPane();
        return true;
    case case_command::CaseTable:
        if (tableWindow != 0) SendMessageA(tableWindow, kTableLayOutAgain, 0, 0);
        return true;
    default: return false;
    }
}

void CSimulationView::ShowCase(int32_t index) {
    if (index == caseShown) return;
    SimCaseRecord record;
    if (!ReadSortedCase(this, index, record)) return;
    // A fresh case diagram each time: the elements of the path place themselves in it.
    KitGridSettings gridSettings;
    auto fresh = std::make_unique<CKitGrid>(this, gridSettings);
    if (shownDiagram != nullptr && shownDiagram != caseDiagram.get()) fresh->CopyGridSettings(*shownDiagram);
    else if (caseDiagram) fresh->CopyGridSettings(*caseDiagram);
    fresh->gridPen = gridPen;
    const bool wasShown = caseDiagram && shownDiagram == caseDiagram.get();
    if (wasShown && pane != nullptr) pane->SetContent(nullptr);
    caseDiagram = std::move(fresh);
    if (wasShown) ShowDiagram(caseDiagram.get());
    deferredCaseLinks.clear();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) (*it)->ForgetCaseData();
    caseShown = index;
    for (CSimDecision* d : decisions)
        if (d != nullptr && d->base != nullptr) d->base->DeleteJobStateRecords();
    shownCase = record;
    currentCase = &shownCase;
    shownCounter = 0;
    if (CSimElement* start = CaseWaveStart(this)) {
        JobStateRecord* context = start->EnsureJobStateRecord(1);
        SimMessage message{nullptr, context, sim_kind::ShowCase, sim_status::Reached, SimMessageData{}};
        start->HandleMessage(message);
        RunPendingMessages(9);
    }
}

void CSimulationView::CaseRowChosen(int32_t row) {
    if (row <= 0 || row > numberOfCases || arrangePending || row - 1 == caseShown) return;
    selectedCase = row - 1;
    ShowCase(row - 1);
    if (caseDiagram) ShowDiagram(caseDiagram.get());
    arrangeCase();
    RedrawPane();
}

void CSimulationView::arrangeCase() {
    if (caseDiagram == nullptr) return;
    caseDiagram->UntangleLinks();
    layoutMode = 2;
    ToolCommand(23);
}

void CSimulationView::ReportCases(HGLOBAL* out) {
    if (out == nullptr) return;
    *out = 0;
    if (!EnsureCases()) return;
    casesToShow = numberOfCases;
    const int32_t count = static_cast<int32_t>(decisions.size());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cases_block::size);
    HGLOBAL decisionBlock =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(count > 0 ? count : 1) * cases_block::decisionBytes);
    if (block == 0 || decisionBlock == 0) {
        if (block != 0) GlobalFree(block);
        if (decisionBlock != 0) GlobalFree(decisionBlock);
        return;
    }
    auto* d = static_cast<uint8_t*>(GlobalLock(decisionBlock));
    for (int32_t k = 0; k < count; ++k) {
        CSimDecision* decision = decisions[static_cast<size_t>(k)];
        CSimDecision* root = decision != nullptr ? decision->GroupRoot() : nullptr;
        uint8_t* entry = d + static_cast<size_t>(k) * cases_block::decisionBytes;
        const int32_t branches = root != nullptr ? root->BranchCount() : 0;
        bytes::store_i32(entry, 0, branches);
        bytes::store_text(entry, 4, 36, decision != nullptr ? decision->displayName : std::string());
        HGLOBAL branchBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                                          static_cast<SIZE_T>(branches > 0 ? branches : 1) * cases_block::branchBytes);
        if (branchBlock != 0 && root != nullptr) {
            auto* b = static_cast<uint8_t*>(GlobalLock(branchBlock));
            for (int32_t n = 0; n < branches; ++n) {
                bytes::store_f32(b, static_cast<size_t>(n) * cases_block::branchBytes, root->BranchProbability(n));
                bytes::store_text(b, static_cast<size_t>(n) * cases_block::branchBytes + 4, 36, root->BranchName(n));
            }
            GlobalUnlock(branchBlock);
        }
        bytes::store_u32(entry, 40, static_cast<uint32_t>(branchBlock));
    }
    GlobalUnlock(decisionBlock);
    auto* c = static_cast<uint8_t*>(GlobalLock(block));
    bytes::store_i32(c, 0, numberOfCases);
    bytes::store_i32(c, 4, count);
    bytes::store_u32(c, 8, static_cast<uint32_t>(decisionBlock));
    GlobalUnlock(block);
    *out = block;
    if (numberOfCases > 0) ShowCase(0);
}
