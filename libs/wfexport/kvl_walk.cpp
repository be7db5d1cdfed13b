// The view's side of the walk: the driver that walks every process from its SOURCE, the queue, the
// export activities and connectors it creates, the checks after it (engine names, loops), and the
// export graph placed in each process's window.
#include "libs/wfexport/export_view.h"

#include "libs/wfexport/kvl_conditions.h"
#include "libs/wfexport/kvl_graph.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/space_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/files.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr size_t kCellBytes = 272;
constexpr size_t kCellTextBytes = 264;
constexpr size_t kShownConditionChars = 62;
constexpr COLORREF kCellText = RGB(0, 0, 255);
constexpr COLORREF kCellBackground = RGB(192, 192, 192);

// Places on a compact grid: each distinct diagram row and column becomes the next grid row and
// column, so that pixel positions do not spread the graph over thousands of cells.
std::map<int32_t, int32_t> Ranks(const std::set<int32_t>& values, int32_t first) {
    std::map<int32_t, int32_t> ranks;
    int32_t next = first;
    for (int32_t v : values) ranks[v] = next++;
    return ranks;
}

}  // namespace

CKvlActivity* CKvlExportView::CreateExportActivity(CKvlActivityNode* node, uint8_t kind) {
    CKvlProcess* process = node->enclosing;
    if (process == nullptr) return nullptr;
    auto activity = std::make_unique<CKvlActivity>(this, node, static_cast<CKvlActivity::Kind>(kind));
    node->exportNode = activity.get();
    if (kind == CKvlActivity::Source) process->sourceExport = activity.get();
    if (kind == CKvlActivity::Sink) process->sinkExport = activity.get();
    if (kind == CKvlActivity::Program && node->programs.empty() && node->pseudo == KvlPseudoKind::None)
        activity->noProgram = true;
    process->exportActivities.push_back(std::move(activity));
    return process->exportActivities.back().get();
}

KvlControlConnector* CKvlExportView::CreateExportConnector(CKvlProcess* process, CKvlActivity* from, CKvlActivity* to,
                                                           const KvlPathRecord& path) {
    if (process == nullptr) return nullptr;
    auto connector = std::make_unique<KvlControlConnector>(this, from, to, path.dataItem, path.conditions, path.control);
    process->exportConnectors.push_back(std::move(connector));
    return process->exportConnectors.back().get();
}

void CKvlExportView::PumpWalkQueue() {
    while (!graph->queue.empty()) {
        const KvlQueueEntry entry = graph->queue.front();
        graph->queue.erase(graph->queue.begin());
        KvlGraphMessage message;
        message.code = entry.code;
        message.argument = entry.argument;
        message.walk = entry.node->WalkRecordOf(1, true);
        entry.node->OnWalkForward(&message);
    }
}

void CKvlExportView::RunWalks() {
    KvlGraphMessage clear;
    clear.code = kvl_walk::ClearWalk;
    for (auto p = processes.rbegin(); p != processes.rend(); ++p) (*p)->OnWalkForward(&clear);
    for (auto p = processes.rbegin(); p != processes.rend(); ++p) {
        CKvlProcess* process = p->get();
        if (!process->loaded || process->source == nullptr) continue;
        hostClient().selectProcess(process->processId);
        KvlWalkRecord sender;
        sender.walkId = 1;
        KvlGraphMessage walk;
        walk.walk = &sender;
        walk.code = kvl_walk::Walk;
        walk.argument = kvl_walk::Live;
        graph->queued.clear();
        process->source->OnWalkForward(&walk);
        PumpWalkQueue();
    }
    // The annotation pass: from SOURCE along the connectors, and Sink when nothing reached it.
    for (auto p = processes.rbegin(); p != processes.rend(); ++p) {
        if ((*p)->sourceExport != nullptr) (*p)->sourceExport->Annotate();
        if ((*p)->sinkExport != nullptr && !(*p)->sinkExport->annotated) (*p)->sinkExport->Annotate();
    }
    bool writable = true;
    for (const auto& p : processes) {
        if (!p->loaded) continue;
        KvlGraphMessage check;
        check.code = kvl_walk::CheckEngineNames;
        if (p->OnWalkForward(&check)) writable = false;
        // A loop in the control flow keeps its nodes from the walk: say which, and write nothing
        // rather than a process without them.
        const std::vector<std::string> stuck = p->UnforwardedNodes();
        if (!stuck.empty()) {
            std::string names;
            for (const std::string& n : stuck) names += (names.empty() ? "" : ", ") + ("\"" + n + "\"");
            const std::string text = "Error in Process " + p->name + " \n The control flow runs in a loop through " + names +
                                     " \n  Export will be disabled";
            MessageBoxA(window, text.c_str(), "Error", MB_OK);
            writable = false;
        }
        if (!p->unconnected.empty()) {
            std::string names;
            for (const std::string& n : p->unconnected) names += (names.empty() ? "" : ", ") + ("\"" + n + "\"");
            const std::string text = "Error in Process " + p->name + " \n No connector reaches or leaves " + names +
                                     " \n  Export will be disabled";
            MessageBoxA(window, text.c_str(), "Error", MB_OK);
            writable = false;
        }
    }
    if (!writable) SetButton(kvl_button::Generate, KitButtonDisabled);
    if (root != nullptr) hostClient().selectProcess(root->processId);
}

