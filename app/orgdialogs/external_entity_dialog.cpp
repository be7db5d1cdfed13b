// "EXTENTITY", the external entities: records of kind 1 in the organisation-unit table (table 2),
// each with a name and a colour (white meaning none). In editing mode 4 the same dialog edits the
// partner types. "ALL" is reserved, and a colour another entity has is used only when confirmed.
#include "app/orgdialogs/org_services.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/orgdialogs/org_list_dialog.h"
#include "app/orgdialogs/reference_checks.h"
#include "app/store/repo_locks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kEntityTemplate = "EXTENTITY";
constexpr int32_t kUnitTable = 2;
// Bytes used here: the key at 0, the name from 4, the kind at 56 and the colour at 57 to 60.
constexpr int32_t kUnitBytes = 85;
constexpr uint8_t kEntityKind = 1;
constexpr int32_t kExternalEntityObject = 10;  // the object kind of a change carried into the open processes
// Name and colour, which the checks search, and the key, by which a chosen entry is read.
constexpr int32_t kEntityIndexes[3] = {1, 7, 0};
constexpr int kColourSample = 107;
constexpr int kColourButton = 1320;
constexpr int kListLabel = 286;
constexpr COLORREF kNoColour = 0x00FFFFFF;

// The one entry being edited, together with the table locks. It is static, so just one such dialog
// can be open at a time.
struct EntityDialogState {
    // The whole stored record is kept, so that an update writes back unchanged the bytes this
    // dialog doesn't show.
    uint8_t record[kUnitBytes] = {};
    // The colour on display. It enters the record when all checks have passed, which lets a
    // declined colour fall back to the recorded one.
    COLORREF colour = kNoColour;
    // 1 adds a new entry and 0 updates the chosen one.
    int32_t mode = 1;
    // Slot i belongs to kEntityIndexes[i]; Failed marks a slot that holds no lock.
    int32_t locks[3] = {repo_lock::Failed, repo_lock::Failed, repo_lock::Failed};
    std::string caption;
};

EntityDialogState& Entities() {
    static EntityDialogState state;
    return state;
}

// Returns copies, so the reply block can be freed here. The key is passed by address: the text
// itself for field 1, a 32-bit value for fields 7 and 0. A failed request and no match both give
// an empty result, and units of other kinds may be among the matches, so callers searching by name
// or colour test byte 56.
std::vector<std::vector<uint8_t>> FindUnits(int32_t field, const void* key) {
    std::vector<std::vector<uint8_t>> out;
    RepoReply reply = RunRepoRequest(repo_op::FindAll, kUnitTable, 0, field, key);
    if (reply.status == 0 && reply.block) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block))) {
            for (int32_t i = 0; i < reply.count; ++i)
                out.emplace_back(p + static_cast<size_t>(i) * kUnitBytes, p + static_cast<size_t>(i + 1) * kUnitBytes);
            GlobalUnlock(reply.block);
        }
    }
    if (reply.block) GlobalFree(reply.block);
    return out;
}

