/*
 * Draws the elements and phis of a simulation diagram in their grid cells and builds their labels.
 * A cell's drawing picks a brush from the element's type, its display settings and the view's run
 * state, draws the shape, and then, for tasks and processes while a simulation is shown, adds the
 * queue bars, counts and resource marks. Labels are built separately from the same display
 * settings: they are painted at once when the grid has no label layer, and otherwise handed to
 * that layer together with the areas they must keep clear of. The view supplies the shared pens,
 * brushes, bitmaps, fonts and colours. Brushes made during a draw are deleted in the same draw,
 * after the device context has its old brush back.
 */
#include "libs/simulation/sim_element_drawing.h"

#include "libs/simulation/sim_decision.h"
#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_settings.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "shared/diagramkit/kit_bitmaps.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_labels.h"
#include "shared/diagramkit/kit_shapes.h"
#include "shared/hostclient/host_table_walk.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

namespace drawn_rec {
// Byte offsets into an element's record. The same bytes can serve different types: offset 259 is
// the second unit's key for a task or process but the mark of a decision, so test the type before
// reading it.
constexpr size_t abbreviation = 277, abbreviationBytes = 9;
constexpr size_t firstUnit = 251, secondUnit = 259;
constexpr size_t elapsed = 263, elapsedUnit = 267, working = 360, workingUnit = 364;
constexpr size_t decisionMark = 259;
}  // namespace drawn_rec

constexpr int32_t kDrawnYesNo = 2;
constexpr int32_t kDrawnUnitTable = 2;
// Offsets within a record of the unit table: a name of 36 bytes at 4 and a four-byte colour at 57,
// so a usable record has at least 61 bytes.
constexpr size_t kUnitNameAt = 4, kUnitNameBytes = 36, kUnitColourAt = 57;
constexpr COLORREF kDrawnWhite = 16777215;
// Limits the bars drawn, not the number written under them. The label layer's reserved area uses
// the same limit, so changing it moves labels too.
constexpr int kDrawnMostBars = 7;

// Indexes into the view's bitmaps; a slot may be 0, and each use tests for that before drawing.
enum DrawnBitmap { kAgentEBitmap = 0, kAgentMBitmap = 1, kAgentHBitmap = 2, kTrayBitmap = 3, kErrorMarkBitmap = 4 };

// Boxes are left, top, right, bottom as fractions of one cell, measured from the cell's own row
// and column.
constexpr SimCellBox kUpperLabel{0.05f, 0.05f, 0.98f, 0.32f};
constexpr SimCellBox kLowerLabel{0.05f, 0.69f, 0.98f, 0.98f};
constexpr SimCellBox kDecisionLowerLabel{0.05f, 0.69f, 0.98f, 0.96f};
constexpr SimCellBox kPhiLowerLabel{0.05f, 0.68f, 0.98f, 0.98f};

// Converts both corners through the grid, so the box follows its scale and scrolling. CellToPixel
// takes the row first, so the vertical fraction comes before the horizontal one.
RECT CellBox(CKitGrid* grid, float row, float column, const SimCellBox& b) {
    const POINT a = grid->CellToPixel(row + b.top, column + b.left);
    const POINT z = grid->CellToPixel(row + b.bottom, column + b.right);
    return RECT{a.x, a.y, z.x, z.y};
}

RECT ExtentBox(CKitGrid* grid, float row, float column, const KitExtent& e) {
    return CellBox(grid, row, column, SimCellBox{e.column, e.row, e.column + e.width, e.row + e.height});
}

// An ordered comparison: SteppedPause and every run state numbered above it count as shown. A new
// state's number therefore decides whether run colours and queue marks appear.
bool SimulationShown(const CSimulationView* view) { return view->runState >= sim_run_state::SteppedPause; }

