// The object, message and condition dialogs of the scenario views, and their templates.
#include "programs/umlmodeller/scenario_dialogs.h"

#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/property_sheets.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"

#include <iterator>
#include <vector>

namespace {

namespace sctl {
// Ids need to be unique only within one template. Name and Documentation serve both the object and
// the message dialog, and 1055 is Aperiodic in the message dialog but the operation list in the
// condition dialog.
constexpr UINT Name = 1022;
constexpr UINT Documentation = 1018;
constexpr UINT Class = 1040;
constexpr UINT Package = 1072;
constexpr UINT Static = 1068;
constexpr UINT Persistent = 1015;
constexpr UINT Transient = 1012;
constexpr UINT Multiple = 1069;
constexpr UINT Periodic = 1054;
constexpr UINT Aperiodic = 1055;
// A message's synchronization value is the offset from this id, so value 2 is 1058, the
// Asynchronous button. The five ids must stay consecutive and follow Periodic and Aperiodic
// directly, because CMessageDlg::Fill clears 1054 to 1060 in one loop.
constexpr UINT Simple = 1056;  // to 1060 Balking
constexpr UINT SenderName = 1061;
constexpr UINT SenderClass = 1062;
constexpr UINT SenderOperations = 1013;
constexpr UINT SenderEdit = 1105;
constexpr UINT ReceiverName = 1064;
constexpr UINT ReceiverClass = 1065;
constexpr UINT ReceiverOperations = 1025;
constexpr UINT ReceiverEdit = 1106;
constexpr UINT ConditionClass = 1058;
constexpr UINT ConditionOperations = 1055;
}  // namespace sctl

const char* const kNone = "< None >";

HWND ScenarioItem(HWND dialog, UINT id) { return ::GetDlgItem(dialog, static_cast<int>(id)); }

// Every list filled here has the same layout: entry 0 is "< None >", entry 1 is the create command
// passed as second, and the names start at entry 2. The handlers test the selected index against
// 0, 1 and 2, so this order must not change. The reset also drops the selection, so callers select
// again afterwards.
void FillScenarioCombo(HWND dialog, UINT id, const char* second, const std::vector<CString>& names) {
    HWND combo = ScenarioItem(dialog, id);
    ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNone));
    ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(second));
    for (const CString& name : names) ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(name)));
}

// Gives CB_ERR, which is -1, when nothing is selected, so callers have to tell -1 apart from entry
// 0.
int Selected(HWND dialog, UINT id) { return static_cast<int>(::SendMessageA(ScenarioItem(dialog, id), CB_GETCURSEL, 0, 0)); }

CString EntryText(HWND dialog, UINT id, int index) {
    HWND combo = ScenarioItem(dialog, id);
    const LRESULT length = ::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // CB_GETLBTEXTLEN answers CB_ERR (-1) for an index that does not exist; the caller then gets
    // an empty string.
    if (length < 0) return CString();
    // The reported length leaves out the terminating zero, hence one more character for it.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    return CString(text.data());
}