// Lists the entities in the order of index 1, the name. The list box isn't sorted, so entries keep
// the order in which they are added.
void FillEntityList(HWND dialog) {
    SendDlgItemMessageA(dialog, org_list::kList, LB_RESETCONTENT, 0, 0);
    RepoReply reply = RunRepoRequest(repo_op::Access, kUnitTable, 0, 1, nullptr);
    if (reply.status != 0 || reply.count <= 0 || !reply.records || !reply.block) return;
    const auto* order = static_cast<const int32_t*>(GlobalLock(reply.block));
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    for (int32_t i = 0; order && records && i < reply.count; ++i) {
        // The first block holds record numbers in index order. With an order of 2, 0, 1 the first
        // entry is read at byte 170, which is 2 times 85.
        const uint8_t* r = records + static_cast<size_t>(order[i]) * kUnitBytes;
        if (r[56] != kEntityKind) continue;
        // The name may fill its 35 characters without a terminator, so the length is bounded.
        std::string name(reinterpret_cast<const char*>(r + 4), strnlen(reinterpret_cast<const char*>(r + 4), 35));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        const LRESULT at = SendDlgItemMessageA(dialog, org_list::kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // The key travels with the entry, so a selection is later read by key and not by its name.
        if (at >= 0) SendDlgItemMessageA(dialog, org_list::kList, LB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(r, 0));
    }
    if (records) GlobalUnlock(reply.records);
    if (order) GlobalUnlock(reply.block);
}

// The dialog's own WM_PAINT draws the sample, so the dialog must be invalidated along with the
// control.
void RepaintSample(HWND dialog) { InvalidateRect(GetDlgItem(dialog, kColourSample), nullptr, TRUE); InvalidateRect(dialog, nullptr, FALSE); }

// Puts the dialog back to adding an empty entry; used at the start, by New, and after a successful
// store or delete.
void ClearEntity(HWND dialog) {
    EntityDialogState& s = Entities();
    std::memset(s.record, 0, sizeof s.record);
    s.record[56] = kEntityKind;
    s.colour = kNoColour;
    // Zeroed bytes would mean black. The record needs white as well, since a declined colour is
    // reloaded from it.
    bytes::store_u32(s.record, 57, kNoColour);
    SetDlgItemTextA(dialog, org_list::kName, "");
    // ToggleMode flips the mode, so calling it while already adding would switch to updating.
    if (s.mode != 1) org_list::ToggleMode(dialog, &s.mode, s.caption.c_str());
    RepaintSample(dialog);
}

// Checks the name and then the colour, and changes the record after both have passed. When it
// returns false the user has been told or has declined, and the record is as it was.
bool ReadEntityFields(HWND dialog) {
    EntityDialogState& s = Entities();
    const int32_t key = bytes::load_i32(s.record, 0);
    // Updating needs a stored entry, and a key of 0 means none was chosen.
    if (s.mode == 0 && key == 0) {
        org_list::Refuse(dialog, 20, 0);
        return false;
    }
    char name[70] = {};
    // The buffer has 70 bytes and at most 69 are copied, so the last zero always ends the text.
    std::strncpy(name, org_list::Text(dialog, org_list::kName).c_str(), 69);
    int32_t result = CheckExternalEntityName(name);
    if (result == 0) {
        SetDlgItemTextA(dialog, org_list::kName, name);
        // The entry's own key is left out, or saving it under an unchanged name would count as a
        // duplicate. Units of another kind may share the name.
        for (const auto& other : FindUnits(1, name))
            if (other[56] == kEntityKind && bytes::load_i32(other.data(), 0) != key) result = 4;
    }
    if (result) {
        org_list::Refuse(dialog, result, org_list::kName);
        return false;
    }
    if (s.colour != kNoColour) {
        const uint32_t colour = s.colour;
        for (const auto& other : FindUnits(7, &colour)) {
            // The same exclusions apply as for the name, so an entity doesn't clash with its own
            // stored colour.
            if (other[56] != kEntityKind || bytes::load_i32(other.data(), 0) == key) continue;
            // Focus moves before the question, so a user who declines is already at the button for
            // choosing another colour.
            SetFocus(GetDlgItem(dialog, kColourButton));
            if (AskCatalogOkCancel(dialog, 169, 0) != IDOK) {
                // Back to the recorded colour: the stored one when updating, white for an entry
                // that ClearEntity has just started.
                s.colour = bytes::load_u32(s.record, 57);
                RepaintSample(dialog);
                return false;
            }
            // One confirmation is enough, however many entities share the colour.
            break;
        }
    }
    // The bytes after the text are zeros from strncpy, so a shorter name leaves no tail of a
    // longer old one.
    std::memcpy(s.record + 4, name, 36);
    bytes::store_u32(s.record, 57, s.colour);
    return true;
}

// Adds or updates according to the mode. False means nothing was stored, and the callers then
// leave the fields as they are for correction.
bool StoreEntity(HWND dialog) {
    EntityDialogState& s = Entities();
    if (!ReadEntityFields(dialog)) return false;
    int32_t status = 0;
    if (s.mode == 1) {
        const int32_t key = NextRepoKey(kUnitTable);
        bytes::store_i32(s.record, 0, key);
        // A key of 0 means none could be had; nothing is written and the user gets the
        // out-of-memory status.
        status = key ? WriteRepoRecordLocked(repo_write::Add, kUnitTable, s.record) : repo_status::NoMemory;
    } else {
        status = WriteRepoRecordLocked(repo_write::Update, kUnitTable, s.record);
    }
    // Leaves before the open processes are told, so they don't take over values the table doesn't
    // hold.
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return false;
    }
    // An updated entity's name and colour reach the shapes of the open processes that show it.
    if (s.mode != 1)
        if (const auto propagate = InstalledOrgListDialogServices().propagateToOpenProcesses)
            propagate(kExternalEntityObject, bytes::load_i32(s.record, 0));
    org_list::MarkChanged();
    return true;
}

