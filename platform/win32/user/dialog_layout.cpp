// The layout of a dialog template in dialog units: the style completion of the items and the
// automatic placement of those without a position (the rules are listed with DialogTemplate in
// dialog.h). Captions are measured in the font the controls show them in, as the toolkit reports
// it; without the toolkit a character is taken as 4 units wide. A text line is 8 units high.
#include "user/dialog_internal.h"

#include "user/window_internal.h"

#include <algorithm>
#include <strings.h>

namespace win32 {

namespace {

// These distances are in dialog units, as is everything in this file; pixels appear only in what
// the toolkit measures. kLongTextWidth caps the width a text may ask for, beyond which it wraps.
constexpr int kMargin = 7;
constexpr int kGap = 4;
constexpr int kLineHeight = 8;
constexpr int kGroupTitle = 11;
constexpr int kGroupIndent = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kLongTextWidth = 200;

enum class Shape { GroupBox, PushButton, Label, Picture, Field, TallField, Check, Other, GroupEnd };

bool isClass(const DialogItem& item, const char* name) { return item.kind && strcasecmp(item.kind, name) == 0; }

bool isRadioItem(const DialogItem& item) {
    DWORD kind = item.style & BS_TYPEMASK;
    return isClass(item, "Button") && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

// Sorts an item into the shape that decides its row, default size and added styles. An item
// without a kind ends a group.
Shape shapeOf(const DialogItem& item) {
    if (!item.kind) return Shape::GroupEnd;
    DWORD style = item.style;
    if (isClass(item, "Button")) {
        switch (style & BS_TYPEMASK) {
        case BS_GROUPBOX: return Shape::GroupBox;
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: return Shape::PushButton;
        case BS_OWNERDRAW:
        // Owner-drawn buttons count as Other, so they stay in the flow instead of joining the
        // button row at the bottom and get no automatic tab stop.
        case BS_USERBUTTON: return Shape::Other;
        default: return Shape::Check;
        }
    }
    if (isClass(item, "Static")) {
        switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: return Shape::Label;
        case SS_ICON:
        case SS_BITMAP: return Shape::Picture;
        default: return Shape::Other;
        }
    }
    if (isClass(item, "Edit")) return (style & ES_MULTILINE) ? Shape::TallField : Shape::Field;
    // The low two bits hold the combo box type. The simple type shows its list all the time and
    // needs a tall field; the drop-down types need one line.
    if (isClass(item, "ComboBox")) return (style & 0x3) == CBS_SIMPLE ? Shape::TallField : Shape::Field;
    if (isClass(item, "ListBox")) return Shape::TallField;
    if (isClass(item, "ScrollBar")) return (style & SBS_VERT) ? Shape::Other : Shape::Field;
    return Shape::Other;
}

// The x coordinate alone decides; y is then used as it stands.
bool placedExplicitly(const DialogItem& item) { return item.kind && item.x >= 0; }

// Adds the styles a template may leave out. With exactStyle only WS_CHILD is added, so such an
// item must bring its own WS_VISIBLE, tab stop and border.
DWORD completeStyle(const DialogTemplate& t, size_t i) {
    const DialogItem& item = t.items[i];
    DWORD style = item.style | WS_CHILD;
    if (item.exactStyle) return style;
    if (!item.hidden) style |= WS_VISIBLE;
    const DialogItem* previous = nullptr;
    // Looks back past group ends, which create no window and so cannot separate two radio buttons.
    for (size_t j = i; j-- > 0;)
        if (t.items[j].kind) {
            previous = &t.items[j];
            break;
        }
    bool prevRadio = previous && isRadioItem(*previous);
    Shape shape = shapeOf(item);
    if (isRadioItem(item)) {
        // The first radio button of a run opens a group and takes the tab stop, and the control
        // after the run opens the next group. For radio A, radio B and edit C, A gets both styles,
        // B neither and C gets WS_GROUP, so arrow keys stay between A and B.
        if (!prevRadio) style |= WS_GROUP | WS_TABSTOP;
    } else if (prevRadio) {
        style |= WS_GROUP;
    }
    switch (shape) {
    case Shape::PushButton:
    case Shape::Check:
        if (!isRadioItem(item)) style |= WS_TABSTOP;
        break;
    case Shape::Label: style |= WS_GROUP; break;
    default: break;
    }
    if (isClass(item, "Edit")) style |= WS_TABSTOP | WS_BORDER;
    if (isClass(item, "ListBox")) style |= WS_TABSTOP | WS_BORDER | LBS_NOTIFY;
    if (isClass(item, "ComboBox") || isClass(item, "ScrollBar")) style |= WS_TABSTOP;
    return style;
}

// A caption as it is shown: '&' prefixes dropped ("&&" shows one '&').
std::string shownText(const char* caption) {
    std::string out;
    if (!caption) return out;
    for (const char* p = caption; *p; ++p) {
        if (*p == '\r') continue;
        // "&File" becomes "File" and "A && B" becomes "A & B". A single '&' at the very end is
        // dropped, as p[1] is then the terminator.
        if (*p == '&') {
            if (p[1] == '&') ++p;
            else continue;
        }
        out += *p;
    }
    return out;
}

// The width of a shown text in dialog units (its widest line): measured in the font by the toolkit,
// rounded up and a unit to spare so that the pixels of the rounded control still hold it; 4 units
// a character without the toolkit.
int measuredUnits(const std::string& text, HFONT font) {
    // Returned early so that an empty text does not get the spare unit.
    if (text.empty()) return 0;
    SIZE size{};
    // A text 50 pixels wide gives (200 + 6) / 7 = 29, plus 1, so 30 units.
    if (Presentation* p = CurrentPresentation(); p && p->measureControlText(font, text, &size))
        return (static_cast<int>(size.cx) * 4 + kDialogBaseX - 1) / kDialogBaseX + 1;
    int widest = 0, line = 0;
    for (char c : text) {
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
        } else {
            line += 4;
        }
    }
    // The last line has no line break after it, so it is compared here: "Yes\nCancel" gives 12 and
    // 24, and 24 wins.
    return std::max(widest, line);
}

int tallFieldHeight(const DialogItem& item) {
    if (item.cy > 0) return item.cy;
    return isClass(item, "Edit") ? 40 : 64;
}

int fieldHeight(const DialogItem& item) {
    // A drop-down combo box's template height is its dropped height; the field itself is one line.
    if (isClass(item, "ComboBox")) return 12;
    if (isClass(item, "ScrollBar")) return item.cy > 0 ? item.cy : 10;
    return item.cy > 0 ? item.cy : 12;
}

// Size of a control with no layout rule of its own: the template's size where given, else a
// default. An etched or plain static without a width spans what is available.
SIZE otherSize(const DialogItem& item, int available) {
    SIZE s;
    DWORD type = item.style & SS_TYPEMASK;
    if (isClass(item, "ScrollBar")) {  // vertical
        s.cx = item.cx > 0 ? item.cx : 10;
        s.cy = item.cy > 0 ? item.cy : 40;
    } else if (isClass(item, "Static") && type == SS_ETCHEDHORZ) {
        s.cx = item.cx > 0 ? item.cx : available;
        s.cy = item.cy > 0 ? item.cy : 2;
    } else if (isClass(item, "Static") && type == SS_ETCHEDVERT) {
        s.cx = item.cx > 0 ? item.cx : 2;
        s.cy = item.cy > 0 ? item.cy : 20;
    } else if (isClass(item, "Static")) {
        s.cx = item.cx > 0 ? item.cx : available;
        s.cy = item.cy > 0 ? item.cy : 20;
    } else {
        s.cx = item.cx > 0 ? item.cx : kButtonWidth;
        s.cy = item.cy > 0 ? item.cy : kButtonHeight;
    }
    // A default width is cut to the room there is, but a width from the template may exceed it:
    // with 30 available, the default 50 becomes 30 while a given 80 stays 80.
    s.cx = std::min<LONG>(s.cx, std::max(available, static_cast<int>(item.cx)));
    return s;
}

enum class Arrangement { Single, SideBySide, Stacked, PictureText };
// One step of the flow from top to bottom. first and second are template indexes; second counts
// only in the paired arrangements, and for GroupStart first is the group box. GroupEnd uses
// neither.
struct LayoutEntry {
    enum Kind { Row, GroupStart, GroupEnd } kind = Row;
    Arrangement arrangement = Arrangement::Single;
    size_t first = 0;
    size_t second = 0;
};

// Works in three passes that must run in this order: collect sorts the items into explicit ones,
// flow entries and buttons, measure derives the label column and content width from them, and
// place turns these into rectangles. The passes add to the member lists, so an object serves for
// one run. It keeps a reference to the template and a pointer to the state, which must outlive it.
class Layouter {
public:
    Layouter(const DialogTemplate& t, const DialogLayoutState* state)
        : t_(t), state_(state), rects_(t.count), made_(t.count, false) {}