// An index of -1 clears the selection, so a failed FindPrefix can be passed straight in.
// CB_SETCURSEL sends no CBN_SELCHANGE, so selecting from inside an OnCommand handler does not call
// that handler again.
void Select(HWND dialog, UINT id, int index) { ::SendMessageA(ScenarioItem(dialog, id), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

// The first entry from index 2 on that begins with the text (letter case ignored); -1 when none.
int FindPrefix(HWND dialog, UINT id, const CString& text) {
    // CB_FINDSTRING starts after the given index, so 1 makes entry 2 the first one tested. The
    // search wraps round to the top, which is why a hit on entry 0 or 1 is turned into -1 below.
    const LRESULT at = ::SendMessageA(ScenarioItem(dialog, id), CB_FINDSTRING, 1, reinterpret_cast<LPARAM>(static_cast<const char*>(text)));
    return at >= 2 ? static_cast<int>(at) : -1;
}

// The names keep the order of the class's operations, so operation 0 becomes entry 2 of a filled
// list. The class must not be null.
std::vector<CString> OperationNames(const CMClass* cls) {
    std::vector<CString> names;
    for (int i = 0; i < cls->getOperationsCount(); ++i) names.push_back(cls->getOperationAt(i)->getName());
    return names;
}

// Searches from the root package down; null when there is no application object, no root package
// or no class of that name.
CMClass* FindClassByName(const CString& name) {
    CMCategory* root = KorApp() ? KorApp()->RootPackage() : nullptr;
    return root ? root->findClassAll(name) : nullptr;
}

// A new operation "<prefix> n" (n the count plus one) in the class; its name.
CString AddNumberedOperation(CMClass* cls, const char* format) {
    CString name;
    // The format needs exactly one %d. With three operations in the class, "Oper %d" gives "Oper
    // 4".
    name.Format(format, cls->getOperationsCount() + 1);
    cls->addOperation(name);
    return name;
}

}  // namespace

// ---- Templates ---------------------------------------------------------------------------------------

void RegisterScenarioDialogTemplates() {
    HINSTANCE instance = AfxGetResourceHandle();
    auto I = [](UINT v) { return static_cast<int>(v); };
    constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kReadOnly = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;
    // ES_WANTRETURN makes Enter start a new line in the documentation instead of pressing the
    // default OK button.
    constexpr DWORD kText = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    // CBS_SORT is left out on purpose of the layout: a sorted list would move the two fixed
    // entries away from index 0 and 1. The height of 100 given to these boxes in the tables covers
    // the dropped-down list.
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // Automatic radio buttons clear the others of their group, and a group runs from one WS_GROUP
    // control to the next. The first button of each set therefore carries WS_GROUP, and so does
    // the control that ends the set. Adding or moving items must keep these borders.
    constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
    static const DialogItem object[] = {
        {0, "Static", "Name", SS_LEFT, 7, 9, 50, 8},
        {I(sctl::Name), "Edit", "", kEdit, 60, 7, 180, 13},
        {0, "Static", "Class", SS_LEFT, 7, 27, 50, 8},
        {I(sctl::Class), "ComboBox", "", kList, 60, 25, 180, 100},
        {0, "Static", "Package", SS_LEFT, 7, 45, 50, 8},
        {I(sctl::Package), "Edit", "", kReadOnly, 60, 43, 180, 13},
        {0, "Button", "Persistence", BS_GROUPBOX, 7, 62, 233, 38},
        {I(sctl::Static), "Button", "Static", kRadio | WS_GROUP | WS_TABSTOP, 15, 74, 60, 10},
        {I(sctl::Persistent), "Button", "Persistent", kRadio, 80, 74, 60, 10},
        {I(sctl::Transient), "Button", "Transient", kRadio, 150, 74, 60, 10},
        {I(sctl::Multiple), "Button", "Multiple instances", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 15, 86, 90, 10},
        {0, "Static", "Documentation", SS_LEFT, 7, 106, 60, 8},
        {I(sctl::Documentation), "Edit", "", kText, 7, 116, 233, 50},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 136, 172, 50, 14},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 190, 172, 50, 14},
    };
    static const DialogItem message[] = {
        {0, "Static", "Name", SS_LEFT, 7, 9, 50, 8},
        {I(sctl::Name), "Edit", "", kEdit, 60, 7, 230, 13},
        {0, "Button", "Synchronization", BS_GROUPBOX, 7, 25, 140, 72},
        {I(sctl::Simple), "Button", "Simple", kRadio | WS_GROUP | WS_TABSTOP, 15, 36, 100, 10},
        {I(sctl::Simple + 1), "Button", "Synchronous", kRadio, 15, 48, 100, 10},
        {I(sctl::Simple + 2), "Button", "Asynchronous", kRadio, 15, 60, 100, 10},
        {I(sctl::Simple + 3), "Button", "Timeout", kRadio, 15, 72, 100, 10},
        {I(sctl::Simple + 4), "Button", "Balking", kRadio, 15, 84, 100, 10},
        {0, "Button", "Frequency", BS_GROUPBOX, 150, 25, 140, 36},
        {I(sctl::Periodic), "Button", "Periodic", kRadio | WS_GROUP | WS_TABSTOP, 158, 36, 100, 10},
        {I(sctl::Aperiodic), "Button", "Aperiodic", kRadio, 158, 48, 100, 10},
        {0, "Static", "Sender", SS_LEFT, 7, 104, 60, 8},
        {I(sctl::SenderName), "Edit", "", kReadOnly, 60, 102, 110, 13},
        {I(sctl::SenderClass), "Edit", "", kReadOnly, 175, 102, 115, 13},
        {I(sctl::SenderOperations), "ComboBox", "", kList | WS_GROUP, 60, 118, 175, 100},
        {I(sctl::SenderEdit), "Button", "Edit Class", BS_PUSHBUTTON | WS_TABSTOP, 240, 118, 50, 14},
        {0, "Static", "Receiver", SS_LEFT, 7, 138, 60, 8},
        {I(sctl::ReceiverName), "Edit", "", kReadOnly, 60, 136, 110, 13},
        {I(sctl::ReceiverClass), "Edit", "", kReadOnly, 175, 136, 115, 13},
        {I(sctl::ReceiverOperations), "ComboBox", "", kList, 60, 152, 175, 100},
        {I(sctl::ReceiverEdit), "Button", "Edit Class", BS_PUSHBUTTON | WS_TABSTOP, 240, 152, 50, 14},
        {0, "Static", "Documentation", SS_LEFT, 7, 172, 60, 8},
        {I(sctl::Documentation), "Edit", "", kText, 7, 182, 283, 40},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 186, 228, 50, 14},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 240, 228, 50, 14},
    };
    static const DialogItem condition[] = {
        {0, "Static", "Class Name", SS_LEFT, 7, 9, 60, 8},
        {I(sctl::ConditionClass), "Edit", "", kReadOnly, 70, 7, 150, 13},
        {0, "Static", "Operation List", SS_LEFT, 7, 27, 60, 8},
        {I(sctl::ConditionOperations), "ComboBox", "", kList, 70, 25, 150, 100},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 116, 48, 50, 14},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 170, 48, 50, 14},
    };
    // Registers one item table under its template id, the same id the dialog's constructor passes
    // to CDialog. The registration has to come before the first dialog of that kind is opened.
    auto add = [&](UINT id, const char* caption, const DialogItem* items, size_t count, short cx, short cy) {
        DialogTemplate dialog;
        dialog.caption = caption;
        dialog.cx = cx;
        dialog.cy = cy;
        // Only a pointer to the table is stored here; the tables are static, so it stays valid
        // after this function returns.
        dialog.items = items;
        dialog.count = count;
        RegisterDialogTemplate(instance, MAKEINTRESOURCE(id), dialog);
    };
    // The sizes leave a margin of 7 dialog units beyond the last button. Here Cancel ends at 190 +
    // 50 = 240 across and 172 + 14 = 186 down, which gives 247 by 193. Moving the buttons means
    // changing these numbers too.
    add(scenario_dialog::ObjectTemplate, "Object Properties", object, std::size(object), 247, 193);
    add(scenario_dialog::MessageTemplate, "Message Properties", message, std::size(message), 297, 249);
    add(scenario_dialog::ConditionTemplate, "Condition Properties", condition, std::size(condition), 227, 69);
}

