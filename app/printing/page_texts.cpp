// Field codes of the page texts and the painters of the header, legend and footer bands.
#include "app/printing/page_texts.h"

#include "app/base/timestamp_digits.h"
#include "app/base/typed_value_text.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/printing/page_settings.h"
#include "app/printing/table_pages.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns page texts with codes into finished strings and draws them into the bands of a printed
// page. ExpandPageFields replaces the field codes with names read from the repository, the page
// number, or the date and time, and leaves alignment codes in place. The band painters choose
// anchors and a start height from the settings of the print mode, then hand the text to
// PaintPageTextLines, which interprets the alignment codes and line breaks. A text has to be
// expanded before it is painted, because the painters draw field codes as ordinary characters.
constexpr int32_t kPageTextRoom = 400;
constexpr int32_t kDiagramsPageSet = 997;
constexpr int32_t kViewTable = 33;

std::string CurrentProcessName() {
    uint8_t header[kProcessHeaderSize] = {};
    const int32_t id = CurrentProcessId();
    // Without a current process, or when its header cannot be read, the name is empty and "&D"
    // simply vanishes from the text.
    if (id == 0 || ReadProcessHeader(id, header) != 0) return {};
    return records::RecordView(header, records::process_header::size).get(records::process_header::name);
}

std::string OrganisationName() {
    uint8_t settings[records::org_settings_record::size.bytes] = {};
    if (ReadOrgSettings(settings) != 0) return {};
    return records::RecordView(settings, records::org_settings_record::size)
        .get(records::org_settings_record::organisation_name);
}

std::string TodayText(bool time) {
    char stamp[15] = {};
    MakeTimestampDigits(stamp);
    char text[300] = {};
    // The time digits start at position 8 of the stamp, behind the eight of the date, and the type
    // passed along (5 or 4) selects the matching format.
    FormatTypedValueForOutput(time ? 5 : 4, time ? stamp + 8 : stamp, text, 100);
    text[99] = '\0';
    return text;
}

// A font of a text line and its colour, or the system font at its screen size in black.
struct LineFontInUse {
    HDC dc = 0;
    HFONT made = 0;
    HGDIOBJ old = 0;
    COLORREF oldColour = 0;

    // Selects the font and colour for as long as the object lives. PaintPageTextLines and
    // PaintFooterLine rely on this to measure and draw in the same font.
    LineFontInUse(HDC context, int32_t fontId) : dc(context) {
        LOGFONTA font{};
        COLORREF colour = 0;
        const bool recorded = ReadFontRecord(fontId, &font, &colour);
        made = recorded ? CreatePageFont(dc, font) : CreateStockPageFont(dc, SYSTEM_FONT);
        // When no font could be made, the stock font is selected directly; `made` stays 0, so the
        // destructor deletes nothing.
        old = SelectObject(dc, made ? static_cast<HGDIOBJ>(made) : GetStockObject(SYSTEM_FONT));
        oldColour = SetTextColor(dc, recorded ? colour : RGB(0, 0, 0));
    }
    ~LineFontInUse() {
        SetTextColor(dc, oldColour);
        // The former font goes back first, because GDI does not delete a font properly while it is
        // selected into a context.
        SelectObject(dc, old);
        if (made) DeleteObject(made);
    }
    // A copy would delete the same font and restore the context a second time.
    LineFontInUse(const LineFontInUse&) = delete;
    LineFontInUse& operator=(const LineFontInUse&) = delete;
};

int32_t SampleHeight(HDC dc, const char* sample) {
    SIZE size{};
    GetTextExtentPoint32A(dc, sample, static_cast<int>(std::strlen(sample)), &size);
    return size.cy;
}

int32_t SampleWidth(HDC dc, const char* sample) {
    SIZE size{};
    GetTextExtentPoint32A(dc, sample, static_cast<int>(std::strlen(sample)), &size);
    return size.cx;
}

// Converts to the scaled units of the page context and drops the fraction: 575 at scale 2 gives
// 287. A scale of 0 or less counts as 1.
int32_t Div(double value, int32_t scale) { return static_cast<int32_t>(value / (scale > 0 ? scale : 1)); }