// The organisation unit of the key at the record offset: its name and colour (none and white when
// the key is 0 or not found).
struct UnitLook {
    std::string name;
    COLORREF colour = kDrawnWhite;
    // Tells a unit whose colour really is white from no unit at all; callers that have another
    // fill to fall back on must test this, not the colour.
    bool found = false;
};
UnitLook UnitOf(CSimElement* element, size_t offset) {
    UnitLook look;
    const int32_t key = bytes::load_i32(element->record.data(), offset);
    if (key == 0) return look;
    const FoundHostRecords found = FindHostRecordsByKey(element->view()->host, kDrawnUnitTable, 0, key);
    // The size test keeps the colour read inside the record: 57 + 4 = 61 bytes are needed. A
    // failed lookup, an empty result and a short record all give the default look.
    if (found.status != 0 || found.count() == 0 || found.recordSize < kUnitColourAt + 4) return look;
    look.name = bytes::load_trimmed(found.record(0), kUnitNameAt, kUnitNameBytes);
    look.colour = bytes::load_u32(found.record(0), kUnitColourAt);
    look.found = true;
    return look;
}

// The format must take exactly one double. Text beyond 63 characters is cut off by snprintf, not
// written past the buffer.
std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A zero duration gives "00" without a unit. Unit codes 0 to 4 choose the format from weeks down
// to seconds, and a larger code is read as seconds, which also keeps the index inside the array.
std::string DurationPart(const ElementRecord& r, size_t at, size_t unitAt, const char* const (&formats)[5]) {
    const float value = bytes::load_f32(r.data(), at);
    if (value == 0) return "00";
    const uint8_t unit = r[unitAt];
    return Formatted(formats[unit <= 4 ? unit : 4], value);
}

// A label of the element's kind; `whole`: a figure such as "N = 30", never broken over two lines.
KitLabel Label(const RECT& box, std::string text, uint32_t font, uint32_t colour, HFONT fallback, bool whole = false) {
    KitLabel label;
    label.text = std::move(text);
    label.font = static_cast<HFONT>(font);
    label.fallback = fallback;
    label.colour = colour;
    label.box = box;
    label.whole = whole;
    return label;
}

// Writes the number with its top left corner at the point, in a stock font that needs no deletion.
// The old font and background mode are put back, so later drawing in the same context is not
// affected.
void DrawCount(HDC dc, int x, int y, int count) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, x, y, text, static_cast<int>(std::char_traits<char>::length(text)));
    SetBkMode(dc, oldMode);
    if (oldFont != 0) SelectObject(dc, oldFont);
}

// The lower label, then the upper one, each only when its choice is not 0.
void AddKindLabels(std::vector<KitLabel>& out, CSimElement* element, CKitGrid* grid, float row, float column,
                   const SimCellBox& lower) {
    // Types without display settings get no labels. Index 1 of the choices, fonts and colours is
    // the lower label and index 0 the upper one.
    const SimKindDisplay* d = SimKindDisplayOf(element);
    if (d == nullptr) return;
    const HFONT fallback = element->view()->font;
    if (d->labelChoices[1] != 0)
        out.push_back(Label(CellBox(grid, row, column, lower), SimLabelText(element, d->labelChoices[1]), d->fonts[1],
                            d->textColours[1], fallback));
    if (d->labelChoices[0] != 0)
        out.push_back(Label(CellBox(grid, row, column, kUpperLabel), SimLabelText(element, d->labelChoices[0]),
                            d->fonts[0], d->textColours[0], fallback));
}

// The links are the decision's own, but the probabilities are kept by the root of its group, so
// the two are matched by the link's target key. A link whose target is not among the root's
// branches is passed over, and 0 is returned when none matches.
float BranchShareOfAnswer(CSimDecision* decision, uint8_t answer) {
    CSimDecision* root = decision->GroupRoot();
    for (int32_t i = 0; i < decision->OutgoingCount(); ++i) {
        CSimLink* link = decision->OutgoingLink(i);
        if (link == nullptr || link->branchAnswer != answer) continue;
        for (int32_t b = 0; b < root->BranchCount(); ++b)
            if (root->BranchKey(b) == link->targetKey) return root->BranchProbability(b);
    }
    return 0;
}

