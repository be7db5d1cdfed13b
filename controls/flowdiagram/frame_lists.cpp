// The lists of the bars kept in step with the selection: zoom, colours, pattern, line style, font
// and size; and the font table behind the font list, gathered from the system's TrueType fonts
// that write ANSI text.
#include "controls/flowdiagram/diagram_frame.h"

#include "controls/flowdiagram/flow_module.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The font table's header block: the record count and the handle of the records' block.
constexpr size_t kTableCount = 0;
// The handle is stored in the four bytes after the count, which makes the header the 8 bytes that
// FillFontList allocates.
constexpr size_t kTableRecords = 4;

// The metrics are written field by field, so the stored form does not depend on the structure's
// padding: eleven 4-byte values fill offsets 0 to 43 and nine single bytes follow at 44 to 52.
void storeMetrics(uint8_t* out, const TEXTMETRICA& tm) {
    const LONG longs[11] = {tm.tmHeight,   tm.tmAscent,         tm.tmDescent,        tm.tmInternalLeading,
                            tm.tmExternalLeading, tm.tmAveCharWidth, tm.tmMaxCharWidth, tm.tmWeight,
                            tm.tmOverhang, tm.tmDigitizedAspectX, tm.tmDigitizedAspectY};
    for (int i = 0; i < 11; ++i) bytes::store_i32(out, static_cast<size_t>(4 * i), longs[i]);
    const BYTE tail[9] = {tm.tmFirstChar, tm.tmLastChar, tm.tmDefaultChar, tm.tmBreakChar, tm.tmItalic,
                          tm.tmUnderlined, tm.tmStruckOut, tm.tmPitchAndFamily, tm.tmCharSet};
    std::memcpy(out + 44, tail, sizeof tail);
}

// Carries the table and a device context through the LPARAM of both font callbacks. It owns
// neither; FillFontList releases the context after the enumeration.
struct Gathering {
    HGLOBAL table;
    HDC fontDc;
};

// Lengthens the records' block by one for each font. With three records stored, the block grows to
// four and the new one is written at three times the record size. Returning 0 ends only the
// enumeration that called it.
int CALLBACK addFont(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM lParam) {
    auto* gathering = reinterpret_cast<Gathering*>(lParam);
    auto* header = static_cast<uint8_t*>(GlobalLock(gathering->table));
    if (!header) return 0;
    const uint32_t count = bytes::load_u32(header, kTableCount);
    HGLOBAL records = static_cast<HGLOBAL>(bytes::load_u32(header, kTableRecords));
    const size_t size = (count + 1) * size_t{font_record::size};
    HGLOBAL grown = records ? GlobalReAlloc(records, size, GMEM_MOVEABLE | GMEM_ZEROINIT)
                            : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    // A failed GlobalReAlloc leaves the old block valid, and the header still describes it, so the
    // fonts gathered so far remain readable.
    if (!grown) {
        GlobalUnlock(gathering->table);
        return 0;  // no room: this family ends here
    }
    auto* record = static_cast<uint8_t*>(GlobalLock(grown)) + count * size_t{font_record::size};
    bytes::store_u16(record, font_record::fontType, static_cast<uint16_t>(type));
    storeMetrics(record + font_record::metrics, *tm);
    LogFontToBytes(*lf, record + font_record::logFont);
    GlobalUnlock(grown);
    // The count is raised only after the record is complete. The handle is stored again because
    // reallocation may return a different one.
    bytes::store_u32(header, kTableCount, count + 1);
    bytes::store_u32(header, kTableRecords, grown);
    GlobalUnlock(gathering->table);
    return 1;
}

// The outer enumeration names each family once; for a suitable one the inner call passes its
// individual fonts to addFont. The result is 1 even if that inner call stopped early, so the
// remaining families are still visited.
int CALLBACK addFamily(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM lParam) {
    auto* gathering = reinterpret_cast<Gathering*>(lParam);
    if ((type & TRUETYPE_FONTTYPE) && lf->lfCharSet == ANSI_CHARSET)
        EnumFontFamiliesA(gathering->fontDc, lf->lfFaceName, &addFont, lParam);
    return 1;
}

// Record `index` of the table: FALSE when there is none.
BOOL readRecord(HGLOBAL table, int index, LOGFONTA* font) {
    // A list without a selection reports -1, so callers can pass GetCurSel directly and get FALSE.
    if (!table || index < 0) return FALSE;
    auto* header = static_cast<uint8_t*>(GlobalLock(table));
    if (!header) return FALSE;
    const uint32_t count = bytes::load_u32(header, kTableCount);
    HGLOBAL records = static_cast<HGLOBAL>(bytes::load_u32(header, kTableRecords));
    GlobalUnlock(table);
    // The index is known not to be negative here, so the unsigned comparison is exact. An index
    // equal to the count already fails, which is how the loops over the table end.
    if (static_cast<uint32_t>(index) >= count || !records) return FALSE;
    auto* data = static_cast<uint8_t*>(GlobalLock(records));
    if (!data) return FALSE;
    *font = LogFontFromBytes(data + static_cast<size_t>(index) * font_record::size + font_record::logFont);
    GlobalUnlock(records);
    return TRUE;
}

// The -1 for an absent value is what SetCurSel takes to clear a selection.
int positionOf(const int* values, int count, int value) {
    for (int i = 0; i < count; ++i)
        if (values[i] == value) return i;
    return -1;
}

