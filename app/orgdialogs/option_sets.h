// Named option sets of the format option dialogs: each set is a run of 109-byte chunks of table 53
// (chunk 0 the set's name, chunks 1.. its settings block in 100-byte pieces) with its fonts as
// 68-byte records of table 43 (record id, colour, the 60-byte LOGFONT). Set and chunk numbers are
// kept as the first two characters of their decimal text, so sets run from 1 to 99.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace option_set_kind {
constexpr int32_t GanttBars = 2;
constexpr int32_t TimeScale = 3;
constexpr int32_t Drawing = 4;
}  // namespace option_set_kind

constexpr int32_t kOptionChunkBytes = 109;
constexpr int32_t kOptionChunkData = 100;
constexpr int32_t kOptionFontBytes = 68;
constexpr int32_t kOptionSetNameChars = 40;
constexpr int32_t kHighestOptionSet = 99;

// The settings block and font table of one dialog, with where the block keeps its set number
// (32 bits), its name and each font's record id.
struct OptionSetBuffers {
    uint8_t* block = nullptr;
    int32_t blockSize = 0;
    uint8_t* fonts = nullptr;  // fontCount entries of kOptionFontBytes
    int32_t fontCount = 0;
    int32_t setNumberOffset = 0;
    int32_t nameOffset = 0;
    int32_t (*readFontId)(const uint8_t* block, int32_t font) = nullptr;
    void (*writeFontId)(uint8_t* block, int32_t font, int32_t id) = nullptr;
    // A font of the set that LoadOptionSet cannot find: 0 when the callee put it back (the load goes
    // on with the next font), else the load fails with the font's status. Null: every font must exist.
    int32_t (*restoreMissingFont)(struct OptionSetBuffers& buffers, int32_t font) = nullptr;
};

// Stores the font-table entries first to last (0-based) as new font records of table 43, with ids
// past the highest, and writes each new id into the block; 0 or the failing status.
int32_t StoreOptionFontsAnew(OptionSetBuffers& buffers, int32_t first, int32_t last);

// The highest set number of a kind and the highest record ids of tables 53 and 43; each record
// added takes the counter plus one.
struct OptionCounters {
    int32_t highestSet = 0;
    int32_t highestChunk = 0;
    int32_t highestFont = 0;
};

struct OptionSetEntry {
    std::string name;
    int32_t set = 0;
};

// Tables 53 and 43 are in memory: loaded with the view tables and the organisation.
bool OptionTablesLoaded();
// Recomputes the counters; 0 or the first failing repository status (shown).
int32_t ScanOptionCounters(int32_t kind, OptionCounters& counters);
// The sets of the kind (their chunk-0 names), sorted by name; `status` gets 0 or the request's status.
std::vector<OptionSetEntry> OptionSetEntries(int32_t kind, int32_t* status = nullptr);
// Fills the list box with the sets' names, each with its set number as item data.
void ListOptionSets(int32_t kind, HWND list);
// Opens a named-set dialog on the kind's sets: counters scanned, the sets listed, "Cl&ear" and
// "&Add" on its new and next buttons, Delete off. False when the option tables cannot be read: the
// failure was shown and the dialog ended (IDCANCEL).
bool OpenOptionSetList(HWND dialog, int32_t kind, OptionCounters& counters);
// Add (mode 1) and Update (mode 0) of a named-set dialog: the name box's text, trimmed, goes into
// the block, and the set is stored under the next number or replaces the selected set. Refused with
// its message and the focus on the name box: an empty name (2), on Add a name another set has (4);
// on Add, 19 once set 99 exists. With `valuesValid` false (the dialog showed why) nothing is stored,
// though an empty or taken name is refused first. A store that fails still marks the organisation
// changed, as part of it may have been written. An Add takes its number into the counters.
enum class NamedSetStore { Stored, StoreFailed, EmptyName, Refused };
NamedSetStore StoreNamedOptionSet(HWND dialog, int nameBox, int32_t kind, int32_t mode, bool valuesValid,
                                  OptionSetBuffers& buffers, OptionCounters& counters);
// Delete of the list's selected set, asked first (173); set 1 is refused (156). The set is read
// into the buffers for its fonts' ids, then its chunks and fonts go and the list is filled anew.
// True when it was deleted.
bool DeleteNamedOptionSet(HWND dialog, int32_t kind, OptionSetBuffers& buffers);
// Stores the fonts as new records (their ids into the block), the set number, chunk 0 with the
// block's name and the block's chunks, each under a new id; 0 or the first failing status (shown).
// A set number outside 1-99 stores nothing and gives 19.
int32_t SaveOptionSet(int32_t kind, int32_t set, OptionSetBuffers& buffers, OptionCounters& counters);
// Reads the set's chunks into the block and then its fonts; 0, or the status of the first missing
// chunk or font (23 for a chunk the set lacks). Not shown.
int32_t LoadOptionSet(int32_t kind, int32_t set, OptionSetBuffers& buffers);
// Deletes the fonts whose ids the block holds and every chunk of the set; failures are shown.
// 0 or the first failing status.
int32_t DeleteOptionSet(int32_t kind, int32_t set, OptionSetBuffers& buffers);
// Replaces a stored set by the buffers' contents under the same number: stored anew under new
// record ids first, and only then the old chunks and fonts deleted. 0 or the first failing status.
int32_t ReplaceOptionSet(int32_t kind, int32_t set, OptionSetBuffers& buffers, OptionCounters& counters);
// Writes tables 53 and 43 back to the organisation's view file (statuses ignored).
void WriteBackOptionTables();

// The checks of Add and Delete: 0, 2 for an empty name, 4 for a name already listed (letter case
// and trailing blanks ignored); 156 for set 1, which cannot be deleted. The number of a new set:
// the highest + 1, 0 once set 99 exists (a 100th would share set 10's key).
int32_t CheckNewOptionSetName(int32_t kind, const char* name);
int32_t CheckOptionSetDeletion(int32_t set);
int32_t NextOptionSetNumber(const OptionCounters& counters);

// The owner-drawn sample items of the option dialogs, by the item's action: the whole item (the
// pattern list 400 of "BRUSHSTYLE" a black-outlined rectangle 4 pixels in, hatched black in the style of the
// item's data; the line lists 108, 112 and 113 of "TIMESCALE" a 2-pixel line of the item's colour on
// the window colour), then its frames; the selection frame 2 pixels in (black when selected), the
// focus frame 1 pixel in (grey when focused), each in the window colour otherwise. False for
// another control.
struct DRAWITEMSTRUCT;
bool DrawOptionSampleItem(const DRAWITEMSTRUCT& item);