void AddDecisionLabels(std::vector<KitLabel>& out, CSimDecision* decision, CKitGrid* grid, float row, float column) {
    const SimKindDisplay* d = SimKindDisplayOf(decision);
    if (d == nullptr) return;
    const HFONT fallback = decision->view()->font;
    const uint8_t lower = d->labelChoices[1];
    const RECT lowerBox = CellBox(grid, row, column, kDecisionLowerLabel);
    // Choice 3 shows the two branch shares, and only for a decision marked yes/no; with another
    // mark it has no lower label. A share of 0.7 for answer 1 gives "Y = 70", and 0.3 for answer 0
    // gives "N = 30".
    if (lower == 3) {
        if (bytes::load_i32(decision->record.data(), drawn_rec::decisionMark) == kDrawnYesNo) {
            // These boxes run past the cell, to 1.2 columns for Y and 1.25 rows for N, which puts
            // the figures beside and below the shape. They are marked whole so that they are never
            // broken over two lines.
            out.push_back(Label(CellBox(grid, row, column, SimCellBox{0.5f, 0.5f, 1.2f, 0.99f}),
                                Formatted("Y = %2.0f", 100.0 * BranchShareOfAnswer(decision, 1)), d->fonts[1],
                                d->textColours[1], fallback, true));
            out.push_back(Label(CellBox(grid, row, column, SimCellBox{0.0f, 0.65f, 0.6f, 1.25f}),
                                Formatted("N = %2.0f", 100.0 * BranchShareOfAnswer(decision, 0)), d->fonts[1],
                                d->textColours[1], fallback, true));
        }
    } else if (lower != 0) {
        // Choice 1 is the decision's own name and 2 the name of its group's root. Without a root,
        // or with another choice, the text stays empty and no label is added.
        std::string text;
        if (lower == 1) text = decision->displayName;
        else if (lower == 2 && decision->groupRoot != nullptr) text = decision->groupRoot->displayName;
        if (!text.empty()) out.push_back(Label(lowerBox, text, d->fonts[1], d->textColours[1], fallback));
    }
    if (d->labelChoices[0] != 0)
        out.push_back(Label(CellBox(grid, row, column, kUpperLabel),
                            d->labelChoices[0] == 1 ? decision->displayName : std::string(), d->fonts[0],
                            d->textColours[0], fallback));
}