// ---- Object ------------------------------------------------------------------------------------------

CSobjectDlg::CSobjectDlg(CMScenarioDiagram* diagram, CMScenarioObject* object, CDiagramView* view, int mode)
    : CDialog(scenario_dialog::ObjectTemplate, nullptr), m_object(object), m_diagram(diagram), m_view(view), m_mode(mode) {}

// Lists the classes found from the root package down, not just those of the diagram's own package.
// Without a root package the list holds the two fixed entries alone. The selection is lost, so the
// caller sets it again.
void CSobjectDlg::FillClasses() {
    std::vector<CString> names;
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    if (CMCategory* root = KorApp()->RootPackage()) root->getAllClassesList(&classes);
    for (INT_PTR i = 0; i < classes.GetSize(); ++i) names.push_back(classes[i]->getName());
    FillScenarioCombo(m_hWnd, sctl::Class, "< Create Class >", names);
}

// Empties the package field when the class is not found or has no package, so no earlier package
// name stays behind.
void CSobjectDlg::ShowPackageOf(const CString& className) {
    const CMClass* cls = FindClassByName(className);
    const CMCategory* package = cls ? cls->getCategory() : nullptr;
    ::SetDlgItemTextA(m_hWnd, static_cast<int>(sctl::Package), package ? package->getName() : CString());
}

