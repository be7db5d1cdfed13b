// The form-design kit's object model: the objects a form is drawn with (shapes, texts, bitmaps,
// controls), their group information and property lists, the form's frame object and view object,
// and the version marks around serialised sections. Every object writes and reads its own data
// through the class library's archive; a program derives its own classes from these.
#pragma once

#include "platform/formkit/form_script.h"
#include "platform/mfc/archive.h"
#include "platform/mfc/cstring.h"
#include "platform/mfc/object.h"
#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

#include <memory>
#include <string>
#include <vector>

// A version mark: a 32-bit signature and a 16-bit version. IsMark takes the mark only when the
// next bytes are one, so a section written without it still reads.
class CVersionInfo {
public:
    static void Mark(CArchive& ar, WORD version);
    BOOL IsMark(CArchive& ar);
    WORD GetVer() const { return version_; }
    // A schema probe of older files: takes the 32-bit `value` when it comes next.
    static BOOL Probe(CArchive& ar, DWORD value);

private:
    WORD version_ = 0;
};

// A logical font with its text colour, stored as the 60-byte LOGFONT and the colour.
struct CExtLF {
    LOGFONTA lf{};
    COLORREF colour = 0;
    CExtLF() = default;
    explicit CExtLF(const LOGFONTA& font) : lf(font) {}
    void Serialize(CArchive& ar);
};

// A device-independent picture: none (kind 0), embedded bytes (1) or a linked file (3).
class CExtDib {
public:
    int kind = 0;
    CString fileName;
    std::vector<BYTE> bytes;
    void Serialize(CArchive& ar);
    bool IsEmpty() const { return kind == 0; }
    // A bitmap for painting, from the linked file or the embedded bytes; 0 when there is none.
    HBITMAP MakeBitmap() const;
};

// ---- Properties -----------------------------------------------------------------------------------
// One entry of an object's property sheet: its id, name (the string of that id), the edit control
// it is shown in and its kind (3 text, 7 file, 8 bitmap).
class CProp {
public:
    CProp(int id, const char* name, int controlId, int kind) : id(id), name(name), controlId(controlId), kind(kind) {}
    virtual ~CProp() = default;
    virtual CString GetText() const = 0;
    virtual void SetText(const CString& text) = 0;
    int id;
    CString name;
    int controlId;
    int kind;
    CString buttonText;  // the browse button of file and bitmap properties
};
using CPropList = std::vector<std::unique_ptr<CProp>>;

class CPropStr : public CProp {
public:
    CPropStr(int id, const char* name, int controlId, int kind, CString* bound)
        : CProp(id, name, controlId, kind), bound_(bound) {}
    CString GetText() const override { return bound_ ? *bound_ : CString(); }
    void SetText(const CString& text) override {
        if (bound_) *bound_ = text;
    }

private:
    CString* bound_;
};

// A path chosen in a file dialog; its text is the path.
class CPropFile : public CPropStr {
public:
    using CPropStr::CPropStr;
};

// A picture: its text is the linked file's name; setting one links that file (an empty name: none).
class CPropBitmap : public CProp {
public:
    CPropBitmap(int id, const char* name, int controlId, int kind, CExtDib* bound)
        : CProp(id, name, controlId, kind), bound_(bound), value(bound ? *bound : CExtDib()) {}
    CString GetText() const override { return value.fileName; }
    void SetText(const CString& text) override;

private:
    CExtDib* bound_;

public:
    CExtDib value;
};

// ---- Objects --------------------------------------------------------------------------------------
class CGroupInfo : public CObject {
    DECLARE_SERIAL(CGroupInfo)
public:
    CGroupInfo() = default;
    void Serialize(CArchive& ar) override;
    virtual void Assign(const CGroupInfo& other);
    virtual void GetPropList(CPropList& list);
    LONG group = 0;
    LONG layer = 0;
};

// What an object looks like and how it behaves; each kit class has one.
enum class ObShape {
    line, polyline, border, arc, ellipse, text, frame, bitmap, button, check, radio, combo, listbox, edit,
    mledit, slider, spinner, ocx, holder,
};

// Property ids of the kit's own properties.
constexpr int kPropCode = 1;
constexpr int kPropText = 2;

class CHyperOb : public CObject {
    DECLARE_DYNAMIC(CHyperOb)
public:
    CHyperOb();
    ~CHyperOb() override;
    CHyperOb(const CHyperOb&) = delete;
    CHyperOb& operator=(const CHyperOb&) = delete;