// The brush of the common frame; `owned` says whether the caller deletes it.
HBRUSH FillOf(CSimElement* element, const SimKindDisplay* d, bool* owned, bool* keepCurrent) {
    // Chooses by type first, then by run state or fill mode. The caller deletes the brush only
    // when `owned` is set, since the others are stock brushes or belong to the display settings.
    // `keepCurrent` comes with a 0 brush and leaves whatever the context has selected.
    CSimulationView* view = element->view();
    *owned = false;
    *keepCurrent = false;
    // The kind's configured brush, or white when it has none. It is never handed over for
    // deletion.
    const auto kindBrush = [d]() {
        return d != nullptr && d->fillBrush != 0 ? static_cast<HBRUSH>(d->fillBrush)
                                                 : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    };
    const uint8_t mode = d != nullptr ? d->fillMode : 0;
    if (element->TypeId() == sim_type::Task) {
        if (SimulationShown(view)) {
            // During a simulation the fill mode is ignored. The colour comes from the settings at
            // 97 when in progress and at 93 when not; without settings it is blue (16711680 is
            // 0xFF0000, and a COLORREF holds blue in its high byte) or white.
            const uint8_t* s = view->settings;
            const uint32_t colour = s == nullptr ? (element->inProgress ? 16711680u : kDrawnWhite)
                                                 : bytes::load_u32(s, element->inProgress ? 97 : 93);
            *owned = true;
            return CreateSolidBrush(colour);
        }
        // Mode 1 colours by the first unit and 2 by the second. A task whose unit is not found
        // falls back to its kind's brush, where a process is left unfilled.
        if (mode == 1 || mode == 2) {
            const UnitLook unit = UnitOf(element, mode == 1 ? drawn_rec::firstUnit : drawn_rec::secondUnit);
            if (unit.found) {
                *owned = true;
                return CreateSolidBrush(unit.colour);
            }
            return kindBrush();
        }
        // Any other mode selects no brush, so the shape is drawn with the one already in the
        // context.
        if (mode != 0) {
            *keepCurrent = true;
            return 0;
        }
        return kindBrush();
    }
    if (element->TypeId() == sim_type::Process) {
        // While a simulation is shown: busy while jobs run in its sub-process. Before: the colour
        // of the unit the fill mode names, when the element has that unit; else not filled.
        if (SimulationShown(view)) {
            const uint8_t* s = view->settings;
            const bool busy = element->inService > 0;
            *owned = true;
            return CreateSolidBrush(s == nullptr ? (busy ? 16711680u : kDrawnWhite) : bytes::load_u32(s, busy ? 97 : 93));
        }
        if (mode == 1 || mode == 2) {
            const UnitLook unit = UnitOf(element, mode == 1 ? drawn_rec::firstUnit : drawn_rec::secondUnit);
            if (unit.found) {
                *owned = true;
                return CreateSolidBrush(unit.colour);
            }
        }
        // The hollow stock brush leaves the inside of the shape unpainted, so what lies beneath
        // stays visible.
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    // For the remaining types any mode but 0 means the first unit's colour. `found` is not tested,
    // so an element without that unit is filled white and not with its kind's brush.
    if (mode != 0) {
        *owned = true;
        return CreateSolidBrush(UnitOf(element, drawn_rec::firstUnit).colour);
    }
    return kindBrush();
}

// Selects brush and pen around the drawing and restores both before returning. That order lets the
// caller delete its brush straight afterwards, because a GDI object must not be deleted while it
// is selected. A brush of 0 leaves the current one in place.
void DrawShape(CSimElement* element, HDC dc, CKitGrid* grid, float row, float column, HBRUSH brush) {
    CKitShape* shape = element->GetShape();
    if (shape == nullptr) return;
    CSimulationView* view = element->view();
    const HGDIOBJ oldBrush = brush != 0 ? SelectObject(dc, brush) : 0;
    // A highlighted element takes the marked pen, but falls back to the normal one when the view
    // has no marked pen.
    const HPEN pen = element->highlighted && view->markedPen != 0 ? view->markedPen : view->unmarkedPen;
    const HGDIOBJ oldPen = pen != 0 ? SelectObject(dc, pen) : 0;
    const RECT r = ExtentBox(grid, row, column, element->Extent());
    if (view->outlineShapes) shape->DrawOutline(dc, r);
    else shape->Draw(dc, r);
    if (oldPen != 0) SelectObject(dc, oldPen);
    if (oldBrush != 0) SelectObject(dc, oldBrush);
}

}  // namespace

// Maps a type to its slot in the view's display table. External processes and external entities
// share slot 5, and phis use slot 2 directly without passing through here. Types without a slot
// give null, which callers must test.
const SimKindDisplay* SimKindDisplayOf(CSimElement* element) {
    int index = -1;
    switch (element->TypeId()) {
    case sim_type::Task: index = 0; break;
    case sim_type::Process: index = 4; break;
    case sim_type::ExternalProcess:
    case sim_type::ExternalEntity: index = 5; break;
    case sim_type::Decision: index = 6; break;
    case sim_type::Choice: index = 7; break;
    case sim_type::GoTo: index = 8; break;
    default: return nullptr;
    }
    return &element->view()->kindDisplay[static_cast<size_t>(index)];
}

// Two lines joined by a line break, each formatted on its own. An elapsed 1.5 with unit 2 and a
// working time of 0 give "E: 1.500 h" above "00".
std::string SimTaskTimeText(CSimElement* element) {
    static const char* const elapsed[5] = {"E: %3.3f w", "E: %3.3f d", "E: %3.3f h", "E: %3.3f m", "E: %3.3f s"};
    static const char* const working[5] = {"W:%3.3f w", "W:%3.3f d", "W:%3.3f h", "W:%3.3f m", "W:%3.3f s"};
    return DurationPart(element->record, drawn_rec::elapsed, drawn_rec::elapsedUnit, elapsed) + "\r\n" +
           DurationPart(element->record, drawn_rec::working, drawn_rec::workingUnit, working);
}