    DialogLayout run() {
        collect();
        measure();
        place();
        DialogLayout out;
        out.cx = width_;
        out.cy = height_;
        // Whatever order the rectangles were set in, the controls leave in template order, which
        // becomes their creation order and so their tab order.
        for (size_t i = 0; i < t_.count; ++i) {
            if (!made_[i]) continue;
            out.controls.push_back({i, rects_[i], completeStyle(t_, i)});
        }
        return out;
    }

private:
    const DialogItem& item(size_t i) const { return t_.items[i]; }

    // What the control shows: its text once the dialog set it up, else the template's caption.
    std::string shown(size_t i) const {
        if (state_ && i < state_->texts.size() && state_->texts[i]) return *state_->texts[i];
        return shownText(item(i).caption);
    }
    HFONT fontOf(size_t i) const { return state_ && i < state_->fonts.size() ? state_->fonts[i] : 0; }
    // The state, when there is one, overrides the template's flag, so a control shown during
    // WM_INITDIALOG gets its room in the second layout.
    bool hidden(size_t i) const {
        if (state_ && i < state_->hidden.size()) return state_->hidden[i];
        return item(i).hidden;
    }
    // The template gave no caption: the text comes at run time.
    bool captionLater(size_t i) const { return !item(i).caption || !*item(i).caption; }

