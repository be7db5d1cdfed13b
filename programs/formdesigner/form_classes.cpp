// The designer's form object classes: default font, group text, frame object and view object.
#include "programs/formdesigner/form_classes.h"

#include "programs/formdesigner/panelcraft_ids.h"

#include "platform/win32/gdi.h"

#include <cstring>

// Builds the designer's form objects and defines how they are copied and archived. The classes
// made by the macro differ only in their base and in whether their constructor applies the default
// font; each hands out a CXGroupInfo. The frame object writes one layout but reads several, chosen
// by its version mark, so its reads must keep the order of the fields in each layout. The view
// object keeps a picture as its lasting data and a bitmap made from it, which is remade when the
// view gets a parent or is updated.
LOGFONTA GetDefaultObjectFont() {
    static LOGFONTA font;
    font = LOGFONTA{};
    font.lfHeight = 18;
    font.lfWeight = 400;
    font.lfCharSet = 1;  // DEFAULT_CHARSET
    std::strcpy(font.lfFaceName, "MS SHell Dlg");
    return font;
}

namespace {

template <class T>
void UseDefaultObjectFont(T& object) {
    object.m_font = CExtLF(GetDefaultObjectFont());
    object.m_hasFont = TRUE;
}

}  // namespace

// ---- Group information ----------------------------------------------------------------------------

IMPLEMENT_SERIAL(CXGroupInfo, CGroupInfo, 0)

void CXGroupInfo::Serialize(CArchive& ar) {
    CGroupInfo::Serialize(ar);
    if (ar.IsStoring())
        ar << m_text;
    else
        ar >> m_text;
}

void CXGroupInfo::Assign(const CGroupInfo& other) {
    CGroupInfo::Assign(other);
    // The extra text exists only in CXGroupInfo, so copying from a plain CGroupInfo leaves the
    // present text as it was.
    if (other.IsKindOf(RUNTIME_CLASS(CXGroupInfo))) m_text = static_cast<const CXGroupInfo&>(other).m_text;
}

void CXGroupInfo::GetPropList(CPropList& list) {
    CGroupInfo::GetPropList(list);
    list.push_back(std::make_unique<CPropStr>(103, "DummyString", 27650, 3, &m_text));
}

// ---- Object classes ---------------------------------------------------------------------------------

#define PANELCRAFT_OBJECT_IMPL(name, base, defaultFont)                 \
    IMPLEMENT_SERIAL(name, base, 0)                                     \
    name::name() {                                                      \
        if (defaultFont) UseDefaultObjectFont(*this);                   \
    }                                                                   \
    CGroupInfo* name::SetGroupInfo() { return new CXGroupInfo; }
PANELCRAFT_OBJECT_IMPL(CXLine, CLineOb, false)
PANELCRAFT_OBJECT_IMPL(CXPolyLine, CPolyLineOb, false)
PANELCRAFT_OBJECT_IMPL(CXBorder, CBorderOb, false)
PANELCRAFT_OBJECT_IMPL(CXArc, CArcOb, false)
PANELCRAFT_OBJECT_IMPL(CXCircle, CCircleOb, false)
PANELCRAFT_OBJECT_IMPL(CXText, CTextOb, true)
PANELCRAFT_OBJECT_IMPL(CXRect, CRectOb, true)
PANELCRAFT_OBJECT_IMPL(CXBitmap, CBitmapOb, false)
PANELCRAFT_OBJECT_IMPL(CXBtnRte, CBtnRteOb, true)
PANELCRAFT_OBJECT_IMPL(CXCheck, CCheckOb, true)
PANELCRAFT_OBJECT_IMPL(CXRadio, CRadioOb, true)
PANELCRAFT_OBJECT_IMPL(CXCombo, CComboOb, true)
PANELCRAFT_OBJECT_IMPL(CXListBox, CListBoxOb, true)
PANELCRAFT_OBJECT_IMPL(CXEditCtrl, CEditCtrlL0, true)
PANELCRAFT_OBJECT_IMPL(CXMLEdit, CMLEditOb, true)
PANELCRAFT_OBJECT_IMPL(CXSlider, CSliderOb, false)
PANELCRAFT_OBJECT_IMPL(CXSpinner, CSpinnerOb, false)
PANELCRAFT_OBJECT_IMPL(CXGenOcx, CGenericOcx, false)
#undef PANELCRAFT_OBJECT_IMPL

// ---- Frame object -----------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CXFrameOb, CHyperFrameOb, 0)

CXFrameOb::CXFrameOb() {
    if (!m_name.LoadString(panelcraft_id::FrameObName)) m_name = "PanelcraftN";
}

