// Loading and writing back the appearance settings, and the code conversions both ways.
#include "libs/drawpreview/preview_settings.h"

#include "shared/records/draw_option_records.h"

#include <cstring>

namespace drawpreview {
namespace {

namespace rec = records::draw_option_record;
namespace fonts = records::draw_option_font_table;

// Translates between the host's two buffers and the preview's own settings. Loading walks kFeeds
// from item to kinds; writing back goes from kind to item through this table, indexed by kind,
// where kinds 0 and 2 both give item 3. Codes pass through a pair of Map functions for each
// direction, and the captions are chosen from the preview's codes, not the host's. Each write-back
// stores its own part, leaves the other fields alone and does nothing when a buffer it needs is
// null.
constexpr int32_t kItemOfKind[15] = {3, 2, 3, 4, 0, 1, 5, 6, 7, 8, 9, 10, 11, 1, 12};

// The kinds each record item feeds when loading (item 1 feeds only the hidden kind 13).
struct ItemFeed {
    int32_t item;
    int32_t kind;
};
// Item 3 appears twice because the external entity and the external process share it: each kind
// gets its own copy, converted for that kind.
constexpr ItemFeed kFeeds[] = {{0, kTask},           {1, kSubTaskItem},       {2, kPhi},
                               {3, kExternalEntity}, {3, kExternalProcess},   {4, kProcess},
                               {5, kDecisionParameter}, {6, kGoTo},           {7, kChoice},
                               {8, kAnnotation},     {9, kRole},              {10, kMultiInstance},
                               {11, kActivityGroup}, {12, kPartnerInteraction}};

// The size given is that of the whole buffer the field lies in, not of the field.
int32_t Load(const uint8_t* buffer, records::Int32Field field, size_t size) {
    return records::RecordView(buffer, size).get(field);
}

void Store(uint8_t* buffer, records::Int32Field field, size_t size, int32_t value) {
    records::RecordSpan(buffer, size).set(field, value);
}

int32_t LoadRec(const HostBuffers& host, records::Int32Field field) { return Load(host.record, field, rec::size.bytes); }
void StoreRec(const HostBuffers& host, records::Int32Field field, int32_t value) {
    Store(host.record, field, rec::size.bytes, value);
}
// Colours are unsigned in the settings but signed 32-bit fields in the record; the cast keeps the
// bits, and loading casts them back.
void StoreRec(const HostBuffers& host, records::Int32Field field, uint32_t value) {
    StoreRec(host, field, static_cast<int32_t>(value));
}

// An entry is 60 raw bytes, the size of a LOGFONTA, with a colour kept apart from them. The bytes
// are copied unread; the window turns them into a LOGFONTA when the font dialog needs one.
void LoadFont(const HostBuffers& host, int32_t entry, LogicalFont& font, uint32_t& colour) {
    std::memcpy(font.data(), host.fonts + fonts::LogFontOffset(entry), font.size());
    colour = static_cast<uint32_t>(Load(host.fonts, fonts::Colour(entry), fonts::size.bytes));
}

void StoreFont(const HostBuffers& host, int32_t entry, const LogicalFont& font, uint32_t colour) {
    std::memcpy(host.fonts + fonts::LogFontOffset(entry), font.data(), font.size());
    Store(host.fonts, fonts::Colour(entry), fonts::size.bytes, static_cast<int32_t>(colour));
}

bool IsEntityOrProcess(int32_t kind) { return kind == kExternalEntity || kind == kExternalProcess; }
bool IsProcessOrTask(int32_t kind) { return kind == kProcess || kind == kTask; }

}  // namespace

// The index isn't checked, so kind must be 0 to 16; a caller holding -1 for "none" has to test for
// it first. Kinds 15 and 16 return a reference to the task's record, so a change made through one
// shows in all three.
PreviewKindRecord& PreviewSettings::Of(int32_t kind) {
    return kinds[kind == kJyTask || kind == kKroviTask ? kTask : kind];
}

const PreviewKindRecord& PreviewSettings::Of(int32_t kind) const {
    return kinds[kind == kJyTask || kind == kKroviTask ? kTask : kind];
}

// The redirect comes before the range test because the table ends at kind 14. Kind 15 becomes 4
// and gives item 0, kind 14 gives item 12, and 17 gives -1.
int32_t ItemIndexOfKind(int32_t kind) {
    if (kind == kJyTask || kind == kKroviTask) kind = kTask;
    return kind >= 0 && kind < 15 ? kItemOfKind[kind] : -1;
}

// Solid is 10 in the record and 6 in the preview; other patterns have the same number on both
// sides.
int32_t MapHostPattern(int32_t host) { return host == 10 ? kSolidPattern : host; }

int32_t MapPatternToHost(int32_t pattern) { return pattern == kSolidPattern ? 10 : pattern; }

// The same host code means different modes by kind: 1 becomes 3 for the external entity and
// process, 4 for the phi and 0 for the rest. Unknown codes fall to 0.
int32_t MapHostColourMode(int32_t host, int32_t kind) {
    switch (host) {
    case 0: return 2;
    case 1: return IsEntityOrProcess(kind) ? 3 : kind == kPhi ? 4 : 0;
    case 2: return IsProcessOrTask(kind) ? 5 : kind == kDecisionParameter ? 0 : 1;
    case 3: return kind == kProcess ? 6 : 0;
    default: return 0;
    }
}

// The kind matters for mode 1 alone: the phi's goes back as 2, the others' as 1.
int32_t MapColourModeToHost(int32_t mode, int32_t kind) {
    switch (mode) {
    case 0: return 1;
    case 1: return kind == kPhi ? 2 : 1;
    case 2: return 0;
    case 3: return 1;
    case 4: return 1;
    case 5: return 2;
    case 6: return 3;
    default: return 0;
    }
}

// Spreads a small set of host codes over the preview's captions by kind: 5 becomes 13 ("both
// dur.") for a task, 17 ("media") for a phi and 7 ("sub-prcs") otherwise. The slot counts only for
// the decision parameter's code 3, which is 16 in the lower field and 18 elsewhere. Codes with no
// meaning for a kind become 0, which has no caption.
int32_t MapHostFieldCode(int32_t host, int32_t kind, FieldSlot slot) {
    switch (host) {
    case 0: return 0;
    case 1: return 1;
    case 2: return kind == kChoice ? 12 : kind == kRole ? 5 : kind == kMultiInstance ? 18 : 3;
    case 3:
        if (kind == kPhi) return 11;
        if (kind == kDecisionParameter) return slot == FieldSlot::lower ? 16 : 18;
        return 2;
    case 4:
        if (IsEntityOrProcess(kind)) return 6;
        return kind == kPhi ? 11 : kind == kDecisionParameter ? 18 : 4;
    case 5: return IsProcessOrTask(kind) ? 13 : kind == kPhi ? 17 : 7;
    case 6: return kind == kPhi ? 5 : IsProcessOrTask(kind) ? 14 : 0;
    case 7: return IsProcessOrTask(kind) ? 14 : 0;
    case 8: return kind == kProcess ? 15 : kind == kTask ? 19 : 0;
    default: return 0;
    }
}

// Several host codes can share one preview code, and then one of them is written: the phi's 3 and
// 4 both load as 11, which goes back as 4. Codes 5 and 18 need the kind, since 5 is host code 6
// for a phi but 2 for a role.
int32_t MapFieldCodeToHost(int32_t code, int32_t kind) {
    switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    case 4: return 4;
    case 5: return kind == kPhi ? 6 : kind == kRole ? 2 : 0;
    case 6: return 4;
    case 7: return 5;
    case 11: return 4;
    case 12: return 2;
    case 13: return 5;
    case 14: return 7;
    case 15: return 8;
    case 16: return 3;
    case 17: return 5;
    case 18: return kind == kDecisionParameter ? 4 : kind == kMultiInstance ? 2 : 0;
    case 19: return 8;
    default: return 0;
    }
}