// The same choice number means different things for different types: 2 is the abbreviation for a
// task, the display name for a GoTo and a number for a Choice. A choice a type does not know gives
// an empty text.
std::string SimLabelText(CSimElement* element, int32_t choice) {
    const ElementRecord& r = element->record;
    const auto abbreviation = [&r]() {
        return bytes::load_trimmed(r.data(), drawn_rec::abbreviation, drawn_rec::abbreviationBytes);
    };
    switch (element->TypeId()) {
    case sim_type::Task:
        switch (choice) {
        case 1: return element->displayName;
        case 2: return abbreviation();
        case 3: return element->mainResourceName;
        case 4: return UnitOf(element, drawn_rec::firstUnit).name;
        case 5: return SimTaskTimeText(element);
        case 7: return UnitOf(element, drawn_rec::secondUnit).name;
        default: return {};
        }
    case sim_type::ExternalProcess: {
        static const char* const units[5] = {"%3.3f weeks", "%3.3f days", "%3.3f hours", "%3.3f minutes", "%3.3f seconds"};
        switch (choice) {
        case 1: return element->displayName;
        case 2: return abbreviation();
        case 3: {
            const uint8_t unit = r[drawn_rec::elapsedUnit];
            // As with a task's times, a unit code above 4 is shown as seconds. Here a zero
            // duration is written out as a figure and not as "00".
            return Formatted(units[unit <= 4 ? unit : 4], bytes::load_f32(r.data(), drawn_rec::elapsed));
        }
        case 4: return UnitOf(element, drawn_rec::firstUnit).name;
        case 5: return "It is 5";
        case 6: return "It is 6";
        default: return {};
        }
    }
    case sim_type::ExternalEntity: return choice == 4 ? element->displayName : std::string();
    case sim_type::GoTo: return choice == 1 ? abbreviation() : choice == 2 ? element->displayName : std::string();
    case sim_type::Choice:
        if (choice == 1) return element->displayName;
        // Reads the same record offset that holds a task's elapsed time, but prints it as a bare
        // number with no unit.
        if (choice == 2) return Formatted("%3.3f", bytes::load_f32(r.data(), drawn_rec::elapsed));
        return {};
    case sim_type::Process: return choice == 1 ? element->displayName : std::string();
    default: return {};
    }
}

std::string SimPhiLabelText(CSimPhi* phi, int32_t choice) {
    switch (choice) {
    case 1: return phi->displayName;
    // Read directly from the phi's record: up to 25 bytes at offset 49, trimmed.
    case 2: return bytes::load_trimmed(phi->record.data(), 49, 25);
    case 4: return phi->texts[0];
    case 6: return phi->texts[1];
    default: return {};
    }
}

