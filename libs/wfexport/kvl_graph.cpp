// The graph's nodes and their walk: arrival marks, the queue, the decisions' branches, and the
// export activities and connectors that a live path leaves behind.
#include "libs/wfexport/kvl_graph.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_conditions.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/kvl_text.h"
#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/records/process_records.h"

#include <algorithm>

namespace {

namespace el = records::element_record;

constexpr size_t kControlByte = 120;  // 0: the link carries control
constexpr COLORREF kProcessFill = RGB(0, 255, 255);
constexpr COLORREF kActivityFill = RGB(255, 255, 224);
constexpr COLORREF kPseudoFill = RGB(220, 220, 220);

}  // namespace

uint8_t KvlControlLink::ControlFlag() const {
    return record.size() > kControlByte && record.data()[kControlByte] != 0 ? 0 : 1;
}

CKvlActivityNode::CKvlActivityNode(CKvlExportView* v, const uint8_t* e, KvlNodeType t)
    : view(v), element(e, el::size.bytes), type(t) {
    settings.fill(10);
    auditBlock.fill(10);
    duration = bytes::load_f32(element.data(), 437);
    durationUnit = element.data()[441];
}

CKvlActivityNode::~CKvlActivityNode() = default;

int32_t CKvlActivityNode::ElementId() const { return element.get(el::key); }

std::string CKvlActivityNode::EngineName() const {
    return bytes::load_trimmed(element.data(), el::identifier.offset, el::identifier.width);
}

std::string CKvlActivityNode::QuotedKvlName() const {
    const std::string engine = bytes::load_trimmed(element.data(), el::identifier.offset, el::identifier.width - 1);
    if (!engine.empty()) return "'" + engine + "'";
    return MakeKvlName(view->hostClient(), DisplayName());
}

std::string CKvlActivityNode::DisplayName() const {
    return bytes::load_trimmed(element.data(), el::name.offset, el::name.width);
}

int32_t CKvlActivityNode::IncomingIndex(const KvlControlLink* link) const {
    for (size_t i = 0; i < incoming.size(); ++i)
        if (incoming[i] == link) return static_cast<int32_t>(i);
    return -1;
}

KvlWalkRecord* CKvlActivityNode::WalkRecordOf(int32_t walkId, bool create) {
    for (auto& w : walks)
        if (w->walkId == walkId) return w.get();
    if (!create) return nullptr;
    auto record = std::make_unique<KvlWalkRecord>();
    record->walkId = walkId;
    record->marks.assign(incoming.size(), 0);  // one mark per link, however many there are
    walks.push_back(std::move(record));
    return walks.back().get();
}

void CKvlActivityNode::ForwardAlongLinks(KvlGraphMessage* message) {
    const int32_t mark = message->argument;
    KvlPathRecord* previous = message->path;
    message->argument = kvl_walk::Live;
    for (KvlControlLink* link : outgoing) {
        KvlPathRecord path;
        path.start = exportNode;
        path.dataItem = link->dataItem;
        path.control = link->ControlFlag();
        message->path = &path;
        if (link->target != nullptr) link->target->OnWalkArrive(message, link);
    }
    message->path = previous;
    message->argument = mark;
}

void CKvlActivityNode::QueueWhenReady(KvlGraphMessage* message, KvlWalkRecord* record) {
    if (record->state != kvl_walk::Waiting) return;
    if (std::find(record->marks.begin(), record->marks.end(), 0) != record->marks.end()) return;
    if (std::find(view->graph->queued.begin(), view->graph->queued.end(), this) != view->graph->queued.end()) return;
    view->graph->queue.push_back(KvlQueueEntry{message->code, message->argument, this});
    view->graph->queued.push_back(this);
}

