// The kit's objects: their stored data, properties and drawing at design and run time.
#include "platform/formkit/form_objects.h"

#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/device_range.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// "FKVM": the signature of a version mark.
constexpr DWORD kVersionSignature = 0x4D564B46;
constexpr DWORD kNoString = 0;

// Farther out than any place is drawn: a corner beyond it comes from a damaged file, and the objects'
// drawing, which adds and subtracts corners, is never given one.
bool Drawable(int coordinate) { return coordinate >= -kMostDeviceCoordinate && coordinate <= kMostDeviceCoordinate; }

// Stores the sides as four ints in the order left, top, right, bottom. On loading they go into
// locals first, so a coordinate out of range leaves the caller's rectangle alone and marks the
// archive as failed.
void SerializeRect(CArchive& ar, RECT& rect) {
    if (ar.IsStoring()) {
        ar << static_cast<int>(rect.left) << static_cast<int>(rect.top) << static_cast<int>(rect.right)
           << static_cast<int>(rect.bottom);
    } else {
        int l = 0, t = 0, r = 0, b = 0;
        ar >> l >> t >> r >> b;
        if (!Drawable(l) || !Drawable(t) || !Drawable(r) || !Drawable(b)) {
            ar.Fail(CArchiveException::badIndex);
            return;
        }
        rect = RECT{l, t, r, b};
    }
}

}  // namespace

// ---- Version marks, fonts, pictures ---------------------------------------------------------------

void CVersionInfo::Mark(CArchive& ar, WORD version) { ar << kVersionSignature << version; }

BOOL CVersionInfo::IsMark(CArchive& ar) {
    BYTE next[6] = {};
    // Peeking leaves the archive where it is, so when there is no mark the caller can still read
    // the same bytes as something else. Only a match is consumed, and its version kept.
    if (ar.Peek(next, 6) < 6) return FALSE;
    DWORD signature = 0;
    std::memcpy(&signature, next, 4);
    if (signature != kVersionSignature) return FALSE;
    DWORD skipped = 0;
    ar >> skipped >> version_;
    return TRUE;
}

// Works like IsMark for a single four-byte value: it is consumed if it matches and stays unread if
// not, or if fewer than 4 bytes are left.
BOOL CVersionInfo::Probe(CArchive& ar, DWORD value) {
    BYTE next[4] = {};
    if (ar.Peek(next, 4) < 4) return FALSE;
    DWORD found = 0;
    std::memcpy(&found, next, 4);
    if (found != value) return FALSE;
    ar >> found;
    return TRUE;
}

void CExtLF::Serialize(CArchive& ar) {
    BYTE bytes[LOGFONT_BYTES] = {};
    if (ar.IsStoring()) {
        // The font goes through a byte form of fixed size, so the file does not depend on how the
        // structure lies in memory.
        LogFontToBytes(lf, bytes);
        ar.Write(bytes, sizeof bytes);
        ar << static_cast<DWORD>(colour);
    } else {
        ar.Read(bytes, sizeof bytes);
        lf = LogFontFromBytes(bytes);
        // A name from the file may fill the whole field; the last character is forced to zero so
        // that it always ends.
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        DWORD c = 0;
        ar >> c;
        colour = c;
    }
}

void CExtDib::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kind;
        ar << fileName;
        ar << static_cast<DWORD>(bytes.size());
        if (!bytes.empty()) ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        return;
    }
    DWORD size = 0;
    ar >> kind >> fileName >> size;
    // The size is checked against what the file still holds, so a damaged count cannot ask for more.
    const ULONGLONG position = ar.GetPosition();
    const ULONGLONG length = ar.GetFile() ? ar.GetFile()->GetLength() : 0;
    // The position is compared first because the subtraction is unsigned and would wrap. At
    // position 90 of 100 a size of 10 passes and 11 fails.
    if (position > length || size > length - position) {
        ar.Fail(CArchiveException::endOfFile);
        return;
    }
    bytes.resize(size);
    if (size) ar.Read(bytes.data(), size);
}