    int units(size_t i) const { return measuredUnits(shown(i), fontOf(i)); }

    // The lines a text takes when wrapped at word breaks within `width` units.
    int lines(size_t i, int width) const {
        const std::string text = shown(i);
        if (text.empty()) return 1;
        const HFONT font = fontOf(i);
        // Measured as a difference because a space by itself may not be measured like one between
        // letters, and the spare unit in both results cancels out. Without the toolkit it is 12 -
        // 8 = 4.
        const int space = std::max(1, measuredUnits("x x", font) - measuredUnits("xx", font));
        int count = 0;
        size_t begin = 0;
        for (;;) {
            const size_t end = std::min(text.find('\n', begin), text.size());
            const std::string paragraph = text.substr(begin, end - begin);
            int line = 0, inParagraph = 1;
            size_t at = 0;
            while (at <= paragraph.size()) {
                size_t next = std::min(paragraph.find(' ', at), paragraph.size());
                const int word = measuredUnits(paragraph.substr(at, next - at), font);
                // With a width of 40, a space of 4 and words of 16, 20 and 12, the first two fill
                // exactly 40 and stay together; the third starts a second line.
                if (line > 0 && line + space + word > width) {
                    ++inParagraph;
                    line = word;
                } else {
                    line += (line > 0 ? space : 0) + word;
                }
                // A word longer than the row is broken within it.
                while (line > width && width > 0) {
                    ++inParagraph;
                    // A word of 95 in a width of 40 leaves 55, then 15, adding two lines. The test
                    // for a positive width keeps this loop from running forever.
                    line -= width;
                }
                // When no space is left, next is the paragraph's size and this steps past it,
                // ending the loop. An empty paragraph still gets one pass and counts as a line.
                at = next + 1;
            }
            count += inParagraph;
            if (end >= text.size()) break;
            begin = end + 1;
        }
        return count;
    }

    // The caption gets 12 units of padding but the button is at least 50 wide: a caption of 30
    // gives 50, one of 60 gives 72.
    int buttonWidth(size_t i) const { return item(i).cx > 0 ? item(i).cx : std::max(kButtonWidth, units(i) + 12); }