BOOL CSobjectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (UINT id : {sctl::Static, sctl::Persistent, sctl::Transient, sctl::Multiple}) ::CheckDlgButton(m_hWnd, static_cast<int>(id), BST_UNCHECKED);
    if (!m_object) return TRUE;
    const int persistence = m_object->getPersistance();
    // Any other stored value leaves all three buttons clear, and OnOK then keeps the object's
    // persistence as it was.
    if (persistence >= 0 && persistence <= 2) {
        const UINT radio[] = {sctl::Static, sctl::Persistent, sctl::Transient};
        ::CheckDlgButton(m_hWnd, static_cast<int>(radio[persistence]), BST_CHECKED);
    }
    ::SetDlgItemTextA(m_hWnd, static_cast<int>(sctl::Name), m_object->getName());
    ::SetDlgItemTextA(m_hWnd, static_cast<int>(sctl::Documentation), m_object->getDocumentation());
    ::SetDlgItemTextA(m_hWnd, static_cast<int>(sctl::Package), "");
    FillClasses();
    Select(m_hWnd, sctl::Class, 0);
    // The list is searched from entry 2 for the exact class name, so the fixed entries cannot
    // match. If the name is not there, "< None >" stays selected.
    if (const CMClass* cls = m_object->getClass()) {
        const int count = static_cast<int>(::SendMessageA(ScenarioItem(m_hWnd, sctl::Class), CB_GETCOUNT, 0, 0));
        for (int i = 2; i < count; ++i)
            if (EntryText(m_hWnd, sctl::Class, i) == cls->getName()) {
                Select(m_hWnd, sctl::Class, i);
                break;
            }
        if (const CMCategory* package = cls->getCategory()) ::SetDlgItemTextA(m_hWnd, static_cast<int>(sctl::Package), package->getName());
    }
    return TRUE;
}

// Only a changed choice in the class list is handled here. Picking an existing class just updates
// the package field; the object gets its class in OnOK.
BOOL CSobjectDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != sctl::Class || HIWORD(wParam) != CBN_SELCHANGE) return CDialog::OnCommand(wParam, lParam);
    const int selected = Selected(m_hWnd, sctl::Class);
    if (selected == 0) {
        ::SetDlgItemTextA(m_hWnd, static_cast<int>(sctl::Package), "");
    } else if (selected == 1) {
        CMCategory* root = KorApp()->RootPackage();
        // The class enters the model at once, not on OK, so Cancel does not take it back. The list
        // is filled again afterwards because it was built before the class existed.
        CMClass* cls = root ? root->addNewClass(nullptr, 0) : nullptr;
        FillClasses();
        if (cls) {
            Select(m_hWnd, sctl::Class, FindPrefix(m_hWnd, sctl::Class, cls->getName()));
            ShowPackageOf(cls->getName());
        }
        KorApp()->RefreshModelViews();
    } else if (selected > 1) {
        ShowPackageOf(EntryText(m_hWnd, sctl::Class, selected));
    }
    return TRUE;
}

// Stores the plain fields first and deals with the class last, because a class change replaces the
// object and RebuildScenarioObject copies name, documentation and persistence from the old one.
void CSobjectDlg::OnOK() {
    if (!m_object) return EndDialog(IDOK);
    m_object->setName(ControlText(m_hWnd, sctl::Name));
    m_object->setDocumentation(ControlText(m_hWnd, sctl::Documentation));
    if (::IsDlgButtonChecked(m_hWnd, static_cast<int>(sctl::Static)) == BST_CHECKED) m_object->setPersistance(0);
    else if (::IsDlgButtonChecked(m_hWnd, static_cast<int>(sctl::Persistent)) == BST_CHECKED) m_object->setPersistance(1);
    else if (::IsDlgButtonChecked(m_hWnd, static_cast<int>(sctl::Transient)) == BST_CHECKED) m_object->setPersistance(2);
    const int selected = Selected(m_hWnd, sctl::Class);
    const CMClass* current = m_object->getClass();
    // Entry 1 is a command and names no class, so the class stays as it is. Without a class before
    // and after there is nothing to rebuild either.
    if (selected == 1 || (selected <= 0 && !current)) return EndDialog(IDOK);
    if (selected <= 0) {
        // m_object must take the result: the old object is deleted during the rebuild, and the
        // view reads m_object once the dialog has closed.
        m_object = RebuildScenarioObject(m_diagram, m_object, nullptr, m_view);
        return EndDialog(IDOK);
    }
    const CString name = EntryText(m_hWnd, sctl::Class, selected);
    // An unchanged class name skips the rebuild, so the object and its messages keep their ids. A
    // name that is no longer in the model also leaves the object alone.
    if (!current || name != current->getName())
        if (CMClass* cls = FindClassByName(name)) m_object = RebuildScenarioObject(m_diagram, m_object, cls, m_view);
    EndDialog(IDOK);
}

