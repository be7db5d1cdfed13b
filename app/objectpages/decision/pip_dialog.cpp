// The partner interface dialog ("PIP") of a PIP shape between two partner processes: which partner
// interface of the organisation's pool it names (its phi-use record, table 16) and the partner-role
// pairs it carries between the task or process before it and the one after it (table 87).
#include "app/objectpages/decision/single_dialogs.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/item_names.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_pages.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <array>
#include <cstring>
#include <iterator>
#include <vector>

namespace pip_dialog_impl {
using namespace process_page_controls;

enum : int { kPipName = 1013, kPipRoles = 1014, kPipPool = 1030, kPipNotes = 991 };

constexpr int32_t kPipTable = 16;
constexpr int32_t kPartnerRoleTable = 87;
constexpr int32_t kPhiTable = 12;
constexpr int32_t kElementTable = 15;
constexpr size_t kPipBytes = 126;
// Offsets inside the 126-byte PIP record. The name takes 36 bytes, from 8 to 43.
constexpr size_t kPipInterface = 4, kPipNameAt = 8, kPipNameBytes = 36, kPipUses = 66, kPipKind = 78;
constexpr size_t kPhiName = 4, kPhiKind = 106;
constexpr size_t kElKey = 4, kElPartnerRole = 551, kElPartnerType = 555;
constexpr size_t kRoleSource = 4, kRoleTarget = 13;
constexpr int32_t kNoMessage = 25885;

// State of the one dialog run, rebuilt by OpenPipDialog. `record` is the PIP record being edited
// in place. `source` and `target` are the elements before and after the shape, 0 where there is
// none.
struct PipDialogState {
    std::array<uint8_t, kPipBytes> record{};
    bool exists = false;   // the record was read from table 16
    bool stored = false;
    // Kept outside the record because InitPipDialog overwrites the record with the stored one;
    // FillInterfaces filters by this value.
    uint8_t kind = 17;
    int32_t source = 0, target = 0;
};
PipDialogState& PipDialog() {
    static PipDialogState state;
    return state;
}
const win32::ResetRegistration kResetPipDialog([] { PipDialog() = PipDialogState{}; });

// Key 0, an unknown key and a record under 667 bytes all give an empty vector. Callers test for
// that before they read the partner fields at 551 and 555.
std::vector<uint8_t> ReadElement(int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    if (key == 0 || !FindRecordsLocked(kElementTable, 1, key, found) || found.empty() || found.front().size() < 667) return {};
    return found.front();
}

// The element's byte 555 takes the partner type of the process it stands for; the element updated:
// 0 or the status of the update.
int32_t TakePartnerType(int32_t key, int32_t process) {
    std::vector<uint8_t> e = ReadElement(key);
    // A shape without a neighbour on this side is no error, so there is nothing to update and the
    // result is 0.
    if (e.empty()) return 0;
    bytes::store_i32(e.data(), kElPartnerType, GetProcessListUnit(process));
    return WriteRepoRecordLocked(repo_write::Update, kElementTable, e.data());
}

// The partner interfaces: phis of table 12 of the shape's kind.
void FillInterfaces(HWND dialog) {
    // Emptying the list also drops the selection, so callers select again afterwards.
    SendDlgItemMessageA(dialog, kPipName, CB_RESETCONTENT, 0, 0);
    const uint8_t kind = PipDialog().kind;
    WalkTableInIndexOrder(kPhiTable, 1, [&](const uint8_t* r) {
        // The phi's key travels as item data, which is how SelectedInterface gets from the entry
        // back to the record.
        if (r[kPhiKind] == kind) AddKeyed(dialog, kPipName, bytes::load_trimmed(r, kPhiName, 36), bytes::load_i32(r, 0));
    });
}

void SelectInterfaceNamed(HWND dialog, const std::string& name) {
    // The old selection is cleared first, so an empty or unknown name leaves the combo blank
    // instead of on a wrong entry.
    SendDlgItemMessageA(dialog, kPipName, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (name.empty()) return;
    // The exact search keeps a name from matching a longer one that begins with it; the start
    // index -1 searches the whole list.
    const LRESULT at = SendDlgItemMessageA(dialog, kPipName, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    if (at >= 0) SendDlgItemMessageA(dialog, kPipName, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

int32_t SelectedInterface(HWND dialog) {
    const LRESULT at = SendDlgItemMessageA(dialog, kPipName, CB_GETCURSEL, 0, 0);
    // Returns 0 when nothing is selected, which StorePipRecord refuses with code 20.
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(dialog, kPipName, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

std::string InterfaceName(int32_t phi) {
    // The zeroed buffer gives an empty name for phi 0, where no lookup is made.
    char name[300] = {};
    if (phi != 0) GetRepoItemName(kPhiTable, phi, name, 0);
    return TrimmedText(name);
}

void InitPipDialog(HWND dialog) {
    auto& s = PipDialog();
    SetViewChangesPending(false);
    // The list must be filled before the stored interface can be selected in it.
    FillInterfaces(dialog);
    const int32_t key = bytes::load_i32(s.record.data(), 0);
    std::vector<std::vector<uint8_t>> found;
    // Key 0 marks a new shape and skips the search. `exists` later decides whether OK updates or
    // adds.
    s.exists = key != 0 && FindRecordsLocked(kPipTable, 0, key, found) && !found.empty() && found.front().size() >= kPipBytes;
    if (s.exists) {
        // The stored record replaces everything OpenPipDialog had prepared in the buffer, the kind
        // included.
        std::memcpy(s.record.data(), found.front().data(), kPipBytes);
        SelectInterfaceNamed(dialog, InterfaceName(bytes::load_i32(s.record.data(), kPipInterface)));
    }
}

// Interface checks, then the PIP record: 0, or the code shown (the focus on the combo).
int32_t StorePipRecord(HWND dialog, int32_t* status) {
    // There are two separate results: the return value is a code the user can correct, with the
    // dialog left open, while *status carries a repository failure, after which the dialog closes.
    auto& s = PipDialog();
    const int32_t phi = SelectedInterface(dialog);
    if (phi == 0) return 20;
    const int32_t key = bytes::load_i32(s.record.data(), 0);
    std::vector<std::vector<uint8_t>> users;
    FindRecordsLocked(kPipTable, 1, phi, users);
    for (const auto& r : users) {
        // One interface belongs to one PIP record. If record 7 already names the chosen phi,
        // saving record 7 again passes, but record 9 gets code 4. A new record has key 0, so any
        // existing user of the phi blocks it.
        if (r.size() >= kPipBytes && bytes::load_i32(r.data(), 0) != key) {
            SetFocus(GetDlgItem(dialog, kPipName));
            return 4;
        }
    }
    bytes::store_i32(s.record.data(), kPipInterface, phi);
    // The name is stored beside the phi's key, with a width one byte below the field's 36.
    bytes::store_padded(s.record.data(), kPipNameAt, kPipNameBytes - 1, InterfaceName(phi));
    if (s.exists) {
        *status = WriteRepoRecordLocked(repo_write::Update, kPipTable, s.record.data());
        return 0;
    }
    // A new record gets its key only here, after the interface checks have passed.
    const int32_t next = NextRepoKey(kPipTable);
    if (next == 0) {
        *status = repo_status::NoMemory;
        return 0;
    }
    bytes::store_i32(s.record.data(), 0, next);
    *status = WriteRepoRecordLocked(repo_write::Add, kPipTable, s.record.data());
    // After a failed add the former key returns to the buffer, so the record does not carry a key
    // that was not stored.
    if (*status == 0) s.exists = true;
    else bytes::store_i32(s.record.data(), 0, key);
    return 0;
}

// The partner-role records the control answers replace those between the two elements, under the
// keys they free first. A control that answers nothing leaves them all. 0 or the failing status.
int32_t StorePartnerRoles(HWND dialog) {
    // OkPipDialog must have called SetPipElementValues before this, because each record passes
    // through FillPipElementValues before it is written.
    auto& s = PipDialog();
    PipPartnerRoles answer;
    if (SendDlgItemMessageA(dialog, kPipRoles, kPipPartnerRolesRequest, 0, reinterpret_cast<LPARAM>(&answer)) == 0 || !answer.block)
        return 0;
    std::vector<std::vector<uint8_t>> existing;
    // The index covers the source element alone, so pairs leading to other targets are found too
    // and have to be left out in the loop.
    FindRecordsLocked(kPartnerRoleTable, 1, s.source, existing);
    std::vector<int32_t> freed;
    int32_t status = 0;
    for (const auto& r : existing) {
        if (r.size() < static_cast<size_t>(kPartnerRoleBytes) || bytes::load_i32(r.data(), kRoleTarget) != s.target) continue;
        status = WriteRepoRecordLocked(repo_write::Delete, kPartnerRoleTable, r.data());
        // A failed delete stops here. `records` then stays null and nothing is added, but the
        // control's block is still freed at the end.
        if (status != 0) break;
        freed.push_back(bytes::load_i32(r.data(), 0));
    }
    auto* records = status == 0 ? static_cast<uint8_t*>(GlobalLock(answer.block)) : nullptr;
    // The number of whole records the block can hold. It caps the loop, so a larger count in the
    // answer cannot read past the block.
    const size_t room = GlobalSize(answer.block) / kPartnerRoleBytes;
    int32_t next = 0;
    for (int32_t i = 0; records && status == 0 && i < answer.count && static_cast<size_t>(i) < room; ++i) {
        uint8_t* r = records + static_cast<size_t>(i) * kPartnerRoleBytes;
        FillPipElementValues(r);
        int32_t key = 0;
        // Freed keys are used up from the back before new ones are drawn. With 40 and 41 freed and
        // four records to add, the keys are 41, 40, then for instance 90 from NextRepoKey, then
        // 91.
        if (!freed.empty()) {
            key = freed.back();
            freed.pop_back();
        } else {
            // NextRepoKey is asked once; later keys count on from its answer.
            next = next == 0 ? NextRepoKey(kPartnerRoleTable) : next + 1;
            key = next;
        }
        // Key 0 means no key could be given, so the loop ends before a record is written under it.
        if (key == 0) {
            status = repo_status::NoMemory;
            break;
        }
        bytes::store_i32(r, 0, key);
        status = WriteRepoRecordLocked(repo_write::Add, kPartnerRoleTable, r);
    }
    if (records) GlobalUnlock(answer.block);
    // This function frees the block the control handed over, whether or not the writes succeeded.
    GlobalFree(answer.block);
    return status;
}

void OkPipDialog(HWND dialog) {
    auto& s = PipDialog();
    int32_t status = 0;
    const int32_t code = StorePipRecord(dialog, &status);
    // The dialog stays open with its tables still held, so the user can choose another interface
    // and press OK again.
    if (code != 0) {
        ShowCatalogError(dialog, code, 0);
        return;
    }
    if (status == 0) {
        // The elements are read afresh, so the partner types that OpenPipDialog wrote into them
        // are the ones used.
        const std::vector<uint8_t> source = ReadElement(s.source), target = ReadElement(s.target);
        // The PIP record has to be stored before this point, since its key goes into the values
        // and a new record has none earlier. A missing source or target element leaves its role
        // and type at 0.
        PipElementValues values{bytes::load_i32(s.record.data(), 0), s.source, 0, 0, s.target, 0, 0};
        if (!source.empty()) {
            values.sourcePartnerRole = bytes::load_i32(source.data(), kElPartnerRole);
            values.sourcePartnerType = bytes::load_i32(source.data(), kElPartnerType);
        }
        if (!target.empty()) {
            values.targetPartnerRole = bytes::load_i32(target.data(), kElPartnerRole);
            values.targetPartnerType = bytes::load_i32(target.data(), kElPartnerType);
        }
        SetPipElementValues(values);
        status = StorePartnerRoles(dialog);
    }
    if (status != 0) {
        ShowPageWriteFailure(dialog, status);
    } else {
        // OpenPipDialog goes by this flag and not by the dialog's result, which is IDOK even after
        // a failed write.
        s.stored = true;
        SetViewChangesPending(true);
        BroadcastChangeNotice('P');
    }
    ReleasePipTables();
    EndDialog(dialog, IDOK);
}

void PaintPipDialog(HWND dialog) {
    static const int32_t frames[] = {kPipName, 450, 222, 1002, kPipRoles};
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    // The range is given by first and last position, hence the size less one.
    DrawPageControlFrames(dc, dialog, frames, 0, static_cast<int32_t>(std::size(frames)) - 1, 0);
    EndPaint(dialog, &paint);
}

// The roles control uses the window class "PIPClass", which must be registered before the dialog
// is created.
const DialogItem kPipItems[] = {
    {IDC_STATIC, "Static", "Name", 0, 7, 9, 30, 10},
    {kPipName, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 40, 7, 170, 100},
    {kPipPool, "Button", "&Pool", BS_PUSHBUTTON | WS_TABSTOP, 216, 6, 44, 14},
    {kPipRoles, "PIPClass", "", WS_BORDER, 7, 26, 253, 70},
    {kPipNotes, "Button", "&Notes", BS_PUSHBUTTON | WS_TABSTOP, 7, 104, 44, 14},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 160, 104, 48, 14},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 212, 104, 48, 14},
};

}  // namespace pip_dialog_impl

INT_PTR PipDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    using namespace pip_dialog_impl;
    switch (message) {
    case WM_INITDIALOG: InitPipDialog(dialog); return TRUE;
    case WM_PAINT: PaintPipDialog(dialog); return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    // For the colour messages 0 means no brush of its own, so the default colours apply.
    case WM_CTLCOLORSTATIC: return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OkPipDialog(dialog); return TRUE;
        case IDCANCEL:
            ReleasePipTables();
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case kPipPool: {
            // The name is remembered before the pool opens, because the refill below empties the
            // combo. If the pool no longer has an interface of that name, nothing is selected
            // afterwards.
            const std::string chosen = InterfaceName(SelectedInterface(dialog));
            // A non-zero argument asks the pool for the partner interfaces, not the interactions.
            if (auto pool = InstalledProcessPageSheets().showInterfacePoolDialog) pool(dialog, 1);
            else ShowNotAvailable(dialog, "The partner interface pool");
            FillInterfaces(dialog);
            SelectInterfaceNamed(dialog, chosen);
            return TRUE;
        }
        case kPipNotes: {
            auto& s = PipDialog();
            // The notes editor receives the record buffer, so the current choice is put there
            // first, or 0 if there is none. This changes the buffer and not the stored record.
            bytes::store_i32(s.record.data(), kPipInterface, SelectedInterface(dialog));
            if (const int32_t code = EditPipNotes(s.record.data(), dialog); code != 0) ShowCatalogError(dialog, code, 0);
            return TRUE;
        }
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// Returns 0 on every path. A caller learns of a new record through *objectId, which changes only
// after a successful store.
int32_t OpenPipDialog(HWND owner, int32_t* objectId, int32_t kind) {
    using namespace pip_dialog_impl;
    auto& s = PipDialog();
    s = PipDialogState{};
    // Clearing must come first, because the key, kind and use count are then set in the cleared
    // record.
    ClearTableRecordBuffer(kPipTable, s.record.data());
    bytes::store_i32(s.record.data(), 0, objectId ? *objectId : 0);
    s.record[kPipKind] = static_cast<uint8_t>(kind);
    bytes::store_i32(s.record.data(), kPipUses, 1);
    s.kind = static_cast<uint8_t>(kind);
    const int32_t element = ObjectDialogWorkingData().elementIndex;
    int32_t before[kWalkListEntries] = {}, after[kWalkListEntries] = {};
    // Only the first neighbour in each direction counts; without one the id stays 0.
    s.source = ListPrecedingTaskIds(element, before, 0) > 0 ? before[0] : 0;
    s.target = ListFollowingTaskIds(element, after, 0) > 0 ? after[0] : 0;
    const int32_t sourceProcess = GetElementProcessKey(s.source), targetProcess = GetElementProcessKey(s.target);
    // The partner processes are written while the dialog runs: one open in a window would be saved
    // over it.
    for (const int32_t process : {sourceProcess, targetProcess}) {
        std::vector<uint8_t> open(kProcessRecordSize, 0);
        // A result of 0 means the process was found open, and the dialog is refused with code
        // 1056. Process 0 stands for no process and is skipped.
        if (process != 0 && ReadOpenProcessRecord(process, open.data()) == 0) {
            ShowCatalogError(owner, 1056, 0);
            return 0;
        }
    }
    // The partner-role pairs take the elements' partner types: without them the dialog does not open.
    int32_t status = TakePartnerType(s.source, sourceProcess);
    // The target is updated only if the source went through. Both updates are written before the
    // dialog opens, so Cancel does not take them back.
    if (status == 0) status = TakePartnerType(s.target, targetProcess);
    if (status != 0) {
        ShowPageWriteFailure(owner, status);
        return 0;
    }
    // From here on the tables are held, so any new early return below must release them. The
    // returns above come before the hold and need no release.
    if (!HoldPipTables()) {
        ShowPageWriteFailure(owner, repo_status::NotLoaded);
        return 0;
    }
    PipPartnerRoles copy;
    std::vector<std::vector<uint8_t>> existing;
    FindRecords(kPartnerRoleTable, 1, &s.source, existing);
    // These point into `existing`, which must stay unchanged until the records have been copied.
    std::vector<const std::vector<uint8_t>*> between;
    for (const auto& r : existing)
        if (r.size() >= static_cast<size_t>(kPartnerRoleBytes) && bytes::load_i32(r.data(), kRoleTarget) == s.target) between.push_back(&r);
    if (!between.empty()) {
        copy.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, between.size() * kPartnerRoleBytes);
        // If the block cannot be allocated or locked, the count stays 0 and the control starts
        // without pairs.
        if (auto* records = copy.block ? static_cast<uint8_t*>(GlobalLock(copy.block)) : nullptr) {
            for (size_t i = 0; i < between.size(); ++i) std::memcpy(records + i * kPartnerRoleBytes, between[i]->data(), kPartnerRoleBytes);
            GlobalUnlock(copy.block);
            // Set after the copying, so the count matches the records actually in the block.
            copy.count = static_cast<int32_t>(between.size());
        }
    }
    SetPipPartnerRoleCopy(copy);
    // The control's window class and the template must both be registered before DialogBoxParamA
    // looks for them.
    RegisterPipClass(GetModuleHandle(nullptr));
    RegisterPipDialogTemplate(GetModuleHandle(nullptr));
    DialogBoxParamA(GetModuleHandle(nullptr), "PIP", owner, PipDlgProc, 0);
    // OK and Cancel release the tables themselves; this call also covers a dialog that could not
    // be created.
    ReleasePipTables();
    if (s.stored) {
        // A new record received its key during the store, so the caller gets it from the buffer.
        if (objectId) *objectId = bytes::load_i32(s.record.data(), 0);
        SetDialogChanged(CurrentDiagramWindow());
    }
    return 0;
}

void RegisterPipDialogTemplate(HINSTANCE instance) {
    using namespace pip_dialog_impl;
    DialogTemplate pip;
    pip.caption = "Pip Object";
    pip.items = kPipItems;
    pip.count = std::size(kPipItems);
    // The name must match the one OpenPipDialog passes to DialogBoxParamA.
    RegisterDialogTemplate(instance, "PIP", pip);
}