// Lays everything out from the pixel size of the area. In an area of 100 by 100 the tray is 35
// wide and fills the lower half, bars are 17 wide and 30 high, and their left edge is 8 in from
// the area's.
void DrawQueueBars(CSimElement* element, HDC dc, const RECT& area) {
    CSimulationView* view = element->view();
    const int w = area.right - area.left, h = area.bottom - area.top;
    const int trayWidth = static_cast<int>(0.35 * w);
    if (view->bitmaps[kTrayBitmap] != 0)
        StretchBitmapInto(dc, view->bitmaps[kTrayBitmap],
                          RECT{area.left, area.top + h / 2, area.left + trayWidth, area.top + h / 2 + static_cast<int>(0.5 * h)});
    // A negative animation value leaves out the bars and their count; the tray and the resource
    // marks are still drawn.
    if (view->animation >= 0) {
        const int barWidth = trayWidth / 2;
        const int t = static_cast<int>(0.3 * h);
        const int left = area.left + static_cast<int>(0.25 * trayWidth);
        // Top of the lowest bar. Each further bar stands one bar height above it, so in an area
        // 100 high the tops are at 60, 30, 0 and then above the area.
        const int first = area.top + static_cast<int>(0.6 * h);
        const uint8_t* s = view->settings;
        const COLORREF colours[2] = {s != nullptr ? bytes::load_u32(s, 101) : 65280u, s != nullptr ? bytes::load_u32(s, 105) : 255u};
        const int counts[2] = {element->ready, element->waitingForResources};
        int count = 0;
        // The counter runs on from the ready jobs to those waiting for resources, so the second
        // kind is stacked on top of the first and both share the limit of seven.
        for (int kind = 0; kind < 2; ++kind) {
            HBRUSH brush = CreateSolidBrush(colours[kind]);
            for (int n = 0; n < counts[kind]; ++n, ++count) {
                // Skips the drawing but keeps counting, so the number below is the full queue.
                // With 5 ready and 4 waiting for resources, 5 bars of the first colour and 2 of
                // the second are drawn and the count shows 9.
                if (count >= kDrawnMostBars) continue;
                const int top = first - count * t;
                RECT bar{left, top, left + barWidth, top + t};
                FillRect(dc, &bar, brush);
            }
            DeleteObject(brush);
        }
        if (count != 0) DrawCount(dc, left, area.bottom, count);
    }
    // Three marks, each a fifth of the area wide and half as high. The first stands in the lower
    // half, two and a half widths in from the right edge; the other two are stacked at that edge.
    const int u = static_cast<int>(0.2 * w);
    const struct {
        int bitmap, x, y;
    } marks[3] = {{kAgentEBitmap, area.right - 2 * u - u / 2, area.bottom - h / 2},
                  {kAgentMBitmap, area.right - u, area.bottom - h},
                  {kAgentHBitmap, area.right - u, area.bottom - h / 2}};
    // The position in this table is also the index into the held resources, so the order of its
    // rows matters.
    for (int i = 0; i < 3; ++i)
        if (element->heldResources[i] != 0 && view->bitmaps[marks[i].bitmap] != 0)
            StretchBitmapInto(dc, view->bitmaps[marks[i].bitmap], RECT{marks[i].x, marks[i].y, marks[i].x + u, marks[i].y + h / 2});
}

namespace {

// Labels are drawn at once only for an element drawn on its own; within a grid's paint the grid
// places them clear of everything else.
void DrawLabelsNow(HDC dc, const std::vector<KitLabel>& labels) {
    for (const KitLabel& label : labels) DrawKitLabel(dc, label);
}

// What a Task shows beside its shape while a simulation is shown: the tray, the bars and their count
// under them, the resource marks. Labels keep clear of all the room these may take, so that they do
// not move while the counts change.
constexpr SimCellBox kQueueArea{0.0f, 0.36f, 0.7f, 0.64f};
// A process element's, under its shape.
constexpr SimCellBox kProcessQueueArea{0.38f, 0.38f, 0.7f, 0.7f};

}  // namespace

// Gives the same labels whether they are painted at once or collected by the grid. Plain elements,
// expansion nodes and stops have none; decisions need their own rules for branch shares and group
// names.
std::vector<KitLabel> SimElementLabels(CSimElement* element, CKitGrid* grid, float row, float column) {
    std::vector<KitLabel> out;
    if (element == nullptr || grid == nullptr) return out;
    switch (element->TypeId()) {
    case sim_type::Element:
    case sim_type::ExpansionNode:
    case sim_type::Stop: break;
    case sim_type::Decision: AddDecisionLabels(out, static_cast<CSimDecision*>(element), grid, row, column); break;
    default: AddKindLabels(out, element, grid, row, column, kLowerLabel); break;
    }
    return out;
}