    virtual ObShape Shape() const = 0;
    // The name new objects of the class are numbered after ("Button" gives Button1, Button2...).
    virtual CString BaseCode() const;
    BOOL IsControl() const;

    const CString& GetCode() const { return code_; }
    void SetCode(const CString& code) { code_ = code; }
    const RECT& GetRect() const { return rect_; }
    void SetRect(const RECT& rect) { rect_ = rect; }
    // Placed objects report their rectangle here; a control moves its window.
    virtual void OnChangeRect() {}
    // 1 when the object keeps its rectangle as given (no snapping to its content).
    virtual BOOL AdjustRect(RECT* rect);
    // Tool events: 0 activated in run mode, 1 removed (which ends its live window).
    virtual void OnToolEvent(int event);
    BOOL IsActivated() const { return activated_; }
    virtual void Update() {}
    // A script or host event for the object: TRUE when it changed the object.
    virtual BOOL EventData(const CString& data);

    // The group information, made through SetGroupInfo the first time it is asked for.
    CGroupInfo* GroupInfo();
    virtual CGroupInfo* SetGroupInfo() { return new CGroupInfo; }

    virtual void GetPropList(CPropList& list);
    // A property the kit has by id, or null.
    virtual std::unique_ptr<CProp> GetPropByID(int id);

    virtual void Draw(HDC dc, BOOL runMode);
    void Serialize(CArchive& ar) override;
    virtual void Assign(const CHyperOb& other);

    // ---- Run mode ----
    // A control in run mode is a live window of the view (button, check box, radio button, edit
    // field, combo or list box, slider, spinner) over the object's rectangle, with the object's
    // text and font. FALSE for objects that stay drawn.
    BOOL MakeLiveWindow(HWND view, UINT id);
    void EndLiveWindow();
    HWND LiveWindow() const { return live_; }
    // Automation for the kit's scripts, names in any case: Text, Code (read only), Left, Top,
    // Width, Height, ForeColor, BackColor, Value (a check or radio button: 1 or 0; a slider or
    // spinner: its position, 0 to 100; others: the text), Enabled; the methods AddItem and Clear (combo and list boxes) and SetFocus. FALSE for
    // a name the object does not have; `error` may say why. A method may answer an object of the
    // form in `returned`.
    virtual BOOL GetScriptProperty(const CString& name, formscript::Value& out);
    virtual BOOL SetScriptProperty(const CString& name, const formscript::Value& value, std::string& error);
    virtual BOOL CallScriptMethod(const CString& name, const std::vector<formscript::Value>& args,
                                  formscript::Value& out, CHyperOb** returned, std::string& error);

    CExtLF m_font;
    BOOL m_hasFont = FALSE;  // set by text-bearing classes; others draw with the kit default
    CString m_text;
    COLORREF m_foreColour = 0;
    COLORREF m_backColour = 0xFFFFFF;
    LONG m_placement = 0;
    std::vector<POINT> m_points;  // polylines

private:
    CString code_;
    RECT rect_{0, 0, 0, 0};
    CGroupInfo* groupInfo_ = nullptr;
    BOOL activated_ = FALSE;
    HWND live_ = 0;
    HFONT liveFont_ = 0;
    // What a script set while the object had no live window; a live window starts from it.
    BOOL checked_ = FALSE;  // a check or radio button's Value
    BOOL enabled_ = TRUE;
};

// An object drawn with its own rectangle (the holder's base).
class CHyperDrawOb : public CHyperOb {
    DECLARE_DYNAMIC(CHyperDrawOb)
};

#define FORMKIT_OBJECT_CLASS(name, base, shape)             \
    class name : public base {                              \
        DECLARE_DYNAMIC(name)                               \
    public:                                                 \
        ObShape Shape() const override { return shape; }    \
    };
