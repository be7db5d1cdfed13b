// Paste of the block held by the hidden clipboard process into the diagram at a clicked grid point,
// scaled to the destination's grid, with new element ids. Paste places the drawing only: Stop
// elements get new Stop records, every other pasted element has no object. Paste Special also
// copies every record the clipboard process holds under new keys of the destination and rewrites
// the references between them through a map of old to new keys; an element whose number its
// definition already uses there takes the next free number.
#include "app/base/default_names.h"
#include "app/base/message_boxes.h"
#include "app/calc/expression_services.h"
#include "app/diagram/diagram_pictures.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/design_rows.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/object_dialogs.h"
#include "app/documents/element_numbers.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/element_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace de = diagram_element;
namespace er = records::element_record;
namespace ph = records::process_header;

namespace {

using PasteBytes = std::vector<uint8_t>;

// A paste goes onto the top level only; the message says so (the alias limit has 174).
constexpr int32_t kInnerLevelMessage = 1187;
constexpr int32_t kIncompatibleMessage = 177;
constexpr int32_t kNoRoomMessage = 188;
constexpr int32_t kPasteArrayFullMessage = 361;
constexpr int32_t kDesignColumnMessage = 707;
// Byte offset in the clipboard process's header of the kind the block was copied from;
// PasteDiagramSelection compares that byte with the destination's own process kind.
constexpr int32_t kPastedFromKindAt = 242;
// The drawing is this many grid steps wide and high. With a grid of 20 a block may reach 150 * 20
// = 3000 in either direction.
constexpr int32_t kPasteDrawingCells = 150;
constexpr uint8_t kTaskKind = 1;
constexpr uint8_t kStopKind = 11;
constexpr uint8_t kNoteKind = 13;
constexpr uint8_t kRoleKind = 14;
constexpr uint8_t kMultipleInstanceKind = 16;
// Used for two kinds of element record: Stop and multiple-instance records both hold the key of
// another element record here, and RewritePastedElementRecords treats the two differently.
constexpr int32_t kStopElementAt = 501;
constexpr uint8_t kPasteExternalKind = 5;
constexpr uint8_t kPasteSubProcessKind = 4;
constexpr uint8_t kPastePhiKind = 6;
constexpr uint8_t kPasteDecisionKind = 8;
constexpr uint8_t kPasteGoToKind = 10;
constexpr uint8_t kPasteChoiceKind = 12;
constexpr uint8_t kPastePipKind = 17;
constexpr uint8_t kPasteBundleKind = 18;
constexpr int32_t kScenarioProcessKind = 5;
constexpr int32_t kPasteSuffixAt = 248;
constexpr size_t kPasteSuffixBytes = 3;
constexpr int32_t kPasteNameAt = 12;
constexpr size_t kPasteNameBytes = 236;
constexpr int32_t kPasteIdentifierAt = 515;
constexpr size_t kPasteIdentifierBytes = 36;
constexpr int32_t kPasteProcessAt = 273;
constexpr int32_t kPasteRelatedAt = 384;
constexpr int32_t kPasteFollowAt = 353;
constexpr int32_t kPasteExitConditionAt = 458;
constexpr int32_t kPasteNoteTextAt = 454;
constexpr int32_t kPasteSettingsAt = 611;
// The four fields of an element record that hold expression ids; 0 in a field means no expression.
// Reading the block and renewing the records both walk this list, so a field added here is carried
// over by both.
constexpr int32_t kPasteExpressionAt[] = {396, 400, 474, 478};
constexpr int32_t kPhiUseSuffixAt = 44;
constexpr int32_t kPhiUseStateAt = 47;
constexpr int32_t kPhiUseReferAt = 58;
constexpr int32_t kPhiUseCountAt = 66;
constexpr int32_t kPhiUseKindAt = 78;
constexpr int32_t kPhiUseTextAt = 97;
constexpr int32_t kPastePhiFieldTextAt = 19;
constexpr int32_t kPasteMappingTextAt = 61;
constexpr int32_t kPasteProcedureTypeAt = 12;
// Layout of one entry: old key in bytes 0 to 3, new key in bytes 4 to 7, then three bytes for the
// suffix, of which the last stays zero as terminator. ExpressionRemapList builds the entries and
// RenewExpressions divides by this size to count them.
constexpr size_t kRemapEntryBytes = 11;
constexpr int32_t kPasteToolboxPlacementAt = 22;
constexpr uint8_t kToolboxOnTop = 1;
constexpr uint8_t kToolboxOnLeft = 2;
constexpr UINT kPasteToolboxPointer = 1124;

// Classes of the key map.
constexpr uint8_t kMapElement = 1;
// The class keeps equal numbers from different tables apart: element record 5 and phi use 5 are
// separate entries, so each lookup must name the class that its field refers to.
constexpr uint8_t kMapPhiUse = 6;
constexpr uint8_t kMapLink = 7;
constexpr uint8_t kMapNoteText = 13;
constexpr uint8_t kMapSettings = 99;

// Neither this nor SetPasteInt checks the offset against the size of the vector; the caller must
// pass a record long enough for offset + 4 bytes.
int32_t PasteInt(const PasteBytes& e, int32_t offset) { return bytes::load_i32(e.data(), static_cast<size_t>(offset)); }
void SetPasteInt(PasteBytes& e, int32_t offset, int32_t v) { bytes::store_i32(e.data(), static_cast<size_t>(offset), v); }

// Kinds 3 and 4 accept each other's blocks in both directions; any other kind accepts only its
// own.
bool KindsCompatible(uint8_t copied, uint8_t destination) {
    if (copied == destination) return true;
    return (copied == 3 && destination == 4) || (copied == 4 && destination == 3);
}

// Adding 0.5 and taking the floor rounds halves towards the larger number for either sign: 5 at
// scale 0.5 is 2.5 and becomes 3, while -5 is -2.5 and becomes -2. A plain cast would round
// negative values the other way from positive ones.
int32_t ScaledHalfUp(int32_t v, float s) { return static_cast<int32_t>(std::floor(static_cast<double>(v) * s + 0.5)); }

// The destination's toolbox: its placement (1 top, 2 left) and the room it takes there.
struct PasteToolbox {
    uint8_t placement = 0;
    int32_t offset = 0;
    // Lent to the clipboard process's diagram while its shapes are refitted, so that they are
    // measured against this window.
    HWND window = 0;
};

// Everything the paste needs from the clipboard process, held as byte copies. Once it is filled
// the destination can become current again and no later stage has to switch back.
struct ClipboardBlock {
    int32_t grid = 0;
    // An index into the element array, not into `elements`. The start value 34 lies just before
    // the first record, 35, so an unfilled block has no connectors.
    int32_t lastConnector = 34;
    std::vector<PasteBytes> elements;  // records 35 on, connectors first
    std::vector<PasteBytes> stops;     // Stop element records
    // Paste Special: per element, for a connector whose source is a Go To with an object, that Go
    // To's definition key (else 0); every record of the clipboard process's tables in key order;
    // the long texts and expression rows those records name.
    std::vector<int32_t> goToSource;
    std::map<int32_t, std::vector<PasteBytes>> tables;
    std::map<int32_t, PasteBytes> texts;
    std::map<int32_t, PasteBytes> expressions;
    // A table that was not read gives a shared empty list, so callers can loop over the result
    // without testing for it, and a lookup never adds an entry to `tables`.
    const std::vector<PasteBytes>& table(int32_t number) const {
        static const std::vector<PasteBytes> none;
        auto found = tables.find(number);
        return found == tables.end() ? none : found->second;
    }
};

// Old and new keys by class; a class-1 entry with new key 0 stands for an element record that was
// not inserted.
struct PasteKeyMap {
    std::vector<std::tuple<uint8_t, int32_t, int32_t>> entries;
};

// No check for an old key that is already there: lookups take the first entry added, so a second
// one for the same class and key would have no effect on them.
void AddPastedKey(PasteKeyMap& map, uint8_t keyClass, int32_t oldKey, int32_t newKey) {
    map.entries.emplace_back(keyClass, oldKey, newKey);
}

// Returns 0 both for a key that was never entered and for one whose record was not inserted.
// Callers treat the two alike, as a reference that leads nowhere.
int32_t MapPastedKey(const PasteKeyMap& map, int32_t oldKey, uint8_t keyClass) {
    for (const auto& [c, o, n] : map.entries)
        if (c == keyClass && o == oldKey) return n;
    return 0;
}

// Searches by new key, the reverse of MapPastedKey. Key 0 is refused first because entries with
// new key 0 stand for records that were not inserted and would otherwise match.
bool IsPastedKey(const PasteKeyMap& map, int32_t key, uint8_t keyClass) {
    if (key == 0) return false;
    for (const auto& [c, o, n] : map.entries)
        if (c == keyClass && n == key) return true;
    return false;
}

// Tells which class the object id of a shape belongs to: connectors carry link keys, phi, pip and
// bundle shapes carry phi use keys, and the remaining kinds carry element record keys.
uint8_t PastedClassOfKind(uint8_t kind) {
    if (kind == de::kConnectorKind) return kMapLink;
    return kind == kPastePhiKind || kind == kPastePipKind || kind == kPasteBundleKind ? kMapPhiUse : kMapElement;
}

// The tables Paste Special carries over, with the index field of each one's key.
constexpr int32_t kSpecialTables[] = {15, 16, 17, 18, 19, 21, 23, 24, 41, 62, 63, 64, 66, 70, 71, 83, 87, 94, 96, 108};
// This is an index field number, not a byte offset. For table 41 the index field is 5, while
// PasteOwnedRecords writes the new key of the same table at byte 20.
int32_t KeyFieldOf(int32_t table) { return table == 15 ? er::key_index : table == 41 ? 5 : 0; }

// Must run while the clipboard process is current and after `elements` and `lastConnector` are
// filled, since both the connector loop and the note texts depend on them.
void ReadSpecialRecords(ClipboardBlock& block) {
    block.goToSource.assign(block.elements.size(), 0);
    std::vector<int32_t> goToObjects(block.elements.size(), 0);
    for (int32_t i = de::kFirstElement; i <= block.lastConnector; ++i) {
        const int32_t source = FindConnectorSource(i);
        // Vector positions are array indexes less the first element's: with 35 as the first,
        // source 40 is position 5. A source below the first element wraps to a huge unsigned
        // position, but the first test of the condition rejects it before the vector is touched.
        const auto at = static_cast<size_t>(source - de::kFirstElement);
        if (source < de::kFirstElement || at >= block.elements.size() || block.elements[at][de::kKind] != kPasteGoToKind) continue;
        // Only the object key is noted here. It becomes a definition key further down, once the
        // element records of table 15 have been read.
        goToObjects[static_cast<size_t>(i - de::kFirstElement)] = ElementObjectId(block.elements[at].data());
    }
    for (int32_t table : kSpecialTables) CopyRecordsInIndexOrder(table, KeyFieldOf(table), block.tables[table]);
    std::map<int32_t, int32_t> definitions;
    for (const PasteBytes& r : block.table(15)) definitions[PasteInt(r, er::key.offset)] = PasteInt(r, er::definition.offset);
    // An object key without an element record yields definition 0, which PlaceElements reads as no
    // restriction on the connector.
    for (size_t i = 0; i < goToObjects.size(); ++i)
        if (goToObjects[i] != 0) block.goToSource[i] = definitions[goToObjects[i]];
    // Key 0 means no text, and a key already read is not read again, so a text shared by several
    // records is fetched once.
    auto text = [&block](int32_t key) {
        if (key != 0 && !block.texts.count(key)) block.texts[key] = ReadProcessTextImage(key);
    };
    for (const PasteBytes& e : block.elements)
        if (e[de::kKind] == kNoteKind && ElementObjectId(e.data()) != 0) text(PasteInt(e, de::kAux1));
    for (const PasteBytes& r : block.table(16)) text(PasteInt(r, kPhiUseTextAt));
    for (const PasteBytes& r : block.table(62)) text(PasteInt(r, kPastePhiFieldTextAt));
    for (const PasteBytes& r : block.table(15))
        for (int32_t offset : kPasteExpressionAt)
            if (const int32_t id = PasteInt(r, offset); id != 0 && !block.expressions.count(id)) block.expressions[id] = ReadExpressionImage(id);
}

// Reads the block with the clipboard process current, scaled to the destination grid; the scaling
// stays in the clipboard process for later pastes.
bool ReadClipboardBlock(int32_t clipboard, int32_t destinationGrid, const PasteToolbox& toolbox, bool special,
                        ClipboardBlock& block) {
    // From here on the clipboard process stays current, also when a later step fails; the caller
    // has to select the destination again on every outcome.
    if (SelectCurrentProcess(clipboard) != 0) return false;
    float scale = 1.0f;
    {
        ElementArray array;
        if (!array.ok()) return false;
        // A block copied beside a toolbox on top goes into a diagram with the toolbox on the left
        // shifted by the toolbox's size, and the other way round; it keeps the new placement.
        uint8_t& placement = array.at(0)[kPasteToolboxPlacementAt];
        if (placement != toolbox.placement) {
            int32_t dx = 0, dy = 0;
            // With an offset of 40, a shape at (100, 140) moves to (140, 100): the room on top is
            // given up and the same room is made on the left. The next line does the reverse. If
            // either placement is another value, nothing moves.
            if (placement == kToolboxOnTop && toolbox.placement == kToolboxOnLeft) dx = toolbox.offset, dy = -toolbox.offset;
            if (placement == kToolboxOnLeft && toolbox.placement == kToolboxOnTop) dx = -toolbox.offset, dy = toolbox.offset;
            for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
                uint8_t* e = array.at(i);
                SetElementInt(e, de::kLeft, ElementInt(e, de::kLeft) + dx);
                SetElementInt(e, de::kRight, ElementInt(e, de::kRight) + dx);
                SetElementInt(e, de::kTop, ElementInt(e, de::kTop) + dy);
                SetElementInt(e, de::kBottom, ElementInt(e, de::kBottom) + dy);
            }
            // The moved coordinates belong to the clipboard process's own array, so the placement
            // must be recorded with them. Without this, the next paste into the same diagram would
            // shift the block a second time.
            placement = toolbox.placement;
        }
        const int32_t grid = ElementInt(array.at(0), de::kGridStep);
        // A clipboard grid of 10 and a destination grid of 15 give 1.5, so a left edge of 45
        // becomes 67.5 and is rounded to 68. If either grid is zero or negative the block keeps
        // its size, which also avoids a division by zero.
        scale = grid > 0 && destinationGrid > 0 ? static_cast<float>(destinationGrid) / static_cast<float>(grid) : 1.0f;
        if (scale != 1.0f) {
            for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
                uint8_t* e = array.at(i);
                for (int32_t offset : {de::kLeft, de::kTop, de::kRight, de::kBottom})
                    SetElementInt(e, offset, ScaledHalfUp(ElementInt(e, offset), scale));
                // An elbow of -1 means that the connector has none and must survive unscaled: at
                // scale 2 it would become -2, which later tests against -1 would take for a real
                // position. Only connectors have the field scaled.
                if (i <= array.lastConnector() && ElementInt(e, de::kElbowX) != -1)
                    SetElementInt(e, de::kElbowX, ScaledHalfUp(ElementInt(e, de::kElbowX), scale));
            }
        }
    }
    // The shapes are then fitted to the scaled grid and sizes, as a zoom does, measured against the
    // destination's toolbox.
    if (scale != 1.0f) ScaleDiagramHeaderSizes(scale);
    {
        HWND& toolboxWindow = CurrentDiagram().toolboxWindow;
        // The clipboard diagram's own window handle is put back right after the refit.
        // `toolboxWindow` is a reference into that diagram's state, so the swap and the restore
        // have to happen with the same process current.
        const HWND ownToolbox = std::exchange(toolboxWindow, toolbox.window);
        ReplaceDiagramShapes(CurrentDiagram().level);
        toolboxWindow = ownToolbox;
    }
    {
        // Copied only after scaling and refitting, so the block holds the final sizes and
        // PlaceBlock can measure it directly.
        ElementArray array;
        if (!array.ok()) return false;
        block.grid = ElementInt(array.at(0), de::kGridStep);
        block.lastConnector = array.lastConnector();
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) block.elements.emplace_back(array.at(i), array.at(i) + de::kBytes);
    }
    // Stop records are collected for both kinds of paste, but only a plain paste inserts them from
    // this list; Paste Special takes its Stops from table 15 with the other element records.
    std::vector<PasteBytes> records;
    CopyRecordsInIndexOrder(er::table.number, er::key_index, records);
    for (PasteBytes& r : records)
        if (r[er::kind.offset] == kStopKind) block.stops.push_back(std::move(r));
    if (special) ReadSpecialRecords(block);
    return true;
}