std::vector<KitLabel> SimPhiLabels(CSimPhi* phi, CKitGrid* grid, float row, float column) {
    std::vector<KitLabel> out;
    if (phi == nullptr || grid == nullptr || phi->view == nullptr) return out;
    CSimulationView* view = phi->view;
    // The same test as when the phi is drawn, so a phi hidden during a simulation does not leave
    // its labels behind.
    if (SimulationShown(view) && !phi->displayFlag) return out;
    const SimKindDisplay& d = view->kindDisplay[2];
    if (d.labelChoices[1] != 0)
        out.push_back(Label(CellBox(grid, row, column, kPhiLowerLabel), SimPhiLabelText(phi, d.labelChoices[1]),
                            d.fonts[1], d.textColours[1], view->font));
    if (d.labelChoices[0] != 0)
        out.push_back(Label(CellBox(grid, row, column, kUpperLabel), SimPhiLabelText(phi, d.labelChoices[0]),
                            d.fonts[0], d.textColours[0], view->font));
    return out;
}

// Reserves room for a task's queue marks even while the queue is empty. It repeats the geometry
// used to draw the bars, so a change to the tray width, bar height or starting point there must be
// made here too.
void AddSimMarkAreas(CSimElement* element, CKitGrid* grid, float row, float column, CKitLabelLayer& layer) {
    if (element->TypeId() != sim_type::Task || !SimulationShown(element->view())) return;
    const RECT area = CellBox(grid, row, column, kQueueArea);
    layer.AddArea(area);
    // The bars stand on the tray and rise above it, seven at most; the count stands under them, in
    // the system's variable-width font: three digits at most.
    const int w = area.right - area.left, h = area.bottom - area.top;
    const int trayWidth = static_cast<int>(0.35 * w);
    const int barLeft = area.left + static_cast<int>(0.25 * trayWidth);
    const int t = static_cast<int>(0.3 * h);
    const int first = area.top + static_cast<int>(0.6 * h);
    // Room for a full stack. In an area 100 high it reaches from 120 above the area's top (60 - 6
    // * 30) to 90 below it. The extra pixel of width is a margin beside the bars.
    layer.AddArea(RECT{barLeft, first - (kDrawnMostBars - 1) * t, barLeft + trayWidth / 2 + 1, first + t});
    constexpr int kCountWidth = 24, kCountHeight = 16;
    layer.AddArea(RECT{barLeft, area.bottom, barLeft + kCountWidth, area.bottom + kCountHeight});
}

