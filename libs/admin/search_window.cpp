// The "Search" window: the type list, the object list, the results tree with its group and entry
// records, opening a process at the object's element, and printing the results.
#include "libs/admin/search_window.h"

#include "libs/admin/admin_images.h"
#include "libs/admin/type_combo.h"
#include "shared/listprint/list_print_job.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <functional>

namespace {

constexpr int32_t kGroupKind = 4;
constexpr int32_t kEntryKind = 1;
constexpr UINT kShowElementMessage = 1224;
constexpr int32_t kDiagramWindowValue = 15;

INT_PTR SearchDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        if (auto* self = reinterpret_cast<CSearchWnd*>(lParam)) self->Init(window);
        return TRUE;
    }
    CSearchWnd* self = SearchWindowOf(window);
    return self ? self->Handle(message, wParam, lParam) : FALSE;
}

void RegisterSearchTemplate() {
    static bool registered = false;
    if (registered) return;
    using namespace search_id;
    static const DialogItem items[] = {
        {TypeGroup, "Button", "Select Object Type", BS_GROUPBOX, 7, 7, 130, 206},
        {TypeCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 14, 20, 116, 120},
        {ObjectList, "ListBox", nullptr, LBS_SORT | LBS_NOTIFY | WS_HSCROLL | WS_VSCROLL, 14, 40, 116, 166},
        {ResultGroup, "Button", "", BS_GROUPBOX, 144, 7, 262, 206},
        {OpenProcess, "Button", "Open Process", BS_PUSHBUTTON | WS_DISABLED, 151, 18, 60, 14},
        {Print, "Button", "Print", BS_PUSHBUTTON, 215, 18, 50, 14},
        {Close, "Button", "&Close", BS_DEFPUSHBUTTON, 269, 18, 50, 14},
        {Results, WC_LISTVIEWA, "", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, 151, 38, 248, 168},
    };
    DialogTemplate dialog;
    dialog.caption = "Search";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_CENTER;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(Template), dialog);
    registered = true;
}

}  // namespace

// ---- Images and titles ----------------------------------------------------------------------------

int ReferenceImage(int32_t kindId) {
    switch (kindId) {
    case 1:
    case 102: return 5;
    case 3: return 16;
    case 4: return 3;
    case 5: return 20;
    case 6:
    case 38: return 6;
    case 8: return 7;
    case 12: return 8;
    case 13:
    case 14:
    case 39: return 13;
    case 15:
    case 25: return 11;
    case 24: return 14;
    case 27: return 19;
    case 34: return 17;
    case 22:
    case 32:
    case 33:
    case 35:
    case 36:
    case 37:
    case 95: return 2;
    case 23:
    case 31:
    case 43: return 12;
    default: return kindId == 21 || (kindId >= 46 && kindId <= 53) ? 15 : 0;
    }
}

std::string SearchPrintTitle(const std::string& objectName) {
    char text[400] = "";
    std::snprintf(text, sizeof text, "Search Results of search for %s Object", objectName.c_str());
    return text;
}

// ---- The results tree -----------------------------------------------------------------------------

CReferenceTree::CReferenceTree() = default;

CReferenceTree::~CReferenceTree() {
    tree_.Attach(0);
    if (images_) ImageList_Destroy(images_);
}

void CReferenceTree::Attach(HWND listView) {
    tree_.Attach(listView);
    if (!images_) images_ = MakeAdminImageList();
    tree_.SetImageList(images_);
    Clear();
    while (tree_.ColumnCount() > 0) tree_.DeleteColumn(0);
    RECT client{0, 0, 0, 0};
    if (listView) GetClientRect(listView, &client);
    const int width = static_cast<int>(client.right - client.left);
    tree_.InsertColumn(0, "Found Objects", width * 3 / 4);
    tree_.InsertColumn(1, "Description", width / 4);
}

void CReferenceTree::Clear() {
    tree_.DeleteItem(TLI_ROOT);
    records_.clear();
    tree_.Refresh();
}

const ReferenceNode* CReferenceTree::Record(HTLITEM item) const {
    return tree_.IsItem(item) ? static_cast<const ReferenceNode*>(tree_.Data(item)) : nullptr;
}