// The block's place at the click: its rectangle, or an empty optional when it does not fit in the
// drawing or touches a top-level shape (188), or breaks the design-flow column rule (707).
int32_t PlaceBlock(const ClipboardBlock& block, int32_t x, int32_t y, int32_t grid, uint8_t destinationKind, RECT& place) {
    // The extent is measured from the origin and not from the leftmost shape. Top-level elements
    // reaching 120 to the right and 80 down, clicked at (200, 100), give the rectangle (200, 100,
    // 320, 180).
    int32_t right = 0, bottom = 0;
    bool roles = false;
    for (const PasteBytes& e : block.elements) {
        // Tested before the level filter, so a Role counts wherever it lies in the block.
        if (e[de::kKind] == kRoleKind) roles = true;
        // Elements of inner levels have coordinates of their own drawing and add nothing to the
        // room needed on the top level.
        if (PasteInt(e, de::kLevelId) != 0) continue;
        right = std::max(right, PasteInt(e, de::kRight));
        bottom = std::max(bottom, PasteInt(e, de::kBottom));
    }
    place = {x, y, x + right, y + bottom};
    // The first grid column is for Roles. With a grid of 20, a click at 7 has been snapped to 0,
    // so a block with a Role is accepted and one without is refused; at 20 it is the other way
    // round. One Role is enough to make the whole block count as Roles.
    if (destinationKind == kDesignFlowKind && (roles ? x >= grid : x < grid)) return kDesignColumnMessage;
    // An edge exactly on the limit still fits: with a grid of 20, 3000 is accepted and 3001 is
    // not.
    if (grid > 0 && (place.right > kPasteDrawingCells * grid || place.bottom > kPasteDrawingCells * grid)) return kNoRoomMessage;
    ElementArray array;
    // Starts after the last connector, so existing connectors never block a paste; only shapes do.
    for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i) {
        const uint8_t* s = array.at(i);
        if (IsElementDeleted(s) || ElementInt(s, de::kLevelId) != 0) continue;
        // The comparisons are strict, so shared edges do not count as overlap: a shape starting at
        // 320 may stand beside a block that ends at 320.
        if (ElementInt(s, de::kLeft) < place.right && place.left < ElementInt(s, de::kRight) &&
            ElementInt(s, de::kTop) < place.bottom && place.top < ElementInt(s, de::kBottom))
            return kNoRoomMessage;
    }
    return 0;
}