    // Splits the template into the lists the later passes use. Pairing looks at the template's
    // captions and positions, never at the dialog's present state, so the first and second layouts
    // of a dialog form the same rows.
    void collect() {
        bool inGroup = false;
        for (size_t i = 0; i < t_.count; ++i) {
            const DialogItem& it = item(i);
            Shape shape = shapeOf(it);
            if (placedExplicitly(it)) {
                SIZE s = shape == Shape::PushButton ? SIZE{buttonWidth(i), it.cy > 0 ? it.cy : kButtonHeight}
                                                    : explicitSize(i, shape);
                SetRect(&rects_[i], it.x, it.y, it.x + s.cx, it.y + s.cy);
                made_[i] = true;
                // An explicitly placed item takes no part in the flow. An explicitly placed group
                // box therefore opens no group, and the items after it are not indented.
                explicit_.push_back(i);
                continue;
            }
            if (shape == Shape::GroupEnd) {
                if (inGroup) entries_.push_back({LayoutEntry::GroupEnd});
                inGroup = false;
                continue;
            }
            made_[i] = true;
            if (shape == Shape::PushButton) {
                // Push buttons without a position are gathered for the bottom rows even when they
                // stand inside a group.
                buttons_.push_back(i);
                continue;
            }
            if (shape == Shape::GroupBox) {
                // Groups do not nest: a new box closes the one that is open.
                if (inGroup) entries_.push_back({LayoutEntry::GroupEnd});
                entries_.push_back({LayoutEntry::GroupStart, Arrangement::Single, i});
                inGroup = true;
                continue;
            }
            size_t j = i + 1;
            // A partner must create a control and have no position of its own. Otherwise next
            // becomes GroupEnd, which matches none of the pairs below.
            bool nextFree = j < t_.count && item(j).kind && !placedExplicitly(item(j));
            Shape next = nextFree ? shapeOf(item(j)) : Shape::GroupEnd;
            // A text whose value is set at run time (a text without caption) stands beside its label.
            bool valueNext = next == Shape::Label && !captionLater(i) && captionLater(j);
            if (shape == Shape::Label && (next == Shape::Field || next == Shape::TallField || valueNext)) {
                Arrangement pair = next == Shape::TallField ? Arrangement::Stacked : Arrangement::SideBySide;
                entries_.push_back({LayoutEntry::Row, pair, i, j});
                made_[j] = true;
                // The partner is used up by this row, so the loop must step over it; otherwise it
                // would get a second row.
                ++i;
            } else if (shape == Shape::Picture && next == Shape::Label) {
                entries_.push_back({LayoutEntry::Row, Arrangement::PictureText, i, j});
                made_[j] = true;
                ++i;
            } else {
                entries_.push_back({LayoutEntry::Row, Arrangement::Single, i});
            }
        }
        // The box gets its rectangle when its end is reached, so a group the template leaves open
        // is closed here.
        if (inGroup) entries_.push_back({LayoutEntry::GroupEnd});
    }

    SIZE explicitSize(size_t i, Shape shape) const {
        const DialogItem& it = item(i);
        switch (shape) {
        case Shape::Field: return SIZE{it.cx > 0 ? it.cx : 100, fieldHeight(it)};
        case Shape::TallField: return SIZE{it.cx > 0 ? it.cx : 140, tallFieldHeight(it)};
        case Shape::Label: return SIZE{it.cx > 0 ? it.cx : units(i), it.cy > 0 ? it.cy : kLineHeight};
        // The 14 units beside the caption are for the box or radio mark; naturalWidth and placeRow
        // add the same.
        case Shape::Check: return SIZE{it.cx > 0 ? it.cx : units(i) + 14, it.cy > 0 ? it.cy : 10};
        case Shape::Picture: return SIZE{it.cx > 0 ? it.cx : 20, it.cy > 0 ? it.cy : 20};
        case Shape::GroupBox: return SIZE{it.cx > 0 ? it.cx : 100, it.cy > 0 ? it.cy : 40};
        default: return otherSize(it, it.cx > 0 ? it.cx : 100);
        }
    }

    // The width the field of a side-by-side row takes: its own, or the value's text, or a field's.
    int pairFieldWidth(const LayoutEntry& e) const {
        const DialogItem& f = item(e.second);
        if (f.cx > 0) return f.cx;
        return shapeOf(f) == Shape::Label ? std::max(units(e.second), 20) : 100;
    }

