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
#include "shared/diagramkit/kit_bitmaps.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/records/process_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/diagramkit/kit_text.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"

#include <algorithm>

namespace {

namespace el = records::element_record;
namespace ou = records::org_unit_table;
namespace pu = records::phi_use_record;

// The byte lies at index 120, so a link record needs at least 121 bytes to have it; ControlFlag
// checks the size before reading.
constexpr size_t kControlByte = 120;  // 0: the link carries control
constexpr COLORREF kProcessFill = RGB(0, 255, 255);
constexpr COLORREF kActivityFill = RGB(255, 255, 224);
constexpr COLORREF kPseudoFill = RGB(220, 220, 220);
constexpr COLORREF kDecisionFill = RGB(255, 255, 128);  // without the main program's decision brush
constexpr COLORREF kNodeWhite = RGB(255, 255, 255);
constexpr COLORREF kNodeBlack = RGB(0, 0, 0);
constexpr COLORREF kNodeRed = RGB(255, 0, 0);
constexpr int32_t kOrganisationUnitTable = 2;

}  // namespace

// The sense is inverted: a stored 0 gives 1 and any other value gives 0. A record too short to
// hold the byte also gives 1, so such a link counts as carrying control.
uint8_t KvlControlLink::ControlFlag() const {
    return record.size() > kControlByte && record.data()[kControlByte] != 0 ? 0 : 1;
}

// The duration is a four-byte float at offsets 437 to 440, and its unit is the single byte right
// after it, at 441. Both are read from the element member, so that member has to be set up first.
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

// The engine identifier wins when there is one, cut to one character less than its field width and
// put in single quotes. With a blank identifier the name is built by MakeKvlName from the display
// name. EngineName, by contrast, reads the full width and adds no quotes.
std::string CKvlActivityNode::QuotedKvlName() const {
    const std::string engine = bytes::load_trimmed(element.data(), el::identifier.offset, el::identifier.width - 1);
    if (!engine.empty()) return "'" + engine + "'";
    return MakeKvlName(view->hostClient(), DisplayName());
}

std::string CKvlActivityNode::DisplayName() const {
    return bytes::load_trimmed(element.data(), el::name.offset, el::name.width);
}

// The index found is also the link's place in a walk record's marks, so the order of incoming must
// not change once a walk has begun. A link that is not in the list gives -1.
int32_t CKvlActivityNode::IncomingIndex(const KvlControlLink* link) const {
    for (size_t i = 0; i < incoming.size(); ++i)
        if (incoming[i] == link) return static_cast<int32_t>(i);
    return -1;
}

// Each walk keeps its own record on the node, found by a plain search over the walk ids. The marks
// are sized from incoming when the record is made and are not resized afterwards, so a node needs
// all its incoming links before a walk first reaches it. The records are held through unique_ptr,
// so a returned pointer stays good when the vector grows. Without create, an unknown walk gives
// null.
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

// Every outgoing link starts a fresh path at this node's export activity, with no conditions yet,
// and is announced as live whatever mark the message came with. The path is a local of the loop,
// so a receiver that needs it later has to copy it, as a decision does with pendingPaths. The
// message is shared with the caller, hence its mark and path are put back at the end.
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

// A node joins the queue only when no mark is 0, that is, when each incoming link has reported,
// live or dead. With three links and marks for two of them it keeps waiting; the third arrival
// queues it. The queued list keeps it from entering twice. The entry takes the code and argument
// but not the path, which belongs to the sender's stack.
void CKvlActivityNode::QueueWhenReady(KvlGraphMessage* message, KvlWalkRecord* record) {
    if (record->state != kvl_walk::Waiting) return;
    if (std::find(record->marks.begin(), record->marks.end(), 0) != record->marks.end()) return;
    if (std::find(view->graph->queued.begin(), view->graph->queued.end(), this) != view->graph->queued.end()) return;
    view->graph->queue.push_back(KvlQueueEntry{message->code, message->argument, this});
    view->graph->queued.push_back(this);
}