namespace {

// Layers from SOURCE along the connectors: each activity one row below the deepest that leads to it,
// side by side in the order the walk reached them; Sink below everything.
std::map<const CKvlActivity*, std::pair<int32_t, int32_t>> LayeredCells(CKvlProcess* process) {
    std::map<const CKvlActivity*, int32_t> depth;
    for (const auto& a : process->exportActivities) depth[a.get()] = 0;
    // The connectors never form a loop (the walk only closes a connector into a node it reaches
    // from an earlier one), so as many rounds as activities settle every depth.
    for (size_t round = 0; round < process->exportActivities.size(); ++round) {
        bool changed = false;
        for (const auto& c : process->exportConnectors)
            if (c->from != nullptr && c->to != nullptr && depth[c->to] < depth[c->from] + 1) {
                depth[c->to] = depth[c->from] + 1;
                changed = true;
            }
        if (!changed) break;
    }
    int32_t deepest = 0;
    for (const auto& [a, d] : depth)
        if (a->kind != CKvlActivity::Sink) deepest = std::max(deepest, d);
    std::map<int32_t, int32_t> used;
    std::map<const CKvlActivity*, std::pair<int32_t, int32_t>> cells;
    for (const auto& a : process->exportActivities) {
        const int32_t row = a->kind == CKvlActivity::Sink ? deepest + 1 : depth[a.get()];
        cells[a.get()] = {row, used[row]++};
    }
    return cells;
}

}  // namespace

