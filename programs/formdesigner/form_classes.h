// The designer's own classes of form objects: one per kit class it uses, so that every object in a
// form file carries the designer's class name, text-bearing objects start with the designer's
// default font, and every object's group information carries one extra text ("DummyString").
#pragma once

#include "platform/formkit/form_objects.h"

// Height 18, weight 400, DEFAULT_CHARSET, face "MS SHell Dlg", every other field 0.
LOGFONTA GetDefaultObjectFont();

class CXGroupInfo : public CGroupInfo {
    DECLARE_SERIAL(CXGroupInfo)
public:
    void Serialize(CArchive& ar) override;
    void Assign(const CGroupInfo& other) override;
    void GetPropList(CPropList& list) override;
    CString m_text;
};

#define PANELCRAFT_OBJECT_CLASS(name, base)        \
    class name : public base {                     \
        DECLARE_SERIAL(name)                       \
    public:                                        \
        name();                                    \
        CGroupInfo* SetGroupInfo() override;       \
    };
PANELCRAFT_OBJECT_CLASS(CXLine, CLineOb)
PANELCRAFT_OBJECT_CLASS(CXPolyLine, CPolyLineOb)
PANELCRAFT_OBJECT_CLASS(CXBorder, CBorderOb)
PANELCRAFT_OBJECT_CLASS(CXArc, CArcOb)
PANELCRAFT_OBJECT_CLASS(CXCircle, CCircleOb)
PANELCRAFT_OBJECT_CLASS(CXText, CTextOb)
PANELCRAFT_OBJECT_CLASS(CXRect, CRectOb)
PANELCRAFT_OBJECT_CLASS(CXBitmap, CBitmapOb)
PANELCRAFT_OBJECT_CLASS(CXBtnRte, CBtnRteOb)
PANELCRAFT_OBJECT_CLASS(CXCheck, CCheckOb)
PANELCRAFT_OBJECT_CLASS(CXRadio, CRadioOb)
PANELCRAFT_OBJECT_CLASS(CXCombo, CComboOb)
PANELCRAFT_OBJECT_CLASS(CXListBox, CListBoxOb)
PANELCRAFT_OBJECT_CLASS(CXEditCtrl, CEditCtrlL0)
PANELCRAFT_OBJECT_CLASS(CXMLEdit, CMLEditOb)
PANELCRAFT_OBJECT_CLASS(CXSlider, CSliderOb)
PANELCRAFT_OBJECT_CLASS(CXSpinner, CSpinnerOb)
PANELCRAFT_OBJECT_CLASS(CXGenOcx, CGenericOcx)
#undef PANELCRAFT_OBJECT_CLASS

// The form's frame object: written with version 2 of its mark; older forms without the mark still
// read, taking the format list and the script value only where their probes find them.
class CXFrameOb : public CHyperFrameOb {
    DECLARE_SERIAL(CXFrameOb)
public:
    CXFrameOb();
    void Serialize(CArchive& ar) override;
};

// The form's view object: the kit's settings (1, 650, 800, white) and a background picture.
class CXViewOb : public CHyperViewOb {
    DECLARE_SERIAL(CXViewOb)
public:
    CXViewOb();
    ~CXViewOb() override;
    void Serialize(CArchive& ar) override;
    void Assign(const CHyperViewOb& other) override;
    std::unique_ptr<CProp> GetPropByID(int id) override;
    void GetPropList(CPropList& list) override;
    void SetParentView(CHyperRunView* view) override;
    void Update() override;
    // The automation property "Bitmap" (1329): the linked file's name, else "".
    CString GetBitmapName() const;
    void SetBitmapName(const CString& name);
    CExtDib m_picture;
    HBITMAP m_hBitmap = 0;
    HBITMAP m_hMask = 0;

private:
    void MakeBitmaps();
};
