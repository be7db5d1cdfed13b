// The kit's form view: the ordered object list of one form (earlier objects in front), its view
// object, the code map, the drawing tools registered by a program, editing with the mouse (select,
// move, resize, draw a new object with the current tool), the property dialog, and run mode, in which
// controls are live and no object can be edited. There is no script engine: vbsRun answers
// kVbsNotAvailable and scripts are kept as text.
#pragma once

#include "platform/formkit/form_objects.h"
#include "platform/mfc/ui/docview.h"

#include <map>
#include <string>
#include <vector>

// Command ids of the kit's tools and commands.
namespace formkit_id {
constexpr UINT Select = 60447;
constexpr UINT Polyline = 60472;
constexpr UINT Properties = 60416;  // Ctrl+L
constexpr UINT RunMode = 60415;     // Ctrl+E
constexpr UINT ScriptWindow = 60599;
constexpr UINT EditDelete = 57632;
}  // namespace formkit_id

// Start-up of the kit's modules and of its script debugger support (a title; -1 at exit).
void HvwInitModule();
void HobInitModule();
void vbsInitializeDebugger(const char* title);
void vbsInitializeDebugger(int stop);
// Runs a form's script: there is no script engine in this kit.
constexpr int kVbsNotAvailable = 2;
int vbsRun(HWND view);
// TRUE when the kit runs in a single-document program (it never does here).
BOOL HvwIsSDI();
// The file-name part of a path (after the last slash or backslash).
CString baseName(const CString& path);
// The kit's small script editor: a window captioned "VBS Mini-Editor" over the owner.
HWND OpenMiniEditor(HWND owner, const CString& script);

// The kit's script-aware object array: what a form's objects are moved into when read for a holder.
using CHyperObArray = std::vector<CHyperOb*>;

class CHyperRunView : public CView {
    DECLARE_DYNAMIC(CHyperRunView)
public:
    CHyperRunView();
    ~CHyperRunView() override;

    // ---- Objects ----
    // The tools a program registers (in RegisterFormObjects), and the class each creates.
    virtual void RegisterFormObjects() {}
    void RegisterObject(UINT tool, CRuntimeClass* objectClass);
    CRuntimeClass* ClassOfTool(UINT tool) const;
    // A new object of the tool's class with its rectangle, numbered after its base code, added at the
    // end of the list (a polyline through NewPolyOb); null when the tool makes nothing.
    CHyperOb* CreateFormObject(UINT tool, const RECT& rect, const std::vector<POINT>* points = nullptr);
    virtual CHyperOb* NewPolyOb(const std::vector<POINT>& points);
    static BOOL IsPolyOb(UINT tool) { return tool == formkit_id::Polyline; }
    virtual CHyperViewOb* CreateViewObject();
    // Empties the form: every object and the view object go, a fresh view object is made.
    virtual void ResetContents();
    std::vector<CHyperOb*>& Objects() { return m_objects; }
    CHyperViewOb* GetViewOb() const { return m_pViewOb; }
    void SetViewOb(CHyperViewOb* viewOb) { m_pViewOb = viewOb; }
    void RegisterCode(CHyperOb* object);
    void UnregisterCode(const CString& code);
    CHyperOb* FindByCode(const CString& code) const;
    int IndexOf(const CHyperOb* object) const;
    // The next free code "<base><n>".
    CString NextCode(const CString& base) const;

    // ---- Modes ----
    // Non-zero: run mode (controls live, editing off); 0: edit mode.
    virtual void DoSetupMode(int mode);
    BOOL IsRunMode() const { return m_runMode; }
    void SetLockMode(int lock) { m_lock = lock; }
    void SetDisableChange(int disable) { m_disableChange = disable; }
    void VBSSetup(int) {}
    void VBSInterface() {}
    void VBSRefresh(int) {}

    // ---- Editing ----
    UINT CurrentTool() const { return m_tool; }
    void SetCurrentTool(UINT tool) { m_tool = tool; }
    CHyperOb* Selected() const;
    void Select(CHyperOb* object);
    // The property dialog of the selected object (the form's view object when none is selected):
    // its properties as text fields; OK stores them. TRUE when stored.
    BOOL EditProperties();
    // A double click on an object: the program's turn first (OnObjectDoubleClick), else the kit opens
    // its script editor.
    virtual BOOL OnObjectDoubleClick(CHyperOb* object);

    // ---- Stored form (the program writes items 1 to 9 of its view section itself) ----
    // The kit's view reader: items 1 to 9 of the view section (version mark, text, settings, raw
    // data, the objects and the view object). FALSE, with the archive failed, on damaged data.
    BOOL ReadViewSection(CArchive& ar);
    // After a save: the path the form was written to.
    virtual void OnFileSaved(const char*) {}
    LONG m_viewSettingA = 0;
    LONG m_viewSettingB = 0;
    BYTE m_rawViewData[16] = {};
    LONG m_viewSettings[16] = {};
    // The flag the program sets after reading a form that is not a preview.
    int m_loadedFlag = 0;
    BOOL IsPreview() const { return FALSE; }
    // Set while the view moves objects itself.
    BOOL m_busy = FALSE;
    int GetGridSizeY() const { return m_gridY; }

    void OnDraw(CDC* dc) override;
    // Paints the background (the view object's colour) and the grid; programs paint more.
    virtual void PaintBackground(HDC dc, const RECT& clip);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    void OnInitialUpdate() override;

    // Mouse editing, in client coordinates.
    void OnButtonDown(POINT at);
    void OnMouseMoveTo(POINT at);
    void OnButtonUp(POINT at);
    void DeleteSelected();

protected:
    std::vector<CHyperOb*> m_objects;
    CHyperViewOb* m_pViewOb = nullptr;
    std::map<std::string, CHyperOb*> m_codeMap;
    std::vector<std::pair<UINT, CRuntimeClass*>> m_tools;
    BOOL m_runMode = FALSE;
    int m_lock = 0;
    int m_disableChange = 0;
    int m_gridY = 8;
    UINT m_tool = formkit_id::Select;

private:
    enum class Drag { none, create, move, resize };
    int HitHandle(const CHyperOb* object, POINT at) const;
    CHyperOb* m_selected = nullptr;
    Drag m_drag = Drag::none;
    POINT m_dragStart{0, 0};
    RECT m_dragRect{0, 0, 0, 0};
    int m_handle = -1;
};

// The formatted form view that programs derive from.
class CHyperFmtView : public CHyperRunView {
    DECLARE_DYNAMIC(CHyperFmtView)
};
