// The dialog templates of the property sheets' pages and of the class chooser.
#include "programs/umlmodeller/classora_resources.h"
#include "programs/umlmodeller/sheet_ids.h"

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"

#include <iterator>

namespace {

namespace sid = sheet_id;
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kReadOnly = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;
constexpr DWORD kText = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;

int I(UINT value) { return static_cast<int>(value); }

template <size_t N>
void Page(HINSTANCE instance, UINT templateId, const char* caption, const DialogItem (&items)[N]) {
    DialogTemplate page;
    page.caption = caption;
    page.style = WS_CHILD;
    page.cx = 260;
    page.cy = 200;
    page.items = items;
    page.count = N;
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(templateId), page);
}

}  // namespace

void RegisterSheetTemplates() {
    HINSTANCE instance = AfxGetResourceHandle();
    static const DialogItem general[] = {
        {0, "Static", "Name", SS_LEFT, 7, 9, 40, 8},
        {I(sid::NameList), "ComboBox", "", kList, 50, 7, 200, 100},
        {0, "Static", "Parent", SS_LEFT, 7, 27, 40, 8},
        {I(sid::Parent), "Edit", "", kReadOnly, 50, 25, 200, 13},
        {0, "Static", "Name", SS_LEFT, 7, 45, 40, 8},
        {I(sid::Name), "Edit", "", kEdit, 50, 43, 200, 13},
        {0, "Static", "Stereotype", SS_LEFT, 7, 63, 40, 8},
        {I(sid::Stereotype), "ComboBox", "", kCombo, 50, 61, 200, 100},
        {0, "Static", "Documentation", SS_LEFT, 7, 81, 60, 8},
        {I(sid::Documentation), "Edit", "", kText, 7, 91, 243, 80},
        {I(sid::Update), "Button", "&Update", kButton, 140, 178, 50, 14},
        {I(sid::Delete), "Button", "&Delete", kButton, 200, 178, 50, 14},
    };
    Page(instance, sid::GeneralPage, "General", general);
    static const DialogItem diagrams[] = {
        {0, "Static", "Name", SS_LEFT, 7, 9, 40, 8},
        {I(sid::NameList), "ComboBox", "", kList, 50, 7, 200, 100},
        {0, "Static", "Parent", SS_LEFT, 7, 27, 40, 8},
        {I(sid::Parent), "Edit", "", kReadOnly, 50, 25, 200, 13},
        {0, "Button", "Diagram List", BS_GROUPBOX, 7, 45, 243, 125},
        {I(sid::DiagramList), WC_LISTVIEWA, "", LVS_SMALLICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
         13, 57, 231, 107},
        {I(sid::Add), "Button", "&Add", kButton, 80, 178, 50, 14},
        {I(sid::Delete), "Button", "&Delete", kButton, 140, 178, 50, 14},
        {I(sid::View), "Button", "&View", kButton, 200, 178, 50, 14},
    };
    Page(instance, sid::DiagramsPage, "Diagrams", diagrams);
    static const DialogItem classes[] = {
        {0, "Static", "Classes", SS_LEFT, 7, 9, 40, 8},
        {I(sid::ClassList), "ComboBox", "", kList, 50, 7, 200, 100},
        {0, "Static", "Package", SS_LEFT, 7, 27, 40, 8},
        {I(sid::Parent), "Edit", "", kReadOnly, 50, 25, 200, 13},
        {0, "Static", "Name", SS_LEFT, 7, 45, 40, 8},
        {I(sid::Name), "Edit", "", kEdit, 50, 43, 200, 13},
        {0, "Static", "Stereotype", SS_LEFT, 7, 63, 40, 8},
        {I(sid::Stereotype), "ComboBox", "", kCombo, 50, 61, 200, 100},
        {I(sid::Abstract), "Button", "&Abstract", kCheck, 7, 81, 60, 10},
        {I(sid::Singleton), "Button", "&Singlton", kCheck, 70, 81, 60, 10},
        {I(sid::Visible), "Button", "Visible", kCheck, 133, 81, 60, 10},
        {0, "Button", "Persistence", BS_GROUPBOX, 7, 95, 243, 24},
        {I(sid::Persistent), "Button", "Persistent", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 13, 105, 60, 10},
        {I(sid::Transient), "Button", "Transient", BS_AUTORADIOBUTTON, 90, 105, 60, 10},
        {I(sid::Documentation), "Edit", "", kText, 7, 123, 243, 50},
        {I(sid::NewClass), "Button", "&New Class", kButton, 80, 178, 50, 14},
        {I(sid::Update), "Button", "&Update", kButton, 140, 178, 50, 14},
        {I(sid::Delete), "Button", "&Delete Class", kButton, 200, 178, 50, 14},
    };
    Page(instance, sid::ClassesPage, "Classes", classes);
    static const DialogItem attributes[] = {
        {0, "Static", "Classes", SS_LEFT, 7, 9, 40, 8},
        {I(sid::ClassList), "ComboBox", "", kList, 50, 7, 200, 100},
        {0, "Static", "Package", SS_LEFT, 7, 25, 40, 8},
        {I(sid::Parent), "Edit", "", kReadOnly, 50, 23, 200, 13},
        {0, "Static", "Attributes", SS_LEFT, 7, 41, 40, 8},
        {I(sid::AttributeList), "ComboBox", "", kList, 50, 39, 200, 100},
        {0, "Static", "Name", SS_LEFT, 7, 57, 40, 8},
        {I(sid::Name), "Edit", "", kEdit, 50, 55, 200, 13},
        {0, "Static", "Type", SS_LEFT, 7, 73, 40, 8},
        {I(sid::Type), "Edit", "", kEdit, 50, 71, 80, 13},
        {0, "Static", "Initial value", SS_LEFT, 135, 73, 40, 8},
        {I(sid::InitialValue), "Edit", "", kEdit, 180, 71, 70, 13},
        {0, "Static", "Stereotype", SS_LEFT, 7, 89, 40, 8},
        {I(sid::Stereotype), "ComboBox", "", kCombo, 50, 87, 200, 100},
        {I(sid::Static), "Button", "&Static", kCheck, 7, 105, 50, 10},
        {0, "Button", "Scope", BS_GROUPBOX, 60, 101, 190, 20},
        {I(sid::ScopePublic), "Button", "Public", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 66, 109, 50, 10},
        {I(sid::ScopeProtected), "Button", "Protected", BS_AUTORADIOBUTTON, 126, 109, 55, 10},
        {I(sid::ScopePrivate), "Button", "Private", BS_AUTORADIOBUTTON, 190, 109, 50, 10},
        {I(sid::Documentation), "Edit", "", kText, 7, 125, 243, 48},
        {I(sid::NewAttribute), "Button", "&New Attribute", kButton, 80, 178, 55, 14},
        {I(sid::Update), "Button", "&Update", kButton, 140, 178, 50, 14},
        {I(sid::Delete), "Button", "&Delete", kButton, 200, 178, 50, 14},
    };
    Page(instance, sid::AttributesPage, "Attributes", attributes);
    static const DialogItem operations[] = {
        {0, "Static", "Classes", SS_LEFT, 7, 9, 40, 8},
        {I(sid::ClassList), "ComboBox", "", kList, 50, 7, 200, 100},
        {0, "Static", "Package", SS_LEFT, 7, 23, 40, 8},
        {I(sid::Parent), "Edit", "", kReadOnly, 50, 21, 200, 13},
        {0, "Static", "Operation", SS_LEFT, 7, 37, 40, 8},
        {I(sid::OperationList), "ComboBox", "", kList, 50, 35, 200, 100},
        {0, "Static", "Name", SS_LEFT, 7, 51, 40, 8},
        {I(sid::Name), "Edit", "", kEdit, 50, 49, 200, 13},
        {0, "Static", "Return Type", SS_LEFT, 7, 65, 45, 8},
        {I(sid::ReturnType), "Edit", "", kEdit, 50, 63, 80, 13},
        {I(sid::Virtual), "Button", "Virtual", kCheck, 140, 65, 50, 10},
        {0, "Static", "Stereotype", SS_LEFT, 7, 79, 40, 8},
        {I(sid::Stereotype), "ComboBox", "", kCombo, 50, 77, 200, 100},
        {0, "Button", "Scope", BS_GROUPBOX, 7, 91, 243, 20},
        {I(sid::ScopePublic), "Button", "Public", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 13, 99, 50, 10},
        {I(sid::ScopeProtected), "Button", "Protected", BS_AUTORADIOBUTTON, 80, 99, 55, 10},
        {I(sid::ScopePrivate), "Button", "Private", BS_AUTORADIOBUTTON, 150, 99, 50, 10},
        {0, "Static", "Pre Condition", SS_LEFT, 7, 113, 60, 8},
        {I(sid::PreCondition), "Edit", "", kText, 7, 121, 118, 20},
        {0, "Static", "Post Condition", SS_LEFT, 132, 113, 60, 8},
        {I(sid::PostCondition), "Edit", "", kText, 132, 121, 118, 20},
        {I(sid::Documentation), "Edit", "", kText, 7, 145, 243, 28},
        {I(sid::NewOperation), "Button", "&New Operation", kButton, 80, 178, 55, 14},
        {I(sid::Update), "Button", "&Update", kButton, 140, 178, 50, 14},
        {I(sid::Delete), "Button", "&Delete", kButton, 200, 178, 50, 14},
    };
    Page(instance, sid::OperationsPage, "Operations", operations);
    static const DialogItem arguments[] = {
        {0, "Static", "Class", SS_LEFT, 7, 9, 40, 8},
        {I(sid::ClassList), "ComboBox", "", kList, 50, 7, 200, 100},
        {0, "Static", "Operation", SS_LEFT, 7, 25, 40, 8},
        {I(sid::OperationList), "ComboBox", "", kList | CBS_SORT, 50, 23, 200, 100},
        {0, "Static", "Arguments", SS_LEFT, 7, 41, 40, 8},
        {I(sid::ArgumentList), "ComboBox", "", kList | CBS_SORT, 50, 39, 200, 100},
        {0, "Static", "Name", SS_LEFT, 7, 57, 40, 8},
        {I(sid::Name), "Edit", "", kEdit, 50, 55, 200, 13},
        {0, "Static", "Type", SS_LEFT, 7, 73, 40, 8},
        {I(sid::Type), "Edit", "", kEdit, 50, 71, 80, 13},
        {0, "Static", "Initial Value", SS_LEFT, 135, 73, 40, 8},
        {I(sid::InitialValue), "Edit", "", kEdit, 180, 71, 70, 13},
        {I(sid::Constant), "Button", "&Constant", kCheck, 7, 89, 60, 10},
        {I(sid::Documentation), "Edit", "", kText, 7, 103, 243, 70},
        {I(sid::NewArgument), "Button", "&New Argument", kButton, 80, 178, 55, 14},
        {I(sid::Update), "Button", "&Update", kButton, 140, 178, 50, 14},
        {I(sid::Delete), "Button", "&Delete", kButton, 200, 178, 50, 14},
    };
    Page(instance, sid::ArgumentsPage, "Operation Arguments", arguments);
    static const DialogItem instances[] = {
        {0, "Static", "Name", SS_LEFT, 7, 9, 50, 8},
        {I(sid::Name), "Edit", "", kReadOnly, 70, 7, 180, 13},
        {0, "Static", "Type", SS_LEFT, 7, 27, 50, 8},
        {I(sid::Type), "Edit", "", kReadOnly, 70, 25, 180, 13},
        {0, "Static", "Owner Package", SS_LEFT, 7, 45, 60, 8},
        {I(sid::OwnerPackage), "Edit", "", kReadOnly, 70, 43, 180, 13},
        {0, "Button", "Diagram List", BS_GROUPBOX, 7, 61, 243, 110},
        {I(sid::DiagramList), WC_LISTVIEWA, "", LVS_SMALLICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
         13, 73, 231, 92},
        {I(sid::View), "Button", "View Diagram", kButton, 190, 178, 60, 14},
    };
    Page(instance, sid::InstancesPage, "Instances", instances);
    static const DialogItem subDiagrams[] = {
        {I(sid::Name), "Static", "Class Name", SS_LEFT, 7, 9, 60, 8},
        {I(sid::ElementList), "ComboBox", "", kList, 70, 7, 180, 100},
        {0, "Static", "Parent Package", SS_LEFT, 7, 27, 60, 8},
        {I(sid::Parent), "Edit", "", kReadOnly, 70, 25, 180, 13},
        {0, "Button", "Activity/State Diagram List", BS_GROUPBOX, 7, 43, 243, 80},
        {I(sid::DiagramList), WC_LISTVIEWA, "", LVS_SMALLICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
         13, 55, 231, 62},
        {0, "Static", "Selected Diagram Documentation", SS_LEFT, 7, 127, 120, 8},
        {I(sid::Documentation), "Edit", "", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, 7, 137, 243, 36},
        {I(sid::AddStateDiagram), "Button", "&Add State Diagram", kButton, 7, 178, 75, 14},
        {I(sid::AddActivityDiagram), "Button", "Add Activity Diagram", kButton, 85, 178, 80, 14},
        {I(sid::Delete), "Button", "&Delete", kButton, 170, 178, 38, 14},
        {I(sid::View), "Button", "&View", kButton, 212, 178, 38, 14},
    };
    Page(instance, sid::SubDiagramsPage, "Sub Diagrams", subDiagrams);
    static const DialogItem diagram[] = {
        {0, "Static", "Diagram Name", SS_LEFT, 7, 9, 60, 8},
        {I(sid::Name), "Edit", "", kEdit, 70, 7, 180, 13},
        {0, "Static", "Diagram Type", SS_LEFT, 7, 27, 60, 8},
        {I(sid::Type), "Edit", "", kReadOnly, 70, 25, 180, 13},
        {0, "Static", "Parent Category", SS_LEFT, 7, 45, 60, 8},
        {I(sid::OwnerPackage), "Edit", "", kReadOnly, 70, 43, 180, 13},
        {I(sid::UseCaseOwnerLabel), "Static", "UseCase Owner", SS_LEFT, 7, 63, 60, 8},
        {I(sid::UseCaseOwner), "Edit", "", kReadOnly, 70, 61, 180, 13},
        {I(sid::Visible), "Button", "Visible", kCheck, 7, 79, 60, 10},
        {0, "Static", "Documentation", SS_LEFT, 7, 93, 60, 8},
        {I(sid::Documentation), "Edit", "", kText, 7, 103, 243, 50},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 160, 50, 14},
        {IDCANCEL, "Button", "Cancel", kButton, 200, 160, 50, 14},
    };
    DialogTemplate diagramDialog;
    diagramDialog.caption = "Diagram Property";
    diagramDialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    diagramDialog.cx = 257;
    diagramDialog.cy = 181;
    diagramDialog.items = diagram;
    diagramDialog.count = std::size(diagram);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(sid::DiagramDialog), diagramDialog);
    static const DialogItem implementsItems[] = {
        {0, "Static", "Name", SS_LEFT, 7, 9, 40, 8},
        {I(sid::NameList), "ComboBox", "", kList, 50, 7, 200, 100},
        {0, "Static", "Parent", SS_LEFT, 7, 27, 40, 8},
        {I(sid::Parent), "Edit", "", kReadOnly, 50, 25, 200, 13},
        {0, "Button", "Class List", BS_GROUPBOX, 7, 45, 243, 125},
        {I(sid::DiagramList), WC_LISTVIEWA, "", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 13,
         57, 231, 107},
        {I(sid::Add), "Button", "&Add", kButton, 80, 178, 50, 14},
        {I(sid::Delete), "Button", "&Delete", kButton, 140, 178, 50, 14},
        {I(sid::View), "Button", "&View", kButton, 200, 178, 50, 14},
    };
    Page(instance, sid::ImplementsPage, "Implements", implementsItems);
    static const DialogItem classChoices[] = {
        {0, "Button", "Class List :", BS_GROUPBOX, 7, 7, 243, 150},
        {I(sid::DiagramList), WC_LISTVIEWA, "", LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, 13, 19, 231, 132},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 200, 162, 50, 14},
    };
    DialogTemplate classesDialog;
    classesDialog.caption = "Classes";
    classesDialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    classesDialog.cx = 257;
    classesDialog.cy = 183;
    classesDialog.items = classChoices;
    classesDialog.count = std::size(classChoices);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(sid::ClassesDialog), classesDialog);
    static const DialogItem association[] = {
        {0, "Static", "Name", SS_LEFT, 7, 9, 40, 8},
        {I(sid::Name), "Edit", "", kEdit, 60, 7, 190, 13},
        {0, "Static", "Stereotype", SS_LEFT, 7, 27, 50, 8},
        {I(sid::Stereotype), "ComboBox", "", kCombo, 60, 25, 190, 100},
        {0, "Static", "From Class", SS_LEFT, 7, 45, 50, 8},
        {I(sid::FromClass), "Edit", "", kReadOnly, 60, 43, 75, 13},
        {0, "Static", "To", SS_LEFT, 140, 45, 15, 8},
        {I(sid::ToClass), "Edit", "", kReadOnly, 160, 43, 90, 13},
        {0, "Static", "Role A Name", SS_LEFT, 7, 63, 50, 8},
        {I(sid::RoleAName), "Edit", "", kEdit, 60, 61, 75, 13},
        {0, "Static", "Role B Name", SS_LEFT, 140, 63, 20, 8},
        {I(sid::RoleBName), "Edit", "", kEdit, 160, 61, 90, 13},
        {0, "Static", "Documentation", SS_LEFT, 7, 81, 60, 8},
        {I(sid::Documentation), "Edit", "", kText, 7, 91, 243, 80},
        {I(sid::Update), "Button", "&Update", kButton, 200, 178, 50, 14},
    };
    Page(instance, sid::AssociationPage, "Association Specifications", association);
    static const DialogItem role[] = {
        {0, "Static", "Role Name", SS_LEFT, 7, 9, 50, 8},
        {I(sid::Name), "Edit", "", kEdit, 60, 7, 190, 13},
        {0, "Static", "Class", SS_LEFT, 7, 27, 50, 8},
        {I(sid::RoleClass), "Edit", "", kReadOnly, 60, 25, 190, 13},
        {0, "Static", "Cardinality", SS_LEFT, 7, 45, 50, 8},
        {I(sid::Cardinality), "ComboBox", "", kCombo, 60, 43, 90, 100},
        {I(sid::Navigable), "Button", "Navigable", kCheck, 160, 45, 60, 10},
        {I(sid::Aggregate), "Button", "Aggregate", kCheck, 160, 59, 60, 10},
        {0, "Button", "Containment", BS_GROUPBOX, 7, 73, 243, 24},
        {I(sid::ByValue), "Button", "By Value", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 13, 83, 60, 10},
        {I(sid::ByReference), "Button", "By Reference", BS_AUTORADIOBUTTON, 90, 83, 70, 10},
        {I(sid::Unspecified), "Button", "Unspecified", BS_AUTORADIOBUTTON, 170, 83, 70, 10},
        {0, "Static", "Documentation", SS_LEFT, 7, 101, 60, 8},
        {I(sid::Documentation), "Edit", "", kText, 7, 111, 243, 60},
        {I(sid::Update), "Button", "&Update", kButton, 200, 178, 50, 14},
    };
    Page(instance, sid::RolePage, "Role", role);
    static const DialogItem generalization[] = {
        {0, "Static", "Name", SS_LEFT, 7, 9, 50, 8},
        {I(sid::Name), "Edit", "", kEdit, 70, 7, 180, 13},
        {0, "Static", "Stereotype", SS_LEFT, 7, 27, 50, 8},
        {I(sid::Stereotype), "ComboBox", "", kCombo, 70, 25, 180, 100},
        {0, "Static", "Super Class", SS_LEFT, 7, 45, 60, 8},
        {I(sid::SuperClass), "Edit", "", kReadOnly, 70, 43, 180, 13},
        {0, "Static", "Derived Class", SS_LEFT, 7, 63, 60, 8},
        {I(sid::DerivedClass), "Edit", "", kReadOnly, 70, 61, 180, 13},
        {I(sid::Visible), "Button", "Visible", kCheck, 7, 79, 60, 10},
        {I(sid::Documentation), "Edit", "", kText, 7, 93, 243, 60},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 160, 50, 14},
        {IDCANCEL, "Button", "Cancel", kButton, 200, 160, 50, 14},
    };
    DialogTemplate generalizationDialog;
    generalizationDialog.caption = "Generalization";
    generalizationDialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    generalizationDialog.cx = 257;
    generalizationDialog.cy = 181;
    generalizationDialog.items = generalization;
    generalizationDialog.count = std::size(generalization);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(sid::GeneralizationDialog), generalizationDialog);
    static const DialogItem chooser[] = {
        {I(sid::ChooserList), "ListBox", "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 0, 160, 100},
    };
    DialogTemplate dialog;
    dialog.caption = "";
    dialog.style = WS_POPUP | WS_BORDER;
    dialog.cx = 160;
    dialog.cy = 100;
    dialog.items = chooser;
    dialog.count = std::size(chooser);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(sid::ClassChooser), dialog);
}
