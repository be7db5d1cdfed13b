// The delete and consolidate dialogs over the object list.
#include "libs/admin/delete_dialogs.h"

#include "libs/admin/object_list.h"
#include "libs/admin/type_combo.h"

#include "platform/treelist/tree_list.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

namespace {

struct DeleteDialogState {
    const HostServiceClient& host;
    CRepoObjectList objects;
    AnchorLayout layout;
    explicit DeleteDialogState(const HostServiceClient& h) : host(h), objects(h) {}
};

struct ConsolidateDialogState {
    CRepoObjectList sources;
    CRepoObjectList destination;
    explicit ConsolidateDialogState(const HostServiceClient& h) : sources(h), destination(h) {}
};

void RegisterDeleteTemplate() {
    static bool registered = false;
    if (registered) return;
    using namespace delete_id;
    static const DialogItem items[] = {
        {Group, "Button", "Select Object Type", BS_GROUPBOX, 7, 7, 150, 170},
        {TypeCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 14, 20, 136, 120},
        {ObjectList, "ListBox", nullptr, LBS_SORT | LBS_MULTIPLESEL | WS_VSCROLL, 14, 38, 136, 132},
        {Delete, "Button", "&Delete", BS_PUSHBUTTON, 165, 7, 60, 14},
        {Close, "Button", "&Close", BS_DEFPUSHBUTTON, 165, 25, 60, 14},
        {SelectAll, "Button", "Select &All", BS_PUSHBUTTON, 165, 43, 60, 14},
        {DeselectAll, "Button", "D&eselect All", BS_PUSHBUTTON, 165, 61, 60, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "";
    dialog.style = WS_POPUP | WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(Template), dialog);
    registered = true;
}

void RegisterConsolidateTemplate() {
    static bool registered = false;
    if (registered) return;
    using namespace consolidate_id;
    static const DialogItem items[] = {
        {0, "Button", "Select Object Type", BS_GROUPBOX, 7, 7, 150, 32},
        {TypeCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 14, 19, 136, 120},
        {SourceGroup, "Button", "Source Objects", BS_GROUPBOX, 7, 44, 150, 140},
        {Sources, "ListBox", nullptr, LBS_SORT | LBS_MULTIPLESEL | WS_HSCROLL | WS_VSCROLL, 14, 56, 136, 122},
        {Consolidate, "Button", "Consolidate to -->", BS_PUSHBUTTON, 164, 100, 70, 14},
        {DestinationGroup, "Button", "Destination Object", BS_GROUPBOX, 241, 44, 150, 140},
        {Destination, "ListBox", nullptr, LBS_SORT | WS_HSCROLL | WS_VSCROLL, 248, 56, 136, 122},
        {Close, "Button", "&Close", BS_DEFPUSHBUTTON, 341, 7, 50, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Consolidate Page";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(Template), dialog);
    registered = true;
}

void SelectEvery(HWND list, bool selected) {
    SendMessageA(list, LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(-1));
}

INT_PTR DeleteDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace delete_id;
    if (message == WM_INITDIALOG) SetWindowLongPtrA(window, DWLP_USER, lParam);
    auto* s = reinterpret_cast<DeleteDialogState*>(GetWindowLongPtrA(window, DWLP_USER));
    if (!s) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        FillObjectTypes(GetDlgItem(window, TypeCombo));
        s->objects.Attach(GetDlgItem(window, ObjectList));
        for (int button : {Delete, Close, SelectAll, DeselectAll})
            s->layout.AnchorRight(window, button, AnchorLayout::DistanceFromRight(window, button));
        s->layout.Tie(Group, AnchorLayout::Left, 0, AnchorLayout::Left, 7);
        s->layout.Tie(Group, AnchorLayout::Right, Delete, AnchorLayout::Left, -8);
        s->layout.Tie(Group, AnchorLayout::Bottom, 0, AnchorLayout::Bottom, -8);
        for (int control : {TypeCombo, ObjectList}) {
            s->layout.Tie(control, AnchorLayout::Left, 0, AnchorLayout::Left, 14);
            s->layout.Tie(control, AnchorLayout::Right, Delete, AnchorLayout::Left, -16);
        }
        s->layout.Tie(ObjectList, AnchorLayout::Bottom, 0, AnchorLayout::Bottom, -16);
        return TRUE;
    case WM_SIZE: s->layout.Apply(window); return FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == TypeCombo && HIWORD(wParam) == CBN_SELCHANGE) {
            const int32_t type = SelectedObjectType(GetDlgItem(window, TypeCombo));
            HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
            if (type >= 0) s->objects.FillList(type, fill_mode::Unreferenced);
            SetCursor(previous);
            return TRUE;
        }
        if (id == Delete) {
            const int answer = MessageBoxA(window,
                                           "Are you sure to delete the selected items?\nNote: \"This operation is nonreversible\"",
                                           kStewardyCaption, MB_YESNO | MB_ICONQUESTION);
            if (answer == IDYES && !s->objects.DeleteSelected())
                MessageBoxA(window, "An object could not be deleted; the objects above it were not deleted.", kStewardyCaption,
                            MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        if (id == SelectAll || id == DeselectAll) {
            SelectEvery(GetDlgItem(window, ObjectList), id == SelectAll);
            return TRUE;
        }
        if (id == Close || id == IDCANCEL) {
            EndDialog(window, id);
            return TRUE;
        }
        return FALSE;
    }
    case WM_DESTROY:
        FreeObjectTypes(GetDlgItem(window, TypeCombo));
        s->objects.ClearList();
        s->objects.Attach(0);
        return FALSE;
    default: return FALSE;
    }
}

// "Consolidate to -->": the uses of the selected source objects move to the destination object,
// and the sources nothing uses any more are deleted; both lists are then filled again.
void ConsolidateChosen(HWND window, ConsolidateDialogState& s) {
    using namespace consolidate_id;
    const RepoObjectItem* target = s.destination.Selected();
    if (!target || !s.sources.HasSelection()) {
        MessageBoxA(window, "Select the source objects and the destination object.", kStewardyCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::string targetName = target->name;
    const int answer = MessageBoxA(window,
                                   ("Are you sure to consolidate the selected items to \"" + targetName +
                                    "\"?\nNote: \"This operation is nonreversible\"")
                                       .c_str(),
                                   kStewardyCaption, MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return;
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    std::vector<std::string> kept;
    const bool done = s.sources.ConsolidateSelected(target->key, kept);
    const int32_t type = SelectedObjectType(GetDlgItem(window, TypeCombo));
    if (type >= 0) {
        s.destination.FillList(type, fill_mode::Every);
        s.sources.FillList(type, fill_mode::Every);
    }
    SetCursor(previous);
    if (!done)
        MessageBoxA(window, "An object could not be consolidated; the objects above it were consolidated.", kStewardyCaption,
                    MB_OK | MB_ICONEXCLAMATION);
    if (!kept.empty()) {
        std::string names;
        for (const std::string& name : kept) names += "\n" + name;
        MessageBoxA(window,
                    ("These objects are used in processes and were kept; their other uses now refer to \"" + targetName +
                     "\":" + names)
                        .c_str(),
                    kStewardyCaption, MB_OK | MB_ICONINFORMATION);
    }
}

INT_PTR ConsolidateDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace consolidate_id;
    if (message == WM_INITDIALOG) SetWindowLongPtrA(window, DWLP_USER, lParam);
    auto* s = reinterpret_cast<ConsolidateDialogState*>(GetWindowLongPtrA(window, DWLP_USER));
    if (!s) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        FillObjectTypes(GetDlgItem(window, TypeCombo));
        s->sources.Attach(GetDlgItem(window, Sources));
        s->destination.Attach(GetDlgItem(window, Destination));
        EnableWindow(GetDlgItem(window, Close), TRUE);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == TypeCombo && HIWORD(wParam) == CBN_SELCHANGE) {
            const int32_t type = SelectedObjectType(GetDlgItem(window, TypeCombo));
            HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
            if (type >= 0) {
                s->destination.FillList(type, fill_mode::Every);
                s->sources.FillList(type, fill_mode::Every);
            }
            SetCursor(previous);
            return TRUE;
        }
        if (id == Close || id == IDCANCEL) {
            EndDialog(window, id);
            return TRUE;
        }
        if (id == Consolidate) {
            ConsolidateChosen(window, *s);
            return TRUE;
        }
        return FALSE;
    }
    case WM_DESTROY:
        FreeObjectTypes(GetDlgItem(window, TypeCombo));
        s->sources.ClearList();
        s->destination.ClearList();
        s->sources.Attach(0);
        s->destination.Attach(0);
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

void RunDeleteObjectsDialog(const HostServiceClient& host, HWND parent) {
    RegisterDeleteTemplate();
    DeleteDialogState state(host);
    DialogBoxParamA(0, MAKEINTRESOURCE(delete_id::Template), parent, DeleteDialogProc, reinterpret_cast<LPARAM>(&state));
}

void RunConsolidateDialog(const HostServiceClient& host, HWND parent) {
    RegisterConsolidateTemplate();
    ConsolidateDialogState state(host);
    DialogBoxParamA(0, MAKEINTRESOURCE(consolidate_id::Template), parent, ConsolidateDialogProc, reinterpret_cast<LPARAM>(&state));
}