    // The width a row would like, without the group's indent. Side-by-side rows read labelColumn_,
    // so measure must have set it before calling this.
    int naturalWidth(const LayoutEntry& e) const {
        const DialogItem& a = item(e.first);
        switch (e.arrangement) {
        case Arrangement::SideBySide: return labelColumn_ + kGap + pairFieldWidth(e);
        case Arrangement::Stacked:
            return std::max(units(e.first), item(e.second).cx > 0 ? item(e.second).cx
                                            : isClass(item(e.second), "Edit") ? 180 : 140);
        // 26 is the default picture width of 20 plus the gap of 6 that placeRow leaves before the
        // text.
        case Arrangement::PictureText: return 26 + std::min(units(e.second), kLongTextWidth);
        case Arrangement::Single: break;
        }
        if (a.cx > 0) return a.cx;
        switch (shapeOf(a)) {
        case Shape::Label: return std::min(units(e.first), kLongTextWidth);
        case Shape::Check: return units(e.first) + 14;
        case Shape::Field: return 100;
        case Shape::TallField: return 140;
        case Shape::Picture: return 20;
        default: return kButtonWidth;
        }
    }

    void measure() {
        // All side-by-side rows share one label column, as wide as the widest label plus 2, so
        // their fields line up. Hidden rows count too, which keeps the column steady when rows are
        // hidden.
        for (const LayoutEntry& e : entries_)
            if (e.kind == LayoutEntry::Row && e.arrangement == Arrangement::SideBySide)
                labelColumn_ = std::max(labelColumn_, units(e.first) + 2);
        int natural = 160;
        bool inGroup = false;
        for (const LayoutEntry& e : entries_) {
            if (e.kind == LayoutEntry::GroupStart) {
                inGroup = true;
                natural = std::max(natural, units(e.first) + 2 * kGroupIndent);
            } else if (e.kind == LayoutEntry::GroupEnd) {
                inGroup = false;
            } else {
                // Rows in a group lose the indent on both sides, so a row that wants 150 asks for
                // a content width of 164.
                natural = std::max(natural, naturalWidth(e) + (inGroup ? 2 * kGroupIndent : 0));
            }
        }
        int buttons = 0;
        for (size_t b : buttons_)
            if (!hidden(b)) buttons += buttonWidth(b) + (buttons ? kGap : 0);
        // Three buttons of 50 ask for 158 with their gaps. Past 320 they stop widening the dialog
        // and wrap into more rows.
        natural = std::max(natural, std::min(buttons, 320));
        // A width in the template beats the measured one: 200 leaves 186 between the margins. The
        // minimum of 1 guards against a template narrower than its margins.
        content_ = t_.cx > 0 ? std::max(1, t_.cx - 2 * kMargin) : natural;
    }

    bool rowHidden(const LayoutEntry& e) const {
        if (e.arrangement == Arrangement::Single) return hidden(e.first);
        // A pair closes up only when both halves are hidden; with one still shown, the row keeps
        // its place.
        return hidden(e.first) && hidden(e.second);
    }

