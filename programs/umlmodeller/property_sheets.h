// The modeller's property sheets: `CCatSheet` for packages, use cases, component packages and
// component elements (General and Diagrams pages), `CPropSheet` for classes (Classes and
// Attributes pages), and the class chooser `CClassListDlg`. Pages refill from the model whenever
// they become active, ask "SaveChanges?" when a modified page is left, and store through their
// Update on OK and Apply (12321).
#pragma once

#include "platform/mfc/ui/dialogs.h"

#include <functional>
#include <vector>

class CMCategory;
class CMUseCase;
class CMClass;
class CMAttribute;
class CMOperation;
class CMParameter;
class CMComCat;
class CMComElement;
class CMModelElement;
class CMAssociation;
class CMRole;
class CMGeneralization;

// The names of the model's classes, package by package from the root.
std::vector<CString> AllClassNames();
// The whole text of a dialog's control.
CString ControlText(HWND dialog, UINT id);
// The first column's text of a list view's row; of its selected row when `row` is -1 (empty for none).
CString ListRowText(HWND list, int row = -1);
// Widens the combo box's dropped list to its widest entry as the dialog's device context measures it
// (0, the combo's own width, for an empty list).
void SetComboDropWidth(HWND dialog, UINT comboId);
// An image list of 16 x 16 squares of the colours, one per colour.
unsigned int SolidImageList(const std::vector<unsigned long>& colours);
// A diagram's icon: class 0, collaboration 1, sequence 2, use case 3, component 4.
int DiagramIcon(const CMModelElement* diagram);

// What the sheets' pages share: texts of controls, lists, and the modified rule.
class CModelPage : public CPropertyPage {
public:
    explicit CModelPage(UINT templateId) : CPropertyPage(templateId) {}
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    // Refill from the model and clear the modified state.
    virtual void Fill() = 0;
    // Store; false when refused.
    virtual bool Update() = 0;
    virtual bool IsModified() const { return false; }

    CString Text(UINT id) const;
    void SetText(UINT id, const CString& text);
    void FillList(UINT id, const std::vector<CString>& entries);
    void SelectEntry(UINT id, const CString& text);
    CString SelectedEntry(UINT id) const;
    bool Checked(UINT id) const;
    void Check(UINT id, bool on);
    void Enable(UINT id, bool on);
    // A control's change while the page is not being filled: the modified state again.
    void Changed();

    bool m_modified = false;
    bool m_filling = false;
};

// The diagrams that show a class (owner kind 1), a package (4) or a use case (11).
class CInstancesDlg : public CModelPage {
public:
    CInstancesDlg() : CModelPage(191) {}
    ~CInstancesDlg() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override { return true; }

    int m_ownerKind = 1;
    std::function<CMModelElement*()> m_element;
    unsigned int m_images = 0;
};

// The state and activity diagrams of a class, package or use case.
class CSubDiagDlg : public CModelPage {
public:
    CSubDiagDlg() : CModelPage(192) {}
    ~CSubDiagDlg() override;
    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A click on a row shows that diagram's documentation.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void Fill() override;
    bool Update() override { return true; }
    void PickName();
    void Delete();

    // The sheet's element, read and set through the sheet.
    std::function<CMModelElement*()> m_element;
    std::function<void(CMModelElement*)> m_setElement;
    unsigned int m_images = 0;
};

class CCatSheet;

// The classes a component element realises.
class CComRealize : public CModelPage {
public:
    CComRealize() : CModelPage(226) {}
    ~CComRealize() override;
    CCatSheet* Sheet() const;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override { return true; }

    unsigned int m_images = 0;
};

// Every class of the model, marked when the element realises it; a click toggles the mark.
class CClassList : public CDialog {
public:
    explicit CClassList(CMComElement* element);
    ~CClassList() override;
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void Toggle(int row);

    CMComElement* m_pElement = nullptr;
    unsigned int m_images = 0;
};

class CCatSheet;

class CCatGeneral : public CModelPage {
public:
    CCatGeneral() : CModelPage(106) {}
    CCatSheet* Sheet() const;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override;
    bool IsModified() const override;
    void Delete();
    void PickName();

    // Cleared when a name was refused as too long; set again by the next edit of the name.
    bool m_nameAccepted = true;
    // The element the fields were filled from.
    CMModelElement* m_shown = nullptr;
};