// Compares all four coordinates exactly, so the connector passed in must already have been moved
// to its place in the destination.
bool HasConnectorAt(const PasteBytes& c) {
    ElementArray array;
    for (int32_t i = de::kFirstElement; array.ok() && i <= array.lastConnector() && i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        if (ElementInt(e, de::kLeft) == PasteInt(c, de::kLeft) && ElementInt(e, de::kTop) == PasteInt(c, de::kTop) &&
            ElementInt(e, de::kRight) == PasteInt(c, de::kRight) && ElementInt(e, de::kBottom) == PasteInt(c, de::kBottom))
            return true;
    }
    return false;
}

// Definition keys of the destination's Go To elements that already have an outgoing connector: a
// second path out of the same Go To is not pasted.
std::set<int32_t> GoToDefinitionsWithOutgoing() {
    // The Go To elements are copied out first, and the connector and record lookups run on the
    // copies after the array object has gone out of scope.
    std::vector<PasteBytes> goTos;
    {
        ElementArray array;
        for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i)
            if (array.at(i)[de::kKind] == kPasteGoToKind && ElementObjectId(array.at(i)) != 0)
                goTos.emplace_back(array.at(i), array.at(i) + de::kBytes);
    }
    std::set<int32_t> definitions;
    for (const PasteBytes& g : goTos) {
        if (ShapeConnectors(g.data(), true, 1).empty()) continue;
        std::vector<PasteBytes> found;
        if (FindRecordsLocked(er::table.number, er::key_index, ElementObjectId(g.data()), found) && !found.empty())
            definitions.insert(PasteInt(found.front(), er::definition.offset));
    }
    return definitions;
}

// Places the elements; returns the element ids of the placed shapes and connectors.
std::vector<int32_t> PlaceElements(ClipboardBlock& block, const RECT& place, bool special, std::map<int32_t, int32_t>& stopShapes) {
    // On return the elements in `block` are changed as well: they hold the shifted coordinates and
    // new ids. A block can therefore be placed only once and has to be read again for another
    // paste.
    std::vector<int32_t> placedIds;
    // Connector elements that shared an id in the clipboard process must share one in the
    // destination too, so the first of them fixes the new id and the others look it up here.
    std::map<int32_t, int32_t> connectorIds;
    // Gathered before the first element is appended, so connectors placed by this paste do not
    // count as existing paths out of a Go To.
    const std::set<int32_t> goTosWithOutgoing = special ? GoToDefinitionsWithOutgoing() : std::set<int32_t>{};
    int32_t index = de::kFirstElement;
    for (PasteBytes& e : block.elements) {
        const size_t at = static_cast<size_t>(index - de::kFirstElement);
        // `index` advances here and not at the end of the loop, so the `continue` statements below
        // cannot put it out of step with the element.
        const bool connector = index++ <= block.lastConnector;
        // Only top-level elements move to the click; those of inner levels keep their coordinates.
        if (PasteInt(e, de::kLevelId) == 0) {
            SetPasteInt(e, de::kLeft, PasteInt(e, de::kLeft) + place.left);
            SetPasteInt(e, de::kRight, PasteInt(e, de::kRight) + place.left);
            SetPasteInt(e, de::kTop, PasteInt(e, de::kTop) + place.top);
            SetPasteInt(e, de::kBottom, PasteInt(e, de::kBottom) + place.top);
            if (connector && PasteInt(e, de::kElbowX) != -1) SetPasteInt(e, de::kElbowX, PasteInt(e, de::kElbowX) + place.left);
        }
        if (connector) {
            // A plain paste skips a connector that would lie exactly on an existing one. The test
            // needs the shifted coordinates and so comes after the move.
            if (!special && HasConnectorAt(e)) continue;
            // Skipping the connector here also keeps its link record out: PasteLinks adds a link
            // from a Go To only if a placed connector still carries its old key.
            if (special && at < block.goToSource.size() && block.goToSource[at] != 0 && goTosWithOutgoing.count(block.goToSource[at]))
                continue;
        }
        if (!special) {
            // The object ids are keys of the clipboard process and would point at unrelated
            // records here. Stops keep theirs for the moment, because InsertStopRecords needs the
            // old keys to find the new ones.
            if (e[de::kKind] != kStopKind) SetPasteInt(e, de::kObjectId, 0);
            if (e[de::kKind] == kTaskKind && e[de::kState] == 1) e[de::kState] = 0;
            if (e[de::kKind] == kNoteKind) SetPasteInt(e, de::kAux1, 0);
        }
        const int32_t oldId = PasteInt(e, de::kElementId);
        int32_t newId = 0;
        if (connector) {
            auto same = connectorIds.find(oldId);
            // The new id is above the old one as well as at least the next free one: old id 20
            // with 12 as the next id gives 21, and with 30 as the next id gives 30.
            newId = same != connectorIds.end() ? same->second : std::max(NextElementId(), oldId + 1);
            connectorIds[oldId] = newId;
        } else {
            newId = NextElementId();
        }
        SetPasteInt(e, de::kElementId, newId);
        // A failed append ends the placing. Elements already appended stay, and the returned list
        // names just those, so later stages work on what is really in the diagram.
        if (AppendDiagramElement(e.data()) < 0) break;
        placedIds.push_back(newId);
        if (!special && e[de::kKind] == kStopKind && (PasteInt(e, de::kObjectId) & 0xFFFF) != 0)
            stopShapes[newId] = PasteInt(e, de::kObjectId);
    }
    return placedIds;
}