bool CKvlActivityNode::OnWalkArrive(KvlGraphMessage* message, KvlControlLink* link) {
    KvlWalkRecord* record = WalkRecordOf(message->walk != nullptr ? message->walk->walkId : 1, true);
    if (message->code != kvl_walk::Walk) return false;
    const int32_t at = IncomingIndex(link);
    if (at < 0) {
        MessageBoxA(view->window, DisplayName().c_str(), "invalid ind", MB_OK);
        return false;
    }
    if (pseudo == KvlPseudoKind::Sink) {
        if (exportNode == nullptr) view->CreateExportActivity(this, CKvlActivity::Sink);
        record->marks[static_cast<size_t>(at)] = static_cast<uint8_t>(message->argument);
        return false;
    }
    if (type == KvlNodeType::Decision) {
        record->marks[static_cast<size_t>(at)] = static_cast<uint8_t>(message->argument);
        if (!link->carried && message->argument == kvl_walk::Live && message->path != nullptr) pendingPaths.push_back(*message->path);
        QueueWhenReady(message, record);
        return false;
    }
    if (exportNode == nullptr)
        view->CreateExportActivity(this, type == KvlNodeType::Process ? CKvlActivity::ProcessOrBlock : CKvlActivity::Program);
    record->marks[static_cast<size_t>(at)] = static_cast<uint8_t>(message->argument);
    if (message->path != nullptr && message->argument == kvl_walk::Live && message->path->start != nullptr) {
        KvlControlConnector* connector = nullptr;
        for (KvlControlConnector* c : exportNode->incomingConnectors)
            if (c->from == message->path->start) connector = c;
        if (connector == nullptr)
            connector = view->CreateExportConnector(enclosing, message->path->start, exportNode, *message->path);
        if (link->dataItem != nullptr) connector->carriesData = true;
    }
    QueueWhenReady(message, record);
    return false;
}

bool CKvlActivityNode::OnWalkForward(KvlGraphMessage* message) {
    if (message->code != kvl_walk::Walk) return false;
    KvlWalkRecord* record = WalkRecordOf(message->walk != nullptr ? message->walk->walkId : 1, true);
    if (record->state != kvl_walk::Waiting) return false;
    record->state = kvl_walk::Forwarded;
    if (pseudo == KvlPseudoKind::Source && exportNode == nullptr) view->CreateExportActivity(this, CKvlActivity::Source);
    if (type != KvlNodeType::Decision) {
        ForwardAlongLinks(message);
        return false;
    }
    // A decision forwards each path that reached it along each branch, with the branch's condition;
    // a link without a branch is dead for that path. Without a live path every link is dead, so
    // what follows the decision still hears from it.
    std::vector<KvlPathRecord> paths = std::move(pendingPaths);
    pendingPaths.clear();
    KvlPathRecord* previous = message->path;
    const int32_t mark = message->argument;
    for (KvlControlLink* link : outgoing) {
        if (link->target == nullptr) continue;
        if (paths.empty()) {
            message->argument = kvl_walk::Dead;
            message->path = nullptr;
            link->target->OnWalkArrive(message, link);
            continue;
        }
        for (const KvlPathRecord& path : paths) {
            int32_t branch = -1;
            for (size_t b = 0; b < branches.size(); ++b)
                if (branches[b].choiceId == link->choiceId) branch = static_cast<int32_t>(b);
            // A data item's group goes on only along the links of its own group; a link whose
            // place links with data items took passes nothing. A path without data item may take a
            // link with one.
            const bool otherGroup = link->dataItem != nullptr && path.dataItem != nullptr && link->dataItem->outGroup != path.dataItem->inGroup;
            const bool dataLost = link->dataItem == nullptr && path.dataItem != nullptr;
            if (branch < 0 || link->carried || otherGroup || dataLost) {
                message->argument = kvl_walk::Dead;
                message->path = nullptr;
                link->target->OnWalkArrive(message, link);
                continue;
            }
            KvlPathRecord copy = path;
            if (branches[static_cast<size_t>(branch)].conditionId != 0)
                copy.conditions.push_back(KvlConditionRef{this, branch, -2});
            message->argument = kvl_walk::Live;
            message->path = &copy;
            link->target->OnWalkArrive(message, link);
        }
    }
    message->path = previous;
    message->argument = mark;
    return false;
}

// ---- Export activities ----

CKvlActivity::CKvlActivity(CKvlExportView* v, CKvlActivityNode* n, Kind k)
    : CKitElement(v, nullptr), view(v), node(n), kind(k) {
    const records::RecordView e(n->element.data(), el::size);
    displayText = n->DisplayName();
    if (k == Source) kvlName = "SOURCE";
    else if (k == Sink) kvlName = "SINK";
    else kvlName = n->QuotedKvlName();
    input = v->objects.FindStructure(e.get(el::input_field));
    output = v->objects.FindStructure(e.get(el::output_field));
    if (input == nullptr) input = v->objects.defaultStructure;
    if (output == nullptr) output = v->objects.defaultStructure;
    if (input != nullptr) input->usedByProgram = true;
    if (output != nullptr) output->usedByProgram = true;
    InitialiseWithValues(nullptr, k == Source ? "SOURCE" : k == Sink ? "SINK" : displayText.c_str(), 0, 0);
}