    // Sets the rectangles of one row and moves y past it and the gap below. The height is that of
    // the taller part, so the next row cannot overlap it.
    void placeRow(const LayoutEntry& e, int x, int width, int& y) {
        const DialogItem& a = item(e.first);
        int height = 0;
        switch (e.arrangement) {
        case Arrangement::SideBySide: {
            const DialogItem& f = item(e.second);
            int fh = shapeOf(f) == Shape::Label ? (f.cy > 0 ? f.cy : kLineHeight) : fieldHeight(f);
            int fx = x + labelColumn_ + kGap;
            int fw = f.cx > 0 ? f.cx : std::max(10, x + width - fx);
            // Centres the label on its field: a field 12 high puts the label 2 units lower. A
            // field lower than the text leaves the label at the top of the row.
            SetRect(&rects_[e.first], x, y + std::max(0, (fh - kLineHeight) / 2), x + labelColumn_,
                    y + std::max(0, (fh - kLineHeight) / 2) + kLineHeight);
            SetRect(&rects_[e.second], fx, y, fx + fw, y + fh);
            height = std::max(kLineHeight, fh);
            break;
        }
        case Arrangement::Stacked: {
            const DialogItem& f = item(e.second);
            int fh = tallFieldHeight(f);
            int fw = f.cx > 0 ? f.cx : width;
            SetRect(&rects_[e.first], x, y, x + width, y + kLineHeight);
            SetRect(&rects_[e.second], x, y + kLineHeight + 2, x + fw, y + kLineHeight + 2 + fh);
            height = kLineHeight + 2 + fh;
            break;
        }
        case Arrangement::PictureText: {
            const DialogItem& text = item(e.second);
            int pw = a.cx > 0 ? a.cx : 20, ph = a.cy > 0 ? a.cy : 20;
            int tx = x + pw + 6, tw = std::max(10, x + width - tx);
            // The text height depends on the width left beside the picture, so tw must be known
            // first. Three lines make 24, more than the default picture's 20, and set the row's
            // height.
            int th = text.cy > 0 ? text.cy : kLineHeight * lines(e.second, tw);
            SetRect(&rects_[e.first], x, y, x + pw, y + ph);
            SetRect(&rects_[e.second], tx, y, tx + tw, y + th);
            height = std::max(ph, th);
            break;
        }
        case Arrangement::Single: {
            SIZE s;
            switch (shapeOf(a)) {
            case Shape::Label:
                s.cx = a.cx > 0 ? a.cx : width;
                // Wraps to the width just chosen, so a narrow width in the template gives a taller
                // label.
                s.cy = a.cy > 0 ? a.cy : kLineHeight * lines(e.first, static_cast<int>(s.cx));
                break;
            case Shape::Check:
                // A box whose caption is set at run time gets the whole row for it.
                s.cx = a.cx > 0 ? a.cx : !captionLater(e.first) ? std::min(width, units(e.first) + 14) : width;
                s.cy = a.cy > 0 ? a.cy : 10;
                break;
            case Shape::Field:
                s.cx = a.cx > 0 ? a.cx : width;
                s.cy = fieldHeight(a);
                break;
            case Shape::TallField:
                s.cx = a.cx > 0 ? a.cx : width;
                s.cy = tallFieldHeight(a);
                break;
            case Shape::Picture:
                s.cx = a.cx > 0 ? a.cx : 20;
                s.cy = a.cy > 0 ? a.cy : 20;
                break;
            default: s = otherSize(a, width); break;
            }
            SetRect(&rects_[e.first], x, y, x + s.cx, y + s.cy);
            height = s.cy;
            break;
        }
        }
        y += height + kGap;
    }