void CKvlExportView::PlaceExportGraph(CKvlProcess* process) {
    if (process == nullptr || process->window == nullptr || process->window->grid() == nullptr) return;
    CKitGrid* grid = process->window->grid();
    // The diagram's places when every placed activity has a cell of its own, else layers.
    std::set<std::pair<int32_t, int32_t>> places;
    std::set<int32_t> rows, columns;
    bool distinct = true, anyPlaced = false;
    for (const auto& a : process->exportActivities)
        if (a->node->positioned) {
            anyPlaced = true;
            distinct = places.insert({a->node->position[0], a->node->position[1]}).second && distinct;
            rows.insert(a->node->position[0]);
            columns.insert(a->node->position[1]);
        }
    const std::map<int32_t, int32_t> rowRank = Ranks(rows, 1), columnRank = Ranks(columns, 0);
    const auto layers = LayeredCells(process);
    const bool fromDiagram = anyPlaced && distinct;
    // SOURCE on top, the placed activities in their diagram's order, the others below them, Sink last.
    const int32_t unplacedRow = static_cast<int32_t>(rows.size()) + 1;
    bool anyUnplaced = false;
    for (const auto& a : process->exportActivities)
        if (!a->node->positioned && a->kind != CKvlActivity::Source && a->kind != CKvlActivity::Sink) anyUnplaced = true;
    const int32_t sinkRow = unplacedRow + (anyUnplaced ? 1 : 0);
    for (const auto& a : process->exportActivities) {
        int32_t row = 0, column = 0;
        if (!fromDiagram) {
            row = layers.at(a.get()).first;
            column = layers.at(a.get()).second;
        } else if (a->node->positioned) {
            row = rowRank.at(a->node->position[0]);
            column = columnRank.at(a->node->position[1]);
        } else if (a->kind == CKvlActivity::Sink) {
            row = sinkRow;
        } else if (a->kind != CKvlActivity::Source) {
            row = unplacedRow;
        }
        column = grid->FindFreeColumn(row, column);
        grid->AddCell(row, column, a.get());
    }
    for (const auto& c : process->exportConnectors) {
        CKitCell* from = grid->FindCellByElement(c->from);
        CKitCell* to = grid->FindCellByElement(c->to);
        if (from != nullptr && to != nullptr) grid->AddLink(c.get(), from, to);
    }
    // Data that comes from SOURCE or goes into Sink is shown as a link of its own where no control link
    // joins the two already. Such a link serves the display only: it is no control connector of its
    // activities, so the walks and the KVL text never see it.
    for (const auto& a : process->exportActivities) {
        CKitCell* to = a->kind != CKvlActivity::Source && a->node != nullptr ? grid->FindCellByElement(a.get()) : nullptr;
        if (to == nullptr) continue;
        for (const auto& d : a->node->dataConnectors) {
            CKvlActivity* source = d->sourceMembers.empty() || d->source == nullptr ? nullptr : d->source->exportNode;
            CKitCell* from = source != nullptr ? grid->FindCellByElement(source) : nullptr;
            if (from == nullptr || (source->kind != CKvlActivity::Source && a->kind != CKvlActivity::Sink)) continue;
            auto shown = std::make_unique<KvlControlConnector>(this, source, a.get(), nullptr, std::vector<KvlConditionRef>{}, 1);
            std::erase(source->outgoingConnectors, shown.get());
            std::erase(a->incomingConnectors, shown.get());
            grid->AddLink(shown.get(), from, to);
            process->exportDataConnectors.push_back(std::move(shown));
        }
    }
    grid->RouteAllLinks();
}

void CKvlExportView::PlaceNodeFigures(CKvlProcess* process) {
    if (process == nullptr || process->window == nullptr || process->window->grid() == nullptr || !process->figures.empty())
        return;
    CKitGrid* grid = process->window->grid();
    for (CKvlActivityNode* n : process->activities)
        if (n->Type() == KvlNodeType::Decision || n->Type() == KvlNodeType::Choice)
            process->figures.push_back(std::make_unique<CKvlNodeFigure>(this, n->Type(), n, nullptr));
    std::set<int32_t> shown;
    for (const auto& item : process->dataItems)
        if (shown.insert(item->id).second)
            process->figures.push_back(std::make_unique<CKvlNodeFigure>(this, KvlNodeType::DataItem, nullptr, item.get()));
    if (process->figures.empty()) return;
    const RECT bounds = grid->GetBounds();  // columns left and right, rows top and bottom
    const int32_t row = bounds.bottom >= bounds.top ? bounds.bottom + 2 : 0;
    int32_t column = bounds.right >= bounds.left ? bounds.left : 0;
    for (const auto& f : process->figures) {
        column = grid->FindFreeColumn(row, column);
        grid->AddCell(row, column, f.get());
    }
    if (process->window->window != 0) InvalidateRect(process->window->window, nullptr, TRUE);
}

int32_t WriteConnectorRows(CKvlProcess* process, HFILE file) {
    if (process == nullptr || file == HFILE_ERROR) return 0;
    int32_t rows = 0;
    for (const auto& c : process->exportConnectors) {
        std::string condition = ControlConditionText(c.get());
        if (condition.empty()) condition = "0";
        if (condition.size() > kShownConditionChars) condition.resize(kShownConditionChars);
        const std::string texts[3] = {c->from->Name(), c->to->Name(), condition};
        for (const std::string& text : texts) {
            std::array<uint8_t, kCellBytes> cell{};
            bytes::store_text(cell.data(), 0, kCellTextBytes, text + " ");
            bytes::store_u32(cell.data(), kCellTextBytes, kCellText);
            bytes::store_u32(cell.data(), kCellTextBytes + 4, kCellBackground);
            _lwrite(file, reinterpret_cast<const char*>(cell.data()), static_cast<UINT>(cell.size()));
        }
        ++rows;
    }
    return rows;
}