// A field filled to its full width has no terminator, so the length is bounded by the width rather
// than found by searching for a zero.
std::string PasteText(const PasteBytes& r, int32_t offset, size_t width) {
    const char* p = reinterpret_cast<const char*>(r.data() + offset);
    return std::string(p, strnlen(p, width));
}

// The whole field is cleared first so that no tail of a longer old text remains. Text longer than
// the field is cut, and text that fills it is stored without a terminator.
void SetPasteText(PasteBytes& r, int32_t offset, size_t width, const char* text) {
    std::memset(r.data() + offset, 0, width);
    std::memcpy(r.data() + offset, text, std::min(width, std::strlen(text)));
}

// The number after the highest of the group's number texts, when one of them equals the record's;
// an empty text when none does.
std::string NextFreeNumber(const std::vector<PasteBytes>& group, const PasteBytes& r, int32_t at) {
    // Numbers 1 and 3 in the group and 1 in the record give 4: gaps are not filled. With 2 in the
    // record there is no clash, so the result is empty and the caller keeps the number. An empty
    // group never clashes.
    bool clash = false;
    int32_t highest = 0;
    for (const PasteBytes& g : group) {
        const std::string text = PasteText(g, at, kPasteSuffixBytes);
        if (text == PasteText(r, at, kPasteSuffixBytes)) clash = true;
        // A text without leading digits counts as 0 and so cannot raise the highest number, though
        // it can still be equal to the record's text and cause a clash.
        highest = std::max(highest, static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)));
    }
    if (!clash) return {};
    char number[12] = {};
    FormatTwoDigits(highest + 1, number);
    return number;
}

// Inserts a pasted element record into the current (destination) process: a number its definition
// (a sub-process element: its process) already uses there becomes the next free one, with a new
// identifier; in a scenario such an element gets no record. The new key, 0 when not inserted.
int32_t InsertPastedElementRecord(PasteBytes r, bool paste, int32_t destination) {
    // The record is passed by value, so renumbering and the new key change a private copy. The
    // block keeps the old keys and suffixes, on which the later stages rely.
    const uint8_t kind = r[er::kind.offset];
    bool clash = false;
    // External, Go To, Stop and choice records skip the numbering check and keep their suffix.
    if (kind != kPasteExternalKind && kind != kPasteGoToKind && kind != kStopKind && kind != kPasteChoiceKind) {
        std::vector<PasteBytes> found, group;
        if (kind == kPasteSubProcessKind)
            FindRecordsLocked(er::table.number, er::process_index, PasteInt(r, kPasteProcessAt), found);
        else
            FindRecordsLocked(er::table.number, er::definition_index, PasteInt(r, er::definition.offset), found);
        // Numbers only have to differ among records of the same kind, so other kinds that share
        // the definition or process are left out of the group.
        for (PasteBytes& f : found)
            if (f[er::kind.offset] == kind) group.push_back(std::move(f));
        const std::string next = NextFreeNumber(group, r, kPasteSuffixAt);
        if (!next.empty()) {
            clash = true;
            SetPasteText(r, kPasteSuffixAt, kPasteSuffixBytes, next.c_str());
            // One byte longer than the field, so a name that fills it completely is still
            // terminated when it is passed on.
            char name[kPasteNameBytes + 1] = {};
            std::memcpy(name, r.data() + kPasteNameAt, kPasteNameBytes);
            char identifier[kPasteIdentifierBytes + 1] = {};
            DefaultIdentifierFrom(name, next.c_str(), identifier);
            std::memcpy(r.data() + kPasteIdentifierAt, identifier, kPasteIdentifierBytes);
        }
    }
    // In a plain paste the element a Stop refers to does not come along. Paste Special leaves the
    // old key in place so that RewritePastedElementRecords can map it.
    if (paste && kind == kStopKind) SetPasteInt(r, kStopElementAt, 0);
    // This comes before a key is taken, so a refused record uses none. The caller enters the 0 in
    // the key map, and references to the record then become 0.
    if (clash && GetProcessKind(destination) == kScenarioProcessKind) return 0;
    const int32_t key = NextRepoKey(er::table.number);
    if (key == 0) return 0;
    SetPasteInt(r, er::key.offset, key);
    return RunRepoRequest(repo_op::Add, er::table.number, 1, 1, r.data()).status == 0 ? key : 0;
}

// New Stop records for the pasted Stops; the shapes take the new keys.
void InsertStopRecords(const ClipboardBlock& block, const std::map<int32_t, int32_t>& stopShapes, int32_t destination) {
    PasteKeyMap keys;
    // All Stop records are inserted and mapped before any shape is changed, because one shape may
    // name two of them.
    for (const PasteBytes& stop : block.stops)
        AddPastedKey(keys, kMapElement, PasteInt(stop, er::key.offset), InsertPastedElementRecord(stop, true, destination));
    ElementArray array;
    for (int32_t i = de::kFirstElement; array.ok() && i < array.count(); ++i) {
        uint8_t* e = array.at(i);
        auto pasted = stopShapes.find(ElementInt(e, de::kElementId));
        if (pasted == stopShapes.end() || e[de::kKind] != kStopKind) continue;
        // A Stop's object id packs two record keys of 16 bits. 0x00050003 names records 3 and 5;
        // if those became 41 and 42, the shape receives 0x002A0029. A high half of 0 means there
        // is no second record and stays 0.
        const auto ref = static_cast<uint32_t>(pasted->second);
        const auto lowKey = static_cast<uint32_t>(MapPastedKey(keys, static_cast<int32_t>(ref & 0xFFFF), kMapElement));
        const uint32_t highKey = (ref >> 16) != 0 ? static_cast<uint32_t>(MapPastedKey(keys, static_cast<int32_t>(ref >> 16), kMapElement)) : 0;
        SetElementInt(e, de::kObjectId, static_cast<int32_t>((highKey << 16) | (lowKey & 0xFFFF)));
    }
}

// ---- Paste Special: the record stage ----

struct SpecialPaste {
    // Held by reference, so the block must outlive this object; the stages only read from it, and
    // take copies of the records they change.
    const ClipboardBlock& block;
    int32_t destination;
    uint8_t destinationKind;
    // True when pasting back into the process the block was copied from. Decision records then
    // keep their related key, which is still valid there.
    bool sameAsSource;
    std::vector<int32_t> placedIds;
    // Grows from stage to stage: each record stage enters its new keys, and later stages rewrite
    // references through them.
    PasteKeyMap map;
};