// Runs the refusals first and asks the user last, so the question appears when the deletion is
// otherwise allowed.
void DeleteEntity(HWND dialog) {
    EntityDialogState& s = Entities();
    const int32_t key = bytes::load_i32(s.record, 0);
    if (key == 0 || s.mode == 1) {
        org_list::Refuse(dialog, 20, 0);
        return;
    }
    if (IsKeyReferred(10, 3, key)) {
        org_list::Refuse(dialog, 193, 0);
        return;
    }
    // The scan is an installed service and is skipped when there is none. Its answer 0 lets the
    // deletion go on, 9999 ends it without a message from here, and another number goes into the
    // error as the process.
    if (auto scan = InstalledOrgListDialogServices().scanProcessesForObject) {
        const int32_t process = scan(dialog, 10, key);
        if (process == 9999) return;
        if (process != 0) {
            ShowCatalogError(dialog, 189, process);
            return;
        }
    }
    if (AskCatalogOkCancel(dialog, 173, 0) != IDOK) return;
    // Read again by key, because the record being edited can hold changes whose write failed.
    const auto stored = FindUnits(0, &key);
    if (stored.empty()) return;
    const int32_t status = WriteRepoRecordLocked(repo_write::Delete, kUnitTable, stored[0].data());
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return;
    }
    org_list::MarkChanged();
    ClearEntity(dialog);
    FillEntityList(dialog);
}

// Releases in the reverse of the locking order. Each slot is set back to Failed, so a second call
// releases nothing twice.
void ReleaseEntityLocks() {
    EntityDialogState& s = Entities();
    for (int i = 2; i >= 0; --i) {
        if (s.locks[i] != repo_lock::Failed) ReleaseRepoTable(s.locks[i], kUnitTable, kEntityIndexes[i]);
        s.locks[i] = repo_lock::Failed;
    }
}

// OK and Cancel both end here, so Cancel drops the fields on screen but keeps entries already
// stored with Next.
bool CloseEntities(HWND dialog) {
    const int32_t status = WriteRepoTableBack(kUnitTable);
    // If the table can't be written back the dialog stays open with its locks held, and the user
    // can try again.
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return false;
    }
    org_list::Broadcast();
    ReleaseEntityLocks();
    EndDialog(dialog, 1);
    return true;
}