// The words are literals and must not be freed. Codes 1 to 3 depend on the kind: host code 3 loads
// as 2 for both a task and an external process, yet reads "resource" on the first and "std dur."
// on the second. The external entity has no caption for these three.
const char* SampleCaption(int32_t code, int32_t kind) {
    switch (code) {
    case 1:
        if (kind == kExternalEntity) return nullptr;
        return kind == kExternalProcess ? "process" : kind == kGoTo ? "label" : "name";
    case 2:
        if (kind == kExternalEntity) return nullptr;
        return kind == kExternalProcess || kind == kDecisionParameter || kind == kGoTo ? "std dur." : "resource";
    case 3:
        if (kind == kExternalEntity) return nullptr;
        return kind == kGoTo ? "descrpt" : kind == kDecisionParameter ? "follows RN" : "abbrv";
    case 4: return "org unit";
    case 5: return "type";
    case 6: return "entity";
    case 7: return "sub-prcs";
    case 11: return "state";
    case 12: return "percent";
    case 13: return "both dur.";
    case 14: return "func.";
    case 15: return "P.type";
    case 16: return "choices";
    case 17: return "media";
    case 18: return "number";
    case 19: return "App";
    default: return nullptr;
    }
}

// Codes 16, 17 and 19 have a word on the samples only; the rest read the same in both places,
// nullptr included.
const char* StatusCaption(int32_t code, int32_t kind) {
    if (code == 16 || code == 17 || code == 19) return "";
    return SampleCaption(code, kind);
}