    void place() {
        int y = kMargin;
        int x = kMargin, width = content_;
        int groupTop = 0;
        size_t box = 0;
        bool groupHasRows = false;
        for (const LayoutEntry& e : entries_) {
            if (e.kind == LayoutEntry::GroupStart) {
                // The box is remembered here and gets its rectangle at the group's end, when its
                // bottom is known.
                box = e.first;
                groupTop = y;
                groupHasRows = false;
                y += kGroupTitle;
                x = kMargin + kGroupIndent;
                width = content_ - 2 * kGroupIndent;
            } else if (e.kind == LayoutEntry::GroupEnd) {
                // y already includes the gap after the last row. A group at 7 with one row of 12
                // has rows from 18, y at 34 afterwards and its bottom at 36. An empty group ends
                // at 7 + 11 + 4 = 22.
                int bottom = groupHasRows ? y + 2 : groupTop + kGroupTitle + kGap;
                SetRect(&rects_[box], kMargin, groupTop, kMargin + content_, bottom);
                // A hidden group with nothing shown in it takes no room.
                y = hidden(box) && !groupHasRows ? groupTop : bottom + kGap;
                x = kMargin;
                width = content_;
            } else {
                // A control hidden from the start takes no room: the rows after it close up.
                const int top = y;
                // A hidden row is placed as well, so its controls have a usable rectangle if they
                // are shown later; afterwards y goes back to where the row began.
                placeRow(e, x, width, y);
                if (rowHidden(e))
                    y = top;
                else
                    groupHasRows = true;
            }
        }
        int flowEnd = y;
        // The button rows, right-aligned and wrapped to the content width; hidden buttons take no room.
        std::vector<std::vector<size_t>> lines;
        std::vector<size_t> hiddenButtons;
        int lineWidth = 0;
        for (size_t b : buttons_) {
            if (hidden(b)) {
                hiddenButtons.push_back(b);
                continue;
            }
            int w = buttonWidth(b);
            // With a content width of 160, three buttons of 50 take 158 and a fourth would need
            // 212, so it starts a new row. A button wider than the content still gets a row to
            // itself.
            if (lines.empty() || (lineWidth + kGap + w > content_ && !lines.back().empty())) {
                lines.emplace_back();
                lineWidth = 0;
            }
            lineWidth += (lines.back().empty() ? 0 : kGap) + w;
            lines.back().push_back(b);
        }
        // The last row has no gap below it: two rows are 2 * 18 - 4 = 32 high.
        int buttonsHeight = lines.empty() ? 0 : static_cast<int>(lines.size()) * (kButtonHeight + kGap) - kGap;
        int top = flowEnd;
        // A height in the template pushes the buttons down to its bottom margin: 100 with one row
        // puts them at 100 - 7 - 14 = 79. Content that reaches further down wins.
        if (t_.cy > 0 && !lines.empty()) top = std::max(flowEnd, t_.cy - kMargin - buttonsHeight);
        const int firstTop = top;
        for (const auto& line : lines) {
            int total = 0;
            for (size_t b : line) total += buttonWidth(b) + (total ? kGap : 0);
            // Two buttons of 50 take 104, so in a content width of 160 they start at 63 and end at
            // 167, the right edge of the content.
            int bx = kMargin + content_ - total;
            for (size_t b : line) {
                int w = buttonWidth(b);
                int h = item(b).cy > 0 ? item(b).cy : kButtonHeight;
                SetRect(&rects_[b], bx, top, bx + w, top + h);
                bx += w + kGap;
            }
            top += kButtonHeight + kGap;
        }
        for (size_t b : hiddenButtons) {
            int w = buttonWidth(b);
            // Hidden buttons all get the same place, the right end of the first button row, so
            // they have a valid rectangle without taking room from the shown ones.
            SetRect(&rects_[b], kMargin + content_ - w, firstTop, kMargin + content_,
                    firstTop + (item(b).cy > 0 ? item(b).cy : kButtonHeight));
        }
        // The gap after the last row is exchanged for the margin: one row of 12 ends the flow at
        // 23, and 23 - 4 + 7 gives a height of 26.
        int needed = lines.empty() ? (entries_.empty() ? 2 * kMargin : flowEnd - kGap + kMargin) : top - kGap + kMargin;
        width_ = t_.cx > 0 ? t_.cx : content_ + 2 * kMargin;
        // The template's height is a minimum that content may exceed, whereas its width is taken
        // as given; explicitly placed controls can still enlarge both.
        height_ = std::max(t_.cy, needed);
        // A control placed beyond the template's size is still shown: the dialog grows to it.
        for (size_t i : explicit_) {
            width_ = std::max<int>(width_, rects_[i].right + kMargin);
            height_ = std::max<int>(height_, rects_[i].bottom + kMargin);
        }
    }

    const DialogTemplate& t_;
    const DialogLayoutState* state_;
    std::vector<RECT> rects_;
    // Marks the items that become controls; group ends stay false and are left out of the result.
    std::vector<bool> made_;
    std::vector<LayoutEntry> entries_;
    std::vector<size_t> buttons_;
    std::vector<size_t> explicit_;
    int labelColumn_ = 0;
    // The width between the left and right margins, set by measure and used by place for rows,
    // groups and buttons.
    int content_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

DialogLayout ComputeDialogLayout(const DialogTemplate& dialog, const DialogLayoutState* state) {
    // A template that counts items but has no array gives an empty layout of size 0 instead of
    // reading through null.
    if (!dialog.items && dialog.count) return {};
    return Layouter(dialog, state).run();
}

}  // namespace win32

using namespace win32;

// Writes the dialog's own size to out[0] and the controls after it in template order. When max is
// too small the rest is left out, and the return value is the number written, not the number
// needed.
size_t LayoutDialogTemplate(const DialogTemplate& dialog, RECT* out, size_t max) {
    if (!out || max == 0) return 0;
    DialogLayout layout = ComputeDialogLayout(dialog);
    SetRect(&out[0], 0, 0, layout.cx, layout.cy);
    size_t n = 1;
    for (const auto& placed : layout.controls) {
        if (n >= max) break;
        out[n++] = placed.rect;
    }
    return n;
}