// Adds the record under the next key of the table (key at `keyAt`); the key, 0 when not added.
int32_t AddUnderNewKey(int32_t table, PasteBytes& r, int32_t keyAt = 0) {
    // Writes the new key into the caller's record, so a caller that still needs the old key must
    // read it beforehand. Both a missing key and a failed write give 0.
    const int32_t key = NextRepoKey(table);
    if (key == 0) return 0;
    SetPasteInt(r, keyAt, key);
    return WriteRepoRecordLocked(repo_write::Add, table, r.data()) == 0 ? key : 0;
}

// Stores a fresh copy on each call, so two records naming the same old text end up with separate
// texts. A key that is not in the block gives 0, meaning no text.
int32_t StorePastedText(const SpecialPaste& p, int32_t key) {
    auto found = p.block.texts.find(key);
    return found == p.block.texts.end() ? 0 : StoreProcessTextImage(found->second);
}

int32_t MapOrZero(const SpecialPaste& p, const PasteBytes& r, int32_t at, uint8_t keyClass) {
    return MapPastedKey(p.map, PasteInt(r, at), keyClass);
}

void PasteNoteTexts(SpecialPaste& p) {
    for (int32_t id : p.placedIds) {
        const int32_t index = FindElementById(id);
        int32_t text = 0;
        {
            // The first array object is confined to this block, and the text is stored before a
            // second one is opened to write the new key back.
            ElementArray array;
            if (!array.isElement(index) || array.at(index)[de::kKind] != kNoteKind || ElementObjectId(array.at(index)) == 0) continue;
            text = ElementInt(array.at(index), de::kAux1);
        }
        const int32_t newText = StorePastedText(p, text);
        AddPastedKey(p.map, kMapNoteText, text, newText);
        ElementArray array;
        if (array.isElement(index)) SetElementInt(array.at(index), de::kAux1, newText);
    }
}

void PasteElementRecords(SpecialPaste& p) {
    for (const PasteBytes& r : p.block.table(15)) {
        const int32_t oldKey = PasteInt(r, er::key.offset);
        // A sub-process element that stands for the destination itself would make the process
        // contain itself. It gets no record, and the 0 in the map clears every reference to it.
        const bool ownProcess = r[er::kind.offset] == kPasteSubProcessKind && PasteInt(r, kPasteProcessAt) == p.destination;
        AddPastedKey(p.map, kMapElement, oldKey, ownProcess ? 0 : InsertPastedElementRecord(r, false, p.destination));
    }
}

int32_t PasteOnePhiUse(SpecialPaste& p, PasteBytes r) {
    const bool scenario = GetProcessKind(p.destination) == kScenarioProcessKind;
    std::vector<PasteBytes> same;
    FindRecordsLocked(16, records::phi_use_record::phi_index, PasteInt(r, 4), same);
    const std::string suffix = PasteText(r, kPhiUseSuffixAt, kPasteSuffixBytes);
    // A bundle never merges with an existing one: if its number is taken among the bundles of the
    // same phi, it gets the next number and a record of its own.
    if (r[kPhiUseKindAt] == kPasteBundleKind) {
        std::vector<PasteBytes> group;
        for (PasteBytes& s : same)
            if (s[kPhiUseKindAt] == kPasteBundleKind) group.push_back(std::move(s));
        const std::string next = NextFreeNumber(group, r, kPhiUseSuffixAt);
        if (!next.empty()) SetPasteText(r, kPhiUseSuffixAt, kPasteSuffixBytes, next.c_str());
    } else {
        for (PasteBytes& s : same) {
            // The same suffix and state mean that the destination already has this use. Its count
            // is raised, for example 2 and 3 give 5, and its key is returned, so everything that
            // hung on the copied record now refers to the existing one. A scenario is left
            // unchanged and the use is not pasted.
            if (PasteText(s, kPhiUseSuffixAt, kPasteSuffixBytes) != suffix || s[kPhiUseStateAt] != r[kPhiUseStateAt]) continue;
            if (scenario) return 0;
            SetPasteInt(s, kPhiUseCountAt, PasteInt(s, kPhiUseCountAt) + PasteInt(r, kPhiUseCountAt));
            return WriteRepoRecordLocked(repo_write::Update, 16, s.data()) == 0 ? PasteInt(s, 0) : 0;
        }
        // The new use refers to an existing one with the same suffix whose state is the character
        // '0', if there is one. The record cannot have that state itself at this point, as the
        // loop above would then have returned.
        int32_t refer = 0;
        for (const PasteBytes& s : same)
            if (PasteText(s, kPhiUseSuffixAt, kPasteSuffixBytes) == suffix && s[kPhiUseStateAt] == '0' && r[kPhiUseStateAt] != 0) {
                refer = PasteInt(s, 0);
                break;
            }
        if (refer != 0 && scenario) return 0;
        SetPasteInt(r, kPhiUseReferAt, refer);
    }
    // Left until it is certain that a new record is written; earlier, a merged or refused use
    // would leave a stored text that nothing names.
    SetPasteInt(r, kPhiUseTextAt, StorePastedText(p, PasteInt(r, kPhiUseTextAt)));
    return AddUnderNewKey(16, r);
}

void PastePhiUses(SpecialPaste& p) {
    // Each use is written before the next is handled, so a later record of the block can merge
    // with or refer to one pasted just before it.
    for (const PasteBytes& r : p.block.table(16)) AddPastedKey(p.map, kMapPhiUse, PasteInt(r, 0), PasteOnePhiUse(p, r));
}

// A link leaving a pasted Go To is pasted only with the connector that carries it.
bool LinkConnectorPasted(const SpecialPaste& p, int32_t oldKey) {
    // Works only while placed connectors still carry the clipboard process's link keys, so it has
    // to run before PointShapesAtNewObjects replaces them.
    for (int32_t id : p.placedIds) {
        const int32_t index = FindElementById(id);
        ElementArray array;
        if (array.isElement(index) && index <= array.lastConnector() && ElementObjectId(array.at(index)) == oldKey) return true;
    }
    return false;
}

// Returns 0 for key 0 and for a record that cannot be found, so a link without a pasted source is
// not taken for one leaving a Go To.
uint8_t DestinationElementKind(int32_t key) {
    std::vector<PasteBytes> found;
    if (key == 0 || !FindRecordsLocked(er::table.number, er::key_index, key, found) || found.empty()) return 0;
    return found.front()[er::kind.offset];
}

void PasteLinks(SpecialPaste& p) {
    namespace cl = records::connector_link_table;
    for (PasteBytes r : p.block.table(17)) {
        const int32_t oldKey = PasteInt(r, 0);
        const int32_t source = PasteInt(r, cl::source.offset), target = PasteInt(r, cl::target.offset);
        const int32_t newSource = MapPastedKey(p.map, source, kMapElement), newTarget = MapPastedKey(p.map, target, kMapElement);
        int32_t result = 0;
        const bool fromGoTo = DestinationElementKind(newSource) == kPasteGoToKind;
        if (!fromGoTo || LinkConnectorPasted(p, oldKey)) {
            // The reference is mapped first because the test for dropping the link looks at the
            // new value: a phi use that was not pasted counts as none.
            SetPasteInt(r, cl::passes_through.offset, MapOrZero(p, r, cl::passes_through.offset, kMapPhiUse));
            for (int32_t at : {cl::source_outer.offset, cl::target_outer.offset})
                if (PasteInt(r, at) != 0) SetPasteInt(r, at, MapOrZero(p, r, at, kMapElement));
            SetPasteInt(r, cl::source.offset, newSource);
            SetPasteInt(r, cl::target.offset, newTarget);
            const int32_t through = PasteInt(r, cl::passes_through.offset);
            // A link needs one pasted end, and if its other end was lost it also needs a phi use.
            // With source 7 not pasted and target 9 now 31, the link goes when nothing passes
            // through it but stays, with source 0, when a phi use does. An end that was already 0
            // in the copied record is not a loss.
            const bool dropped = (newSource == 0 && newTarget == 0) ||
                                 (target != 0 && newTarget == 0 && (newSource == 0 || through == 0)) ||
                                 (source != 0 && newSource == 0 && (newTarget == 0 || through == 0));
            if (!dropped) result = AddUnderNewKey(cl::table.number, r);
        }
        // Entered even for a link that was not added: the 0 makes PointShapesAtNewObjects clear
        // the object id of its connector.
        AddPastedKey(p.map, kMapLink, oldKey, result);
    }
}