int colourPosition(COLORREF colour) {
    // This value means no single colour to show, so it gives no position without a search.
    if (colour == 0xFFFFFFFFu) return -1;
    const std::vector<COLORREF>& table = FlowModule().ColourTable();
    auto found = std::find(table.begin(), table.end(), colour);
    return found == table.end() ? -1 : static_cast<int>(found - table.begin());
}

}  // namespace

void CFrame::FillFontList() {
    FreeFontTable();
    // Zeroed memory is already a valid empty table: count 0 and no records' block.
    m_fontTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    if (!m_fontTable) return;
    HDC frameDc = GetDC(m_hWnd);
    // The focus window is remembered so that ReleaseDC gets the same window as GetDC. With no
    // focus, both use the screen.
    HWND focus = GetFocus();
    Gathering gathering{m_fontTable, GetDC(focus)};
    EnumFontFamiliesA(frameDc, nullptr, &addFamily, reinterpret_cast<LPARAM>(&gathering));
    ReleaseDC(focus, gathering.fontDc);
    ReleaseDC(m_hWnd, frameDc);
    CComboBox& list = m_formattingBar.m_fontList;
    // The table is complete by now and stays usable without a list.
    if (!list.m_hWnd) return;
    for (int i = 0;; ++i) {
        LOGFONTA font;
        if (!readRecord(m_fontTable, i, &font)) break;
        // The entry joins the face name and the width without its sign, so Arial with a width of 7
        // reads "Arial 7". Entry i always comes from record i when the list starts empty.
        const std::string text = std::string(font.lfFaceName) + " " + std::to_string(std::abs(font.lfWidth));
        list.AddString(text.c_str());
    }
}

void CFrame::FreeFontTable() {
    if (!m_fontTable) return;
    if (auto* header = static_cast<uint8_t*>(GlobalLock(m_fontTable))) {
        // The records' handle is kept only in the header, so that block must be freed before the
        // header is.
        if (HGLOBAL records = static_cast<HGLOBAL>(bytes::load_u32(header, kTableRecords))) GlobalFree(records);
        GlobalUnlock(m_fontTable);
    }
    GlobalFree(m_fontTable);
    // With the handle cleared, another call returns at once and readRecord reports no records.
    m_fontTable = 0;
}

void CFrame::ShowZoom(int zoom) {
    // A zoom that is not among the 20 values clears the selection. CB_SETCURSEL sends no
    // selection-change notice, so showing a value does not act like a user's choice.
    if (m_diagramViewBar.m_zoomList.m_hWnd) m_diagramViewBar.m_zoomList.SetCurSel(positionOf(kZoomValues, 20, zoom));
}

BOOL CFrame::GetChosenZoom(int* zoom) const {
    const CComboBox& list = m_diagramViewBar.m_zoomList;
    const int selected = list.m_hWnd ? list.GetCurSel() : -1;
    // The output is written only on success, so on FALSE the caller's value is unchanged.
    if (selected < 0 || selected >= 20 || !zoom) return FALSE;
    *zoom = kZoomValues[selected];
    return TRUE;
}

// Colours are searched in the colour table, while pattern and line style are already list
// positions; -1 leaves any of the four lists without a selection.
void CFrame::ShowShapeStyle(COLORREF shapeColour, COLORREF patternBackColour, int pattern, int lineStyle) {
    CShapeBar& bar = m_shapeStyleBar;
    if (!bar.m_hWnd) return;
    bar.m_shapeColour.SetCurSel(colourPosition(shapeColour));
    bar.m_patternBackColour.SetCurSel(colourPosition(patternBackColour));
    bar.m_pattern.SetCurSel(pattern);
    bar.m_lineStyle.SetCurSel(lineStyle);
}

void CFrame::ShowTextStyle(const LOGFONTA* font) {
    CTextBar& bar = m_formattingBar;
    if (!bar.m_hWnd) return;
    // Both start as -1, so a null font, an unknown face or an unlisted size leaves the list
    // concerned empty.
    int face = -1, size = -1;
    if (font) {
        LOGFONTA record;
        for (int i = 0; readRecord(m_fontTable, i, &record); ++i) {
            // A family can have several records, one for each of its fonts; the first with the
            // same face is shown, whatever its style.
            if (std::strncmp(record.lfFaceName, font->lfFaceName, LF_FACESIZE) == 0) {
                face = i;
                break;
            }
        }
        // The sign of lfHeight only tells how the height is measured, so -12 and 12 both select
        // the entry 12.
        size = positionOf(kFontSizes, 16, std::abs(font->lfHeight));
    }
    bar.m_fontList.SetCurSel(face);
    bar.m_sizeList.SetCurSel(size);
}

BOOL CFrame::GetChosenFont(LOGFONTA* font) const {
    const CComboBox& list = m_formattingBar.m_fontList;
    if (!font || !list.m_hWnd) return FALSE;
    // The list position is also the record number, so the two must keep the same order. An empty
    // selection fails inside readRecord.
    return readRecord(m_fontTable, list.GetCurSel(), font);
}

BOOL CFrame::GetChosenSize(int* size) const {
    const CComboBox& list = m_formattingBar.m_sizeList;
    const int selected = list.m_hWnd ? list.GetCurSel() : -1;
    // The bound is the number of entries in kFontSizes that ShowTextStyle searches, so the two
    // must change together.
    if (selected < 0 || selected >= 16 || !size) return FALSE;
    *size = kFontSizes[selected];
    return TRUE;
}