// The anchors of the header and footer, or of the legend, for the settings of the print mode.
PageTextAnchors BandAnchors(const PageSettings& s, int32_t mode, bool legend) {
    const int32_t sc = s.scale > 0 ? s.scale : 1;
    const RECT& a = s.pageArea;
    const double lm = s.leftMargin, rm = s.rightMargin, width = s.pageWidth;
    const double areaWidth = a.right - a.left;
    PageTextAnchors anchors;
    // Mode 2 measures from the page width and margins, the others from the page area. With width
    // 2100, margins of 100 and scale 2 the span is 1900: header anchors are 50, 525 and 998,
    // legend anchors 50, 287 and 525, so the legend keeps to the left half.
    if (mode == 2) {
        anchors.left = Div(lm, sc);
        const double span = width - rm - lm;
        anchors.centre = Div(lm + span * (legend ? 0.25 : 0.5), sc);
        anchors.right = legend ? Div(lm + span * 0.5, sc) : Div(width - rm, sc) - 2;
    } else if (legend && mode != 3) {
        anchors.left = Div(a.left + 10, sc);
        anchors.centre = Div(static_cast<int32_t>(areaWidth) / 4 + lm, sc);
        anchors.right = Div(static_cast<int32_t>(areaWidth) / 2 + lm, sc);
    } else {
        anchors.left = Div(a.left, sc);
        anchors.centre = Div(static_cast<int32_t>(areaWidth) / 2 + lm, sc);
        anchors.right = a.right / sc - 2;
    }
    return anchors;
}

}  // namespace

std::string LayoutRecordName(const std::string& layoutNumber) {
    namespace lr = records::layout_record;
    RepoTableLock lock(lr::table.number, lr::layout_number_index);
    if (lock.failed()) return {};
    std::string name;
    bool found = false;
    WalkLiveRecords(lr::table.number, [&](const uint8_t* record) {
        // The walk's callback cannot end it early, so `found` makes the first matching record win
        // and skips the rest.
        if (found || bytes::load_text(record, lr::layout_number.offset, 4) != layoutNumber) return;
        name = bytes::load_stripped(record, lr::name.offset, 35);
        found = true;
    });
    return name;
}

std::string GetActiveTableName() {
    TableLayout layout;
    // A single blank stands for no table, no layout number or an unnamed layout, so "&T" leaves a
    // space rather than nothing.
    if (!ReadActiveTableLayout(&layout) || layout.layoutNumber.empty()) return " ";
    const std::string name = LayoutRecordName(layout.layoutNumber);
    return name.empty() ? " " : name;
}

std::string GetActiveViewName() {
    int32_t set = ActivePageSetNumber();
    // With no page set active (-1) the name is looked up under set 997.
    if (set == -1) set = kDiagramsPageSet;
    RepoTableLock lock(kViewTable, 0);
    if (lock.failed()) return {};
    std::string name;
    bool found = false;
    WalkLiveRecords(kViewTable, [&](const uint8_t* record) {
        char digits[5] = {};
        std::memcpy(digits, record, 4);
        // The extra byte of `digits` ends the four-character number for atoi. The first character
        // must be a digit, since atoi would read a blank or other text as 0 and match set 0.
        if (found || digits[0] < '0' || digits[0] > '9' || std::atoi(digits) != set) return;
        char text[37] = {};
        std::memcpy(text, record + 4, 36);
        name = text;
        found = true;
    });
    return name;
}

// The buffer must hold at least the smaller of `maximum` and 400 bytes, as the result may be
// longer than the codes it replaces. With maximum 10 and page 12, "Page &P of" becomes "Page 12
// o": nine characters and the terminator.
void ExpandPageFields(char* text, int32_t page, int32_t maximum) {
    if (!text || maximum <= 0) return;
    const auto limit = static_cast<size_t>(std::min(maximum, kPageTextRoom));
    std::string out;
    for (const char* p = text; *p != '\0' && out.size() < limit;) {
        // A lone "&" at the very end has no letter behind it and is copied as a character.
        if (*p != '&' || p[1] == '\0') {
            out += *p++;
            continue;
        }
        std::string inserted;
        switch (p[1]) {
        case 'D': inserted = CurrentProcessName(); break;
        case 'O': inserted = OrganisationName(); break;
        case 'P': inserted = std::to_string(page); break;
        case 'T': inserted = GetActiveTableName(); break;
        case 'V': inserted = GetActiveViewName(); break;
        case 'd': inserted = TodayText(false); break;
        case 't': inserted = TodayText(true); break;
        // Alignment codes pass through here untouched for PaintPageTextLines. Both characters are
        // consumed, so "&&P" stays as it is and its P does not become a page number.
        default: inserted = std::string(p, 2); break;
        }
        p += 2;
        if (out.size() + inserted.size() > limit) {
            out += inserted.substr(0, limit - out.size());
            break;
        }
        // Inserted text is not scanned again, so a field code inside a process name is not
        // expanded.
        out += inserted;
    }
    if (out.size() > limit - 1) out.resize(limit - 1);
    // Written only now because the loop still reads from `text`. The limit is at least 1, so the
    // resize above cannot go below zero.
    std::memcpy(text, out.c_str(), out.size() + 1);
}

