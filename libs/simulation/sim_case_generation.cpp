// A process generated from the case shown: the host makes a new "(Generated) ..." process, the
// elements on the case's path write themselves into it (wave 114, case_process_records.cpp), and
// the decisions' choices of the case are listed in its table 50; the loaded processes' kept rows
// follow (case_process_tables.cpp). The reports ask for one case the same way and get its block
// back.
#include "libs/simulation/sim_case_generation.h"

#include "libs/simulation/case_process_tables.h"
#include "libs/simulation/sim_case_enumeration.h"
#include "libs/simulation/sim_decision.h"
#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kGenLoadAndIndex = 103;
constexpr int32_t kGenAddRecord = 201;
constexpr int32_t kGenElementTable = 15;
constexpr int32_t kGenPhiUseTable = 16;
constexpr int32_t kChoiceListTable = 50;
constexpr size_t kChoiceListBytes = 22;

namespace case_block {
constexpr size_t size = 16;
constexpr size_t entryBytes = 72;
constexpr size_t nameBytes = 36;
}  // namespace case_block

// What the showing wave (113) left on the elements, their clones and the decision bases: the
// writing wave walks the same path again from the start. The clones stay: they are written too.
void ClearWaveStates(CSimulationView* view) {
    for (const auto& element : view->elements) {
        element->DeleteJobStateRecords();
        element->choiceList.reset();
        for (const auto& clone : element->clones) clone->DeleteJobStateRecords();
    }
    for (CSimDecisionBase* base : view->decisionBases)
        if (base != nullptr) base->DeleteJobStateRecords();
    for (const auto& base : view->ownBases) base->DeleteJobStateRecords();
}

bool AddChoiceRecord(CSimulationView* view, int32_t sequence, int32_t decisionKey, int32_t branchKey) {
    std::array<uint8_t, kChoiceListBytes> r{};
    std::memset(r.data(), ' ', r.size());
    bytes::store_i32(r.data(), 0, sequence);
    bytes::store_i32(r.data(), 4, decisionKey);
    bytes::store_i32(r.data(), 8, branchKey);
    const uint32_t token = MakeAddressToken(r.data());
    const HostRepoReply reply = view->RepositoryRequest(kGenAddRecord, kChoiceListTable, 1, 0, token);
    ReleaseAddressToken(token);
    return reply.status == 0;
}

}  // namespace

int32_t GenerateCaseProcess(CSimulationView* view, bool noDialog) {
    if (view == nullptr || view->processes.empty() || view->currentCase == nullptr) return 0;
    CSimProcess* main = view->processes.front();
    const int32_t before = view->host.workspaceProcessId();
    const int32_t id = SimCreateGeneratedProcess(!noDialog, main->processId);
    if (id == 0) return 0;
    view->host.selectProcess(id);
    view->RepositoryRequest(kGenLoadAndIndex, kGenPhiUseTable, 0, 1, 0);
    view->RepositoryRequest(kGenLoadAndIndex, kGenElementTable, 0, 2, 0);

    // A fresh numbering for the records of the new process.
    view->caseElementCounter = view->caseActivityCounter = view->caseDemandCounter = 0;
    view->casePhiCounter = view->caseLinkCounter = 0;
    ClearWaveStates(view);
    if (CSimElement* start = CaseWaveStart(view)) {
        JobStateRecord* context = start->EnsureJobStateRecord(1);
        SimMessage message{nullptr, context, sim_kind::WriteCase, sim_status::Reached, SimMessageData{}};
        start->HandleMessage(message);
        view->RunPendingMessages(9);
    }

    // A choice or kept row the generated process did not take leaves it incomplete: no process is
    // reported, and nothing more is written into it.
    const SimCaseRecord& chosen = *view->currentCase;
    int32_t sequence = 0;
    bool complete = true;
    for (size_t k = 0; complete && k < view->decisions.size() && k < chosen.choices.size(); ++k) {
        const uint8_t choice = chosen.choices[k];
        CSimDecision* decision = view->decisions[k];
        if (choice == 0 || decision == nullptr) continue;
        complete = AddChoiceRecord(view, ++sequence, decision->key(), decision->GroupRoot()->BranchKey(choice - 1));
    }
    complete = complete && CopyKeptCaseTables(view);
    ClearWaveStates(view);
    if (!complete) {
        // The half-written process is no process: the host lets it go unsaved, and the process
        // current before is current again.
        view->host.closeProcess(id);
        if (before != 0) view->host.selectProcess(before);
        return 0;
    }
    view->host.selectProcess(id);
    return id;
}

HGLOBAL MakeCaseBlock(CSimulationView* view, int32_t processId, const SimCaseRecord& caseRecord) {
    struct OnPath {
        std::string decision, branch;
    };
    std::vector<OnPath> path;
    for (size_t k = 0; k < view->decisions.size() && k < caseRecord.choices.size(); ++k) {
        const uint8_t choice = caseRecord.choices[k];
        CSimDecision* decision = view->decisions[k];
        if (choice != 0 && decision != nullptr)
            path.push_back({decision->displayName, decision->GroupRoot()->BranchName(choice - 1)});
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, case_block::size);
    HGLOBAL entries = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (path.empty() ? 1 : path.size()) * case_block::entryBytes);
    if (block == 0 || entries == 0) {
        if (block != 0) GlobalFree(block);
        if (entries != 0) GlobalFree(entries);
        return 0;
    }
    auto* e = static_cast<uint8_t*>(GlobalLock(entries));
    for (size_t i = 0; i < path.size(); ++i) {
        bytes::store_text(e, i * case_block::entryBytes, case_block::nameBytes, path[i].decision);
        bytes::store_text(e, i * case_block::entryBytes + case_block::nameBytes, case_block::nameBytes, path[i].branch);
    }
    GlobalUnlock(entries);
    auto* b = static_cast<uint8_t*>(GlobalLock(block));
    bytes::store_i32(b, 0, processId);
    bytes::store_f32(b, 4, caseRecord.probability);
    bytes::store_i32(b, 8, static_cast<int32_t>(path.size()));
    bytes::store_u32(b, 12, static_cast<uint32_t>(entries));
    GlobalUnlock(block);
    return block;
}

void CSimulationView::ReportCase(int32_t index, HGLOBAL* out) {
    if (out == nullptr) return;
    *out = 0;
    if (casesState != 3 || index < 0 || index >= numberOfCases) return;
    selectedCase = index;
    ShowCase(index);
    if (caseShown != index) return;
    const int32_t id = GenerateCaseProcess(this, true);
    *out = MakeCaseBlock(this, id, shownCase);
    // The case diagram goes; the pane shows the diagram it showed before.
    if (caseDiagram && shownDiagram == caseDiagram.get()) ShowDiagram(expandedDiagram.get());
    caseDiagram.reset();
    caseShown = -1;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) (*it)->ForgetCaseData();
}

void CSimulationView::GenerateFromCase() {
    if (runState != sim_run_state::Cases) return;
    if (selectedCase != caseShown) {
        ShowCase(selectedCase);
        if (caseDiagram) ShowDiagram(caseDiagram.get());
        arrangeCase();
        RedrawPane();
    }
    const int32_t id = GenerateCaseProcess(this, false);
    if (id == 0) return;
    SimShowGeneratedProcess(id);
    caseShown = -1;
}
