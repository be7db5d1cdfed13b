// DrawText: lines broken at CR/LF (unless DT_SINGLELINE) and between words (DT_WORDBREAK), tabs
// expanded (DT_EXPANDTABS, DT_TABSTOP), '&' prefixes underlined, too-long lines ended with "..."
// (DT_END_ELLIPSIS), horizontal and (single line) vertical alignment, clipping to the rectangle
// unless DT_NOCLIP, and DT_CALCRECT measuring without drawing.
#include "gdi/gdi_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace win32;

namespace {

// A box from a damaged file may span the whole coordinate range: its extent and the positions in it
// are worked out in 64 bits and kept within int.
int ClampedToInt(int64_t value) {
    // The explicit int64_t makes all three arguments one type, so the comparison happens before
    // narrowing: 3,000,000,000 becomes 2147483647.
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Gives a size whichever corner comes first. Widening precedes the subtraction because two LONG
// values can lie 4294967295 apart, which would overflow 32 bits.
int SpanBetween(LONG from, LONG to) {
    const int64_t span = int64_t{to} - from;
    return ClampedToInt(span < 0 ? -span : span);
}

// One output line with its prefixes already removed. The underline index counts within this line's
// own text, not the whole string, and -1 means none.
struct Line {
    std::string text;
    int underline = -1;  // index of the character to underline
};

struct Layout {
    DeviceContext& dc;
    UINT format;
    int tabWidth;  // 0: tabs are not expanded

    // Width in logical units, tabs advancing to the next stop.
    int width(const std::string& s) const {
        // Returning here also keeps a zero tabWidth away from the division below.
        if (!tabWidth || s.find('\t') == std::string::npos) return TextWidth(dc, s);
        int x = 0;
        size_t start = 0;
        for (;;) {
            size_t tab = s.find('\t', start);
            x += TextWidth(dc, std::string_view(s).substr(start, tab == std::string::npos ? s.npos : tab - start));
            if (tab == std::string::npos) return x;
            // Moves on even when x is exactly at a stop: with stops every 64 units, 50 goes to 64
            // and 64 goes to 128.
            x = (x / tabWidth + 1) * tabWidth;
            start = tab + 1;
        }
    }

    // Draws the pieces between tabs one by one, advancing by the same rule as width. The two must
    // stay in step, or centred and right-aligned lines would be placed by a width that differs
    // from what is drawn.
    void draw(int x, int y, const Line& line, const QRect* clip) const {
        if (!tabWidth || line.text.find('\t') == std::string::npos) {
            DrawTextLine(dc, x, y, line.text, clip, line.underline);
            return;
        }
        int pos = 0;
        size_t start = 0;
        for (;;) {
            size_t tab = line.text.find('\t', start);
            std::string seg = line.text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            int u = line.underline - static_cast<int>(start);
            // The underline index is rebased to the piece, and pieces that do not contain it get
            // -1. With underline 6 and a piece starting at 4, character 2 is marked.
            DrawTextLine(dc, x + pos, y, seg, clip, u >= 0 && u < static_cast<int>(seg.size()) ? u : -1);
            pos += TextWidth(dc, seg);
            if (tab == std::string::npos) return;
            pos = (pos / tabWidth + 1) * tabWidth;
            start = tab + 1;
        }
    }
};

// Removes '&' prefixes ("&&" is a plain '&'); the character after the first lone '&' is underlined.
std::string stripPrefixes(const std::string& in, int* underline) {
    std::string out;
    *underline = -1;
    for (size_t i = 0; i < in.size(); ++i) {
        // A '&' at the very end has nothing to mark and is kept as text.
        if (in[i] == '&' && i + 1 < in.size()) {
            // The index is taken from out before the character is appended, so it refers to the
            // cleaned text: "&File" gives "File" with underline 0.
            if (in[i + 1] != '&' && *underline < 0) *underline = static_cast<int>(out.size());
            ++i;
        }
        out += in[i];
    }
    return out;
}

// Paragraphs split at CR, LF or CR LF; `offsets` receives where each starts in `text`.
std::vector<std::string> paragraphs(const std::string& text, std::vector<size_t>* offsets) {
    std::vector<std::string> out;
    size_t start = 0;
    // Running one step past the last character closes the final paragraph. Empty text therefore
    // gives one empty paragraph, and "a\n" gives "a" and an empty one.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            out.push_back(text.substr(start, i - start));
            offsets->push_back(start);
            if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    return out;
}

// Greedy word wrap of one paragraph into lines no wider than `limit` (a lone long word stays whole).
void wrap(const Layout& layout, const std::string& para, size_t offset, int limit, int underline,
          std::vector<Line>* lines) {
    // Cuts a line without its trailing spaces and converts the underline index from whole-text to
    // line position: with offset 10, from 4 and underline 16, character 2 is marked.
    auto push = [&](size_t from, size_t to) {
        while (to > from && para[to - 1] == ' ') --to;
        Line l;
        l.text = para.substr(from, to - from);
        int u = underline - static_cast<int>(offset + from);
        if (underline >= 0 && u >= 0 && u < static_cast<int>(l.text.size())) l.underline = u;
        lines->push_back(l);
    };
    size_t lineStart = 0, i = 0;
    // End of the last word accepted on the current line; npos means the line has no word yet.
    size_t lastFit = std::string::npos;
    while (i < para.size()) {
        size_t wordEnd = i;
        while (wordEnd < para.size() && para[wordEnd] != ' ') ++wordEnd;
        size_t next = wordEnd;
        while (next < para.size() && para[next] == ' ') ++next;
        // Measures from the line start so the spaces between words count. The first word is
        // accepted even when too wide, otherwise the loop would never advance.
        if (layout.width(para.substr(lineStart, wordEnd - lineStart)) <= limit || lastFit == std::string::npos) {
            lastFit = wordEnd;
            i = next;
            continue;
        }
        push(lineStart, lastFit);
        // i still points at the word that did not fit, so it is tested again as the first word of
        // the new line and accepted there.
        lineStart = i;
        lastFit = std::string::npos;
    }
    // Emits the remainder, and also one empty line for an empty paragraph, which preserves blank
    // lines.
    push(lineStart, para.size());
}

void addEllipsis(const Layout& layout, Line& line, int limit) {
    if (layout.width(line.text) <= limit) return;
    std::string body = line.text;
    while (!body.empty() && layout.width(body + "...") > limit) body.pop_back();
    line.text = body + "...";
    // The marked character was cut away, so no underline may land on the dots.
    if (line.underline >= static_cast<int>(body.size())) line.underline = -1;
}

}  // namespace

// Prefixes are stripped first, so underline indexes and paragraph offsets both refer to the
// cleaned text. The lines are then built, shortened if asked, and either measured or drawn.
// Invalid arguments return 0; otherwise the result is a height in logical units.
int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
    DrawCallNote note(hdc, "DrawText");
    if (note.call) {
        if (rect) note.call->args = {rect->left, rect->top, rect->right, rect->bottom};
        if (text) note.call->text = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
        note.call->format = format;
    }
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !rect || (!text && count != 0)) return 0;
    std::string raw = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));

    TEXTMETRICA tm;
    TextMetricsFor(*dc, &tm);
    int tabChars = 8;
    if (format & DT_TABSTOP) {
        tabChars = static_cast<int>((format >> 8) & 0xFF);
        // With DT_TABSTOP these bits are a number, not flags. Left in place, a tab size of 4
        // (0x400) would be taken for DT_CALCRECT.
        format &= ~0xFF00u;  // those bits hold the tab size
        if (!tabChars) tabChars = 8;
    }
    Layout layout{*dc, format, (format & DT_EXPANDTABS) ? tabChars * tm.tmAveCharWidth : 0};

    int underline = -1;
    std::string clean = raw;
    if (!(format & DT_NOPREFIX)) clean = stripPrefixes(raw, &underline);
    // The '&' is still removed; only the underline is dropped.
    if (format & DT_HIDEPREFIX) underline = -1;

    // When the vertical scale is negative, logical y grows upwards, so moving down the page means
    // subtracting.
    int dirY = ScaleY(*dc) < 0 ? -1 : 1;
    int boxWidth = SpanBetween(rect->left, rect->right);
    bool single = (format & DT_SINGLELINE) != 0;
    std::vector<Line> lines;
    if (single) {
        Line l;
        for (char c : clean)
            if (c != '\r' && c != '\n') l.text += c;
        l.underline = underline;
        lines.push_back(l);
    } else {
        std::vector<size_t> offsets;
        std::vector<std::string> paras = paragraphs(clean, &offsets);
        for (size_t i = 0; i < paras.size(); ++i) {
            if (format & DT_WORDBREAK) {
                wrap(layout, paras[i], offsets[i], boxWidth, underline, &lines);
            } else {
                Line l;
                l.text = paras[i];
                int u = underline - static_cast<int>(offsets[i]);
                if (underline >= 0 && u >= 0 && u < static_cast<int>(l.text.size())) l.underline = u;
                lines.push_back(l);
            }
        }
    }
    // Runs before the DT_CALCRECT branch, so measuring reports the shortened widths.
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (Line& l : lines) addEllipsis(layout, l, boxWidth);

    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    // Splitting empty text still yields one line; removing it makes the height 0.
    if (clean.empty()) lines.clear();
    int total = lineHeight * static_cast<int>(lines.size());

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) widest = std::max(widest, layout.width(l.text));
        // Grows from left towards the side where right already was: left 100, right 50 and a
        // widest line of 30 give right = 70.
        rect->right = ClampedToInt(int64_t{rect->left} + (rect->right < rect->left ? -widest : widest));
        rect->bottom = ClampedToInt(int64_t{rect->top} + int64_t{dirY} * total);
        return total;
    }

    int y = rect->top;
    int boxHeight = SpanBetween(rect->top, rect->bottom);
    // A line of height 16 in a box of 40 starts 12 units down. One taller than the box gets a
    // negative offset and sticks out at both ends.
    if (single && (format & DT_VCENTER))
        y = ClampedToInt(int64_t{rect->top} + dirY * ((int64_t{boxHeight} - lineHeight) / 2));
    else if (single && (format & DT_BOTTOM))
        y = ClampedToInt(int64_t{rect->bottom} - int64_t{dirY} * lineHeight);

    QRect clip = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    const QRect* clipPtr = (format & DT_NOCLIP) ? nullptr : &clip;
    // Positions below are worked out for the top-left corner of each line, so the DC's own
    // alignment is set aside and put back after the loop.
    UINT keepAlign = dc->st.align;
    dc->st.align = TA_LEFT | TA_TOP;
    // The box may be given right to left, while boxWidth is always positive, so offsets are
    // counted from the smaller edge.
    int left = std::min(rect->left, rect->right);
    for (size_t i = 0; i < lines.size(); ++i) {
        int w = layout.width(lines[i].text);
        int64_t x = left;
        if (format & DT_CENTER)
            x = left + (int64_t{boxWidth} - w) / 2;
        else if (format & DT_RIGHT)
            x = left + int64_t{boxWidth} - w;
        layout.draw(ClampedToInt(x), ClampedToInt(y + int64_t{dirY} * lineHeight * static_cast<int64_t>(i)), lines[i], clipPtr);
    }
    dc->st.align = keepAlign;
    // For a line centred or set at the bottom, the result is the distance from the rectangle's top
    // to the line's far edge: offset 12 plus height 16 gives 28.
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) return ClampedToInt(int64_t{SpanBetween(rect->top, y)} + lineHeight);
    return total;
}