// Works in a fixed order: make the new object, copy the messages onto it, point the view's nodes
// at the copies, and only then delete the originals. ScenarioModelChanged removes nodes that carry
// a deleted element's id, so nodes still holding old ids at the deletion would be lost from the
// drawing.
CMScenarioObject* RebuildScenarioObject(CMScenarioDiagram* diagram, CMScenarioObject* object, CMClass* cls, CDiagramView* view) {
    if (!diagram || !object) return object;
    // A placeholder name; the real one is set at the very end, after the old object has gone.
    CString temp = "temp";
    CMScenarioObject* made = diagram->addScenarioObject(cls, &temp);
    // Nothing has been altered yet, so the old object is handed back and remains usable.
    if (!made) return object;
    made->setDocumentation(object->getDocumentation());
    made->setPersistance(object->getPersistance());
    // Carries one message over to its copy. receiverSide is true when the rebuilt object received
    // the message, false when it sent it.
    auto copy = [&](CMMessage* from, CMMessage* to, bool receiverSide) {
        to->setName(from->getName());
        to->setDocumentation(from->getDocumentation());
        to->setFrequency(from->getFrequency());
        to->setGrade(from->getGrade());
        // The operation at the far end is kept, since that object's class has not changed. The one
        // at the rebuilt end belonged to the old class, so it is cleared.
        if (receiverSide) {
            to->setSenderOperation(from->getSenderOperation());
            to->setReceiverOperation(nullptr);
        } else {
            to->setReceiverOperation(from->getReceiverOperation());
            to->setSenderOperation(nullptr);
        }
        to->setSynchronization(from->getSynchronization());
        // The view may be null, in which case only the model is changed.
        if (view) view->ReplaceOidInObjects(from->getOID(), to->getOID());
    };
    // The messages are gathered before any is added or deleted, so changes to the object's own
    // lists cannot shift the indexes being walked.
    std::vector<CMMessage*> received, sent;
    for (int i = 0; i < object->getRcvMsgsCount(); ++i) received.push_back(object->getRcvMsgAt(i));
    for (int i = 0; i < object->getSndMsgsCount(); ++i) sent.push_back(object->getSndMsgAt(i));
    for (CMMessage* message : received)
        if (CMMessage* again = diagram->addMessage(message->getSender(), made)) copy(message, again, true);
    for (CMMessage* message : sent)
        if (CMMessage* again = diagram->addMessage(made, message->getReceiver())) copy(message, again, false);
    // Done before the deletions, so the node of the object stays on the drawing and shows the new
    // object.
    if (view) view->ReplaceOidInObjects(object->getOID(), made->getOID());
    // Read now, because the old object no longer exists when the name is given to the new one.
    const CString name = object->getName();
    // The old messages go with the old object: the copies stand for them. No object shows them now.
    std::vector<LONG> old;
    // Ids are kept instead of pointers, since a deleted message leaves a dangling pointer behind.
    // Each id is looked up again before its deletion, and one that is already gone, or is listed
    // twice, is passed over.
    for (const CMMessage* message : received) old.push_back(message->getOID());
    for (const CMMessage* message : sent) old.push_back(message->getOID());
    for (LONG oid : old)
        if (CMMessage* message = diagram->findMessage(oid)) diagram->deleteMessage(message);
    diagram->deleteScenarioObject(object);
    made->setName(name);
    return made;
}

// ---- Message -----------------------------------------------------------------------------------------

CMessageDlg::CMessageDlg(CMMessage* message) : CDialog(scenario_dialog::MessageTemplate, nullptr), m_message(message) {}

// Fills the class field and the operation list for one end of the message. Fill has disabled both
// Edit Class buttons before, so only an end with a class gets its button enabled.
void CMessageDlg::FillSide(bool sender) {
    const UINT classField = sender ? sctl::SenderClass : sctl::ReceiverClass;
    const UINT list = sender ? sctl::SenderOperations : sctl::ReceiverOperations;
    const UINT edit = sender ? sctl::SenderEdit : sctl::ReceiverEdit;
    const CMScenarioObject* object = sender ? m_message->getSender() : m_message->getReceiver();
    const CMClass* cls = object ? object->getClass() : nullptr;
    // Without a class the list is left empty, lacking even the fixed entries, so neither None nor
    // Create can be chosen for this end.
    if (!cls) {
        ::SetDlgItemTextA(m_hWnd, static_cast<int>(classField), " ");
        ::SendMessageA(ScenarioItem(m_hWnd, list), CB_RESETCONTENT, 0, 0);
        return;
    }
    ::EnableWindow(ScenarioItem(m_hWnd, edit), TRUE);
    ::SetDlgItemTextA(m_hWnd, static_cast<int>(classField), cls->getName());
    FillScenarioCombo(m_hWnd, list, "< Create Operation >", OperationNames(cls));
    const CMOperation* operation = sender ? m_message->getSenderOperation() : m_message->getReceiverOperation();
    const int at = operation ? FindPrefix(m_hWnd, list, operation->getName()) : -1;
    // An operation that is missing or not in the list shows as "< None >".
    Select(m_hWnd, list, at >= 0 ? at : 0);
}