void CReferenceTree::ShowReferences(const RepoObjectItem& item) {
    objectName_ = item.name;
    Clear();
    const HTLITEM repository = tree_.InsertItem(TLI_ROOT, TLI_LAST, "Repository Objects", 0);
    const HTLITEM processes = tree_.InsertItem(TLI_ROOT, TLI_LAST, "Process Objects", 0);
    for (const ReferenceEntry& entry : item.references) {
        if (entry.level != 0 && entry.level != 1) continue;
        const HTLITEM root = entry.level == 1 ? repository : processes;
        HTLITEM group = 0;
        std::function<void(HTLITEM)> find = [&](HTLITEM parent) {
            for (HTLITEM child = tree_.FirstChild(parent); child && !group; child = tree_.NextSibling(child)) {
                const ReferenceNode* r = Record(child);
                if (r && r->kind == kGroupKind && r->groupId == entry.groupId) group = child;
                else find(child);
            }
        };
        find(root);
        if (!group) {
            records_.push_back(std::make_unique<ReferenceNode>(ReferenceNode{kGroupKind, entry.groupId, 0, entry.level}));
            group = tree_.InsertItem(root, TLI_LAST, entry.groupName, entry.level == 1 ? 18 : 3);
            tree_.SetText(group, 1, entry.level == 1 ? "" : "Process");
            tree_.SetData(group, records_.back().get());
        }
        records_.push_back(std::make_unique<ReferenceNode>(ReferenceNode{kEntryKind, entry.groupId, entry.elementId, entry.level}));
        const HTLITEM node = tree_.InsertItem(group, TLI_LAST, entry.name, ReferenceImage(entry.kindId));
        tree_.SetText(node, 1, entry.kindText);
        tree_.SetData(node, records_.back().get());
        for (const std::string& detail : entry.details) tree_.InsertItem(node, TLI_LAST, detail, 15);
    }
    const auto before = [this](HTLITEM a, HTLITEM b) {
        const std::string a0 = tree_.Text(a, 0), b0 = tree_.Text(b, 0);
        if (a0 != b0) return a0 < b0;
        return tree_.Text(a, 1) < tree_.Text(b, 1);
    };
    tree_.SortChildren(TLI_ROOT, before);
    for (HTLITEM node : tree_.Descendants(TLI_ROOT)) {
        tree_.SortChildren(node, before);
        if (tree_.Depth(node) <= 3 && tree_.HasChildren(node)) tree_.Expand(node, true);
    }
    tree_.Refresh();
}

void CReferenceTree::PrintReferences(const std::string& header, const std::string& footer) {
    CListPrintJob job;
    job.SetHeaderText(header);
    job.SetFooterText(footer);
    job.SetPageFormat("Page %d of %d");
    job.SetList(&tree_);
    job.Print();
}

// ---- The window -----------------------------------------------------------------------------------

CSearchWnd* SearchWindowOf(HWND window) {
    return window ? reinterpret_cast<CSearchWnd*>(GetWindowLongPtrA(window, DWLP_USER)) : nullptr;
}

CSearchWnd::CSearchWnd(const HostServiceClient& host, HWND parent) : host_(host), objects_(host) {
    RegisterSearchTemplate();
    window_ = CreateDialogParamA(0, MAKEINTRESOURCE(search_id::Template), parent, SearchDialogProc,
                                 reinterpret_cast<LPARAM>(this));
}

CSearchWnd::~CSearchWnd() {
    if (window_ && IsWindow(window_)) {
        SetWindowLongPtrA(window_, DWLP_USER, 0);
        DestroyWindow(window_);
    }
    objects_.Attach(0);
}

