// The page settings that every printed or previewed page is laid out from: three program-wide
// instances (diagrams, charts, tables), loaded from the organisation's stored sets for the window
// being printed and completed for the printer at hand.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

#include <cstdint>

struct PageSettings {
    // Inches when at most 1.0, device pixels otherwise (converted once, in place).
    float leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    int32_t orientation = 2;  // 1 portrait, 2 landscape
    int32_t legendHeight = 0, pageWidth = 0, pageHeight = 0;  // device pixels, computed
    uint8_t printGrid = 0;
    int8_t scale = 3;  // one logical unit is this many device pixels (1 to 3)
    char header[400] = {};
    char legend[400] = {};
    char footer[300] = {};
    uint8_t border = 1, headerOn = 1, legendOn = 1, footerOn = 1;
    int32_t firstPage = 0;
    uint8_t pageOrder = 0;
    RECT tableArea{}, pageArea{};  // printable areas, computed
    RECT headerBand{}, footerBand{}, legendBand{};  // computed for chart and table pages
    int32_t headerFonts[3] = {}, legendFonts[3] = {}, footerFont = 0;
    uint8_t centerHorizontally = 0, centerVertically = 0, horizontalLines = 0, verticalLines = 0, totalLines = 0;
};

// The font of a record of the font table (43) and, when asked, its text colour; false for id 0 or
// an id without a record (the caller then draws in the system font in black).
bool ReadFontRecord(int32_t id, LOGFONTA* font, COLORREF* colour = nullptr);

// Fonts and table columns are chosen on the screen, in its pixels. On a page they keep their size:
// a length of screen pixels in the logical units of the context at its present mapping, so that a
// 20-point header prints 20 points high whatever the printer's resolution and the page scale.
int32_t ScreenToPageUnits(HDC dc, int32_t pixels, bool vertical);
// The screen's pixels per inch across (or, `vertical`, down); 96 without a screen.
int32_t ScreenDpi(bool vertical);
// The font of a record made for the context the same way (height and width converted).
HFONT CreatePageFont(HDC dc, const LOGFONTA& font);
// A stock font (SYSTEM_FONT for texts without a font record, ANSI_VAR_FONT for table cells) made
// for the context at the size it has on the screen.
HFONT CreateStockPageFont(HDC dc, int stock);

// The font of the diagram legend's symbol key when legend line 1 has no font record: a copy of the
// diagram settings' default header font.
const LOGFONTA& LegendFallbackFont();

// Which instance a print, preview or metrics run uses: 1 diagram (0 behaves as 1), 2 chart, 3 table.
int32_t PrintMode();
// Sets the mode and answers the previous one, for the caller to put back.
int32_t SetPrintMode(int32_t mode);
// The instance of the mode.
PageSettings& PageSettingsOf(int32_t mode);

// Puts the defaults into all three instances; the diagram's header is the name of the process whose
// id is the view window's value 0.
void ResetPageSettings(HWND view);
// The stored set's number for the active window: the view number of a table or chart window; for a
// general-purpose window by its kind (1: 999, 2: 998, 14: 996, 15: 995, 16: 994, 17: 993, any
// other 997); -1 when there is neither.
int32_t ActivePageSetNumber();
// The frame's active MDI child as the printing sees it: its view record's kind byte (a letter 'T',
// 'B' or 'C' for table and chart windows, a number for general-purpose windows), its view number
// and its inner window. All zero when there is no active child with a view record.
struct ActivePrintWindow {
    HWND window = 0;
    uint8_t kind = 0;
    int32_t viewNumber = 0;
    HWND inner = 0;
};
ActivePrintWindow ReadActivePrintWindow();
// The same of a given window; all zero when it has no view record.
ActivePrintWindow ReadPrintWindow(HWND window);
// The page-set number of a general-purpose window kind.
int32_t PageSetNumberOfKind(int32_t kind);
// Loads the stored set (table 53) into the block: 0, or 16 when the set has no chunks (the block
// is left as it was).
int32_t LoadPageSettings(int32_t setNumber, PageSettings* target);
// Loads the active window's stored set into the instance that prints it: a table window into the
// table settings, a chart or combined window into the chart settings, anything else (no window:
// set 997) into the diagram settings.
void ApplyWindowPageSetup();
// Writes table 53 back to the organisation's file; the repository status.
int32_t WriteBackOptionTable();
// The height of a text line in the font of the record (see the page settings' line height rules).
int32_t PageLineHeight(HDC dc, int32_t fontId);
// Computes page size, printable area and bands of the instance of the print mode for the device
// context (mode 2 also hands its layout to the table settings); without a context, for the default
// printer in the instance's orientation. 0, or 1 when there is no printer (nothing computed).
int32_t SetupPrintMetrics(HDC dc);