// Loads the whole dialog from the message. It runs on opening and again after a class was edited,
// so it first clears the buttons and disables what an earlier run may have enabled.
void CMessageDlg::Fill() {
    for (UINT id = sctl::Periodic; id <= sctl::Simple + 4; ++id) ::CheckDlgButton(m_hWnd, static_cast<int>(id), BST_UNCHECKED);
    ::EnableWindow(ScenarioItem(m_hWnd, sctl::SenderEdit), FALSE);
    ::EnableWindow(ScenarioItem(m_hWnd, sctl::ReceiverEdit), FALSE);
    // A dialog without a message stays blank, and OnOK then closes it without storing anything.
    if (!m_message) return;
    // 0 is periodic and 1 aperiodic. Any other value leaves both buttons clear, and OnOK then
    // leaves the frequency unchanged.
    if (m_message->getFrequency() <= 1)
        ::CheckDlgButton(m_hWnd, static_cast<int>(m_message->getFrequency() == 0 ? sctl::Periodic : sctl::Aperiodic), BST_CHECKED);
    if (m_message->getSynchronization() <= 4)
        ::CheckDlgButton(m_hWnd, static_cast<int>(sctl::Simple + m_message->getSynchronization()), BST_CHECKED);
    ::SetDlgItemTextA(m_hWnd, static_cast<int>(sctl::Name), m_message->getName());
    ::SetDlgItemTextA(m_hWnd, static_cast<int>(sctl::Documentation), m_message->getDocumentation());
    ::SetDlgItemTextA(m_hWnd, static_cast<int>(sctl::SenderName), m_message->getSender() ? m_message->getSender()->getName() : CString());
    ::SetDlgItemTextA(m_hWnd, static_cast<int>(sctl::ReceiverName),
                      m_message->getReceiver() ? m_message->getReceiver()->getName() : CString());
    FillSide(true);
    FillSide(false);
}

BOOL CMessageDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    Fill();
    return TRUE;
}