FORMKIT_OBJECT_CLASS(CLineOb, CHyperOb, ObShape::line)
FORMKIT_OBJECT_CLASS(CBorderOb, CHyperOb, ObShape::border)
FORMKIT_OBJECT_CLASS(CArcOb, CHyperOb, ObShape::arc)
FORMKIT_OBJECT_CLASS(CCircleOb, CHyperOb, ObShape::ellipse)
FORMKIT_OBJECT_CLASS(CTextOb, CHyperOb, ObShape::text)
FORMKIT_OBJECT_CLASS(CRectOb, CHyperOb, ObShape::frame)
FORMKIT_OBJECT_CLASS(CBitmapOb, CHyperOb, ObShape::bitmap)
FORMKIT_OBJECT_CLASS(CBtnRteOb, CHyperOb, ObShape::button)
FORMKIT_OBJECT_CLASS(CCheckOb, CHyperOb, ObShape::check)
FORMKIT_OBJECT_CLASS(CRadioOb, CHyperOb, ObShape::radio)
FORMKIT_OBJECT_CLASS(CComboOb, CHyperOb, ObShape::combo)
FORMKIT_OBJECT_CLASS(CListBoxOb, CHyperOb, ObShape::listbox)
FORMKIT_OBJECT_CLASS(CEditCtrlL0, CHyperOb, ObShape::edit)
FORMKIT_OBJECT_CLASS(CMLEditOb, CHyperOb, ObShape::mledit)
FORMKIT_OBJECT_CLASS(CSliderOb, CHyperOb, ObShape::slider)
FORMKIT_OBJECT_CLASS(CSpinnerOb, CHyperOb, ObShape::spinner)
FORMKIT_OBJECT_CLASS(CGenericOcx, CHyperOb, ObShape::ocx)
#undef FORMKIT_OBJECT_CLASS

class CPolyLineOb : public CHyperOb {
    DECLARE_DYNAMIC(CPolyLineOb)
public:
    ObShape Shape() const override { return ObShape::polyline; }
    // A polyline needs two points at least.
    static BOOL CanMapToPoly(const std::vector<POINT>& points) { return points.size() >= 2; }
};

// The script-run object of a form: the kit's script value and the text it was made from.
class CBasicRun : public CObject {
    DECLARE_SERIAL(CBasicRun)
public:
    void Serialize(CArchive& ar) override;
    DWORD m_scriptValue = 0;
    CString m_script;
};

class CHyperRunView;
class CFrameWnd;

// The object that stands for the form as a whole: its code name, window settings, embedded format
// list and script.
class CHyperFrameOb : public CObject {
    DECLARE_SERIAL(CHyperFrameOb)
public:
    CHyperFrameOb() = default;
    ~CHyperFrameOb() override;
    CHyperFrameOb(const CHyperFrameOb&) = delete;
    CHyperFrameOb& operator=(const CHyperFrameOb&) = delete;
    void Serialize(CArchive& ar) override;
    // The embedded format list, serialised by itself (a count and the format texts).
    void SerializeFormatList(CArchive& ar);
    CBasicRun* EnsureScriptRun();
    void SetParentView(CHyperRunView* view) { m_pView = view; }
    void SetFrameWnd(CFrameWnd* frame) { m_pFrame = frame; }
    void SetWindowPos(DWORD flags) { m_windowFlags = flags; }

    CString m_name;
    WORD m_shortSettings[2] = {0, 0};
    LONG m_settings[3] = {0, 0, 0};
    std::vector<CString> m_formats;
    LONG m_kitSetting = 0;
    CBasicRun* m_pRun = nullptr;
    CHyperRunView* m_pView = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    DWORD m_windowFlags = 0;
};

// The form's view object: its background colour, size, font and script.
class CHyperViewOb : public CObject {
    DECLARE_SERIAL(CHyperViewOb)
public:
    CHyperViewOb() = default;
    void Serialize(CArchive& ar) override;
    virtual void Assign(const CHyperViewOb& other);
    virtual void SetParentView(CHyperRunView* view) { m_pView = view; }
    virtual void GetPropList(CPropList& list);
    virtual std::unique_ptr<CProp> GetPropByID(int) { return nullptr; }
    virtual void Update() {}
    virtual BOOL EventData(const CString& data);
    COLORREF BackgroundColour() const { return static_cast<COLORREF>(m_settings[3]); }
    // Four settings: the view mode, the form's height and width, the background colour.
    LONG m_settings[4] = {0, 0, 0, 0};
    CExtLF m_font;
    // The form's script (the kit's script language), kept as text.
    CString m_script;
    CHyperRunView* m_pView = nullptr;
    // Set by a program's view object that paints a picture behind the form.
    HBITMAP m_background = 0;
};

// The kit's default font: what objects of classes that set none are drawn with.
LOGFONTA KitDefaultFont();
