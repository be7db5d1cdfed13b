// The kit's objects: their stored data, properties and drawing at design and run time.
#include "platform/formkit/form_objects.h"

#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstring>

namespace {

// "FKVM": the signature of a version mark.
constexpr DWORD kVersionSignature = 0x4D564B46;
constexpr DWORD kNoString = 0;

void SerializeRect(CArchive& ar, RECT& rect) {
    if (ar.IsStoring()) {
        ar << static_cast<int>(rect.left) << static_cast<int>(rect.top) << static_cast<int>(rect.right)
           << static_cast<int>(rect.bottom);
    } else {
        int l = 0, t = 0, r = 0, b = 0;
        ar >> l >> t >> r >> b;
        rect = RECT{l, t, r, b};
    }
}

}  // namespace

// ---- Version marks, fonts, pictures ---------------------------------------------------------------

void CVersionInfo::Mark(CArchive& ar, WORD version) { ar << kVersionSignature << version; }

BOOL CVersionInfo::IsMark(CArchive& ar) {
    BYTE next[6] = {};
    if (ar.Peek(next, 6) < 6) return FALSE;
    DWORD signature = 0;
    std::memcpy(&signature, next, 4);
    if (signature != kVersionSignature) return FALSE;
    DWORD skipped = 0;
    ar >> skipped >> version_;
    return TRUE;
}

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
        LogFontToBytes(lf, bytes);
        ar.Write(bytes, sizeof bytes);
        ar << static_cast<DWORD>(colour);
    } else {
        ar.Read(bytes, sizeof bytes);
        lf = LogFontFromBytes(bytes);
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
    if (position > length || size > length - position) {
        ar.Fail(CArchiveException::endOfFile);
        return;
    }
    bytes.resize(size);
    if (size) ar.Read(bytes.data(), size);
}

HBITMAP CExtDib::MakeBitmap() const {
    if (kind == 3 && !fileName.IsEmpty())
        return static_cast<HBITMAP>(LoadImageA(0, fileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    return 0;
}

void CPropBitmap::SetText(const CString& text) {
    value.fileName = text;
    value.kind = text.IsEmpty() ? 0 : 3;
    value.bytes.clear();
    if (bound_) *bound_ = value;
}

// ---- Group information ----------------------------------------------------------------------------

IMPLEMENT_SERIAL(CGroupInfo, CObject, 0)

void CGroupInfo::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << static_cast<int>(group) << static_cast<int>(layer);
    else {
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

void CGroupInfo::GetPropList(CPropList&) {}

// ---- Objects --------------------------------------------------------------------------------------

LOGFONTA KitDefaultFont() {
    LOGFONTA lf{};
    lf.lfHeight = 14;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    return lf;
}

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

CHyperOb::~CHyperOb() { delete groupInfo_; }

CString CHyperOb::BaseCode() const {
    static const char* const names[] = {"Line",     "Polyline", "Border",      "Arc",      "Ellipse",
                                        "Text",     "Frame",    "Bitmap",      "Button",   "CheckButton",
                                        "RadioButton", "ComboBox", "ListBox",  "EditBox",  "MultiEditBox",
                                        "Slider",   "Spinner",  "ActiveX",     "ViewHolder"};
    return names[static_cast<int>(Shape())];
}

BOOL CHyperOb::IsControl() const {
    const ObShape s = Shape();
    return s >= ObShape::button && s <= ObShape::ocx;
}

BOOL CHyperOb::AdjustRect(RECT* rect) {
    // Lines may run in any direction; everything else keeps its corners in order.
    if (Shape() == ObShape::line || Shape() == ObShape::polyline) return 1;
    if (rect->left > rect->right) std::swap(rect->left, rect->right);
    if (rect->top > rect->bottom) std::swap(rect->top, rect->bottom);
    return 0;
}

BOOL CHyperOb::EventData(const CString& data) {
    if (data == m_text) return FALSE;
    m_text = data;
    return TRUE;
}

CGroupInfo* CHyperOb::GroupInfo() {
    if (!groupInfo_) groupInfo_ = SetGroupInfo();
    return groupInfo_;
}

void CHyperOb::GetPropList(CPropList& list) {
    list.push_back(std::make_unique<CPropStr>(kPropCode, "Code", 27649, 3, &code_));
    list.push_back(std::make_unique<CPropStr>(kPropText, "Text", 27650, 3, &m_text));
    GroupInfo()->GetPropList(list);
}

std::unique_ptr<CProp> CHyperOb::GetPropByID(int id) {
    if (id == kPropCode) return std::make_unique<CPropStr>(kPropCode, "Code", 27649, 3, &code_);
    if (id == kPropText) return std::make_unique<CPropStr>(kPropText, "Text", 27650, 3, &m_text);
    return nullptr;
}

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
        ar << GroupInfo();
        return;
    }
    CVersionInfo version;
    if (!version.IsMark(ar)) {
        ar.Fail(CArchiveException::badSchema);
        return;
    }
    ar >> code_;
    SerializeRect(ar, rect_);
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
    if (position > length || count > (length - position) / 8) {
        ar.Fail(CArchiveException::endOfFile);
        return;
    }
    m_points.clear();
    for (DWORD_PTR i = 0; i < count && !ar.HasFailed(); ++i) {
        int x = 0, y = 0;
        ar >> x >> y;
        m_points.push_back(POINT{x, y});
    }
    CGroupInfo* info = nullptr;
    ar >> info;
    if (ar.HasFailed()) {
        delete info;
        return;
    }
    delete groupInfo_;
    groupInfo_ = info;
}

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
    HGDIOBJ oldBrush = SelectObject(dc, hollow);
    RECT text = r;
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
        if (m_points.size() >= 2) Polyline(dc, m_points.data(), static_cast<int>(m_points.size()));
        break;
    case ObShape::border:
    case ObShape::frame:
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        if (Shape() == ObShape::frame) DrawTextA(dc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        break;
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
        DrawTextA(dc, caption, -1, &text,
                  Shape() == ObShape::mledit || Shape() == ObShape::listbox ? DT_LEFT | DT_WORDBREAK
                                                                            : DT_LEFT | DT_VCENTER | DT_SINGLELINE);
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
        Rectangle(dc, r.left, r.top, r.right, (r.top + r.bottom) / 2 + 1);
        Rectangle(dc, r.left, (r.top + r.bottom) / 2, r.right, r.bottom);
        break;
    case ObShape::ocx:
        box(RGB(240, 240, 240));
        DrawTextA(dc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        break;
    case ObShape::holder: break;  // the holder paints itself
    }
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
        for (LONG s : m_settings) ar << static_cast<int>(s);
        SerializeFormatList(ar);
        ar << static_cast<int>(m_kitSetting);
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
    delete m_pRun;
    m_pRun = run;
}

IMPLEMENT_SERIAL(CHyperViewOb, CObject, 0)

void CHyperViewOb::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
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
    std::memcpy(m_settings, other.m_settings, sizeof m_settings);
    m_font = other.m_font;
    m_script = other.m_script;
}

void CHyperViewOb::GetPropList(CPropList&) {}

BOOL CHyperViewOb::EventData(const CString& data) {
    // "colour=<n>" recolours the form's background.
    if (data.Left(7) != "colour=") return FALSE;
    m_settings[3] = static_cast<LONG>(std::strtoul(static_cast<const char*>(data) + 7, nullptr, 10));
    return TRUE;
}