CKvlActivity::~CKvlActivity() = default;

CKvlProcess* CKvlActivity::StartedProcess() const {
    return node != nullptr && node->Type() == KvlNodeType::Process ? static_cast<CKvlProcess*>(node) : nullptr;
}

bool CKvlActivity::IsBlock() const {
    const CKvlProcess* p = StartedProcess();
    return p != nullptr && p->blockFlag != 0;
}

HBITMAP CKvlActivity::Picture() const {
    // The view's pictures: program, process and block of its engine, then SOURCE and SINK.
    size_t index = 0;
    switch (kind) {
    case Program: index = 0; break;
    case ProcessOrBlock: index = IsBlock() ? 2 : 1; break;
    case Source: index = 3; break;
    case Sink: index = 4; break;
    }
    return index < view->bitmaps.size() ? view->bitmaps[index] : 0;
}

void CKvlActivity::DrawNodePicture(HDC dc, const RECT& r) const {
    HBITMAP picture = Picture();
    BITMAP info{};
    if (picture == 0 || GetObjectA(picture, sizeof info, &info) == 0) return;
    const int32_t side = std::min(r.right - r.left, r.bottom - r.top) * 3 / 5;
    if (side <= 0) return;
    const int32_t left = (r.left + r.right - side) / 2, top = (r.top + r.bottom - side) / 2;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ kept = SelectObject(source, picture);
    StretchBlt(dc, left, top, side, side, source, 0, 0, info.bmWidth, info.bmHeight, SRCAND);
    SelectObject(source, kept);
    DeleteDC(source);
}

void CKvlActivity::DrawInCell(HDC dc, CKitGrid* grid, float row, float column) {
    if (grid == nullptr) return;
    const RECT r = rectInCell(grid, row, column);
    const COLORREF fill = kind == Source || kind == Sink ? kPseudoFill : kind == ProcessOrBlock ? kProcessFill : kActivityFill;
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    if (kind == Source || kind == Sink) Ellipse(dc, r.left, r.top, r.right, r.bottom);
    else Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    DrawNodePicture(dc, r);
    RECT text = r;
    text.top = r.bottom + 2;
    text.bottom = r.bottom + (r.bottom - r.top);
    text.left -= (r.right - r.left) / 2;
    text.right += (r.right - r.left) / 2;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, noProgram ? RGB(255, 0, 0) : RGB(0, 0, 0));
    HGDIOBJ keptFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextA(dc, Name(), -1, &text, DT_CENTER | DT_WORDBREAK);
    SelectObject(dc, keptFont);
    if (noProgram) {
        // The warning mark over the middle of the cell: a red triangle.
        const RECT cell = grid->GetCellRect(static_cast<int32_t>(row), static_cast<int32_t>(column));
        const int32_t w = cell.right - cell.left, h = cell.bottom - cell.top;
        const POINT mark[3] = {{cell.left + w / 2, cell.top + h * 2 / 5},
                               {cell.left + w * 2 / 5, cell.top + h * 3 / 5},
                               {cell.left + w * 3 / 5, cell.top + h * 3 / 5}};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ kept = SelectObject(dc, red);
        Polygon(dc, mark, 3);
        SelectObject(dc, kept);
        DeleteObject(red);
    }
    if (selected()) DrawHandles(dc, grid, row, column);
    if (boxShown) {
        const RECT cell = grid->GetCellRect(static_cast<int32_t>(row), static_cast<int32_t>(column));
        DrawAnnotationBox(dc, POINT{cell.left + boxOffset.x, cell.top + boxOffset.y});
    }
}

void CKvlActivity::AddAnnotationLine(int32_t lineKind, const std::string& text, int32_t value, COLORREF colour) {
    if (annotation.size() >= kMaximumAnnotationLines) return;
    annotation.push_back(KvlAnnotationLine{lineKind, lineKind >= 2 ? std::string() : text.substr(0, 279), value, colour});
}