void CSearchWnd::Init(HWND window) {
    window_ = window;
    FillObjectTypes(GetDlgItem(window, search_id::TypeCombo));
    objects_.Attach(GetDlgItem(window, search_id::ObjectList));
    results_.Attach(GetDlgItem(window, search_id::Results));
    EnableWindow(GetDlgItem(window, search_id::OpenProcess), FALSE);
    EnableWindow(GetDlgItem(window, search_id::Close), TRUE);
    layout_.Tie(search_id::TypeGroup, AnchorLayout::Bottom, 0, AnchorLayout::Bottom, -7);
    layout_.Tie(search_id::ResultGroup, AnchorLayout::Left, search_id::TypeGroup, AnchorLayout::Right, 7);
    layout_.Tie(search_id::ResultGroup, AnchorLayout::Right, 0, AnchorLayout::Right, -7);
    layout_.Tie(search_id::ResultGroup, AnchorLayout::Bottom, 0, AnchorLayout::Bottom, -7);
    layout_.Tie(search_id::ObjectList, AnchorLayout::Top, search_id::Close, AnchorLayout::Bottom, 7);
    layout_.Tie(search_id::ObjectList, AnchorLayout::Bottom, 0, AnchorLayout::Bottom, -14);
    layout_.Tie(search_id::Results, AnchorLayout::Top, search_id::Close, AnchorLayout::Bottom, 7);
    layout_.Tie(search_id::Results, AnchorLayout::Bottom, 0, AnchorLayout::Bottom, -14);
    layout_.Tie(search_id::Results, AnchorLayout::Right, 0, AnchorLayout::Right, -14);
}

void CSearchWnd::ChooseType(int32_t type) {
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    objects_.FillList(type, fill_mode::Every);
    results_.Clear();
    SetCursor(previous);
}

void CSearchWnd::ChooseObject(int index) {
    const RepoObjectItem* item = objects_.ItemAt(index);
    if (!item) return;
    results_.ShowReferences(*item);
    EnableWindow(GetDlgItem(window_, search_id::OpenProcess), FALSE);
}

void CSearchWnd::ClickItem(HTLITEM item) {
    const ReferenceNode* record = results_.Record(item);
    EnableWindow(GetDlgItem(window_, search_id::OpenProcess), record && record->level == 0 ? TRUE : FALSE);
}

void CSearchWnd::OpenProcess() {
    const ReferenceNode* record = nullptr;
    for (HTLITEM item : results_.Tree().Selection())
        if ((record = results_.Record(item)) != nullptr) break;
    if (!record) {
        MessageBoxA(window_, "No selected processes to open", kStewardyCaption, MB_OK);
        return;
    }
    HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(int32_t));
    if (auto* keys = static_cast<int32_t*>(GlobalLock(list))) {
        keys[0] = record->groupId;
        GlobalUnlock(list);
    }
    host_.RequestOpenProcessList(list, 1);
    GlobalFree(list);
    const HWND diagram = static_cast<HWND>(host_.RequestGetHostValue(kDiagramWindowValue));
    if (diagram && diagram != static_cast<HWND>(-1)) SendMessageA(diagram, kShowElementMessage, static_cast<WPARAM>(record->elementId), 0);
}

void CSearchWnd::Print() {
    if (!results_.Tree().Window()) return;
    const std::string title = SearchPrintTitle(results_.ObjectName());
    results_.PrintReferences(title, title);
}

INT_PTR CSearchWnd::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == search_id::Close || id == IDCANCEL) {
            DestroyWindow(window_);
            return TRUE;
        }
        if (id == search_id::TypeCombo && code == CBN_SELCHANGE) {
            const int32_t type = SelectedObjectType(GetDlgItem(window_, search_id::TypeCombo));
            if (type >= 0) ChooseType(type);
            return TRUE;
        }
        if (id == search_id::ObjectList && code == LBN_SELCHANGE) {
            ChooseObject(static_cast<int>(SendDlgItemMessageA(window_, search_id::ObjectList, LB_GETCURSEL, 0, 0)));
            return TRUE;
        }
        if (id == search_id::OpenProcess) {
            this->OpenProcess();
            return TRUE;
        }
        if (id == search_id::Print) {
            this->Print();
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != static_cast<UINT_PTR>(search_id::Results)) return FALSE;
        const TreeListEvent event = results_.Tree().HandleNotify(header);
        if (event.kind == TreeListEvent::Click || event.kind == TreeListEvent::SelectionChanged) ClickItem(event.item);
        return TRUE;
    }
    case WM_SIZE:
        layout_.Apply(window_);
        return FALSE;
    case WM_CLOSE:
        DestroyWindow(window_);
        return TRUE;
    case WM_DESTROY:
        FreeObjectTypes(GetDlgItem(window_, search_id::TypeCombo));
        objects_.ClearList();
        results_.Clear();
        return FALSE;
    default: return FALSE;
    }
}