// Without both buffers the settings stay as they were. Kinds outside kFeeds are not touched.
void LoadHostSettings(PreviewSettings& settings, const HostBuffers& host) {
    if (!host.record || !host.fonts) return;
    for (const ItemFeed& feed : kFeeds) {
        const int32_t i = feed.item;
        const int32_t k = feed.kind;
        PreviewKindRecord& kind = settings.kinds[k];
        kind.colour = static_cast<uint32_t>(LoadRec(host, rec::FillColour(i)));
        kind.pattern = MapHostPattern(LoadRec(host, rec::Pattern(i)));
        kind.colourMode = MapHostColourMode(LoadRec(host, rec::ColourMode(i)), k);
        kind.upperField = MapHostFieldCode(LoadRec(host, rec::UpperField(i)), k, FieldSlot::upper);
        kind.lowerField = MapHostFieldCode(LoadRec(host, rec::LowerField(i)), k, FieldSlot::lower);
        for (uint32_t n = 0; n < 4; ++n)
            kind.statusFields[n] = MapHostFieldCode(LoadRec(host, rec::StatusField(i, n)), k, FieldSlot::status);
        // Every item has two neighbouring font entries, the upper caption's first: item 4 uses
        // entries 8 and 9.
        LoadFont(host, 2 * i, kind.upperFont, kind.upperFontColour);
        LoadFont(host, 2 * i + 1, kind.lowerFont, kind.lowerFontColour);
    }
    for (uint32_t row = 0; row < 3; ++row) {
        LineAttributes& line = settings.lines[row];
        line.penStyle = LoadRec(host, rec::LineStyle(row));
        line.penWidth = LoadRec(host, rec::LineWidth(row));
        line.colour = static_cast<uint32_t>(LoadRec(host, rec::LineColour(row)));
    }
    // The arrows take their colours from the lines just loaded, so this has to follow the loop;
    // before it they would get those of the previous load.
    settings.markedArrowColour = settings.lines[kMarkedLine].colour;
    settings.unmarkedArrowColour = settings.lines[kUnmarkedLine].colour;
    settings.toolBarPosition = LoadRec(host, rec::tool_bar_position);
    settings.background = static_cast<uint32_t>(LoadRec(host, rec::background_colour));
    // The flag is stored the other way round in the record. Only 1 shows the bar, while for the
    // arrowheads any value but 0 turns them on.
    settings.statusBarHidden = LoadRec(host, rec::status_bar_shown) != 1;
    settings.arrowheads = LoadRec(host, rec::arrowheads) != 0;
}

void WriteBackShapeItem(const PreviewSettings& settings, int32_t kind, const HostBuffers& host) {
    const int32_t i = ItemIndexOfKind(kind);
    // Has to come before Of(), which would index its array with a kind out of range.
    if (i < 0 || !host.record) return;
    const PreviewKindRecord& k = settings.Of(kind);
    StoreRec(host, rec::FillColour(i), k.colour);
    StoreRec(host, rec::Pattern(i), MapPatternToHost(k.pattern));
    // The record keeps a separate pattern colour, which loading doesn't read; it is given the fill
    // colour so that the two agree.
    StoreRec(host, rec::PatternColour(i), k.colour);
    StoreRec(host, rec::ColourMode(i), MapColourModeToHost(k.colourMode, kind));
    StoreRec(host, rec::UpperField(i), MapFieldCodeToHost(k.upperField, kind));
    StoreRec(host, rec::LowerField(i), MapFieldCodeToHost(k.lowerField, kind));
    for (uint32_t n = 0; n < 4; ++n) StoreRec(host, rec::StatusField(i, n), MapFieldCodeToHost(k.statusFields[n], kind));
}

// The font colours go into both buffers, the font table, which loading reads, and the record. Both
// are therefore required, unlike in WriteBackShapeItem; storing one alone would leave two
// different colours.
void WriteBackItemFonts(const PreviewSettings& settings, int32_t kind, const HostBuffers& host) {
    const int32_t i = ItemIndexOfKind(kind);
    if (i < 0 || !host.record || !host.fonts) return;
    const PreviewKindRecord& k = settings.Of(kind);
    StoreFont(host, 2 * i, k.upperFont, k.upperFontColour);
    StoreFont(host, 2 * i + 1, k.lowerFont, k.lowerFontColour);
    StoreRec(host, rec::UpperFontColour(i), k.upperFontColour);
    StoreRec(host, rec::LowerFontColour(i), k.lowerFontColour);
}

void WriteBackLine(const PreviewSettings& settings, int32_t line, const HostBuffers& host) {
    if (line < 0 || line > 2 || !host.record) return;
    const auto row = static_cast<uint32_t>(line);
    StoreRec(host, rec::LineStyle(row), settings.lines[row].penStyle);
    StoreRec(host, rec::LineWidth(row), settings.lines[row].penWidth);
    StoreRec(host, rec::LineColour(row), settings.lines[row].colour);
}

// Like the three functions after it, stores a single field; without a record the change lives on
// in the settings alone.
void WriteBackToolBarPosition(const PreviewSettings& settings, const HostBuffers& host) {
    if (host.record) StoreRec(host, rec::tool_bar_position, settings.toolBarPosition);
}

void WriteBackBackground(const PreviewSettings& settings, const HostBuffers& host) {
    if (host.record) StoreRec(host, rec::background_colour, settings.background);
}

void WriteBackStatusBar(const PreviewSettings& settings, const HostBuffers& host) {
    // Turned round again to match loading: hidden is stored as 0, shown as 1.
    if (host.record) StoreRec(host, rec::status_bar_shown, settings.statusBarHidden ? 0 : 1);
}

void WriteBackArrowheads(const PreviewSettings& settings, const HostBuffers& host) {
    if (host.record) StoreRec(host, rec::arrowheads, settings.arrowheads ? 1 : 0);
}

}  // namespace drawpreview
