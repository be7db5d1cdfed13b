// The designer's form view (the kit's formatted view with the designer's object classes, its view
// object and background) and the view holder: a rectangle naming another form file whose objects
// are read in and shown inside it while the form runs.
//
// Holder slots: entry i holds the objects brought in for one loaded holder, or is empty (free). In
// edit mode every slot is empty and every holder's slot is -1; entering run mode fills one slot per
// holder whose file yields objects, leaving it empties them all again. Objects of a slot are in the
// view's object list only while their slot holds them, and never go into the form's file.
#pragma once

#include "programs/formdesigner/form_classes.h"

#include "platform/formkit/form_view.h"

#include <vector>

constexpr UINT kMsgReloadHolder = 32769;       // wParam slot or -1, lParam holder or 0
constexpr UINT kMsgGetHolderObjects = 32770;   // wParam slot, lParam address of a CHyperObArray*
constexpr UINT kMsgRedrawFormObject = 32771;   // wParam object index or -1, lParam event text

class CXViewContOb : public CHyperDrawOb {
    DECLARE_SERIAL(CXViewContOb)
public:
    CXViewContOb();
    ObShape Shape() const override { return ObShape::holder; }
    CString BaseCode() const override;
    void Serialize(CArchive& ar) override;
    void Assign(const CHyperOb& other) override;
    void Update() override;
    std::unique_ptr<CProp> GetPropByID(int id) override;
    void GetPropList(CPropList& list) override;
    BOOL AdjustRect(RECT*) override { return 1; }
    CGroupInfo* SetGroupInfo() override;
    void Draw(HDC dc, BOOL runMode) override;

    // Automation: "ViewTag" (1329) read and written, "GetObByCode" (1330), "Open" (1331), "Close" (1332).
    CString GetViewTag() const { return m_path; }
    void SetViewTag(const CString& path);
    CHyperOb* GetObByCode(const CString& code);
    void Open(const CString& path) { SetViewTag(path); }
    void Close();
    // The same for the form's scripts: ViewTag, GetObByCode, Open and Close.
    BOOL GetScriptProperty(const CString& name, formscript::Value& out) override;
    BOOL SetScriptProperty(const CString& name, const formscript::Value& value, std::string& error) override;
    BOOL CallScriptMethod(const CString& name, const std::vector<formscript::Value>& args, formscript::Value& out,
                          CHyperOb** returned, std::string& error) override;

    LONG m_slot = -1;
    CString m_appliedPath;
    CString m_path;
    HWND m_hView = 0;  // the view that shows the holder
};

class CXViewCont : public CXViewContOb {
    DECLARE_SERIAL(CXViewCont)
public:
    CXViewCont();
};

class CXProView : public CHyperFmtView {
    DECLARE_DYNAMIC(CXProView)
public:
    CXProView();
    ~CXProView() override;

    void RegisterFormObjects() override;
    CHyperOb* NewPolyOb(const std::vector<POINT>& points) override;
    CHyperViewOb* CreateViewObject() override;
    void ResetContents() override;
    void DoSetupMode(int mode) override;
    void OnFileSaved(const char* path) override;
    void PaintBackground(HDC dc, const RECT& clip) override;
    BOOL OnObjectDoubleClick(CHyperOb* object) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnBeginPrinting(CDC*, CPrintInfo*) override {}
    void OnEndPrinting(CDC*, CPrintInfo*) override {}

    void LoadViewHolders();
    // The objects of a form file, read with this view's serialisation; null when the file cannot be
    // read or holds no objects.
    CHyperObArray* ReadFormObjects(const CString& path);
    int InsertHolderObjects(CHyperObArray* array, LONG placement, int dx, int dy, BOOL live);
    void ActivateHolderObjects(CHyperObArray* array);
    void RemoveHolderObjects(CHyperObArray* array, BOOL keepScripts);
    LRESULT OnReloadHolder(int slot, CXViewContOb* holder);
    LRESULT OnGetHolderObjects(int slot, CHyperObArray** out);
    LRESULT OnRedrawFormObject(int index, const char* data);
    void RefreshHoldersOfFile(const CString& path);

    const std::vector<CHyperObArray*>& HolderSlots() const { return m_holderSlots; }
    // TRUE for an object that a holder brought in (never written to the form's file).
    BOOL IsHolderObject(const CHyperOb* object) const;

protected:
    // Set while a holder's form is read: its code page is read but decides nothing for this form.
    BOOL m_readingHolder = FALSE;

private:
    std::vector<CHyperObArray*> m_holderSlots;
};