// Records that hang on another pasted record (field `parentAt` names it) follow it under new keys.
void PasteChildren(const SpecialPaste& p, int32_t table, int32_t parentAt, int32_t oldParent, int32_t newParent,
                   int32_t elementAt = -1) {
    for (PasteBytes r : p.block.table(table)) {
        if (PasteInt(r, parentAt) != oldParent) continue;
        SetPasteInt(r, parentAt, newParent);
        // A second reference, to an element record, is mapped only where the caller names its
        // offset; -1 means the table has none.
        if (elementAt >= 0) SetPasteInt(r, elementAt, MapOrZero(p, r, elementAt, kMapElement));
        if (AddUnderNewKey(table, r) == 0) break;
    }
}

void PasteOwnedRecords(SpecialPaste& p) {
    for (PasteBytes r : p.block.table(18)) {
        const int32_t oldKey = PasteInt(r, 0);
        SetPasteInt(r, 4, MapOrZero(p, r, 4, kMapElement));
        SetPasteInt(r, 12, MapOrZero(p, r, 12, kMapPhiUse));
        const int32_t key = AddUnderNewKey(18, r);
        // A record that cannot be added ends the copying of this table, and its children are not
        // tried because they would have no parent key. Records added before it stay, and the next
        // table is still processed.
        if (key == 0) break;
        PasteChildren(p, 19, 4, oldKey, key);
        PasteChildren(p, 21, 8, oldKey, key, 4);
    }
    for (PasteBytes r : p.block.table(23)) {
        const int32_t oldKey = PasteInt(r, 0);
        SetPasteInt(r, 4, MapOrZero(p, r, 4, kMapElement));
        const int32_t key = AddUnderNewKey(23, r);
        if (key == 0) break;
        PasteChildren(p, 24, 4, oldKey, key);
    }
    for (PasteBytes r : p.block.table(66)) {
        SetPasteInt(r, 4, MapOrZero(p, r, 4, kMapElement));
        if (AddUnderNewKey(66, r) == 0) break;
    }
    for (PasteBytes r : p.block.table(62)) {
        SetPasteInt(r, 4, MapOrZero(p, r, 4, kMapPhiUse));
        std::vector<PasteBytes> held;
        FindRecordsLocked(62, 1, PasteInt(r, 4), held);
        // A phi use that was merged into an existing one may already have a record with the same
        // value at offset 8. The existing one is kept, and the test comes before the text is
        // stored so that none is stored for nothing.
        if (std::any_of(held.begin(), held.end(), [&r](const PasteBytes& h) { return PasteInt(h, 8) == PasteInt(r, 8); })) continue;
        SetPasteInt(r, kPastePhiFieldTextAt, StorePastedText(p, PasteInt(r, kPastePhiFieldTextAt)));
        if (AddUnderNewKey(62, r) == 0) break;
    }
    for (PasteBytes r : p.block.table(63)) {
        SetPasteInt(r, 4, MapOrZero(p, r, 4, kMapElement));
        if (AddUnderNewKey(63, r) == 0) break;
    }
    for (PasteBytes r : p.block.table(41)) {
        SetPasteInt(r, 12, MapOrZero(p, r, 12, kMapElement));
        if (PasteInt(r, 8) != 0) SetPasteInt(r, 8, MapOrZero(p, r, 8, kMapElement));
        if (AddUnderNewKey(41, r, 20) == 0) break;
    }
    for (PasteBytes r : p.block.table(64)) {
        std::vector<PasteBytes> held;
        FindRecordsLocked(64, 1, PasteInt(r, 4), held);
        // Field 4 is not mapped in this table: it is looked up as it stands, and a record the
        // destination already holds for that value wins over the copied one.
        if (!held.empty()) continue;
        if (AddUnderNewKey(64, r) == 0) break;
    }
}

// Both element fields mapped; a record whose non-zero end was not pasted goes.
bool MapBothEnds(const SpecialPaste& p, PasteBytes& r, int32_t a, int32_t b) {
    // An end of 0 is left alone and is no reason to refuse. On false the first end may already
    // have been rewritten, so the caller has to discard the record.
    for (int32_t at : {a, b}) {
        if (PasteInt(r, at) == 0) continue;
        const int32_t mapped = MapOrZero(p, r, at, kMapElement);
        if (mapped == 0) return false;
        SetPasteInt(r, at, mapped);
    }
    return true;
}

void PasteMappingsAndSettings(SpecialPaste& p) {
    for (PasteBytes r : p.block.table(70)) {
        const int32_t oldKey = PasteInt(r, 0);
        // Both ends 0 would pass MapBothEnds, so such a record is turned away here first.
        if ((PasteInt(r, 8) == 0 && PasteInt(r, 12) == 0) || !MapBothEnds(p, r, 8, 12)) continue;
        const int32_t key = AddUnderNewKey(70, r);
        if (key == 0) break;
        for (PasteBytes row : p.block.table(71)) {
            if (PasteInt(row, 4) != oldKey) continue;
            SetPasteInt(row, 4, key);
            if (const int32_t text = PasteInt(row, kPasteMappingTextAt); text != 0) {
                int32_t newText = 0;
                // Only the copy `t` receives the new key. The block's record keeps the old one, so
                // another row naming the same text finds it again and gets a separate copy.
                for (PasteBytes t : p.block.table(108))
                    if (PasteInt(t, 0) == text) {
                        newText = AddUnderNewKey(108, t);
                        break;
                    }
                SetPasteInt(row, kPasteMappingTextAt, newText);
            }
            if (AddUnderNewKey(71, row) == 0) break;
        }
    }
    for (PasteBytes r : p.block.table(87)) {
        if (PasteInt(r, 4) == 0 && PasteInt(r, 13) == 0) continue;
        SetPasteInt(r, 4, MapOrZero(p, r, 4, kMapElement));
        SetPasteInt(r, 13, MapOrZero(p, r, 13, kMapElement));
        if (AddUnderNewKey(87, r) == 0) break;
    }
    const bool ownProcedures = GetProcessMultiProcedure(p.destination) != 0;
    // Type 3 records go in before type 1 records, and only when the destination has its
    // multi-procedure setting on. Records of any other type are not carried over.
    for (uint8_t type : {uint8_t{3}, uint8_t{1}}) {
        if (type == 3 && !ownProcedures) continue;
        for (PasteBytes r : p.block.table(83)) {
            if (r[kPasteProcedureTypeAt] != type) continue;
            SetPasteInt(r, 4, MapOrZero(p, r, 4, kMapElement));
            if (AddUnderNewKey(83, r) == 0) break;
        }
    }
    for (PasteBytes r : p.block.table(94)) {
        const int32_t oldKey = PasteInt(r, 0);
        // A settings record with 0 here belongs to no element and is always copied; one whose
        // element was not pasted is left out.
        if (PasteInt(r, 4) != 0) {
            const int32_t mapped = MapOrZero(p, r, 4, kMapElement);
            if (mapped == 0) continue;
            SetPasteInt(r, 4, mapped);
        }
        const int32_t key = AddUnderNewKey(94, r);
        if (key == 0) break;
        // Task and sub-process records still hold the old settings key at this point;
        // RewritePastedElementRecords looks up the new one through this entry.
        AddPastedKey(p.map, kMapSettings, oldKey, key);
    }
    for (PasteBytes r : p.block.table(96)) {
        SetPasteInt(r, 4, MapOrZero(p, r, 4, kMapElement));
        if (AddUnderNewKey(96, r) == 0) break;
    }
}