HBITMAP CExtDib::MakeBitmap() const {
    // Only a picture of kind 3 with a file name gives a bitmap, at the size the file has.
    // Otherwise, or if loading fails, the result is null. The caller owns the bitmap and has to
    // delete it.
    if (kind == 3 && !fileName.IsEmpty())
        return static_cast<HBITMAP>(LoadImageA(0, fileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    return 0;
}

void CPropBitmap::SetText(const CString& text) {
    value.fileName = text;
    // The text is a file name: empty text means no picture, any other makes kind 3. Bytes held so
    // far belong to the former picture and are dropped.
    value.kind = text.IsEmpty() ? 0 : 3;
    value.bytes.clear();
    // A property tied to an object's picture writes the new value through at once.
    if (bound_) *bound_ = value;
}

// ---- Group information ----------------------------------------------------------------------------

IMPLEMENT_SERIAL(CGroupInfo, CObject, 0)

void CGroupInfo::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << static_cast<int>(group) << static_cast<int>(layer);
    else {
        // The archive holds ints, so the values pass through locals of that type in both
        // directions.
        int g = 0, l = 0;
        ar >> g >> l;
        group = g;
        layer = l;
    }
}

void CGroupInfo::Assign(const CGroupInfo& other) {
    group = other.group;
    layer = other.layer;
}

// Adds no properties; CHyperOb::GetPropList still calls it for each object after adding its own.
void CGroupInfo::GetPropList(CPropList&) {}

// ---- Objects --------------------------------------------------------------------------------------

LOGFONTA KitDefaultFont() {
    LOGFONTA lf{};
    lf.lfHeight = 14;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    return lf;
}

// These macros give the classes run-time type information only. A class that the archive must
// create while loading needs IMPLEMENT_SERIAL, as CGroupInfo has.
IMPLEMENT_DYNAMIC(CHyperOb, CObject)
IMPLEMENT_DYNAMIC(CHyperDrawOb, CHyperOb)
IMPLEMENT_DYNAMIC(CLineOb, CHyperOb)
IMPLEMENT_DYNAMIC(CPolyLineOb, CHyperOb)
IMPLEMENT_DYNAMIC(CBorderOb, CHyperOb)
IMPLEMENT_DYNAMIC(CArcOb, CHyperOb)
IMPLEMENT_DYNAMIC(CCircleOb, CHyperOb)
IMPLEMENT_DYNAMIC(CTextOb, CHyperOb)
IMPLEMENT_DYNAMIC(CRectOb, CHyperOb)
IMPLEMENT_DYNAMIC(CBitmapOb, CHyperOb)
IMPLEMENT_DYNAMIC(CBtnRteOb, CHyperOb)
IMPLEMENT_DYNAMIC(CCheckOb, CHyperOb)
IMPLEMENT_DYNAMIC(CRadioOb, CHyperOb)
IMPLEMENT_DYNAMIC(CComboOb, CHyperOb)
IMPLEMENT_DYNAMIC(CListBoxOb, CHyperOb)
IMPLEMENT_DYNAMIC(CEditCtrlL0, CHyperOb)
IMPLEMENT_DYNAMIC(CMLEditOb, CHyperOb)
IMPLEMENT_DYNAMIC(CSliderOb, CHyperOb)
IMPLEMENT_DYNAMIC(CSpinnerOb, CHyperOb)
IMPLEMENT_DYNAMIC(CGenericOcx, CHyperOb)

CHyperOb::CHyperOb() : m_font(KitDefaultFont()) {}

CHyperOb::~CHyperOb() {
    // The live window and its font are released first; the group information belongs to this
    // object alone.
    EndLiveWindow();
    delete groupInfo_;
}

void CHyperOb::OnToolEvent(int event) {
    // Event 0 activates the object and any other event deactivates it; event 1 also removes the
    // live window.
    activated_ = event == 0;
    if (event == 1) EndLiveWindow();
}

// ---- Run mode -------------------------------------------------------------------------------------

namespace {

// The lines of a list's or combo box's text: its items.
std::vector<std::string> ItemLines(const CString& text) {
    std::vector<std::string> items;
    std::string line;
    for (const char* c = text; *c; ++c) {
        // Carriage returns are dropped, so both kinds of line ending work: "a\r\nb\n" gives a and
        // b. An empty line in the middle becomes an empty item, while a closing line break adds
        // none.
        if (*c == '\r') continue;
        if (*c == '\n') {
            items.push_back(line);
            line.clear();
            continue;
        }
        line += *c;
    }
    if (!line.empty()) items.push_back(line);
    return items;
}

bool SameName(const CString& name, const char* wanted) { return name.CompareNoCase(wanted) == 0; }

}  // namespace

// Creates the real Windows control for an object that has one and carries its text, font and state
// over. Shapes that are only drawn, and the ocx shape, return FALSE and get no window.
BOOL CHyperOb::MakeLiveWindow(HWND view, UINT id) {
    // A second call keeps the existing window along with what the user has entered.
    if (live_) return TRUE;
    const char* cls = nullptr;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    switch (Shape()) {
    case ObShape::button: cls = "Button"; style |= BS_PUSHBUTTON; break;
    case ObShape::check: cls = "Button"; style |= BS_AUTOCHECKBOX; break;
    case ObShape::radio: cls = "Button"; style |= BS_AUTORADIOBUTTON; break;
    case ObShape::edit: cls = "Edit"; style |= WS_BORDER | ES_AUTOHSCROLL; break;
    case ObShape::mledit: cls = "Edit"; style |= WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL; break;
    case ObShape::combo: cls = "ComboBox"; style |= CBS_DROPDOWN | WS_VSCROLL; break;
    case ObShape::listbox: cls = "ListBox"; style |= WS_BORDER | LBS_NOTIFY | WS_VSCROLL; break;
    case ObShape::slider: cls = TRACKBAR_CLASSA; break;
    case ObShape::spinner: cls = UPDOWN_CLASSA; break;
    default: return FALSE;
    }
    const RECT r = rect_;
    // For these two the text is the list of items and not a caption, so the window starts empty
    // and is filled below.
    const bool lists = Shape() == ObShape::combo || Shape() == ObShape::listbox;
    live_ = CreateWindowExA(0, cls, lists ? "" : static_cast<const char*>(m_text), style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, view, static_cast<HMENU>(id), 0, nullptr);
    if (!live_) return FALSE;
    // The control uses the font without owning it, so the handle is kept until EndLiveWindow.
    liveFont_ = CreateFontIndirectA(&m_font.lf);
    SendMessageA(live_, WM_SETFONT, static_cast<WPARAM>(liveFont_), FALSE);
    if (checked_ && (Shape() == ObShape::check || Shape() == ObShape::radio)) SendMessageA(live_, BM_SETCHECK, BST_CHECKED, 0);
    if (!enabled_) EnableWindow(live_, FALSE);
    // A slider or spinner runs from 0 to 100, starting at the number its text holds.
    const LPARAM position = std::clamp(std::atol(m_text), 0L, 100L);
    if (Shape() == ObShape::slider) {
        SendMessageA(live_, TBM_SETRANGE, FALSE, MAKELONG(0, 100));
        SendMessageA(live_, TBM_SETPOS, TRUE, position);
    } else if (Shape() == ObShape::spinner) {
        SendMessageA(live_, UDM_SETRANGE32, 0, 100);
        SendMessageA(live_, UDM_SETPOS32, 0, position);
    }
    if (lists) {
        // Combo box and list box have separate messages for adding an item; the wrong one would be
        // ignored or misread.
        const UINT add = Shape() == ObShape::combo ? CB_ADDSTRING : LB_ADDSTRING;
        for (const std::string& item : ItemLines(m_text)) SendMessageA(live_, add, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    return TRUE;
}

void CHyperOb::EndLiveWindow() {
    // The parent window may already have destroyed its children, hence the test with IsWindow.
    if (live_ && IsWindow(live_)) DestroyWindow(live_);
    live_ = 0;
    // The font goes after the window that uses it. Both handles are cleared, so the destructor may
    // call this again after event 1 has done so.
    if (liveFont_) DeleteObject(liveFont_);
    liveFont_ = 0;
}

// Answers from the live control when there is one and from the stored fields otherwise. The order
// of the tests matters, since Value means a position for slider and spinner, a check state for
// check and radio, and the text for the rest. FALSE means the name is unknown.
BOOL CHyperOb::GetScriptProperty(const CString& name, formscript::Value& out) {
    const RECT r = rect_;
    const bool checkable = Shape() == ObShape::check || Shape() == ObShape::radio;
    const bool ranged = Shape() == ObShape::slider || Shape() == ObShape::spinner;
    if (SameName(name, "Value") && ranged) {
        LRESULT position = std::atol(m_text);
        if (live_ && Shape() == ObShape::slider) position = SendMessageA(live_, TBM_GETPOS, 0, 0);
        if (live_ && Shape() == ObShape::spinner) position = SendMessageA(live_, UDM_GETPOS32, 0, 0);
        out = formscript::Value::Number(static_cast<double>(position));
        return TRUE;
    }
    if (SameName(name, "Text") || (SameName(name, "Value") && !checkable)) {
        if (live_ && Shape() != ObShape::listbox) {
            const int length = GetWindowTextLengthA(live_);
            // Room for the closing zero is added for the call and cut off again afterwards.
            std::string text(static_cast<size_t>(length) + 1, '\0');
            GetWindowTextA(live_, text.data(), length + 1);
            text.resize(static_cast<size_t>(length));
            out = formscript::Value::Text(text);
        } else if (live_) {
            // For a live list box the text is the selected item. With no selection the index is
            // negative and the result is empty text.
            const LRESULT at = SendMessageA(live_, LB_GETCURSEL, 0, 0);
            std::string text;
            if (at >= 0) {
                const LRESULT length = SendMessageA(live_, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0);
                text.assign(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
                SendMessageA(live_, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
                text.resize(std::strlen(text.c_str()));
            }
            out = formscript::Value::Text(text);
        } else {
            out = formscript::Value::Text(static_cast<const char*>(m_text));
        }
        return TRUE;
    }
    if (SameName(name, "Value")) {
        // A checked control gives 1 and any other state gives 0.
        out = formscript::Value::Number(live_ ? (SendMessageA(live_, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0) : (checked_ ? 1 : 0));
        return TRUE;
    }
    if (SameName(name, "Code")) out = formscript::Value::Text(static_cast<const char*>(code_));
    else if (SameName(name, "Left")) out = formscript::Value::Number(r.left);
    else if (SameName(name, "Top")) out = formscript::Value::Number(r.top);
    else if (SameName(name, "Width")) out = formscript::Value::Number(r.right - r.left);
    else if (SameName(name, "Height")) out = formscript::Value::Number(r.bottom - r.top);
    else if (SameName(name, "ForeColor")) out = formscript::Value::Number(m_foreColour);
    else if (SameName(name, "BackColor")) out = formscript::Value::Number(m_backColour);
    else if (SameName(name, "Enabled")) out = formscript::Value::Bool(live_ ? IsWindowEnabled(live_) != FALSE : enabled_ != FALSE);
    else return FALSE;
    return TRUE;
}

// Returns FALSE with a message for a bad value and FALSE without one for an unknown name.
BOOL CHyperOb::SetScriptProperty(const CString& name, const formscript::Value& value, std::string& error) {
    const auto number = [&](long* out) {
        char* end = nullptr;
        const std::string text = value.AsText();
        const double n = value.kind == formscript::Value::Kind::number ? value.number : std::strtod(text.c_str(), &end);
        // Text has to be a number from end to end: "12" is taken, while "12px" and empty text are
        // a type mismatch.
        if (value.kind != formscript::Value::Kind::number && (text.empty() || (end && *end))) {
            error = "Type mismatch: " + std::string(static_cast<const char*>(name)) + " takes a number";
            return false;
        }
        // Written as a negated range so that a value that is not a number fails too. Within these
        // limits the conversion to long cannot overflow; it cuts off decimals, so 3.9 becomes 3.
        if (!(n > -1e9 && n < 1e9)) {
            error = "Overflow";
            return false;
        }
        *out = static_cast<long>(n);
        return true;
    };
    const bool checkable = Shape() == ObShape::check || Shape() == ObShape::radio;
    const bool ranged = Shape() == ObShape::slider || Shape() == ObShape::spinner;
    if (SameName(name, "Text") || (SameName(name, "Value") && !checkable && !ranged)) {
        m_text = value.AsText().c_str();
        if (live_ && Shape() == ObShape::listbox) {
            // The list is emptied first, as the new text replaces all items.
            SendMessageA(live_, LB_RESETCONTENT, 0, 0);
            for (const std::string& item : ItemLines(m_text)) SendMessageA(live_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        } else if (live_) {
            SetWindowTextA(live_, m_text);
        }
        return TRUE;
    }
    long n = 0;
    if (SameName(name, "Value") && ranged) {
        if (!number(&n)) return FALSE;
        // Slider and spinner run from 0 to 100, so 150 is stored as 100.
        n = std::clamp(n, 0L, 100L);
        if (live_ && Shape() == ObShape::slider) SendMessageA(live_, TBM_SETPOS, TRUE, n);
        if (live_ && Shape() == ObShape::spinner) SendMessageA(live_, UDM_SETPOS32, 0, n);
        // With a live control the position is kept there and the stored text stays as it was.
        if (!live_) m_text = std::to_string(n).c_str();
        return TRUE;
    }
    if (SameName(name, "Value")) {
        if (!number(&n)) return FALSE;
        if (live_) SendMessageA(live_, BM_SETCHECK, n ? BST_CHECKED : BST_UNCHECKED, 0);
        else checked_ = n != 0;
        return TRUE;
    }
    if (SameName(name, "Enabled")) {
        // A boolean is used as it is; any other value enables the object unless its text is "0".
        const bool enabled = value.kind == formscript::Value::Kind::boolean ? value.boolean : value.AsText() != "0";
        if (live_) EnableWindow(live_, enabled);
        else enabled_ = enabled;
        return TRUE;
    }
    if (SameName(name, "Code")) {
        error = "Code cannot be changed while the form runs";
        return FALSE;
    }
    RECT r = rect_;
    if (SameName(name, "Left") || SameName(name, "Top") || SameName(name, "Width") || SameName(name, "Height")) {
        if (!number(&n)) return FALSE;
        // Left and Top move the object and keep its size: from left 10 to 25 both sides shift by
        // 15. Width and Height keep the top left corner, and a negative size becomes 0.
        if (SameName(name, "Left")) OffsetRect(&r, n - r.left, 0);
        else if (SameName(name, "Top")) OffsetRect(&r, 0, n - r.top);
        else if (SameName(name, "Width")) r.right = r.left + std::max(0L, n);
        else r.bottom = r.top + std::max(0L, n);
        rect_ = r;
        if (live_) MoveWindow(live_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        return TRUE;
    }
    if (SameName(name, "ForeColor") || SameName(name, "BackColor")) {
        // Only the low 24 bits of the number are kept, the red, green and blue of a COLORREF, so
        // -1 gives white.
        if (!number(&n)) return FALSE;
        (SameName(name, "ForeColor") ? m_foreColour : m_backColour) = static_cast<COLORREF>(n) & 0xFFFFFFu;
        if (live_) InvalidateRect(live_, nullptr, TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL CHyperOb::CallScriptMethod(const CString& name, const std::vector<formscript::Value>& args, formscript::Value&,
                                CHyperOb**, std::string& error) {
    // Only a combo box or list box knows AddItem and Clear; other shapes fall through to FALSE.
    const bool lists = Shape() == ObShape::combo || Shape() == ObShape::listbox;
    if (lists && SameName(name, "AddItem")) {
        if (args.size() != 1) {
            error = "AddItem takes the item's text";
            return FALSE;
        }
        const std::string item = args[0].AsText();
        // Items are joined by line breaks, the form ItemLines splits again: "a" with b added
        // becomes "a\nb". The first item gets no break, which would otherwise leave an empty item
        // before it.
        m_text = (std::string(static_cast<const char*>(m_text)) + (m_text.IsEmpty() ? "" : "\n") + item).c_str();
        if (live_) SendMessageA(live_, Shape() == ObShape::combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        return TRUE;
    }
    if (lists && SameName(name, "Clear")) {
        m_text = "";
        if (live_) SendMessageA(live_, Shape() == ObShape::combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
        return TRUE;
    }
    // Succeeds without a live window too, where there is nothing to focus.
    if (SameName(name, "SetFocus")) {
        if (live_) SetFocus(live_);
        return TRUE;
    }
    return FALSE;
}

CString CHyperOb::BaseCode() const {
    // The names are indexed by the ObShape value, so they must stay in the order of that
    // enumeration, and a new shape needs its name at the same place.
    static const char* const names[] = {"Line",     "Polyline", "Border",      "Arc",      "Ellipse",
                                        "Text",     "Frame",    "Bitmap",      "Button",   "CheckButton",
                                        "RadioButton", "ComboBox", "ListBox",  "EditBox",  "MultiEditBox",
                                        "Slider",   "Spinner",  "ActiveX",     "ViewHolder"};
    return names[static_cast<int>(Shape())];
}

BOOL CHyperOb::IsControl() const {
    const ObShape s = Shape();
    // Relies on the order of ObShape: the controls lie together from button to ocx, and a shape
    // inserted between them counts as a control.
    return s >= ObShape::button && s <= ObShape::ocx;
}

// Returns 1 when the corners were left as given and 0 when they have been put in order.
BOOL CHyperOb::AdjustRect(RECT* rect) {
    // Lines may run in any direction; everything else keeps its corners in order.
    if (Shape() == ObShape::line || Shape() == ObShape::polyline) return 1;
    if (rect->left > rect->right) std::swap(rect->left, rect->right);
    if (rect->top > rect->bottom) std::swap(rect->top, rect->bottom);
    return 0;
}

BOOL CHyperOb::EventData(const CString& data) {
    // TRUE means the text really changed, so passing the same text again reports nothing.
    if (data == m_text) return FALSE;
    m_text = data;
    return TRUE;
}

CGroupInfo* CHyperOb::GroupInfo() {
    // The record is made on first use, and the destructor deletes it.
    if (!groupInfo_) groupInfo_ = SetGroupInfo();
    return groupInfo_;
}

void CHyperOb::GetPropList(CPropList& list) {
    // The properties are given the addresses of this object's own fields and must not outlive it.
    // GetPropByID builds the same two, so ids, names and numbers have to agree in both places.
    list.push_back(std::make_unique<CPropStr>(kPropCode, "Code", 27649, 3, &code_));
    list.push_back(std::make_unique<CPropStr>(kPropText, "Text", 27650, 3, &m_text));
    GroupInfo()->GetPropList(list);
}

std::unique_ptr<CProp> CHyperOb::GetPropByID(int id) {
    if (id == kPropCode) return std::make_unique<CPropStr>(kPropCode, "Code", 27649, 3, &code_);
    if (id == kPropText) return std::make_unique<CPropStr>(kPropText, "Text", 27650, 3, &m_text);
    // Only Code and Text are found by id; properties of the group information are not searched.
    return nullptr;
}

// Storing and loading go through the fields in the same order, which is the file's layout: version
// mark, code, rectangle, placement, font, colours, text, points, group information. A field added
// to one side must be added at the same place on the other.
void CHyperOb::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CVersionInfo::Mark(ar, 1);
        ar << code_;
        SerializeRect(ar, rect_);
        ar << static_cast<int>(m_placement);
        m_font.Serialize(ar);
        ar << static_cast<DWORD>(m_foreColour) << static_cast<DWORD>(m_backColour);
        ar << m_text;
        ar.WriteCount(m_points.size());
        for (const POINT& p : m_points) ar << static_cast<int>(p.x) << static_cast<int>(p.y);
        // Going through GroupInfo makes the record if there is none, so an object that was never
        // asked for its group can be stored too.
        ar << GroupInfo();
        return;
    }
    CVersionInfo version;
    // Without the mark these are not an object's data, and nothing after it is read.
    if (!version.IsMark(ar)) {
        ar.Fail(CArchiveException::badSchema);
        return;
    }
    ar >> code_;
    SerializeRect(ar, rect_);
    if (ar.HasFailed()) return;
    int placement = 0;
    DWORD fore = 0, back = 0;
    ar >> placement;
    m_placement = placement;
    m_font.Serialize(ar);
    ar >> fore >> back;
    m_foreColour = fore;
    m_backColour = back;
    ar >> m_text;
    const DWORD_PTR count = ar.ReadCount();
    // Each point takes 8 bytes: a count the rest of the file cannot hold is damage.
    const ULONGLONG position = ar.GetPosition();
    const ULONGLONG length = ar.GetFile() ? ar.GetFile()->GetLength() : 0;
    // Dividing the bytes left avoids the overflow that multiplying a huge count could bring. With
    // 40 bytes left, 5 points pass and 6 fail.
    if (position > length || count > (length - position) / 8) {
        ar.Fail(CArchiveException::endOfFile);
        return;
    }
    m_points.clear();
    for (DWORD_PTR i = 0; i < count && !ar.HasFailed(); ++i) {
        int x = 0, y = 0;
        ar >> x >> y;
        // Points are held to the same limits as the rectangle's corners, since drawing uses them
        // directly.
        if (!Drawable(x) || !Drawable(y)) {
            ar.Fail(CArchiveException::badIndex);
            return;
        }
        m_points.push_back(POINT{x, y});
    }
    CGroupInfo* info = nullptr;
    // The archive returns an object it has loaded before instead of making a new one; the count
    // then stays the same, which is how the sharing is noticed below.
    const size_t loadedBefore = ar.GetLoadedCount();
    ar >> info;
    if (ar.HasFailed()) {
        delete info;
        return;
    }
    // Each object owns its group information: one read before belongs to another object, and two
    // owners would delete it twice.
    if (info && ar.GetLoadedCount() == loadedBefore) {
        ar.Fail(CArchiveException::badIndex);
        return;
    }
    // The old record is kept until the new one has passed the checks.
    delete groupInfo_;
    groupInfo_ = info;
}

// Copies the stored fields, the code included, so two objects in one form would then share a code
// until one is changed. The live window and the checked and enabled states are not copied.
void CHyperOb::Assign(const CHyperOb& other) {
    code_ = other.code_;
    rect_ = other.rect_;
    m_font = other.m_font;
    m_hasFont = other.m_hasFont;
    m_text = other.m_text;
    m_foreColour = other.m_foreColour;
    m_backColour = other.m_backColour;
    m_placement = other.m_placement;
    m_points = other.m_points;
    CHyperOb& self = *this;
    // The group values are copied into this object's own record, so each object still deletes only
    // its own. The cast is needed because GroupInfo may create the record and is therefore not
    // const.
    self.GroupInfo()->Assign(*const_cast<CHyperOb&>(other).GroupInfo());
}

void CHyperOb::Draw(HDC dc, BOOL runMode) {
    const RECT r = rect_;
    HPEN pen = CreatePen(PS_SOLID, 1, m_foreColour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HFONT font = CreateFontIndirectA(&m_font.lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, m_font.colour);
    HGDIOBJ hollow = GetStockObject(NULL_BRUSH);
    // With the hollow brush selected, Rectangle and Ellipse draw outlines only; shapes that need a
    // ground fill it first through box.
    HGDIOBJ oldBrush = SelectObject(dc, hollow);
    RECT text = r;
    // At design time an object without text shows its code, so that it can be recognised; in run
    // mode it stays blank.
    const CString caption = m_text.IsEmpty() && !runMode ? code_ : m_text;
    auto box = [&](COLORREF fill) {
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
    };
    switch (Shape()) {
    case ObShape::line:
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right, r.bottom);
        break;
    case ObShape::polyline:
        // A line needs two points; with fewer nothing is drawn.
        if (m_points.size() >= 2) Polyline(dc, m_points.data(), static_cast<int>(m_points.size()));
        break;
    case ObShape::border:
    case ObShape::frame:
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        if (Shape() == ObShape::frame) DrawTextA(dc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        break;
    // The arc runs from the direction of the top right corner to that of the bottom left,
    // counterclockwise by default, which is the upper left half of the ellipse.
    case ObShape::arc: Arc(dc, r.left, r.top, r.right, r.bottom, r.right, r.top, r.left, r.bottom); break;
    case ObShape::ellipse: Ellipse(dc, r.left, r.top, r.right, r.bottom); break;
    case ObShape::text: DrawTextA(dc, caption, -1, &text, DT_LEFT | DT_WORDBREAK); break;
    case ObShape::bitmap:
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right, r.bottom);
        break;
    case ObShape::button:
        box(RGB(212, 208, 200));
        DrawTextA(dc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        break;
    case ObShape::check:
    case ObShape::radio: {
        // The mark is at most 13 pixels and is centred in the height: a height of 20 puts it 3
        // pixels down, and a height of 10 shrinks it to 10. The caption starts 4 pixels after it.
        const int side = std::min<int>(13, r.bottom - r.top);
        const int top = r.top + (r.bottom - r.top - side) / 2;
        if (Shape() == ObShape::check)
            Rectangle(dc, r.left, top, r.left + side, top + side);
        else
            Ellipse(dc, r.left, top, r.left + side, top + side);
        text.left += side + 4;
        DrawTextA(dc, caption, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        break;
    }
    case ObShape::combo:
    case ObShape::listbox:
    case ObShape::edit:
    case ObShape::mledit:
        box(m_backColour);
        text.left += 3;
        // The shapes with several lines wrap their text from the top; the others centre one line.
        DrawTextA(dc, caption, -1, &text,
                  Shape() == ObShape::mledit || Shape() == ObShape::listbox ? DT_LEFT | DT_WORDBREAK
                                                                            : DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        // A 16 pixel box at the right end stands for the drop-down button.
        if (Shape() == ObShape::combo) Rectangle(dc, r.right - 16, r.top, r.right, r.bottom);
        break;
    case ObShape::slider: {
        const int mid = (r.top + r.bottom) / 2;
        MoveToEx(dc, r.left, mid, nullptr);
        LineTo(dc, r.right, mid);
        Rectangle(dc, r.left + 2, r.top, r.left + 10, r.bottom);
        break;
    }
    case ObShape::spinner:
        // Rectangle leaves out its bottom row, so one pixel more lets the two halves share the
        // middle line: from 0 to 20 both draw row 10.
        Rectangle(dc, r.left, r.top, r.right, (r.top + r.bottom) / 2 + 1);
        Rectangle(dc, r.left, (r.top + r.bottom) / 2, r.right, r.bottom);
        break;
    case ObShape::ocx:
        box(RGB(240, 240, 240));
        DrawTextA(dc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        break;
    case ObShape::holder: break;  // the holder paints itself
    }
    // The old objects are selected back first, because a pen or font must not be deleted while a
    // context still uses it.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// ---- Frame object, script run, view object -------------------------------------------------------

IMPLEMENT_SERIAL(CBasicRun, CObject, 0)

void CBasicRun::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_scriptValue << m_script;
    else
        ar >> m_scriptValue >> m_script;
}

IMPLEMENT_SERIAL(CHyperFrameOb, CObject, 0)

CHyperFrameOb::~CHyperFrameOb() { delete m_pRun; }

CBasicRun* CHyperFrameOb::EnsureScriptRun() {
    // Made on first use; the frame object owns it and deletes it in its destructor.
    if (!m_pRun) m_pRun = new CBasicRun;
    return m_pRun;
}

void CHyperFrameOb::SerializeFormatList(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_formats.size());
        for (const CString& f : m_formats) ar << f;
        return;
    }
    const DWORD_PTR count = ar.ReadCount();
    m_formats.clear();
    // Every format takes a byte at least.
    const ULONGLONG position = ar.GetPosition();
    const ULONGLONG length = ar.GetFile() ? ar.GetFile()->GetLength() : 0;
    // Checking the count first keeps a damaged one from running through a huge loop.
    if (position > length || count > length - position) {
        ar.Fail(CArchiveException::endOfFile);
        return;
    }
    for (DWORD_PTR i = 0; i < count && !ar.HasFailed(); ++i) {
        CString f;
        ar >> f;
        m_formats.push_back(f);
    }
}

void CHyperFrameOb::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_name << m_shortSettings[0] << m_shortSettings[1];
        // Settings are LONG in memory and int in the file, so each one is converted on both sides.
        for (LONG s : m_settings) ar << static_cast<int>(s);
        SerializeFormatList(ar);
        ar << static_cast<int>(m_kitSetting);
        // The run may be null, and a null is stored and loaded as such.
        ar << static_cast<CObject*>(m_pRun);
        return;
    }
    ar >> m_name >> m_shortSettings[0] >> m_shortSettings[1];
    for (LONG& s : m_settings) {
        int v = 0;
        ar >> v;
        s = v;
    }
    SerializeFormatList(ar);
    int kit = 0;
    ar >> kit;
    m_kitSetting = kit;
    CBasicRun* run = nullptr;
    ar >> run;
    // The run from the file replaces the one held so far; if the file has none, EnsureScriptRun
    // makes a new one when it is needed.
    delete m_pRun;
    m_pRun = run;
}

IMPLEMENT_SERIAL(CHyperViewOb, CObject, 0)

void CHyperViewOb::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // No version mark is written here, so changing the number of settings changes the file's
        // layout.
        for (LONG s : m_settings) ar << static_cast<int>(s);
        m_font.Serialize(ar);
        ar << m_script;
        return;
    }
    for (LONG& s : m_settings) {
        int v = 0;
        ar >> v;
        s = v;
    }
    m_font.Serialize(ar);
    ar >> m_script;
}

void CHyperViewOb::Assign(const CHyperViewOb& other) {
    // The settings are plain numbers in a fixed array, so a copy of the bytes is enough.
    std::memcpy(m_settings, other.m_settings, sizeof m_settings);
    m_font = other.m_font;
    m_script = other.m_script;
}

void CHyperViewOb::GetPropList(CPropList&) {}

BOOL CHyperViewOb::EventData(const CString& data) {
    // "colour=<n>" recolours the form's background.
    if (data.Left(7) != "colour=") return FALSE;
    // The digits after the 7 characters of the prefix are read as a decimal COLORREF: "colour=255"
    // gives pure red. Text without digits gives 0, which is black.
    m_settings[3] = static_cast<LONG>(std::strtoul(static_cast<const char*>(data) + 7, nullptr, 10));
    return TRUE;
}