// Measures piece by piece like Layout::width, but with the caller's tab stops, and packs the width
// into the low word and the text height into the high word.
DWORD GetTabbedTextExtentA(HDC hdc, LPCSTR text, int count, int tabCount, const INT* tabStops) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || (!text && count != 0)) return 0;
    const std::string line = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
    TEXTMETRICA tm;
    TextMetricsFor(*dc, &tm);
    // A single positive stop is a repeating interval; otherwise the default is eight average
    // characters. The minimum of 1 keeps the divisor above zero.
    const int every = tabCount == 1 && tabStops && tabStops[0] > 0 ? tabStops[0] : 8 * std::max<int>(1, tm.tmAveCharWidth);
    int x = 0;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        x += TextWidth(*dc, std::string_view(line).substr(start, tab == std::string::npos ? line.npos : tab - start));
        if (tab == std::string::npos) break;
        int next = (x / every + 1) * every;
        if (tabCount > 1 && tabStops) {
            // Takes the first listed stop beyond x, and past the last one keeps the even spacing.
            // For stops 50 and 120 with an interval of 64, x = 60 goes to 120 and x = 130 goes to
            // 192.
            for (int i = 0; i < tabCount; ++i)
                if (tabStops[i] > x) {
                    next = tabStops[i];
                    break;
                }
        }
        x = next;
        start = tab + 1;
    }
    // Each half keeps only 16 bits, so a width of 70000 comes back as 4464.
    return static_cast<DWORD>((x & 0xFFFF) | (static_cast<DWORD>(tm.tmHeight & 0xFFFF) << 16));
}