// ---- Paste Special: the reference stage ----

// The pasted elements show their new objects; a sub-process element left without one takes the
// links from its connectors.
void PointShapesAtNewObjects(SpecialPaste& p) {
    for (int32_t id : p.placedIds) {
        const int32_t index = FindElementById(id);
        PasteBytes shape;
        int32_t mapped = 0;
        {
            ElementArray array;
            if (!array.isElement(index)) continue;
            uint8_t* e = array.at(index);
            // The kind decides the class, since a shape, a phi symbol and a connector may carry
            // the same number for records of different tables. All three classes must have been
            // filled by the earlier stages.
            mapped = MapPastedKey(p.map, ElementObjectId(e), PastedClassOfKind(e[de::kKind]));
            SetElementInt(e, de::kObjectId, mapped & 0xFFFF);
            if (e[de::kKind] != kPasteSubProcessKind || mapped != 0) continue;
            shape.assign(e, e + de::kBytes);
        }
        // Incoming and outgoing connectors are gathered from a copy of the shape, after the array
        // object above has gone out of scope.
        std::vector<int32_t> attached = ShapeConnectors(shape.data(), false, 1);
        const std::vector<int32_t> outgoing = ShapeConnectors(shape.data(), true, 1);
        attached.insert(attached.end(), outgoing.begin(), outgoing.end());
        ElementArray array;
        for (int32_t c : attached)
            if (array.isElement(c)) SetElementInt(array.at(c), de::kObjectId, 0);
    }
}

// The expressions of a pasted element record as new expressions of the destination, their element
// references following the map.
void RenewExpressions(const SpecialPaste& p, PasteBytes& r, const std::vector<uint8_t>& remap) {
    for (int32_t at : kPasteExpressionAt) {
        const int32_t id = PasteInt(r, at);
        if (id == 0) continue;
        auto rows = p.block.expressions.find(id);
        // Each field gets an expression of its own, even if two records named the same old one. An
        // id without rows in the block becomes 0, so no record keeps an id of the clipboard
        // process.
        const int32_t newId = rows == p.block.expressions.end() ? 0 : StoreExpressionImage(rows->second);
        SetPasteInt(r, at, newId);
        if (newId != 0 && !remap.empty())
            RemapPastedExpression(newId, remap.data(), static_cast<int32_t>(remap.size() / kRemapEntryBytes));
    }
}

std::vector<uint8_t> ExpressionRemapList(const SpecialPaste& p) {
    std::map<int32_t, std::string> suffixes;
    // The suffixes come from the copied records and not from the inserted ones, so an element
    // renumbered during the paste is listed with the number it had when copied.
    for (const PasteBytes& r : p.block.table(15)) suffixes[PasteInt(r, er::key.offset)] = PasteText(r, kPasteSuffixAt, kPasteSuffixBytes);
    std::vector<uint8_t> list;
    for (const auto& [c, oldKey, newKey] : p.map.entries) {
        if (c != kMapElement) continue;
        uint8_t entry[kRemapEntryBytes] = {};
        bytes::store_i32(entry, 0, oldKey);
        bytes::store_i32(entry, 4, newKey);
        const std::string& suffix = suffixes[oldKey];
        // At most two characters are copied into the zeroed entry, which leaves its last byte as
        // terminator. Key 7 that became 31 with suffix 02 gives 7, 31 and those two digits.
        std::memcpy(entry + 8, suffix.data(), std::min(suffix.size(), kPasteSuffixBytes - 1));
        list.insert(list.end(), entry, entry + kRemapEntryBytes);
    }
    return list;
}

void ClearShapesOfObject(int32_t key) {
    // Connectors are passed over because their object ids are link keys, and a link may have the
    // same number as the element record being cleared.
    ElementArray array;
    for (int32_t i = de::kFirstElement; array.ok() && i < array.count(); ++i)
        if (ElementObjectId(array.at(i)) == key && array.at(i)[de::kKind] != de::kConnectorKind) SetElementInt(array.at(i), de::kObjectId, 0);
}

// The index of the shape this paste placed for the element record, -1 when none.
int32_t PastedShapeOfObject(const SpecialPaste& p, int32_t key) {
    // Looks only at shapes of this paste, so an older shape with the same object id is not found.
    // The key is cut to 16 bits because that is all a shape was given.
    for (int32_t id : p.placedIds) {
        const int32_t index = FindElementById(id);
        ElementArray array;
        if (!array.isElement(index) || index <= array.lastConnector()) continue;
        if (ElementObjectId(array.at(index)) == (key & 0xFFFF)) return index;
    }
    return -1;
}

void RewritePastedElementRecords(SpecialPaste& p) {
    const std::vector<uint8_t> remap = ExpressionRemapList(p);
    const bool designFlow = p.destinationKind == kDesignFlowKind;
    // The rows of pasted Roles are re-applied once every record has been rewritten, so that no later
    // rewrite puts back a value the row has just assigned.
    std::vector<int32_t> roleTops;
    std::vector<PasteBytes> pasted;
    // The walk runs over a copy of all element records taken beforehand, so the updates and
    // deletions in the loop cannot disturb it. Records that were in the destination before are
    // filtered out by the key map.
    CopyRecordsInIndexOrder(er::table.number, er::key_index, pasted);
    for (PasteBytes& r : pasted) {
        const int32_t key = PasteInt(r, er::key.offset);
        if (!IsPastedKey(p.map, key, kMapElement)) continue;
        const uint8_t kind = r[er::kind.offset];
        bool refresh = false;
        switch (kind) {
        case kNoteKind: SetPasteInt(r, kPasteNoteTextAt, MapOrZero(p, r, kPasteNoteTextAt, kMapNoteText)); break;
        case kPasteChoiceKind: {
            // The related key has to be mapped first, since the choice takes its suffix from the
            // related record in the destination, which may have been renumbered during the paste.
            SetPasteInt(r, kPasteRelatedAt, MapOrZero(p, r, kPasteRelatedAt, kMapElement));
            char suffix[12] = {};
            GetElementSecondText(PasteInt(r, kPasteRelatedAt), suffix);
            SetPasteText(r, kPasteSuffixAt, kPasteSuffixBytes, suffix);
            RenewExpressions(p, r, remap);
            break;
        }
        case kPasteDecisionKind:
            RenewExpressions(p, r, remap);
            if (!p.sameAsSource) {
                SetPasteInt(r, kPasteRelatedAt, MapOrZero(p, r, kPasteRelatedAt, kMapElement));
                // A decision that follows another but lost it in the paste needs a refresh. It is
                // only noted here and carried out after the record has been written.
                refresh = r[kPasteFollowAt] != 0 && PasteInt(r, kPasteRelatedAt) == 0;
            }
            // If another element already has the exit condition, the pasted decision gives its own
            // up.
            if (r[kPasteExitConditionAt] != 0 && HasOtherExitCondition(key)) r[kPasteExitConditionAt] = 0;
            break;
        case kTaskKind:
        case kPasteSubProcessKind:
            RenewExpressions(p, r, remap);
            SetPasteInt(r, kPasteSettingsAt, MapOrZero(p, r, kPasteSettingsAt, kMapSettings));
            break;
        case kStopKind:
            SetPasteInt(r, kStopElementAt, p.destinationKind == kDesignFlowKind ? MapOrZero(p, r, kStopElementAt, kMapElement) : 0);
            break;
        case kMultipleInstanceKind:
            if (PasteInt(r, kStopElementAt) == 0) break;
            if (const int32_t mapped = MapOrZero(p, r, kStopElementAt, kMapElement); mapped == 0) {
                ClearShapesOfObject(key);
                DeleteRepoRecord(er::table.number, r.data(), er::key_index);
                // Goes on with the next record of the outer loop; a `break` would only leave the
                // switch and go on to write an update for the record just deleted.
                continue;
            } else if (p.destinationKind == kDesignFlowKind) {
                SetPasteInt(r, kStopElementAt, mapped);
                char suffix[12] = {};
                GetElementSecondText(mapped, suffix);
                SetPasteText(r, kPasteSuffixAt, kPasteSuffixBytes, suffix);
            } else {
                SetPasteInt(r, kStopElementAt, 0);
            }
            break;
        default: break;
        }
        // Written before the refresh and before the design row is applied, as both come after this
        // record's last change in the loop and a later write from this stale copy would undo
        // theirs.
        WriteRepoRecordLocked(repo_write::Update, er::table.number, r.data());
        if (refresh) RefreshDecisionElement(r.data(), CurrentDiagramWindow());
        if (!designFlow) continue;
        const int32_t shape = kind == kTaskKind || kind == kPasteSubProcessKind || kind == kRoleKind ? PastedShapeOfObject(p, key) : -1;
        if (shape < 0) continue;
        if (kind == kRoleKind) {
            ElementArray array;
            roleTops.push_back(ElementInt(array.at(shape), de::kTop));
        } else {
            ApplyDesignRowToElement(shape);
        }
    }
    for (int32_t top : roleTops) RecheckDesignRow(top);
}