class CCatDiagram : public CModelPage {
public:
    CCatDiagram() : CModelPage(183) {}
    ~CCatDiagram() override;
    CCatSheet* Sheet() const;
    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override { return true; }
    void Delete();
    void Add();
    void View();
    void PickName();
    CString SelectedRow() const;

    unsigned int m_images = 0;  // the image list of the six diagram icons
};

class CCatSheet : public CPropertySheet {
public:
    enum Mode { PackageMode = 0, UseCaseMode = 1, ComPackageMode = 2, ComElementMode = 3 };
    CCatSheet(const char* caption, int mode);
    // The pages are members: they leave the sheet before they go.
    ~CCatSheet() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The current element of the mode.
    CMModelElement* Current() const;

    CCatGeneral m_general;
    CCatDiagram m_diagrams;
    CInstancesDlg m_instances;
    CSubDiagDlg m_subDiagrams;
    CComRealize m_realize;
    CMCategory* m_pPackage = nullptr;
    CMUseCase* m_pUseCase = nullptr;
    CMComCat* m_pComCat = nullptr;
    CMComElement* m_pComElement = nullptr;
    int m_mode = PackageMode;
};

class CPropSheet;

class CClassDlg : public CModelPage {
public:
    CClassDlg() : CModelPage(101) {}
    CPropSheet* Sheet() const;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override;
    bool IsModified() const override;
    void NewClass();
    void DeleteClass();
};

class CAttribDlg : public CModelPage {
public:
    CAttribDlg() : CModelPage(115) {}
    CPropSheet* Sheet() const;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override;
    bool IsModified() const override;
    void NewAttribute();
    void DeleteAttribute();
    CMAttribute* Selected() const;
    int Scope() const;

    int m_selected = 0;
};

class COperationDlg : public CModelPage {
public:
    COperationDlg() : CModelPage(112) {}
    CPropSheet* Sheet() const;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override;
    bool IsModified() const override;
    void NewOperation();
    void DeleteOperation();
    CMOperation* Selected() const;
    int Scope() const;

    int m_selected = -1;
};

class CParamDlg : public CModelPage {
public:
    CParamDlg() : CModelPage(113) {}
    CPropSheet* Sheet() const;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override;
    bool IsModified() const override;
    void NewArgument();
    void DeleteArgument();

    CMOperation* m_pOperation = nullptr;
    CMParameter* m_pParameter = nullptr;
};

class CPropSheet : public CPropertySheet {
public:
    CPropSheet();
    ~CPropSheet() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The class of the name anywhere in the model becomes the current class.
    void PickClass(const CString& name);

    CClassDlg m_classes;
    CAttribDlg m_attributes;
    COperationDlg m_operations;
    CParamDlg m_parameters;
    CInstancesDlg m_instances;
    CSubDiagDlg m_subDiagrams;
    CMClass* m_pClass = nullptr;
};

class CAssoSheet;

// The association itself: its name, role names, stereotype and documentation.
class CAssociatDlg : public CModelPage {
public:
    CAssociatDlg() : CModelPage(118) {}
    CAssoSheet* Sheet() const;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override;
    bool IsModified() const override;
};

// One end of the association; the tab reads the label.
class CRoleDlg : public CModelPage {
public:
    explicit CRoleDlg(const char* label);
    BOOL OnApply() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override;
    bool IsModified() const override;
    int Containment() const;

    CMRole* m_pRole = nullptr;
    CString m_label;
};

class CAssoSheet : public CPropertySheet {
public:
    explicit CAssoSheet(CMAssociation* association);
    ~CAssoSheet() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CAssociatDlg m_association;
    CRoleDlg m_roleA{"Role A"};
    CRoleDlg m_roleB{"Role B"};
    CMAssociation* m_pAssociation = nullptr;
};

// A generalization's name, stereotype, documentation and visibility; OK stores them.
class GenDlg : public CDialog {
public:
    explicit GenDlg(CMGeneralization* generalization);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CMGeneralization* m_pGeneralization = nullptr;
};

// A diagram's name, documentation and visibility.
class CDiagramProp : public CDialog {
public:
    explicit CDiagramProp(CMModelElement* diagram);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CMModelElement* m_pDiagram = nullptr;
};

// The pop-up chooser of a class when one is drawn: 1 with a class chosen, 0 for "Create New
// Class " or no choice, IDCANCEL on Escape.
class CClassListDlg : public CDialog {
public:
    CClassListDlg();
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Choose();

    CMClass* m_pClass = nullptr;
    POINT m_centre{0, 0};
};