void CKvlActivity::Annotate() {
    if (annotated) return;
    annotated = true;
    annotation.clear();
    if (kind != Program || !node->programs.empty() || node->pseudo != KvlPseudoKind::None) {
        AddAnnotationLine(0, displayText, 0, RGB(0, 0, 255));
    } else {
        AddAnnotationLine(0, "No Program assigned !!", 0, RGB(255, 0, 0));
        noProgram = true;
    }
    for (KvlControlConnector* c : outgoingConnectors)
        if (c->to != nullptr) c->to->Annotate();
}

int32_t CKvlActivity::MeasureAnnotationBox(HDC dc) const {
    HGDIOBJ keptFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int32_t height = 36;
    for (const KvlAnnotationLine& line : annotation) {
        if (line.kind >= 2) {
            height += 32;
            continue;
        }
        RECT r{0, 0, 105, 0};
        DrawTextA(dc, line.text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK);
        height += r.bottom - r.top;
    }
    SelectObject(dc, keptFont);
    return height;
}

void CKvlActivity::DrawAnnotationBox(HDC dc, POINT origin) const {
    const int32_t height = boxHeight > 0 ? boxHeight : MeasureAnnotationBox(dc);
    HBRUSH note = CreateSolidBrush(RGB(255, 255, 204));
    HGDIOBJ kept = SelectObject(dc, note);
    Rectangle(dc, origin.x, origin.y - height, origin.x + kBoxWidth, origin.y);
    SelectObject(dc, kept);
    DeleteObject(note);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ keptFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int32_t y = origin.y - height + 10;
    for (const KvlAnnotationLine& line : annotation) {
        if (line.kind >= 2) {
            y += 32;
            continue;
        }
        RECT r{origin.x + 15, y, origin.x + 120, origin.y - 26};
        SetTextColor(dc, line.colour);
        RECT measured{0, 0, 105, 0};
        DrawTextA(dc, line.text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK);
        DrawTextA(dc, line.text.c_str(), -1, &r, DT_WORDBREAK);
        y += measured.bottom - measured.top;
    }
    SelectObject(dc, keptFont);
}

void CKvlActivity::ToggleAnnotationBox(HWND window, CKitGrid* grid, POINT at) {
    CKitCell* cell = grid != nullptr ? grid->FindCellByElement(this) : nullptr;
    if (cell == nullptr) return;
    const RECT r = grid->GetCellRect(cell->row, cell->column);
    if (boxShown) {
        boxShown = false;
        const RECT box{r.left + boxOffset.x, r.top + boxOffset.y - boxHeight, r.left + boxOffset.x + kBoxWidth,
                       r.top + boxOffset.y};
        if (window != 0) InvalidateRect(window, &box, TRUE);
        return;
    }
    boxShown = true;
    boxOffset = POINT{at.x - r.left, at.y - r.top};
    HDC dc = window != 0 ? GetDC(window) : 0;
    if (dc != 0) {
        boxHeight = MeasureAnnotationBox(dc);
        ReleaseDC(window, dc);
    }
    if (window != 0) InvalidateRect(window, nullptr, TRUE);
}

// ---- Data items ----

bool DataItemsDiffer(const KvlDataItem* a, const KvlDataItem* b) {
    if (a == nullptr || b == nullptr) return true;
    const uint8_t* x = a->record.data();
    const uint8_t* y = b->record.data();
    return bytes::load_i32(x, 4) != bytes::load_i32(y, 4) || bytes::load_text(x, 44, 3) != bytes::load_text(y, 44, 3) || x[47] != y[47];
}

// ---- Control connectors ----

KvlControlConnector::KvlControlConnector(CKvlExportView* v, CKvlActivity* f, CKvlActivity* t, const KvlDataItem* item,
                                         std::vector<KvlConditionRef> refs, uint8_t controlFlag)
    : CKitLinkElement(v, f, t, RGB(0, 0, 0), 0), view(v), from(f), to(t), dataItem(item != nullptr ? item->id : 0), conditions(std::move(refs)),
      hasConditions(!conditions.empty()), control(controlFlag) {
    for (KvlConditionRef& c : conditions) c.slot = -1;
    joinedSlot = hasConditions ? -2 : -1;
    if (from != nullptr) from->outgoingConnectors.push_back(this);
    if (to != nullptr) to->incomingConnectors.push_back(this);
}

KvlControlConnector::~KvlControlConnector() = default;