void PaintPageTextLines(HDC dc, const char* text, PageTextAnchors anchors, bool indentByW, int32_t y,
                        const int32_t* fonts, int32_t fontCount, const RECT* clip) {
    if (!text || fontCount <= 0) return;
    // The saved state brings back the clip region, background mode and text alignment at the end.
    const int saved = SaveDC(dc);
    if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    SetBkMode(dc, TRANSPARENT);
    int32_t line = 0;
    auto font = std::make_unique<LineFontInUse>(dc, fonts[0]);
    // Measured in the first line's font and used for every line; the centre and right anchors do
    // not move.
    if (indentByW) anchors.left += SampleWidth(dc, "W");
    int32_t x = anchors.left;
    UINT align = TA_LEFT;
    std::string pending;
    // Draws the characters collected since the last code or break with the alignment in force, so
    // it must run before `align`, `x`, `y` or the font changes.
    auto flush = [&] {
        if (pending.empty()) return;
        SetTextAlign(dc, align | TA_TOP);
        TextOutA(dc, x, y, pending.data(), static_cast<int>(pending.size()));
        pending.clear();
    };
    for (const char* p = text; *p != '\0';) {
        if (p[0] == '&' && (p[1] == 'L' || p[1] == 'C' || p[1] == 'R')) {
            flush();
            align = p[1] == 'L' ? TA_LEFT : p[1] == 'C' ? TA_CENTER : TA_RIGHT;
            x = p[1] == 'L' ? anchors.left : p[1] == 'C' ? anchors.centre : anchors.right;
            p += 2;
            continue;
        }
        // Alignment and x carry over to the next line: "&RDate\r\nTime" draws both words ending at
        // the right anchor.
        if (*p == '\r' || *p == '\n') {
            flush();
            if (fontCount <= 1) break;
            // The step is taken while the finished line's font is still selected, so that font
            // sets the distance.
            y += SampleHeight(dc, "HH");
            // The old font must be released before the next is made. Otherwise the new object
            // would remember the old line's font as the one to restore, and that font would
            // already be deleted.
            font.reset();
            line = std::min(line + 1, fontCount - 1);
            font = std::make_unique<LineFontInUse>(dc, fonts[line]);
            p += (p[0] == '\r' && p[1] == '\n') ? 2 : 1;
            continue;
        }
        pending += *p++;
    }
    flush();
    font.reset();
    RestoreDC(dc, saved);
}

void PaintHeaderLines(HDC dc, const char* text) {
    const int32_t mode = PrintMode();
    const PageSettings& s = PageSettingsOf(mode);
    // With a top margin of 100 and scale 4 the header starts at 26.
    const int32_t y = Div(s.topMargin, s.scale) + 1;
    PaintPageTextLines(dc, text, BandAnchors(s, mode, false), true, y, s.headerFonts, 3, nullptr);
}

void PaintLegendLines(HDC dc, const char* text) {
    const int32_t mode = PrintMode();
    const PageSettings& s = PageSettingsOf(mode);
    // This value stands for mode 3. With an area bottom of 2000 and scale 4 it is 500, while modes
    // other than 2 and 3 add 5 before dividing and get 501; mode 2 uses the legend band instead.
    int32_t y = s.pageArea.bottom / (s.scale > 0 ? s.scale : 1);
    if (mode == 2) y = s.legendBand.top / (s.scale > 0 ? s.scale : 1) + 1;
    else if (mode != 3) y = (s.pageArea.bottom + 5) / (s.scale > 0 ? s.scale : 1);
    PaintPageTextLines(dc, text, BandAnchors(s, mode, true), true, y, s.legendFonts, 3, nullptr);
}

void PaintFooterLine(HDC dc, const char* text) {
    const int32_t mode = PrintMode();
    const PageSettings& s = PageSettingsOf(mode);
    int32_t h = 0;
    {
        LOGFONTA font{};
        // The font is selected only to measure the line; the block ends before PaintPageTextLines
        // selects its own.
        LineFontInUse in(dc, s.footerFont);
        if (ReadFontRecord(s.footerFont, &font)) {
            h = SampleHeight(dc, "HALLO");
        } else {
            TEXTMETRICA metrics{};
            GetTextMetricsA(dc, &metrics);
            h = metrics.tmHeight + metrics.tmExternalLeading;
        }
    }
    // Counts up from the bottom margin by the line height and a small gap. With page height 3000,
    // margin 200, scale 4 and h 20, y is 678 in modes 2 and 3 and 676 otherwise.
    const int32_t y = Div(s.pageHeight - s.bottomMargin, s.scale) - h - (mode == 2 || mode == 3 ? 2 : 4);
    PaintPageTextLines(dc, text, BandAnchors(s, mode, false), true, y, &s.footerFont, 1, nullptr);
}