// The order matters. Note texts and links need shapes that still carry old keys; element records
// come before everything that refers to them, and phi uses before links and owned records.
// Settings must be mapped before the element records are rewritten, and shapes must have their new
// objects before design rows look for them.
void RunSpecialStages(SpecialPaste& p) {
    PasteNoteTexts(p);
    PasteElementRecords(p);
    PastePhiUses(p);
    PasteLinks(p);
    PasteOwnedRecords(p);
    PasteMappingsAndSettings(p);
    PointShapesAtNewObjects(p);
    RewritePastedElementRecords(p);
}

// Roles and multiple-instance shapes have no place outside a design flow: those this paste placed go
// again. The destination's own shapes stay.
void DropPastedRoles(const std::vector<int32_t>& placedIds) {
    const std::set<int32_t> pasted(placedIds.begin(), placedIds.end());
    // Shapes that could not be deleted. Without this set the search would find the same shape
    // again and the loop would never end.
    std::set<int32_t> refused;
    for (bool again = true; again;) {
        again = false;
        int32_t slot = -1;
        {
            ElementArray array;
            // The search starts afresh after every deletion, because an index found earlier need
            // not be valid any more. Shapes are recognised by element id, which does not depend on
            // their position.
            for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i) {
                const uint8_t* e = array.at(i);
                const int32_t id = ElementInt(e, de::kElementId);
                if ((e[de::kKind] == kRoleKind || e[de::kKind] == kMultipleInstanceKind) && pasted.count(id) && !refused.count(id)) {
                    slot = i;
                    break;
                }
            }
        }
        if (slot < 0) break;
        int32_t id = 0;
        {
            ElementArray array;
            id = ElementInt(array.at(slot), de::kElementId);
        }
        if (DeleteDiagramElement(slot, nullptr, 1, 1) != 0) refused.insert(id);
        again = true;
    }
}

int32_t EndPaste(int32_t destination, int32_t result) {
    SelectCurrentProcess(destination);
    DiagramEditorState& s = DiagramEditor();
    // A failed paste leaves the paste mode on, so the user can click again without copying anew.
    if (result == 0) {
        s.pasteMode = false;
        s.pasteKind = 0;
    }
    ShowDrawCursor();
    return result;
}

}  // namespace

// Returns 0 when the block was pasted and 1 when nothing was. The refusals before placing leave
// the paste mode as it was.
int32_t PasteDiagramSelection(HWND window, int32_t x, int32_t y, const LevelState& level) {
    DiagramEditorState& s = DiagramEditor();
    const int32_t destination = CurrentProcessId();
    if (!s.pasteMode || s.clipboardProcessId == 0 || destination == 0) return 1;
    if (level.levelDepth != 1) {
        ShowCatalogError(window, kInnerLevelMessage, 0);
        return 1;
    }
    SetViewChangesPending(false);
    const bool special = s.pasteKind != 0;
    uint8_t copiedHeader[ph::size.bytes] = {};
    uint8_t destinationHeader[ph::size.bytes] = {};
    if (ReadProcessHeader(s.clipboardProcessId, copiedHeader) != 0 || ReadCurrentProcessHeader(destinationHeader) != 0)
        return 1;
    const uint8_t destinationKind = destinationHeader[ph::process_kind.offset];
    if (!KindsCompatible(copiedHeader[kPastedFromKindAt], destinationKind)) {
        ShowCatalogError(window, kIncompatibleMessage, 0);
        return 1;
    }
    int32_t grid = 0;
    PasteToolbox toolbox;
    {
        ElementArray array;
        if (array.ok()) {
            grid = ElementInt(array.at(0), de::kGridStep);
            toolbox.placement = array.at(0)[kPasteToolboxPlacementAt];
        }
    }
    {
        int32_t top = 0, left = 0;
        GetToolboxOffset(&top, &left);
        // The room matters only on the side where the toolbox stands; any other placement counts
        // as 0 and no shift is made.
        toolbox.offset = toolbox.placement == kToolboxOnTop ? top : toolbox.placement == kToolboxOnLeft ? left : 0;
        toolbox.window = CurrentDiagram().toolboxWindow;
        // The paste drops the tool the toolbox had.
        if (HWND box = CurrentDiagram().toolboxWindow; box && IsWindow(box)) SendMessageA(box, kPasteToolboxPointer, 0, 0);
    }
    if (grid > 0) {
        // Snaps the click to the grid point at or before it: 47 with a grid of 20 gives 40.
        // PlaceBlock's test of the first column relies on this.
        x = grid * (x / grid);
        y = grid * (y / grid);
    }
    ClipboardBlock block;
    const bool read = ReadClipboardBlock(s.clipboardProcessId, grid, toolbox, special, block);
    // Comes before the result is looked at, because reading leaves the clipboard process current
    // whether it succeeded or not, and everything below works on the current process.
    SelectCurrentProcess(destination);
    if (!read) return EndPaste(destination, 1);
    RECT place{};
    if (const int32_t refusal = PlaceBlock(block, x, y, grid, destinationKind, place); refusal != 0) {
        ShowCatalogError(window, refusal, 0);
        return 1;
    }
    HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
    // Room for the whole block is requested before any element is placed, so a full array refuses
    // the paste without leaving part of it in the diagram.
    if (!block.elements.empty() && GrowElementArray(static_cast<int32_t>(block.elements.size())) != 0) {
        SetCursor(before);
        ShowCatalogError(window, kPasteArrayFullMessage, 0);
        return 1;
    }
    std::map<int32_t, int32_t> stopShapes;
    const std::vector<int32_t> placedIds = PlaceElements(block, place, special, stopShapes);
    if (special) {
        SpecialPaste p{block, destination, destinationKind, destination == s.copySource, placedIds, {}};
        RunSpecialStages(p);
        SetViewChangesPending(true);
        BroadcastChangeNotice('P');
    } else {
        InsertStopRecords(block, stopShapes, destination);
    }
    if (window) InvalidateRect(window, nullptr, TRUE);
    // Left until the records are in place, so that the Roles and multiple-instance shapes are
    // deleted together with the objects they now carry.
    if (destinationKind != kDesignFlowKind) DropPastedRoles(placedIds);
    SetDialogChanged(window);
    return EndPaste(destination, 0);
}
