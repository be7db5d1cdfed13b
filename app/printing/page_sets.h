// The stored page-settings sets of the organisation (table 53, five option chunks a set) and the
// font records of their text lines (table 43), as the Page Setup dialog writes them. Every routine
// answers 0 or 16 (the repository refused) unless it says otherwise.
#pragma once

#include "platform/win32/gdi_types.h"

#include <cstdint>
#include <set>
#include <vector>

struct PageSettings;

// The page-settings sets (the kind "5" records of table 53) and the font records (table 43) as they
// stand while both tables are loaded.
struct PageSetsImage {
    std::vector<std::vector<uint8_t>> sets;
    std::vector<std::vector<uint8_t>> fonts;
};
PageSetsImage TakePageSetsImage();
// Puts back, in memory, every set whose number is not in `keep` as the image holds it (a set made
// since goes), and every font record that no kept set names; true when something was put back.
bool RestorePageSets(const PageSetsImage& image, const std::set<int32_t>& keep);

// Creates set `set` with the defaults (margins 0.5 inch, landscape, scale 3, first page 1, border,
// header, legend and footer on, font ids 0; texts from `working`, which takes the same defaults)
// when it is missing. 16 when it exists already or cannot be made.
int32_t EnsurePageSettingsSet(int32_t set, PageSettings* working);
// Writes chunk "0" (layout, switches and font ids) of the set from the block.
int32_t SavePageLayoutChunk(int32_t set, const PageSettings& working);
// Writes chunk "0" and the text chunk (1 header with its second half in 2, 3 legend, 4 footer).
int32_t SavePageText(int32_t set, int32_t chunk, const PageSettings& working);
// The 100 bytes of chunk "0" for the block.
void BuildLayoutChunk(const PageSettings& working, uint8_t* chunk);

// The fonts and colours of the lines of a text (kind 0 header, 1 legend: three lines; 2 footer:
// one). A line whose font id has no record gets a new record holding `fallback` and `fallbackColour`,
// and its id goes into the block.
void LoadPageTextFonts(int32_t kind, PageSettings* working, LOGFONTA* fonts, COLORREF* colours,
                       const LOGFONTA& fallback, COLORREF fallbackColour);
// Writes the lines' fonts back to their records; a line whose record cannot be updated gets a new one.
void SavePageTextFonts(int32_t kind, PageSettings* working, const LOGFONTA* fonts, const COLORREF* colours);
// A new font record (id = the highest id + 1, 1 for an empty table) holding the font and colour; its
// id, or 0 when it cannot be added.
int32_t AddFontRecord(const LOGFONTA& font, COLORREF colour);
// Writes table 43 back to the organisation's file; the repository status.
int32_t WriteBackFontTable();