void RegisterEntityTemplate() {
    // LBS_NOTIFY is needed for the selection to reach the dialog procedure. LBS_SORT is left out
    // because the index already gives the order.
    static const DialogItem items[] = {
        {kListLabel, "Static", "External Entity lis&t"},
        {org_list::kList, "ListBox", nullptr, LBS_NOTIFY | WS_VSCROLL, -1, -1, 0, 70},
        {0, "Static", "Name"},
        {org_list::kName, "Edit", nullptr, ES_AUTOHSCROLL},
        {219, "Static", "Color"},
        {kColourSample, "Static", "", SS_LEFT | WS_BORDER, -1, -1, 40, 12},
        {kColourButton, "Button", " <", BS_PUSHBUTTON},
        {org_list::kNew, "Button", "&New", BS_PUSHBUTTON},
        {org_list::kNext, "Button", "Ne&xt", BS_DEFPUSHBUTTON},
        {org_list::kDelete, "Button", "&Delete", BS_PUSHBUTTON},
        {org_list::kOk, "Button", "&OK", BS_PUSHBUTTON},
        {org_list::kCancel, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    // WM_INITDIALOG replaces this caption and the list label, since one template serves entities
    // and partner types.
    dialog.caption = "External Entities";
    dialog.cx = 220;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, kEntityTemplate, dialog);
}

INT_PTR CALLBACK ExtEntityDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    EntityDialogState& s = Entities();
    switch (message) {
    case WM_INITDIALOG: {
        int32_t status = 0;
        bool locked = true;
        // Stops at the first failure, so status still describes the lock that failed and the later
        // slots stay Failed.
        for (int i = 0; i < 3 && locked; ++i) {
            s.locks[i] = LockRepoTableWithStatus(kUnitTable, kEntityIndexes[i], &status);
            locked = s.locks[i] != repo_lock::Failed;
        }
        // Locks taken before the failing one have to be given back, as this path doesn't pass
        // through CloseEntities.
        if (!locked) {
            ReleaseEntityLocks();
            ShowCatalogError(dialog, 0, status);
            EndDialog(dialog, 1);
            return TRUE;
        }
        const bool partners = OrgValues().editingMode == 4;
        SetDlgItemTextA(dialog, kListLabel, partners ? "Partner Type lis&t" : "External Entity lis&t");
        s.caption = partners ? "Partner Types" : "External Entities";
        SetWindowTextA(dialog, ("Repository : " + s.caption).c_str());
        // Set before ClearEntity, which would otherwise toggle the mode. The button text and the
        // disabled Delete are therefore set by hand here.
        s.mode = 1;
        SetDlgItemTextA(dialog, org_list::kNext, "&Add");
        EnableWindow(GetDlgItem(dialog, org_list::kDelete), FALSE);
        FillEntityList(dialog);
        ClearEntity(dialog);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        static const int32_t framed[] = {org_list::kList, org_list::kName};
        DrawDialogControlFrames(dc, dialog, framed, 0, 1, 1);
        // Paints the colour on display, so a newly chosen one shows before it is stored.
        PaintColorSample(dc, dialog, s.colour, kColourSample);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        switch (id) {
        case org_list::kList:
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                const int32_t key = org_list::SelectedData(dialog);
                const auto found = FindUnits(0, &key);
                // An entry that can't be read leaves the current fields and mode alone.
                if (found.empty()) return TRUE;
                std::memcpy(s.record, found[0].data(), kUnitBytes);
                s.colour = bytes::load_u32(s.record, 57);
                // Comes before the name is set: that sends EN_CHANGE, and UpdateButtons must then
                // see the new mode. When already updating, a toggle would switch back to adding.
                if (s.mode == 1) org_list::ToggleMode(dialog, &s.mode, s.caption.c_str());
                std::string name(reinterpret_cast<const char*>(s.record + 4), strnlen(reinterpret_cast<const char*>(s.record + 4), 35));
                while (!name.empty() && name.back() == ' ') name.pop_back();
                SetDlgItemTextA(dialog, org_list::kName, name.c_str());
                RepaintSample(dialog);
            }
            return TRUE;
        case kColourButton:
            if (auto choose = InstalledOrgListDialogServices().chooseColor) {
                // The chooser works on a copy, so cancelling it keeps the present colour.
                COLORREF colour = s.colour;
                if (choose(dialog, &colour)) s.colour = colour;
            }
            RepaintSample(dialog);
            SetFocus(GetDlgItem(dialog, org_list::kName));
            return TRUE;
        case org_list::kNew: ClearEntity(dialog); return TRUE;
        case org_list::kNext:
            if (StoreEntity(dialog)) {
                ClearEntity(dialog);
                FillEntityList(dialog);
            }
            return TRUE;
        case org_list::kOk:
            // A refused or failed store keeps the dialog open.
            if (StoreEntity(dialog)) CloseEntities(dialog);
            return TRUE;
        case org_list::kDelete: DeleteEntity(dialog); return TRUE;
        case org_list::kCancel: CloseEntities(dialog); return TRUE;
        case org_list::kName:
            if (HIWORD(wParam) == EN_CHANGE) org_list::UpdateButtons(dialog, 1, s.mode);
            return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

}  // namespace

int32_t ShowExternalEntityDialog(HWND owner) {
    RegisterEntityTemplate();
    Entities() = EntityDialogState{};
    DialogBoxParamA(0, kEntityTemplate, owner, ExtEntityDlgProc, 0);
    // CloseEntities has normally released the locks, and then this does nothing; it covers a
    // dialog that ended another way.
    ReleaseEntityLocks();
    Entities() = EntityDialogState{};
    // The result is 1 whether or not anything was changed.
    return 1;
}