// Handles the two Edit Class buttons and the two operation lists; everything else goes to CDialog,
// which also handles OK and Cancel.
BOOL CMessageDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (m_message && (id == sctl::SenderEdit || id == sctl::ReceiverEdit) && HIWORD(wParam) == BN_CLICKED) {
        const CMScenarioObject* object = id == sctl::SenderEdit ? m_message->getSender() : m_message->getReceiver();
        CMClass* cls = object ? object->getClass() : nullptr;
        if (cls) KorApp()->ShowClassProperties(&cls);
        // Class name and operations may differ after the edit, so both sides are read again from
        // the message.
        Fill();
        return TRUE;
    }
    // Choosing an ordinary entry changes nothing yet, as OnOK reads the lists itself. Only the
    // create entry acts at once, and its new operation stays in the class even after Cancel.
    if (m_message && (id == sctl::SenderOperations || id == sctl::ReceiverOperations) && HIWORD(wParam) == CBN_SELCHANGE) {
        const bool sender = id == sctl::SenderOperations;
        const CMScenarioObject* object = sender ? m_message->getSender() : m_message->getReceiver();
        CMClass* cls = object ? object->getClass() : nullptr;
        if (cls && Selected(m_hWnd, id) == 1) {
            const CString name = AddNumberedOperation(cls, "Oper %d");
            // The list was built before the new operation existed, so it is filled again and the
            // operation selected by the name just given.
            FillScenarioCombo(m_hWnd, id, "< Create Operation >", OperationNames(cls));
            Select(m_hWnd, id, FindPrefix(m_hWnd, id, name));
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CMessageDlg::OnOK() {
    if (!m_message) return EndDialog(IDOK);
    if (::IsDlgButtonChecked(m_hWnd, static_cast<int>(sctl::Periodic)) == BST_CHECKED) m_message->setFrequency(0);
    else if (::IsDlgButtonChecked(m_hWnd, static_cast<int>(sctl::Aperiodic)) == BST_CHECKED) m_message->setFrequency(1);
    // With no button checked the loop sets nothing and the message keeps its synchronization.
    // Otherwise the offset of the checked button is the value, for example 1059 - 1056 = 3 for
    // Timeout.
    for (unsigned short value = 0; value <= 4; ++value)
        if (::IsDlgButtonChecked(m_hWnd, static_cast<int>(sctl::Simple + value)) == BST_CHECKED) m_message->setSynchronization(value);
    m_message->setName(ControlText(m_hWnd, sctl::Name));
    m_message->setDocumentation(ControlText(m_hWnd, sctl::Documentation));
    // Turns the chosen entry of one end back into an operation of that end's class. An end without
    // a class is skipped and keeps whatever operation the message holds.
    auto store = [&](bool sender) {
        const UINT list = sender ? sctl::SenderOperations : sctl::ReceiverOperations;
        const CMScenarioObject* object = sender ? m_message->getSender() : m_message->getReceiver();
        const CMClass* cls = object ? object->getClass() : nullptr;
        if (!cls) return;
        const int selected = Selected(m_hWnd, list);
        CMOperation* operation = nullptr;
        if (selected >= 2) {
            const CString name = EntryText(m_hWnd, list, selected);
            // Stops at the first operation of that name.
            for (int i = 0; i < cls->getOperationsCount() && !operation; ++i)
                if (cls->getOperationAt(i)->getName() == name) operation = cls->getOperationAt(i);
        }
        // Entry 0 clears the operation, since operation is still null then. No selection, the
        // create entry or a name no longer in the class leaves the stored operation untouched.
        if (selected == 0 || operation) {
            if (sender) m_message->setSenderOperation(operation);
            else m_message->setReceiverOperation(operation);
        }
    };
    store(true);
    store(false);
    EndDialog(IDOK);
}

// ---- Condition ---------------------------------------------------------------------------------------

COprationList::COprationList(CMClass* cls, CMOperation* operation)
    : CDialog(scenario_dialog::ConditionTemplate, nullptr), m_class(cls), m_operation(operation) {}

// An empty name leaves nothing selected, and OnOK refuses that until the user picks an operation.
void COprationList::FillOperations(const CString& select) {
    FillScenarioCombo(m_hWnd, sctl::ConditionOperations, "< Create Condition >", OperationNames(m_class));
    if (!select.IsEmpty()) Select(m_hWnd, sctl::ConditionOperations, FindPrefix(m_hWnd, sctl::ConditionOperations, select));
}

BOOL COprationList::OnInitDialog() {
    CDialog::OnInitDialog();
    // Without a class the list stays empty and OnOK can never succeed; the dialog can then only be
    // cancelled.
    if (!m_class) return TRUE;
    ::SetDlgItemTextA(m_hWnd, static_cast<int>(sctl::ConditionClass), m_class->getName());
    FillOperations(m_operation ? m_operation->getName() : CString());
    return TRUE;
}

BOOL COprationList::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (m_class && LOWORD(wParam) == sctl::ConditionOperations && HIWORD(wParam) == CBN_SELCHANGE) {
        // The new operation goes into the class at once, and its returned name is what the
        // refilled list selects.
        if (Selected(m_hWnd, sctl::ConditionOperations) == 1) FillOperations(AddNumberedOperation(m_class, "Condition %d"));
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void COprationList::OnOK() {
    const int selected = m_class ? Selected(m_hWnd, sctl::ConditionOperations) : -1;
    // Covers no class, no selection, "< None >" and the create entry alike: -1, 0 and 1 name no
    // operation. Returning without EndDialog keeps the dialog open.
    if (selected < 2) {
        // No caption: the box shows the system's own.
        ::MessageBoxA(m_hWnd, "Please Select Operation Condition", nullptr, MB_OK);
        return;
    }
    // The result is left in m_operation, which the view reads after DoModal returns IDOK.
    const CString name = EntryText(m_hWnd, sctl::ConditionOperations, selected);
    for (int i = 0; i < m_class->getOperationsCount(); ++i)
        if (m_class->getOperationAt(i)->getName() == name) m_operation = m_class->getOperationAt(i);
    EndDialog(IDOK);
}