void CXFrameOb::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The base class's Serialize is not called, so this method alone defines the whole frame
        // record. A change to the fields written here needs a new version number and a matching
        // branch in the reading part.
        CVersionInfo::Mark(ar, 2);
        ar << m_name << m_shortSettings[0] << m_shortSettings[1];
        for (LONG s : m_settings) ar << static_cast<int>(s);
        SerializeFormatList(ar);
        ar << static_cast<int>(m_kitSetting);
        return;
    }
    CVersionInfo marker;
    const BOOL marked = marker.IsMark(ar);
    const int version = marked ? marker.GetVer() : -1;
    ar >> m_name >> m_shortSettings[0] >> m_shortSettings[1];
    for (LONG& s : m_settings) {
        int v = 0;
        ar >> v;
        // Each setting goes through an int because the storing side writes it cast to int.
        s = v;
    }
    DWORD scriptValue = 0;
    if (marked) {
        SerializeFormatList(ar);
        // Versions 0 and 1 carry a script value after the format list, version 1 also a run
        // object, and version 2 the kit setting in their place.
        if (version <= 1) {
            ar >> scriptValue;
            if (version == 1) {
                CBasicRun* run = nullptr;
                ar >> run;
                // The run read from the file replaces the one held, which is deleted first so that
                // it does not leak.
                delete m_pRun;
                m_pRun = run;
            }
        } else {
            int kit = 0;
            ar >> kit;
            m_kitSetting = kit;
        }
    } else {
        // Without a mark, the format list and the script value are each optional, and they are
        // probed for in the order they would stand in the file.
        if (CVersionInfo::Probe(ar, 0x22222222)) SerializeFormatList(ar);
        if (CVersionInfo::Probe(ar, 0x33333333)) ar >> scriptValue;
    }
    // Only the low word of the stored value is kept: 0x00012345 becomes 0xFFFE2345. This must
    // follow the replacement of m_pRun above, or the value would be deleted with the old run. A
    // value of 0 or a failed read leaves the run alone.
    if (scriptValue != 0 && !ar.HasFailed()) EnsureScriptRun()->m_scriptValue = (scriptValue & 0xFFFF) | 0xFFFE0000;
}

// ---- View object ------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CXViewOb, CHyperViewOb, 0)

CXViewOb::CXViewOb() {
    m_settings[0] = 1;
    m_settings[1] = 650;
    m_settings[2] = 800;
    m_settings[3] = 0xFFFFFF;
}

CXViewOb::~CXViewOb() {
    if (m_hBitmap) DeleteObject(m_hBitmap);
    if (m_hMask) DeleteObject(m_hMask);
}

void CXViewOb::Serialize(CArchive& ar) {
    CHyperViewOb::Serialize(ar);
    if (ar.IsStoring()) {
        CVersionInfo::Mark(ar, 0);
        m_picture.Serialize(ar);
        return;
    }
    CVersionInfo marker;
    // A view record without the mark has no picture after the base's data, so m_picture stays as
    // it is.
    if (marker.IsMark(ar)) m_picture.Serialize(ar);
}

void CXViewOb::Assign(const CHyperViewOb& other) {
    CHyperViewOb::Assign(other);
    // Only the picture is copied here, not the bitmap handle, since two objects holding one handle
    // would both delete it.
    if (other.IsKindOf(RUNTIME_CLASS(CXViewOb))) m_picture = static_cast<const CXViewOb&>(other).m_picture;
}

std::unique_ptr<CProp> CXViewOb::GetPropByID(int id) {
    std::unique_ptr<CProp> prop = CHyperViewOb::GetPropByID(id);
    // The base is asked first, so the picture property is made only when the base does not answer
    // for this id.
    if (!prop && id == 27264) {
        auto bitmap = std::make_unique<CPropBitmap>(27264, "Bitmap", 27652, 8, &m_picture);
        bitmap->buttonText = "&Bmp...";
        prop = std::move(bitmap);
    }
    return prop;
}

void CXViewOb::GetPropList(CPropList& list) {
    CHyperViewOb::GetPropList(list);
    list.push_back(GetPropByID(27264));
}

void CXViewOb::MakeBitmaps() {
    // The old bitmap is deleted before its handle is overwritten. m_background is then set to the
    // new handle as well, since it would otherwise still name the deleted one.
    if (m_hBitmap) DeleteObject(m_hBitmap);
    m_hBitmap = m_picture.MakeBitmap();
    m_background = m_hBitmap;
}

void CXViewOb::SetParentView(CHyperRunView* view) {
    CHyperViewOb::SetParentView(view);
    MakeBitmaps();
}

void CXViewOb::Update() {
    CHyperViewOb::Update();
    MakeBitmaps();
}

// A name left in fileName counts only while the picture is of kind 3; for other kinds the property
// reads as empty.
CString CXViewOb::GetBitmapName() const { return m_picture.kind == 3 ? m_picture.fileName : CString(); }

void CXViewOb::SetBitmapName(const CString& name) {
    m_picture.fileName = name;
    // An empty name unlinks the picture by setting kind 0. The kind must be set before Update,
    // which makes the bitmap from it.
    m_picture.kind = name.IsEmpty() ? 0 : 3;
    Update();
}