// An arrival records the link's mark and, for a live path, leaves the connector behind; passing
// the walk on is left to OnWalkForward. A message without a walk counts as walk 1. The return
// value is false on every path.
bool CKvlActivityNode::OnWalkArrive(KvlGraphMessage* message, KvlControlLink* link) {
    KvlWalkRecord* record = WalkRecordOf(message->walk != nullptr ? message->walk->walkId : 1, true);
    if (message->code != kvl_walk::Walk) return false;
    const int32_t at = IncomingIndex(link);
    if (at < 0) {
        MessageBoxA(view->window, DisplayName().c_str(), "invalid ind", MB_OK);
        return false;
    }
    // A sink ends the walk: it gets its export activity once and notes the mark, but it is not
    // queued and makes no connector.
    if (pseudo == KvlPseudoKind::Sink) {
        if (exportNode == nullptr) view->CreateExportActivity(this, CKvlActivity::Sink);
        record->marks[static_cast<size_t>(at)] = static_cast<uint8_t>(message->argument);
        return false;
    }
    // A decision has no export activity of its own. It copies the live paths and holds them until
    // OnWalkForward, so the connector made later still starts at the activity before the decision.
    // A dead arrival, or one over a carried link, adds no path but still sets its mark, without
    // which the decision would wait for ever.
    if (type == KvlNodeType::Decision) {
        record->marks[static_cast<size_t>(at)] = static_cast<uint8_t>(message->argument);
        if (!link->carried && message->argument == kvl_walk::Live && message->path != nullptr) pendingPaths.push_back(*message->path);
        QueueWhenReady(message, record);
        return false;
    }
    // The export activity has to exist before the connector below, which uses it as its target.
    if (exportNode == nullptr)
        view->CreateExportActivity(this, type == KvlNodeType::Process ? CKvlActivity::ProcessOrBlock : CKvlActivity::Program);
    record->marks[static_cast<size_t>(at)] = static_cast<uint8_t>(message->argument);
    // There is one connector for each pair of start and target: a further live path from the same
    // start finds the existing one in incomingConnectors instead of making a second. Dead arrivals
    // and paths without a start make none.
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

// The change from Waiting to Forwarded lets a node forward once per walk, which also stops a
// second message from sending the paths again.
bool CKvlActivityNode::OnWalkForward(KvlGraphMessage* message) {
    if (message->code != kvl_walk::Walk) return false;
    KvlWalkRecord* record = WalkRecordOf(message->walk != nullptr ? message->walk->walkId : 1, true);
    if (record->state != kvl_walk::Waiting) return false;
    record->state = kvl_walk::Forwarded;
    // A source's activity is made at this point and must come before ForwardAlongLinks, which puts
    // exportNode into each path as its start; with a null start the receiving node would make no
    // connector.
    if (pseudo == KvlPseudoKind::Source && exportNode == nullptr) view->CreateExportActivity(this, CKvlActivity::Source);
    if (type != KvlNodeType::Decision) {
        ForwardAlongLinks(message);
        return false;
    }
    // A decision forwards each path that reached it, in the order they came, along each branch,
    // with the branch's condition; a link without a branch is dead for that path. The connectors
    // are made in that order, so those of one start stay together in the file, as they are when
    // the activities are joined directly. Without a live path every link is dead, so what follows
    // the decision still hears from it.
    std::vector<KvlPathRecord> paths = std::move(pendingPaths);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before further
    // arrivals can add to it.
    pendingPaths.clear();
    KvlPathRecord* previous = message->path;
    const int32_t mark = message->argument;
    if (paths.empty()) {
        for (KvlControlLink* link : outgoing) {
            if (link->target == nullptr) continue;
            message->argument = kvl_walk::Dead;
            message->path = nullptr;
            link->target->OnWalkArrive(message, link);
        }
    }
    // Conditions pile up while the start stays the same. For activity A, decisions D1 and D2 and
    // activity B in a row, the path leaves D1 with D1's condition, leaves D2 with both in that
    // order, and B then gets a single connector from A carrying the two.
    for (const KvlPathRecord& path : paths) {
        for (KvlControlLink* link : outgoing) {
            if (link->target == nullptr) continue;
            // The branch belongs to the link when their choice ids match. If several branches had
            // the same id the last would count, and -1 means that none matched.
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
            // Each branch extends its own copy; adding to the shared path would let the condition
            // of one branch show up on the next. A branch with conditionId 0 passes the path on
            // without a new condition.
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
    // The node must not be null, as its element is read at once. Structures that cannot be found
    // fall back to the default structure, and whichever is used gets marked usedByProgram, so
    // merely creating an export activity changes the shared structure objects. Without a default
    // the pointers stay null.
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

// The cast is unchecked and rests on the node's type alone: a node whose Type() is Process has to
// be a CKvlProcess. Other nodes, and a missing one, give null, which IsBlock takes as "not a
// block".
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
    // A view with fewer pictures than expected gives 0, and DrawNodePicture then draws nothing.
    return index < view->bitmaps.size() ? view->bitmaps[index] : 0;
}

void CKvlActivity::DrawNodePicture(HDC dc, const RECT& r) const {
    HBITMAP picture = Picture();
    BITMAP info{};
    if (picture == 0 || GetObjectA(picture, sizeof info, &info) == 0) return;
    // The picture is a centred square of three fifths of the shorter side. For a shape 100 wide
    // and 50 high the side is 50 * 3 / 5 = 30, placed 35 from the left and 10 from the top.
    const int32_t side = std::min(r.right - r.left, r.bottom - r.top) * 3 / 5;
    if (side <= 0) return;
    const int32_t left = (r.left + r.right - side) / 2, top = (r.top + r.bottom - side) / 2;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ kept = SelectObject(source, picture);
    // SRCAND leaves the shape's fill colour visible wherever the picture is white, so the shape
    // must be filled first.
    StretchBlt(dc, left, top, side, side, source, 0, 0, info.bmWidth, info.bmHeight, SRCAND);
    // The earlier bitmap goes back before the DC is deleted, because the view's picture is shared
    // and a bitmap can be selected into only one DC at a time.
    SelectObject(source, kept);
    DeleteDC(source);
}

void CKvlActivity::DrawInCell(HDC dc, CKitGrid* grid, float row, float column) {
    if (grid == nullptr) return;
    const RECT r = rectInCell(grid, row, column);
    const DiagramTextStyle* style = view->NodeStyle(diagram_style::Task);
    // A program activity is filled in its unit's colour or the task style's brush; a process activity
    // in cyan.
    HBRUSH made = 0;
    // Two variables keep ownership apart: made is set only for a brush created in this call and is
    // deleted after use, while the style's own brush is merely borrowed and must survive.
    HBRUSH brush = 0;
    if (kind == Program && style != nullptr && style->fillMode != 0) {
        COLORREF colour = kNodeWhite;
        std::string unit;
        // The result can be ignored because the function sets the colour to white before it
        // searches, so an unknown unit is drawn white.
        ReadOrganisationColour(view, node->element.get(el::unit), &unit, &colour);
        brush = made = CreateSolidBrush(colour);
    } else if (kind == Program && style != nullptr && style->fillBrush != 0) {
        brush = static_cast<HBRUSH>(style->fillBrush);
    } else {
        brush = made = CreateSolidBrush(kind == Source || kind == Sink ? kPseudoFill : kind == ProcessOrBlock ? kProcessFill : kActivityFill);
    }
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    if (kind == Source || kind == Sink) Ellipse(dc, r.left, r.top, r.right, r.bottom);
    else Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    if (made != 0) DeleteObject(made);
    DrawNodePicture(dc, r);
    // The name right of the shape, the abbreviation left of it.
    const auto box = [&](float left, float top, float right, float bottom) {
        const POINT a = grid->CellToPixel(row + top, column + left), b = grid->CellToPixel(row + bottom, column + right);
        return RECT{a.x, a.y, b.x, b.y};
    };
    const COLORREF text = style != nullptr ? style->textColours[1] : kNodeBlack;
    DrawNodeLabel(dc, 0, text, Name(), box(0.66f, 0.05f, 0.98f, 0.98f), view->viewFont);
    if (kind == Program || kind == ProcessOrBlock) {
        std::string abbreviation = node->element.get(el::target_text);
        // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole text is erased and no label is drawn.
        abbreviation.erase(abbreviation.find_last_not_of(' ') + 1);
        DrawNodeLabel(dc, 0, text, abbreviation, box(0.05f, 0.05f, 0.32f, 0.98f), view->viewFont);
    }
    if (noProgram) DrawMaskedPicture(dc, view->Bitmap(kvl_picture::Warning), view->Bitmap(kvl_picture::WarningMask), box(0.4f, 0.4f, 0.6f, 0.6f));
    if (selected()) DrawHandles(dc, grid, row, column);
}

void CKvlActivity::DrawOverCells(HDC dc, CKitGrid* grid, float row, float column) {
    if (!boxShown || grid == nullptr) return;
    // The box's place is kept relative to the cell, so it moves along with the cell. The resulting
    // point is the lower left corner of the box, which extends upwards from it.
    const RECT cell = grid->GetCellRect(static_cast<int32_t>(row), static_cast<int32_t>(column));
    DrawAnnotationBox(dc, POINT{cell.left + boxOffset.x, cell.top + boxOffset.y});
}

// Lines past the maximum are dropped silently. Kinds from 2 upwards store no text, as the box
// gives them a fixed height of 32, and other texts are cut to 279 characters.
void CKvlActivity::AddAnnotationLine(int32_t lineKind, const std::string& text, int32_t value, COLORREF colour) {
    if (annotation.size() >= kMaximumAnnotationLines) return;
    annotation.push_back(KvlAnnotationLine{lineKind, lineKind >= 2 ? std::string() : text.substr(0, 279), value, colour});
}

void CKvlActivity::Annotate() {
    if (annotated) return;
    // The flag is set before the connectors are followed, so a loop in the graph ends at the first
    // activity met again, and an activity reached over several connectors is annotated once.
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

// The height stored by ToggleAnnotationBox is used when there is one; otherwise it is measured for
// this DC.
void CKvlActivity::DrawAnnotationBox(HDC dc, POINT origin) const {
    const int32_t height = boxHeight > 0 ? boxHeight : MeasureAnnotationBox(dc);
    DrawMaskedPicture(dc, view->Bitmap(kvl_picture::Note), view->Bitmap(kvl_picture::NoteMask),
                      RECT{origin.x, origin.y - height, origin.x + kBoxWidth, origin.y});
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
        // The first call only measures the wrapped text, with DT_CALCRECT, so that y can move on
        // by its true height; the second draws it, clipped 26 pixels above the lower edge.
        DrawTextA(dc, line.text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK);
        DrawTextA(dc, line.text.c_str(), -1, &r, DT_WORDBREAK);
        y += measured.bottom - measured.top;
    }
    SelectObject(dc, keptFont);
}

// The first call opens the box at the clicked point and the next closes it. A click at (230, 140)
// in a cell whose corner is (200, 100) stores the offset (30, 40). Closing repaints only the old
// box, worked out from that offset and the stored height. An activity that is not in the grid is
// left alone.
void CKvlActivity::ToggleAnnotationBox(HWND window, CKitGrid* grid, POINT at) {
    CKitCell* cell = grid != nullptr ? grid->FindCellByElement(this) : nullptr;
    if (cell == nullptr) return;
    const RECT r = grid->GetCellRect(cell->row, cell->column);
    if (boxShown) {
        boxShown = false;
        const RECT box{r.left + boxOffset.x, r.top + boxOffset.y - boxHeight, r.left + boxOffset.x + kBoxWidth,
                       r.top + boxOffset.y};
        // Windows takes a null window in InvalidateRect as a request to repaint all windows, hence
        // the test.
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

// ---- Drawing helpers ----

void DrawNodeLabel(HDC dc, HFONT font, COLORREF colour, const std::string& text, const RECT& box, HFONT viewFont) {
    if (text.empty()) return;
    HFONT used = font != 0 ? font : viewFont;
    // When the view's fonts do not apply, the system font replaces both the style's font and the
    // view's.
    if (!KitViewFontsApply()) used = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    DrawTextInBox(dc, used, colour, text.c_str(), box);
}

namespace {
// One flag serves the whole program, so printing mode stays on for every later DrawMaskedBitmap
// until SetBitmapPrintingMode turns it off.
bool& PrintingBitmaps() {
    static bool printing = false;
    return printing;
}
}  // namespace

void SetBitmapPrintingMode(bool on) { PrintingBitmaps() = on; }
bool BitmapPrintingMode() { return PrintingBitmaps(); }

// Mode 1 combines by AND, mode 2 by XOR, and any other value copies. A missing bitmap or an empty
// box draws nothing. In printing mode the bitmap goes through StretchBitmapThroughDib instead of a
// memory DC.
void DrawMaskedBitmap(HDC dc, HBITMAP bitmap, const RECT& box, int32_t mode) {
    BITMAP info{};
    if (bitmap == 0 || GetObjectA(bitmap, sizeof info, &info) == 0 || box.right <= box.left || box.bottom <= box.top) return;
    const DWORD operation = mode == 1 ? SRCAND : mode == 2 ? SRCINVERT : SRCCOPY;
    if (PrintingBitmaps()) {
        StretchBitmapThroughDib(dc, bitmap, box, operation);
        return;
    }
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ kept = SelectObject(source, bitmap);
    StretchBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, source, 0, 0, info.bmWidth, info.bmHeight, operation);
    SelectObject(source, kept);
    DeleteDC(source);
}

// The three steps give (target AND mask) XOR picture XOR mask, and their order matters. Where the
// mask is black the picture's own colour results. Where the mask is white and the picture white
// too, the two XORs cancel and the target stays; a black picture pixel there would invert the
// target.
void DrawMaskedPicture(HDC dc, HBITMAP picture, HBITMAP mask, const RECT& box) {
    if (picture == 0 || mask == 0) return;
    DrawMaskedBitmap(dc, mask, box, 1);
    DrawMaskedBitmap(dc, picture, box, 2);
    DrawMaskedBitmap(dc, mask, box, 2);
}

// Gives 0 when the unit was found, the host's status when the search failed, and 1 when there is
// no such unit or its record is too short to read. The colour is white in each failing case, while
// name keeps what it held. Either output may be null.
int32_t ReadOrganisationColour(const CKvlExportView* view, int32_t unitId, std::string* name, COLORREF* colour) {
    if (colour != nullptr) *colour = kNodeWhite;
    const HostServiceClient& host = view->hostClient();
    const HostTableLock held(host, kOrganisationUnitTable, 0);  // loaded for the search when it is not
    FoundHostRecords unit = FindHostRecordsByKey(host, kOrganisationUnitTable, 0, unitId);
    if (unit.status != 0) return unit.status;
    if (unit.count() == 0 || unit.recordSize < ou::size.bytes) return 1;
    const records::RecordView r(unit.record(0), ou::size);
    if (name != nullptr) {
        *name = r.get(ou::name);
        name->erase(name->find_last_not_of(' ') + 1);
    }
    if (colour != nullptr) *colour = static_cast<COLORREF>(r.get(ou::colour));
    return 0;
}

// ---- Decisions, choices and data items in the view ----

CKvlNodeFigure::CKvlNodeFigure(CKvlExportView* v, KvlNodeType k, CKvlActivityNode* n, const KvlDataItem* i)
    : CKitElement(v, nullptr), view(v), kind(k), node(n), item(i) {
    const std::string name = item != nullptr ? item->name : node != nullptr ? node->DisplayName() : std::string();
    InitialiseWithValues(nullptr, name.c_str(), 0, 0);
}

CKvlNodeFigure::~CKvlNodeFigure() = default;

// A decision has no height of its own: DrawInCell derives it in pixels from the width. The start
// 0.25 and width 0.5 must match the columns 0.25 and 0.75 used there.
KitExtent CKvlNodeFigure::Extent() {
    switch (kind) {
    case KvlNodeType::Decision: return KitExtent{0.25f, 0.5f, 0.5f, 0};
    case KvlNodeType::Choice: return KitExtent{0.4f, 0.4f, 0.2f, 0.2f};
    default: return KitExtent{0.395f, 0.395f, 0.21f, 0.21f};
    }
}

// The first label goes in the strip below the figure, from 0.76 to 0.99 of the cell, and the
// second in the one above it, from 0.01 to 0.24.
RECT CKvlNodeFigure::LabelBox(CKitGrid* grid, float row, float column, bool first) const {
    const POINT a = grid->CellToPixel(row + (first ? 0.76f : 0.01f), column + 0.02f);
    const POINT b = grid->CellToPixel(row + (first ? 0.99f : 0.24f), column + 0.98f);
    return RECT{a.x, a.y, b.x, b.y};
}

void CKvlNodeFigure::DrawInCell(HDC dc, CKitGrid* grid, float row, float column) {
    if (grid == nullptr) return;
    const DiagramTextStyle* style = view->NodeStyle(kind == KvlNodeType::DataItem ? diagram_style::Phi : diagram_style::Decision);
    HBRUSH made = 0;
    HBRUSH brush = 0;
    if (kind == KvlNodeType::Decision && style != nullptr && style->fillBrush != 0) brush = static_cast<HBRUSH>(style->fillBrush);
    else brush = made = CreateSolidBrush(kind == KvlNodeType::Decision ? kDecisionFill : kNodeRed);
    HGDIOBJ kept = SelectObject(dc, brush);
    if (kind == KvlNodeType::Decision) {
        // A diamond as wide as its extent, as high as it is wide.
        const POINT left = grid->CellToPixel(row + 0.5f, column + 0.25f), right = grid->CellToPixel(row + 0.5f, column + 0.75f);
        // Half the width serves as the height on either side of the middle, which keeps the
        // diamond regular in cells of any proportion. With corners at x 50 and 150, half is 50 and
        // the tips lie 50 pixels above and below the line.
        const int32_t half = (right.x - left.x) / 2;
        const POINT corners[4] = {{left.x, left.y}, {left.x + half, left.y - half}, {right.x, right.y}, {left.x + half, left.y + half}};
        Polygon(dc, corners, 4);
    } else {
        const RECT r = rectInCell(grid, row, column);
        if (kind == KvlNodeType::Choice) Ellipse(dc, r.left, r.top, r.right, r.bottom);
        else if (item != nullptr && !item->picture.empty())
            StretchKitPixelBlock(dc, item->picture.data(), r.left, r.top, r.right - r.left, r.bottom - r.top);
        else Rectangle(dc, r.left, r.top, r.right, r.bottom);
    }
    SelectObject(dc, kept);
    if (made != 0) DeleteObject(made);
    const HFONT secondFont = style != nullptr ? static_cast<HFONT>(style->fonts[0]) : 0;
    const HFONT firstFont = style != nullptr ? static_cast<HFONT>(style->fonts[1]) : 0;
    const COLORREF secondColour = style != nullptr ? style->textColours[0] : kNodeBlack;
    const COLORREF firstColour = style != nullptr ? style->textColours[1] : kNodeBlack;
    const uint8_t secondChoice = style != nullptr ? style->selectors[0] : 0;
    switch (kind) {
    case KvlNodeType::Decision:
        // No first label; the name as the second when the style chooses it.
        if (secondChoice == 1) DrawNodeLabel(dc, secondFont, secondColour, Name(), LabelBox(grid, row, column, false), view->viewFont);
        break;
    case KvlNodeType::Choice:
        DrawNodeLabel(dc, firstFont, firstColour, Name(), LabelBox(grid, row, column, true), view->viewFont);
        break;
    default: {
        if (item == nullptr) break;
        DrawNodeLabel(dc, firstFont, firstColour, item->label, LabelBox(grid, row, column, true), view->viewFont);
        // The selector picks the name for 1 and the number for 2; any other value leaves the text
        // empty, and DrawNodeLabel then draws nothing.
        std::string second;
        if (secondChoice == 1) second = bytes::load_trimmed(item->record.data(), pu::name.offset, pu::name.width);
        if (secondChoice == 2) second = bytes::load_trimmed(item->record.data(), pu::number_text.offset, pu::number_text.width);
        DrawNodeLabel(dc, secondFont, secondColour, second, LabelBox(grid, row, column, false), view->viewFont);
        break;
    }
    }
    if (selected()) DrawHandles(dc, grid, row, column);
}

// ---- Data items ----

bool DataItemsDiffer(const KvlDataItem* a, const KvlDataItem* b) {
    // A missing item differs from everything, even from another missing one, so two nulls give
    // true.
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
    // Whatever slot the references came with is reset to -1. The connector's own joinedSlot starts
    // at -2 when it has conditions and at -1 when it has none.
    for (KvlConditionRef& c : conditions) c.slot = -1;
    joinedSlot = hasConditions ? -2 : -1;
    // The connector enters itself at both ends, so its creator must not add it again. OnWalkArrive
    // relies on the incoming list to find an existing connector, and Annotate follows the outgoing
    // one.
    if (from != nullptr) from->outgoingConnectors.push_back(this);
    if (to != nullptr) to->incomingConnectors.push_back(this);
}

KvlControlConnector::~KvlControlConnector() = default;

HPEN KvlControlConnector::Pen() { return view != nullptr ? view->linkPens[0] : 0; }
