// The option panel of a selected line kind, the background or a shape kind: drawing, the boxes the
// mouse finds options in (the same boxes the options are drawn and framed in), and the slide.
#include "libs/drawpreview/option_panel.h"

#include "libs/drawpreview/paint_tools.h"
#include "libs/drawpreview/preview_paint.h"

#include "platform/win32/gdi.h"
#include "platform/win32/process.h"

#include <algorithm>
#include <cstring>

namespace drawpreview {
namespace {

using namespace paint;

// Entries are counted from 1 in PaletteColour, the colour list and its hit test. Settings keep the
// colour itself and not its entry, so the order here decides only which list row shows which
// colour.
constexpr COLORREF kPalette[13] = {RGB(255, 255, 255), RGB(0, 0, 0),     RGB(0, 0, 160),   RGB(0, 0, 255),
                                   RGB(128, 0, 0),     RGB(255, 0, 0),   RGB(0, 128, 0),   RGB(0, 255, 0),
                                   RGB(255, 255, 0),   RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128),
                                   RGB(128, 128, 0)};

// Both task variants share the options and the name of kTask, so the panel's functions map the
// kind first and compare against kTask alone.
int32_t TaskKind(int32_t kind) { return kind == kJyTask || kind == kKroviTask ? kTask : kind; }

// Panel font selected on a device context for as long as the object lives.
class PanelFont {
public:
    // Members are initialised in the order they are declared, so font_ must stay declared before
    // old_, whose initialiser selects it.
    PanelFont(HDC dc, const PreviewLayout& l) : dc_(dc), font_(CreatePanelFont(l)), old_(SelectObject(dc, font_)) {}
    ~PanelFont() {
        // The old font goes back first, because a font must not be deleted while a device context
        // has it selected.
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    // A copy would restore and delete the same font a second time.
    PanelFont(const PanelFont&) = delete;
    PanelFont& operator=(const PanelFont&) = delete;

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

// One option of a field group: its text, code, and whether it is grey; nullptr text is an empty place.
struct FieldOption {
    const char* text;
    // What WithOption stores in the record's field. It identifies an option only within its kind:
    // 3 is "abbrv" for a phi, "descrpt" for a go-to and "follows RN" for a decision parameter.
    int32_t code;
    bool grey;
};
struct FieldRows {
    FieldOption cells[2][3];
};

// Gives the two option rows under a group's heading. The group matters for the decision parameter
// alone, which offers "choices" only in its lower field; an empty place keeps the options after it
// in their column.
FieldRows FieldRowsOf(int32_t kind, int32_t group) {
    const FieldOption none{"none", 0, false};
    const FieldOption empty{nullptr, 0, false};
    switch (kind) {
    case kExternalEntity:
        return {{{none, {"process", 1, true}, {"std dur.", 2, true}}, {{"abbrv", 3, true}, {"entity", 6, false}, empty}}};
    case kPhi: return {{{none, {"name", 1, false}, {"type", 5, false}}, {{"abbrv", 3, false}, {"state", 11, false}, empty}}};
    case kExternalProcess:
        return {{{none, {"process", 1, false}, {"std dur.", 2, false}}, {{"abbrv", 3, false}, {"entity", 6, false}, empty}}};
    case kProcess:
    case kTask:
        return {{{none, {"name", 1, false}, {"resource", 2, false}},
                 {{"abbrv", 3, false}, {"org unit", 4, false}, {"both dur.", 13, false}}}};
    case kSubTask:
        return {{{none, {"name", 1, false}, {"std dur.", 2, false}}, {{"abbrv", 3, false}, {"org unit", 4, false}, empty}}};
    case kDecisionParameter:
        return {{{none, {"name", 1, false}, group == kLowerGroup ? FieldOption{"choices", 16, false} : empty},
                 {{"follows RN", 3, false}, empty, {"number", 18, false}}}};
    case kGoTo: return {{{none, {"label", 1, false}, empty}, {{"descrpt", 3, false}, empty, empty}}};
    case kChoice: return {{{none, {"name", 1, false}, {"percent", 12, false}}, {empty, empty, empty}}};
    case kAnnotation: return {{{none, {"text", 1, false}, empty}, {empty, empty, empty}}};
    case kRole: return {{{none, {"name", 1, false}, {"type", 5, false}}, {empty, empty, empty}}};
    case kMultiInstance: return {{{none, {"name", 1, false}, {"number", 18, false}}, {empty, empty, empty}}};
    default: return {{{none, {"name", 1, false}, empty}, {empty, empty, empty}}};
    }
}

// Rests on the numeric order of the kind constants: a kind added between 0 and kChoice gets the
// pattern and colour mode rows without further change.
bool HasPatternAndMode(int32_t kind) { return (kind >= 0 && kind <= kChoice) || kind == kRole; }

// Status groups take three rows each, a heading and two option rows: the first gives 3 * 1 + 12 =
// 15, the fourth 3 * 4 + 12 = 24. DrawShapeOptionPanel writes its headings on the same rows, so
// both must change together.
int32_t HeadingRow(int32_t group) {
    if (group == kUpperGroup) return 7;
    if (group == kLowerGroup) return 11;
    return 3 * (group - kStatusGroup + 1) + 12;
}

// Leaves the option's other members at their defaults. A null text marks a pattern box, which the
// drawing fills with a brush instead of writing a word.
PanelOption Choice(int32_t x1, int32_t x2, int32_t row, int32_t y, int32_t R, int32_t group, int32_t code,
                   const char* text, bool grey = false) {
    PanelOption o;
    o.box = Box{x1, y, x2, y + R + 1};
    o.row = row;
    o.group = group;
    o.code = code;
    o.text = text;
    o.grey = grey;
    return o;
}

// Measures words with the font selected on the device context, so the caller must hold the panel
// font; ShapeOptions does so for its whole run.
void AddFieldGroup(HDC dc, const PreviewLayout& l, int32_t kind, int32_t group, std::vector<PanelOption>& out) {
    const int32_t u = l.panelUnit, L = l.panelLeft, R = l.panelRowHeight;
    const auto Y = [&](int32_t r) { return PanelRowY(l, r); };
    const int32_t heading = HeadingRow(group);
    const int32_t wLower = TextWidth(dc, "LOWER FIELD"), wPtype = TextWidth(dc, "P.type");
    // Processes and tasks have further options on the heading row itself. "func." is offered in
    // every group, "P.type" or "App" only in the upper and lower field.
    if (kind == kProcess || kind == kTask) {
        if (group == kUpperGroup || group == kLowerGroup) {
            // Measured from "LOWER FIELD" under either heading, so the words line up in both
            // groups. "App" also gets the width of "P.type", which keeps "func." in the same place
            // for tasks.
            const int32_t x1 = wLower + u + L - 1;
            out.push_back(Choice(x1, x1 + wPtype + 1, heading, Y(heading), R, group, kind == kProcess ? 15 : 19,
                                 kind == kProcess ? "P.type" : "App"));
        }
        const int32_t x1 = wLower + wPtype + 2 * u + L - 1;
        out.push_back(Choice(x1, x1 + TextWidth(dc, "func.") + 1, heading, Y(heading), R, group, 14, "func."));
    }
    const int32_t wAbbrv = TextWidth(dc, "abbrv"), wOrg = TextWidth(dc, "org unit"), wSub = TextWidth(dc, "sub-prcs");
    // The columns are as wide as "abbrv", "org unit" and "sub-prcs", with 1.5 units between them.
    // With u = 8, L = 10 and widths of 40 and 60 they start at 9, 61 and 133.
    const int32_t starts[3] = {L - 1, static_cast<int32_t>(wAbbrv + 1.5 * u + L - 1), 3 * u + wAbbrv + wOrg + L - 1};
    const int32_t widths[3] = {wAbbrv, wOrg, wSub};
    const FieldRows rows = FieldRowsOf(kind, group);
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 3; ++c) {
            const FieldOption& f = rows.cells[r][c];
            if (!f.text) continue;
            // These two words do not follow the width of the first column, so their boxes are
            // measured from their own text.
            const bool exact = std::strcmp(f.text, "descrpt") == 0 || std::strcmp(f.text, "follows RN") == 0;
            const int32_t x1 = starts[c];
            const int32_t x2 = exact ? x1 + TextWidth(dc, f.text) : x1 + widths[c] + 1;
            out.push_back(Choice(x1, x2, heading + 1 + r, Y(heading + 1 + r), R, group, f.code, f.text, f.grey));
        }
}

// The heading passed in is only measured, to place the word one unit behind it. The box starts a
// pixel left of and above the word, which the drawing makes up for.
PanelOption FontWord(HDC dc, const PreviewLayout& l, int32_t row, const char* heading, PanelOption::What what) {
    const int32_t x = l.panelLeft + TextWidth(dc, heading) + l.panelUnit;
    PanelOption o;
    o.what = what;
    o.row = row;
    o.text = "FONT";
    o.box = Box{x - 1, PanelRowY(l, row) - 1, x + TextWidth(dc, "FONT") + 1, PanelRowY(l, row) + l.panelRowHeight + 1};
    return o;
}

void FillArea(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The colour stays set on the device context afterwards; each call sets its own.
void Text(HDC dc, int32_t x, int32_t y, const char* text, COLORREF colour) {
    SetTextColor(dc, colour);
    paint::Text(dc, x, y, text);
}

// An outline rectangle (right and bottom included) in one pen colour.
void OutlineBox(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The empty brush keeps the inside untouched, since the outline goes round a word or pattern
    // that is already drawn.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, left, top, right + 1, bottom + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// The caller owns the brush and deletes it once it is no longer selected.
HBRUSH KindBrush(COLORREF colour, int32_t pattern) { return PatternBrush(colour, pattern); }

// Runs before anything is drawn, because outlines and markers have no filling and would otherwise
// join those of the last selection.
void ClearPanelArea(HDC dc, const PreviewLayout& l) {
    const int32_t u = l.panelUnit, L = l.panelLeft, R = l.panelRowHeight;
    const auto Y = [&](int32_t r) { return PanelRowY(l, r); };
    FillArea(dc, L + u - 5, Y(0) - 3, 23 * u + L, Y(0) + 3 * R, kPanelColour);
    FillArea(dc, L + u, Y(0), 23 * u + L, Y(0) + 2 * R, kPanelColour);
    FillArea(dc, L, Y(2), 23 * u + L, Y(28) - 1, kPanelColour);
}

// A list entry's marker: a rectangle with a one-pixel shadow right of it and under it.
void ListMarker(HDC dc, const PreviewLayout& l, int32_t xa, int32_t xb, int32_t entry) {
    const int32_t R = l.panelRowHeight;
    // The lists start on row 4, so entry 1 maps to row 1 + 3. The row's y is the middle of the
    // sample line, and the marker reaches half a row above and below it.
    const int32_t y = PanelRowY(l, entry + 3);
    const int32_t top = y - R / 2, bottom = y + R / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, xa, top, xb, bottom);
    Line(dc, xb + 1, top + 2, xb + 1, bottom + 1);
    Line(dc, xa + 2, bottom + 1, xb + 2, bottom + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

}  // namespace

// Row 0 starts one row height below the top: with a height of 16, row 0 is at 16 and row 14 at
// 240. Drawing and hit tests both place rows through this function.
int32_t PanelRowY(const PreviewLayout& l, int32_t row) { return l.panelRowHeight + row * l.panelRowHeight; }

HFONT CreatePanelFont(const PreviewLayout& l) {
    LOGFONTA lf{};
    // A positive height means the whole character cell, so a line of text fills one row. The
    // average character width is the panel unit, which ties the measured words to the unit-based
    // gaps. The caller deletes the font.
    lf.lfHeight = l.panelRowHeight;
    lf.lfWidth = l.panelUnit;
    lf.lfWeight = 700;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "Arial");
    return CreateFontIndirectA(&lf);
}

// An entry outside 1..13 gives 0, which is black, the same as entry 2.
COLORREF PaletteColour(int32_t entry) { return entry >= 1 && entry <= 13 ? kPalette[entry - 1] : 0; }

// Builds the options in an order that HitTestShapeOptions depends on, since the first match wins
// there. Grey options are included because the drawing needs them too.
std::vector<PanelOption> ShapeOptions(HDC dc, const PreviewLayout& l, int32_t kind) {
    kind = TaskKind(kind);
    PanelFont font(dc, l);
    const int32_t u = l.panelUnit, L = l.panelLeft, R = l.panelRowHeight;
    const auto Y = [&](int32_t r) { return PanelRowY(l, r); };
    std::vector<PanelOption> out;
    PanelOption swatch;
    swatch.what = PanelOption::swatch;
    swatch.row = 2;
    const int32_t sx = L + TextWidth(dc, "DEFAULT COLOR") + u;
    swatch.box = Box{sx, Y(2), sx + 4 * u, Y(2) + static_cast<int32_t>(0.75 * R)};
    out.push_back(swatch);
    if (HasPatternAndMode(kind)) {
        // Six boxes for codes 0 to 5, each 3 units wide and starting 4.5 units after the last.
        // With u = 8 and L = 10 they span 9..33, 45..69 and so on.
        for (int32_t p = 1; p <= 6; ++p) {
            const int32_t x1 = static_cast<int32_t>(L + 4.5 * (p - 1) * u - 1);
            out.push_back(Choice(x1, x1 + 3 * u, 4, Y(4), R, kPatternGroup, p - 1, nullptr));
        }
        const int32_t x1 = static_cast<int32_t>(TextWidth(dc, "DEFAULT PATTERN") + L + 1.5 * u);
        out.push_back(Choice(x1, x1 + 3 * u, 3, Y(3), R, kPatternGroup, kSolidPattern, nullptr));
        const int32_t wOrg = TextWidth(dc, "org unit"), wDefault = TextWidth(dc, "default");
        const int32_t defaultX = wOrg + L + 4 * u - 1;
        const auto mode = [&](int32_t x1, int32_t x2, int32_t row, int32_t code, const char* text) {
            PanelOption o = Choice(x1, x2, row, Y(row), R, kColourModeGroup, code, text);
            // For these two kinds "default" is the only mode word, and it is drawn but cannot be
            // picked.
            o.reacts = kind != kDecisionParameter && kind != kGoTo;
            out.push_back(o);
        };
        if (kind == kPhi) {
            const int32_t wBitmap = TextWidth(dc, "bitmap"), wType = TextWidth(dc, "type");
            mode(L - 1, L + wBitmap + 1, 6, 1, "bitmap");
            const int32_t tx = static_cast<int32_t>(wBitmap + 1.5 * u + L - 1);
            mode(tx, tx + wType + 1, 6, 4, "type");
            const int32_t dx = 3 * u + wType + wBitmap + L - 1;
            mode(dx, dx + wDefault + 1, 6, 2, "default");
        } else if (kind == kExternalEntity || kind == kExternalProcess) {
            // "entity" takes the width of "org unit", so "default" stands in the same column for
            // this kind as for processes and tasks.
            mode(L - 1, L + wOrg + 1, 6, 3, "entity");
            mode(defaultX, defaultX + wDefault + 2, 6, 2, "default");
        } else if (kind == kProcess || kind == kTask || kind == kSubTask) {
            mode(L - 1, L + wOrg + 1, 6, 0, "org unit");
            mode(defaultX, defaultX + wDefault + 2, 6, 2, "default");
            if (kind != kSubTask) {
                const int32_t fx = wDefault + wOrg + L + 6 * u - 1;
                mode(fx, fx + TextWidth(dc, "func.") + 2, 6, 5, "func.");
            }
            if (kind == kProcess) {
                // Row 5 is the heading row of the colour mode. The offset is the one AddFieldGroup
                // uses, so this "P.type" stands above those of the field groups.
                const int32_t px = TextWidth(dc, "LOWER FIELD") + u + L - 1;
                mode(px, px + TextWidth(dc, "P.type") + 1, 5, 6, "P.type");
            }
        } else if (kind != kRole) {
            mode(defaultX, defaultX + wDefault + 2, 6, 2, "default");
        }
    }
    // In the hover's order: the row-14 FONT word comes after the lower group, whose row-13 boxes it
    // touches, and before the status groups.
    out.push_back(FontWord(dc, l, 10, "UPPER FIELD", PanelOption::upperFont));
    AddFieldGroup(dc, l, kind, kUpperGroup, out);
    // An annotation has a single text field, so it gets neither a lower field, nor a second font,
    // nor status bars.
    if (kind != kAnnotation) {
        AddFieldGroup(dc, l, kind, kLowerGroup, out);
        out.push_back(FontWord(dc, l, 14, "LOWER FIELD", PanelOption::lowerFont));
        for (int32_t s = 0; s < 4; ++s) AddFieldGroup(dc, l, kind, kStatusGroup + s, out);
    }
    return out;
}

// Gives the first option that holds the point, or null. The pointer leads into the caller's vector
// and is good only while that vector lives unchanged.
const PanelOption* HitTestShapeOptions(const std::vector<PanelOption>& options, int32_t x, int32_t y) {
    for (const PanelOption& o : options) {
        // Passed over rather than ending the search, so a later box that holds the same point can
        // still match.
        if (o.grey || !o.reacts) continue;
        if (o.box.Contains(x, y)) return &o;
    }
    return nullptr;
}

// Reads the field that WithOption writes for the same group; a new group needs a case in both.
// Groups without a field give -1.
int32_t GroupCode(const PreviewKindRecord& r, int32_t group) {
    switch (group) {
    case kPatternGroup: return r.pattern;
    case kColourModeGroup: return r.colourMode;
    case kUpperGroup: return r.upperField;
    case kLowerGroup: return r.lowerField;
    default: return group >= kStatusGroup && group < kStatusGroup + 4 ? r.statusFields[group - kStatusGroup] : -1;
    }
}

// Works on a copy, so nothing changes until the caller stores the result. The swatch and the FONT
// words carry no code for the record and give it back unchanged.
PreviewKindRecord WithOption(const PreviewKindRecord& record, const PanelOption& option) {
    PreviewKindRecord r = record;
    if (option.what != PanelOption::choice) return r;
    switch (option.group) {
    case kPatternGroup: r.pattern = option.code; break;
    case kColourModeGroup: r.colourMode = option.code; break;
    case kUpperGroup: r.upperField = option.code; break;
    case kLowerGroup: r.lowerField = option.code; break;
    default:
        if (option.group >= kStatusGroup && option.group < kStatusGroup + 4) r.statusFields[option.group - kStatusGroup] = option.code;
    }
    return r;
}

bool HitTestLineLists(const PreviewLayout& l, int32_t d, int32_t x, int32_t y, LineListHit* hit) {
    const int32_t u = l.panelUnit, L = l.panelLeft;
    struct List {
        int32_t list, entries, from, to;
    };
    // List number, entry count and the x range, which matches the sample lines in
    // DrawLineOptionPanel. The list numbers are what ApplyLineEntry switches on.
    const List lists[3] = {{0, 5, L, L + 5 * u}, {1, 4, L + 8 * u, L + 13 * u}, {2, 13, L + 16 * u, L + 21 * u}};
    for (const List& list : lists) {
        // From 3 on the selection is the background, which has colours but no style or width.
        if (d >= 3 && list.list < 2) continue;
        if (x < list.from || x > list.to) continue;
        for (int32_t e = 1; e <= list.entries; ++e) {
            const int32_t at = PanelRowY(l, e + 3);
            // Only a band of 3 pixels either side of a sample line counts. With a row height of
            // 16, entry 1 lies at 80 and takes 77..83; a y of 88 falls between entries and hits
            // nothing.
            if (y >= at - 3 && y <= at + 3) {
                // A caller that only asks whether the point is on an entry may pass null.
                if (hit) *hit = LineListHit{list.list, e};
                return true;
            }
        }
    }
    return false;
}

// d must not be negative: below 3 it indexes the line attributes directly, and from 3 on only the
// colour list has an effect, on the background.
void ApplyLineEntry(PreviewSettings& s, int32_t d, const LineListHit& hit) {
    if (d >= 3) {
        if (hit.list == 2) s.background = PaletteColour(hit.entry);
        return;
    }
    LineAttributes& line = s.lines[d];
    // Pen styles count from 0 and entries from 1, so entry 1 is PS_SOLID; the marker in
    // DrawLineOptionPanel adds the 1 back. Widths equal their entry.
    if (hit.list == 0) line.penStyle = hit.entry - 1;
    if (hit.list == 1) line.penWidth = hit.entry;
    if (hit.list == 2) line.colour = PaletteColour(hit.entry);
    // Arrowheads keep the colour of their line, so both are copied again after every line change,
    // whichever line it was.
    s.markedArrowColour = s.lines[kMarkedLine].colour;
    s.unmarkedArrowColour = s.lines[kUnmarkedLine].colour;
}

void DrawLineOptionPanel(HDC dc, const PreviewLayout& l, const PreviewSettings& s, int32_t d) {
    static const char* const kNames[4] = {"Marked Line", "Unmarked Line", "Grid Line", "Background Color"};
    ClearPanelArea(dc, l);
    DrawNameBox(dc, l, kNames[std::clamp(d, 0, 3)]);
    const int32_t u = l.panelUnit, L = l.panelLeft;
    const auto Y = [&](int32_t r) { return PanelRowY(l, r); };
    PanelFont font(dc, l);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kPanelColour);
    if (d < 3) {
        Text(dc, L, Y(2), "Style", kRed);
        Text(dc, L + 8 * u, Y(2), "Width", kRed);
    }
    Text(dc, L + 16 * u, Y(2), "Color", kRed);
    const auto penLine = [&](int style, int width, COLORREF colour, int32_t x1, int32_t x2, int32_t y) {
        HPEN pen = CreatePen(style, width, colour);
        HGDIOBJ old = SelectObject(dc, pen);
        Line(dc, x1, y, x2, y);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    // Lets the gaps of the dashed sample lines show what is already there instead of filling them.
    SetBkMode(dc, TRANSPARENT);
    if (d < 3) {
        // Drawn one pixel wide, because Windows draws a wider pen of these dashed styles as a
        // solid line.
        for (int32_t st = 1; st <= 5; ++st) penLine(st - 1, 1, kBlack, L, L + 5 * u, Y(st + 3));
        for (int32_t n = 1; n <= 4; ++n) penLine(PS_SOLID, n, kBlack, L + 8 * u, L + 13 * u, Y(n + 3));
    }
    for (int32_t c = 1; c <= 13; ++c) penLine(PS_SOLID, 5, PaletteColour(c), L + 16 * u, L + 21 * u, Y(c + 3));
    const COLORREF current = d < 3 ? s.lines[d].colour : s.background;
    // Stays 14 for a colour that is not in the palette, which puts the marker on the row below the
    // last colour.
    int32_t colourEntry = 14;
    for (int32_t c = 1; c <= 13; ++c)
        if (PaletteColour(c) == current) {
            colourEntry = c;
            break;
        }
    if (d < 3) {
        ListMarker(dc, l, L - 2, L + 5 * u + 1, s.lines[d].penStyle + 1);
        ListMarker(dc, l, L + 8 * u - 4, L + 13 * u + 4, s.lines[d].penWidth);
    }
    ListMarker(dc, l, L + 16 * u - 4, L + 21 * u + 4, colourEntry);
}

void DrawShapeOptionPanel(HDC dc, const PreviewLayout& l, const PreviewKindRecord& record, int32_t kind) {
    kind = TaskKind(kind);
    ClearPanelArea(dc, l);
    DrawNameBox(dc, l, KindName(kind));
    // Built before this function selects its own panel font; ShapeOptions selects one for
    // measuring and puts the old one back before it returns.
    const std::vector<PanelOption> options = ShapeOptions(dc, l, kind);
    const int32_t u = l.panelUnit, L = l.panelLeft;
    const auto Y = [&](int32_t r) { return PanelRowY(l, r); };
    PanelFont font(dc, l);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kPanelColour);
    // Headings.
    Text(dc, L, Y(2), "DEFAULT COLOR", kRed);
    if (HasPatternAndMode(kind)) {
        Text(dc, L, Y(3), "DEFAULT PATTERN", kRed);
        Text(dc, L, Y(5), "COLOR MODE", kRed);
    }
    Text(dc, L, Y(7), kind == kAnnotation ? "DISPLAY" : "UPPER FIELD", kRed);
    Text(dc, L, Y(10), kind == kAnnotation ? "ANNOTATION" : "UPPER FIELD", kRed);
    if (kind != kAnnotation) {
        Text(dc, L, Y(11), "LOWER FIELD", kRed);
        Text(dc, L, Y(14), "LOWER FIELD", kRed);
        static const char* const kStatus[4] = {"1_ST STATUS BAR", "2_ND STATUS BAR", "3_RD STATUS BAR", "4_TH STATUS BAR"};
        for (int32_t s = 0; s < 4; ++s) Text(dc, L, Y(15 + 3 * s), kStatus[s], kRed);
    }
    for (const PanelOption& o : options) {
        switch (o.what) {
        case PanelOption::swatch: {
            // Shows the kind's present colour and pattern together, as the record holds them.
            HBRUSH brush = KindBrush(record.colour, record.pattern);
            HGDIOBJ oldBrush = SelectObject(dc, brush);
            Rectangle(dc, o.box.left, o.box.top, o.box.right, o.box.bottom);
            SelectObject(dc, oldBrush);
            DeleteObject(brush);
            break;
        }
        case PanelOption::upperFont:
        case PanelOption::lowerFont: Text(dc, o.box.left + 1, Y(o.row), "FONT", kBlack); break;
        case PanelOption::choice:
            if (o.text) {
                // The added pixel undoes the one by which the word boxes start early, so the text
                // lines up with the headings at L.
                Text(dc, o.box.left + 1, o.box.top, o.text, o.grey ? kSilver : kBlack);
            } else {  // a pattern box: black hatch or solid, outlined in panel cyan
                HBRUSH brush = KindBrush(kBlack, o.code);
                HPEN pen = CreatePen(PS_SOLID, 1, kPanelColour);
                HGDIOBJ oldBrush = SelectObject(dc, brush);
                HGDIOBJ oldPen = SelectObject(dc, pen);
                Rectangle(dc, o.box.left, o.box.top, o.box.right, o.box.bottom);
                SelectObject(dc, oldPen);
                SelectObject(dc, oldBrush);
                DeleteObject(pen);
                DeleteObject(brush);
            }
            // The frame marks the option whose code the record holds in that group. A grey option
            // stays unframed even when its code is the stored one.
            if (!o.grey && GroupCode(record, o.group) == o.code)
                OutlineBox(dc, o.box.left - 1, o.box.top, o.box.right, o.box.bottom - 2, kBlack);
            break;
        }
    }
    // Separators.
    HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ oldPen = SelectObject(dc, blue);
    static const int32_t kAll[] = {3, 5, 7, 10, 11, 14, 15, 18, 21, 24, 27};
    static const int32_t kNote[] = {7, 10, 11};
    const int32_t* rows = kind == kAnnotation ? kNote : kAll;
    // Must match the lengths of the two row tables above.
    const int32_t count = kind == kAnnotation ? 3 : 11;
    for (int32_t i = 0; i < count; ++i) {
        // The first separator sits one pixel higher than its row.
        const int32_t y = Y(rows[i]) - (i == 0 ? 1 : 0);
        Line(dc, 5, y, l.panelWidth - 5, y);
    }
    SelectObject(dc, oldPen);
    DeleteObject(blue);
    (void)u;
}

int32_t LocaleFontCharSet(uint32_t locale) {
    // The low ten bits are the primary language. Chinese needs the whole identifier, because
    // simplified (2052) and traditional (1028) use different character sets; languages not listed
    // get 1, the default character set.
    switch (locale & 0x3FF) {
    case 0x01: return 178;  // Arabic
    case 0x04:
        if (locale == 2052) return 134;
        if (locale == 1028) return 136;
        return static_cast<int32_t>(locale & 0xFF);
    case 0x11: return 128;  // Japanese
    case 0x12: return 129;  // Korean
    case 0x0D: return 177;  // Hebrew
    default: return 1;
    }
}

// Slides the old panel out to the left while the new one appears behind it. Both are bitmaps in
// memory, so draw works on a hidden picture and the window changes only through the copies below.
// The calling thread is held until the slide ends.
void SlideInOptionPanel(HDC windowDc, const PreviewLayout& l, void (*draw)(HDC, void*), void* context) {
    const int32_t u = std::max(l.panelUnit, 0);
    const int32_t c = l.panelWidth + u;
    const int32_t height = 31 * l.panelRowHeight;
    if (c <= 0 || height <= 0) return;
    HDC fresh = CreateCompatibleDC(windowDc);
    HBITMAP freshPicture = CreateCompatibleBitmap(windowDc, c, height);
    HGDIOBJ oldFresh = SelectObject(fresh, freshPicture);
    // A new bitmap has undefined contents, so it is filled before the frame and the panel are
    // drawn on it.
    FillArea(fresh, 0, 0, c, height, kSilver);
    DrawPanelFrame(fresh, l);
    SetBkMode(fresh, TRANSPARENT);
    draw(fresh, context);
    HDC shown = CreateCompatibleDC(windowDc);
    HBITMAP shownPicture = CreateCompatibleBitmap(windowDc, c, height);
    HGDIOBJ oldShown = SelectObject(shown, shownPicture);
    // Keeps what the window shows now, which the loop then moves.
    BitBlt(shown, 0, 0, c, height, windowDc, 0, 0, SRCCOPY);
    // At least a pixel a step: a small panel (u of 0) would otherwise never end.
    const int32_t step = std::max(3 * u, 1);
    for (int32_t s = 0;; s += step) {
        // The new picture is uncovered in its final place, and the old one ends where it begins.
        // With a unit of 8 and a width of 200, step s = 24 shows 176..200 of the new panel and
        // moves the old one to -24..176.
        BitBlt(windowDc, c - u - s, 0, s, height, fresh, c - u - s, 0, SRCCOPY);
        BitBlt(windowDc, -s, 0, c - u, height, shown, 0, 0, SRCCOPY);
        Sleep(5);
        // In the same example s runs from 0 to 192 in steps of 24 and then stops, as 192 + 24
        // reaches 216.
        if (s + step >= l.panelWidth + 2 * u) break;
    }
    // Covers the strip of old panel still left at the edge, 8 pixels wide in that example.
    BitBlt(windowDc, 0, 0, std::max(3 * u, 1), height, fresh, 0, 0, SRCCOPY);
    // Each bitmap is taken out of its device context before it is deleted.
    SelectObject(shown, oldShown);
    DeleteObject(shownPicture);
    DeleteDC(shown);
    SelectObject(fresh, oldFresh);
    DeleteObject(freshPicture);
    DeleteDC(fresh);
}

}  // namespace drawpreview