void DrawSimElement(CSimElement* element, HDC dc, CKitGrid* grid, float row, float column) {
    if (element == nullptr || grid == nullptr) return;
    CSimulationView* view = element->view();
    const int32_t type = element->TypeId();
    // A grid with a label layer places the labels itself, so painting them here as well would show
    // them twice.
    const bool labelsNow = grid->Labels() == nullptr;
    // A stop has no fill of its own and no labels: it is drawn with the brush already selected.
    if (type == sim_type::Stop) {
        DrawShape(element, dc, grid, row, column, 0);
        return;
    }
    if (type == sim_type::Decision) {
        auto* decision = static_cast<CSimDecision*>(element);
        const SimKindDisplay* d = SimKindDisplayOf(element);
        // A decision keeps its kind's brush whatever the fill mode or run state. Neither choice is
        // a brush made here, so nothing is deleted afterwards.
        DrawShape(element, dc, grid, row, column,
                  d != nullptr && d->fillBrush != 0 ? static_cast<HBRUSH>(d->fillBrush)
                                                    : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (labelsNow) DrawLabelsNow(dc, SimElementLabels(element, grid, row, column));
        // Drawn last so that the mark lies over the shape, in a small box at the centre of the
        // cell.
        if (decision->faulty && view->bitmaps[kErrorMarkBitmap] != 0)
            StretchBitmapInto(dc, view->bitmaps[kErrorMarkBitmap], CellBox(grid, row, column, SimCellBox{0.43f, 0.43f, 0.57f, 0.57f}));
        return;
    }
    const SimKindDisplay* d = SimKindDisplayOf(element);
    bool owned = false, keepCurrent = false;
    HBRUSH brush = FillOf(element, d, &owned, &keepCurrent);
    DrawShape(element, dc, grid, row, column, keepCurrent ? 0 : brush);
    // Must follow the drawing of the shape, which has put the old brush back by then.
    if (owned && brush != 0) DeleteObject(brush);
    if (labelsNow) DrawLabelsNow(dc, SimElementLabels(element, grid, row, column));
    // The queue marks come after the shape, so its fill cannot cover them. Jobs in service are
    // written as a separate number, and only when there are some.
    if (type == sim_type::Process && SimulationShown(view)) {
        DrawQueueBars(element, dc, CellBox(grid, row, column, kProcessQueueArea));
        if (element->inService != 0) {
            const POINT at = grid->CellToPixel(row + 0.32f, column + 0.32f);
            DrawCount(dc, at.x, at.y, element->inService);
        }
    }
    if (type == sim_type::Task && SimulationShown(view)) {
        DrawQueueBars(element, dc, CellBox(grid, row, column, kQueueArea));
        if (element->inService != 0) {
            const POINT at = grid->CellToPixel(row + 0.37f, column + 0.25f);
            DrawCount(dc, at.x, at.y, element->inService);
        }
    }
}

void DrawSimPhi(CSimPhi* phi, HDC dc, CKitGrid* grid, float row, float column) {
    if (phi == nullptr || grid == nullptr || phi->view == nullptr) return;
    CSimulationView* view = phi->view;
    if (SimulationShown(view) && !phi->displayFlag) return;
    const SimKindDisplay& d = view->kindDisplay[2];
    // This changes the phi itself, not just this drawing: the view's common shape stays set
    // afterwards. It has to come before the extent and shape are read below. Fill mode 2, or a
    // value of 18 in byte 78 of the record, keeps the phi's own shape.
    if (d.fillMode != 2 && phi->record[78] != 18 && view->phiShape != nullptr) phi->SetShape(view->phiShape);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const HGDIOBJ oldBrush = SelectObject(dc, red);
    const HGDIOBJ oldPen = view->unmarkedPen != 0 ? SelectObject(dc, view->unmarkedPen) : 0;
    if (CKitShape* shape = phi->GetShape()) {
        const RECT r = ExtentBox(grid, row, column, phi->Extent());
        if (view->outlineShapes) shape->DrawOutline(dc, r);
        else shape->Draw(dc, r);
    }
    if (oldPen != 0) SelectObject(dc, oldPen);
    // The old brush goes back before the red one is deleted; a selected brush must not be deleted.
    SelectObject(dc, oldBrush);
    DeleteObject(red);
    if (grid->Labels() == nullptr) DrawLabelsNow(dc, SimPhiLabels(phi, grid, row, column));
}

// Plain elements and expansion nodes use the kit's own drawing; all other types go through the
// common routine.
void CSimElement::DrawInCell(HDC dc, CKitGrid* grid, float row, float column) {
    if (TypeId() == sim_type::Element || TypeId() == sim_type::ExpansionNode) {
        CKitElement::DrawInCell(dc, grid, row, column);
        return;
    }
    DrawSimElement(this, dc, grid, row, column);
}

// Hands over the labels and then the areas they must avoid. The areas are added even when the
// element has no labels, because labels of neighbouring cells have to keep clear of them too.
void CSimElement::CollectLabels(CKitGrid* grid, float row, float column, CKitLabelLayer& layer) {
    for (KitLabel& label : SimElementLabels(this, grid, row, column)) layer.AddLabel(std::move(label));
    AddSimMarkAreas(this, grid, row, column, layer);
}

void CSimPhi::DrawInCell(HDC dc, CKitGrid* grid, float row, float column) { DrawSimPhi(this, dc, grid, row, column); }

void CSimPhi::CollectLabels(CKitGrid* grid, float row, float column, CKitLabelLayer& layer) {
    for (KitLabel& label : SimPhiLabels(this, grid, row, column)) layer.AddLabel(std::move(label));
}
