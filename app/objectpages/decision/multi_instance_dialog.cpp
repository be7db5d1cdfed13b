// The multiple-instance dialog: a start element names a stretch that runs in parallel instances
// and carries their count; an end element ("End") closes one start element and repeats its name,
// number and count. Renaming a start element carries the change into the end elements that close it.
#include "app/objectpages/decision/single_dialogs.h"

#include "app/objectpages/decision/combo_entries.h"
#include "app/objectpages/process/page_controls.h"

#include "app/objectpages/element_services.h"
#include "app/objectpages/host/object_dialog_host.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/element_display_texts.h"
#include "app/documents/element_numbers.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using process_page_controls::ItemText;

// Index 73 finds end elements by the key of the start element they close, and index 3 finds
// elements by their name field.
constexpr int32_t kInstanceElements = 15;
constexpr int32_t kInstanceStartIndex = 73;
constexpr int32_t kInstanceNameIndex = 3;
constexpr uint8_t kInstanceKind = 16;
constexpr int kInstanceName = 450;
constexpr int kInstanceStartCombo = 1013;
constexpr int kInstanceNumber = 1002;
constexpr int kInstanceCount = 222;
constexpr int kInstanceEnd = 1234;
constexpr int kInstanceNameLabel = 4500;
constexpr int kInstanceStartLabel = 10130;
// The largest count accepted: 65534 passes and 65535 is refused.
constexpr int32_t kInstanceLimit = 65534;

// State of the one dialog run. `existing` chooses between update and add, `changed` decides
// whether the end elements are rewritten, and `stored` becomes the dialog's result.
// OpenMultiInstanceDialog clears the three flags, while the locks are taken when the dialog
// initialises and put back to Failed when it ends.
struct MultiInstanceState {
    bool stored = false;
    bool existing = false;
    bool changed = false;  // an existing start element's name, number or count changed
    // Slot 0 holds the lock on the start index and slot 1 the lock on the name index.
    int32_t locks[2] = {repo_lock::Failed, repo_lock::Failed};
};

MultiInstanceState& MultiInstance() {
    static MultiInstanceState state;
    return state;
}

const win32::ResetRegistration kResetMultiInstance([] { MultiInstance() = MultiInstanceState{}; });

// The working record shared with the object dialog host. The read functions write into it while
// they check, so a refused OK can leave it partly updated.
uint8_t* InstanceElement() { return ObjectDialogWorkingData().element; }

// Looks an element up by key and returns a copy. Key 0, an unknown key and a record shorter than
// kElementRecordSize give an empty vector, so after an empty() check a caller can read any offset
// of the record.
std::vector<uint8_t> InstanceRecord(int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    if (key == 0 || !FindRecordsLocked(kInstanceElements, 1, key, found) || found.empty()) return {};
    return found.front().size() >= kElementRecordSize ? found.front() : std::vector<uint8_t>{};
}

// Each combo entry carries the start element's key as its item data. With no selection
// CB_GETCURSEL answers a negative index, which becomes 0, the value ReadEndElement takes as
// nothing chosen.
int32_t SelectedStartKey(HWND dialog) {
    const LRESULT index = SendDlgItemMessageA(dialog, kInstanceStartCombo, CB_GETCURSEL, 0, 0);
    if (index < 0) return 0;
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, kInstanceStartCombo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Fits the controls to the End box. Checking it refills the combo, which drops the selection, so a
// caller that wants an entry selected has to call SelectStartEntry afterwards.
void ApplyEndRule(HWND dialog) {
    const bool end = IsDlgButtonChecked(dialog, kInstanceEnd) == BST_CHECKED;
    if (end) {
        SendDlgItemMessageA(dialog, kInstanceStartCombo, CB_RESETCONTENT, 0, 0);
        const SingleDialogFillers& fillers = InstalledSingleDialogFillers();
        // Without an installed filler the list stays empty, and OK then ends in code 20 because no
        // start element can be selected.
        if (fillers.loadMultiInstanceElementCombo)
            fillers.loadMultiInstanceElementCombo(dialog, kInstanceStartCombo, bytes::load_i32(InstanceElement(), 4));
    }
    // The name and the start combo exclude each other: a start element is named here, while an end
    // element takes the name of the start element it picks.
    for (int id : {kInstanceName, kInstanceNameLabel}) ShowWindow(GetDlgItem(dialog, id), end ? SW_HIDE : SW_SHOW);
    for (int id : {kInstanceStartCombo, kInstanceStartLabel}) ShowWindow(GetDlgItem(dialog, id), end ? SW_SHOW : SW_HIDE);
    // Number and count of an end element are copies from its start element, so they can be read
    // here but not typed.
    SendDlgItemMessageA(dialog, kInstanceCount, EM_SETREADONLY, end ? TRUE : FALSE, 0);
    SendDlgItemMessageA(dialog, kInstanceNumber, EM_SETREADONLY, end ? TRUE : FALSE, 0);
}

// Selects by item data instead of by text. If no entry carries the key, the selection stays as it
// was, which is empty after ApplyEndRule has refilled the list.
void SelectStartEntry(HWND dialog, int32_t startKey) {
    const LRESULT count = SendDlgItemMessageA(dialog, kInstanceStartCombo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(dialog, kInstanceStartCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == startKey)
            SendDlgItemMessageA(dialog, kInstanceStartCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
}

void InitMultiInstanceDialog(HWND dialog) {
    MultiInstanceState& s = MultiInstance();
    SetViewChangesPending(false);
    // Both index locks are taken before the first lookup and held until EndMultiInstanceDialog, so
    // they span the checks and the writes of OK.
    s.locks[0] = LockRepoTable(kInstanceElements, kInstanceStartIndex);
    s.locks[1] = LockRepoTable(kInstanceElements, kInstanceNameIndex);
    // The state of a new start element is set up first. If no stored record turns up, this is what
    // the user sees.
    for (int id : {kInstanceName, kInstanceNumber, kInstanceCount}) SetDlgItemTextA(dialog, id, "");
    CheckDlgButton(dialog, kInstanceEnd, BST_UNCHECKED);
    ApplyEndRule(dialog);
    uint8_t* element = InstanceElement();
    const std::vector<uint8_t> stored = InstanceRecord(bytes::load_i32(element, 4));
    // Key 0 or a key without a record leaves `existing` false, so OK adds a record under a fresh
    // key.
    if (stored.empty()) return;
    // The whole record is taken over, so fields that the dialog does not show survive the later
    // update.
    std::memcpy(element, stored.data(), kElementRecordSize);
    s.existing = true;
    CheckDlgButton(dialog, kInstanceEnd, element[514] ? BST_CHECKED : BST_UNCHECKED);
    // CheckDlgButton sends no BN_CLICKED, so the rule has to be applied by hand after the box is
    // set.
    ApplyEndRule(dialog);
    const std::string number = bytes::load_trimmed(element, 248, 3);
    // Selecting must follow ApplyEndRule, which has just rebuilt the list. Offset 501 holds the
    // key of the start element being closed.
    if (element[514]) SelectStartEntry(dialog, bytes::load_i32(element, 501));
    else SetDlgItemTextA(dialog, kInstanceName, bytes::load_trimmed(element, 12, 236).c_str());
    SetDlgItemTextA(dialog, kInstanceNumber, number.c_str());
    SetDlgItemTextA(dialog, kInstanceCount, std::to_string(bytes::load_i32(element, 505)).c_str());
}

// An end element: the chosen start element, which no other end element may close, and which must
// not itself be a start element that an end element closes.
int32_t ReadEndElement(HWND dialog, uint8_t* element) {
    element[514] = 1;
    const int32_t startKey = SelectedStartKey(dialog);
    // Code 20 stands for a missing start element, both when nothing is selected and when the
    // selected one can no longer be read.
    if (startKey == 0) return 20;
    const int32_t own = bytes::load_i32(element, 4);
    // Refuses to turn a start element into an end element while end elements still refer to it, as
    // they would then close something that is no start.
    if (IsElementReferenced(own)) return 734;
    std::vector<std::vector<uint8_t>> closing;
    FindRecordsLocked(kInstanceElements, kInstanceStartIndex, startKey, closing);
    // The element's own record does not count, so an existing end element can be saved again with
    // the same start. For a new element `own` is 0, so any end element found blocks it.
    for (const auto& r : closing)
        if (bytes::load_i32(r.data(), 4) != own) return 733;
    const std::vector<uint8_t> start = InstanceRecord(startKey);
    if (start.empty()) return 20;
    bytes::store_i32(element, 501, startKey);
    // Name, number and count come from the stored start record and not from the controls, so the
    // end element repeats what the start element really holds.
    std::memcpy(element + 12, start.data() + 12, 236);
    std::memcpy(element + 248, start.data() + 248, 3);
    bytes::store_i32(element, 505, bytes::load_i32(start.data(), 505));
    return 0;
}

// A start element: its occurrence number (unique among the start elements of its name), its name
// and its replication count.
int32_t ReadStartElement(HWND dialog, uint8_t* element) {
    MultiInstanceState& s = MultiInstance();
    const int32_t own = bytes::load_i32(element, 4);
    // The old values must be read before the buffer is overwritten below; comparing against them
    // shows whether the end elements need rewriting.
    const std::string oldName = bytes::load_text(element, 12, 236), oldNumber = bytes::load_text(element, 248, 3);
    const int32_t oldCount = bytes::load_i32(element, 505);
    // Clears the end mark and the start key, which matters when the user has unchecked End on an
    // element that was an end element before.
    element[514] = 0;
    bytes::store_i32(element, 501, 0);
    std::string numberText = TrimmedText(ItemText(dialog, kInstanceNumber, 511));
    // An empty number field counts as "00".
    char number[12] = "00";
    if (!numberText.empty()) {
        double value = 0;
        // The number has to fit two digits, so 99 passes and 100 gives code 90.
        if (ParseNumberField(numberText.data(), &value, 0) != 0 || value >= 100) {
            SetFocus(GetDlgItem(dialog, kInstanceNumber));
            return 90;
        }
        FormatTwoDigits(static_cast<int32_t>(value), number);
    }
    const std::string name = TrimmedText(ItemText(dialog, kInstanceName, 511));
    // After trimming, a name needs 1 to 35 characters: an empty one gives code 2, one of 36 gives
    // code 3.
    if (name.empty() || name.size() > 35) {
        SetFocus(GetDlgItem(dialog, kInstanceName));
        return name.empty() ? 2 : 3;
    }
    const std::string padded = bytes::pad_text(name, 35);
    SetDlgItemTextA(dialog, kInstanceName, padded.c_str());
    // The full 236 bytes are cleared first so that nothing of a longer old name remains. The field
    // then serves as the search key for the name index below.
    std::memset(element + 12, 0, 236);
    std::memcpy(element + 12, padded.data(), padded.size());
    std::vector<std::vector<uint8_t>> sameName;
    FindRecords(kInstanceElements, kInstanceNameIndex, element + 12, sameName);
    for (const auto& r : sameName) {
        // Elements of other kinds and the element itself cannot clash.
        if (r[350] != kInstanceKind || bytes::load_i32(r.data(), 4) == own) continue;
        // The end elements of this start element carry its number on purpose, so they are no clash
        // either.
        if (r[514] == 1 && bytes::load_i32(r.data(), 501) == own) continue;
        // The first other element with the same two digits settles it. If the user enters 01 and
        // another start element of that name already has 01, NextMultiInstanceNumber supplies a
        // replacement in `number` and the loop stops.
        if (std::memcmp(r.data() + 248, number, 2) != 0) continue;
        NextMultiInstanceNumber(padded.c_str(), own, number);
        break;
    }
    bytes::store_text(element, 248, 3, number);
    // The field shows the final number, which may differ from the one typed.
    SetDlgItemTextA(dialog, kInstanceNumber, number);
    // The flag is set here but not cleared. If the count below is refused, the buffer already
    // holds the new name, and the next OK would find no difference; the flag keeps the change
    // known until the record is stored.
    if (s.existing && (oldName != bytes::load_text(element, 12, 236) || oldNumber != bytes::load_text(element, 248, 3)))
        s.changed = true;
    int32_t count = 0;
    std::string countText = TrimmedText(ItemText(dialog, kInstanceCount, 511));
    if (!countText.empty()) {
        double value = 0;
        if (ParseNumberField(countText.data(), &value, 1) != 0) return 732;
        // The range message is shown here, so the returned 25885 tells MultiInstanceCommand to
        // keep the dialog open without a second message.
        if (value > kInstanceLimit || value < 0) {
            ShowInfoBox(dialog, "Value must be positive integer with maximum limit 65534", 0, MB_ICONSTOP);
            return 25885;
        }
        // A fraction is cut off after the range check: 2.7 becomes 2, while -0.5 has already been
        // refused. An empty field leaves the count at 0.
        count = static_cast<int32_t>(std::floor(value));
    }
    bytes::store_i32(element, 505, count);
    if (s.existing && count != oldCount) s.changed = true;
    return 0;
}

// Every end element of this start element takes its name, number and count.
int32_t CarryIntoEndElements() {
    const uint8_t* element = InstanceElement();
    std::vector<std::vector<uint8_t>> ends;
    // A start element that nothing closes is a normal case and gives 0.
    if (!FindRecordsLocked(kInstanceElements, kInstanceStartIndex, bytes::load_i32(element, 4), ends)) return 0;
    for (auto& r : ends) {
        std::memcpy(r.data() + 12, element + 12, 236);
        std::memcpy(r.data() + 248, element + 248, 3);
        bytes::store_i32(r.data(), 505, bytes::load_i32(element, 505));
        // The first failing write ends the loop; end elements handled before it keep their new
        // values.
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, kInstanceElements, r.data())) return status;
        ForEachElementOfObject(bytes::load_i32(r.data(), 4), kInstanceKind, 1);
    }
    return 0;
}

// Writes the buffer that ValidateMultiInstanceDialog has filled and checked, so it must run after
// a validation that returned 0.
int32_t StoreMultiInstance() {
    MultiInstanceState& s = MultiInstance();
    uint8_t* element = InstanceElement();
    element[350] = kInstanceKind;
    // A new element gets its key only now, so a cancelled dialog uses none up.
    if (!s.existing) {
        const int32_t key = NextRepoKey(kInstanceElements);
        if (key == 0) return repo_status::NoMemory;
        bytes::store_i32(element, 4, key);
    }
    if (const int32_t status = WriteRepoRecordLocked(s.existing ? repo_write::Update : repo_write::Add, kInstanceElements, element))
        return status;
    // A new start element has no end elements yet. The test has to come before `existing` is set
    // below, or an added record would pass for an old one.
    if (s.existing && s.changed) {
        if (const int32_t status = CarryIntoEndElements()) return status;
    }
    s.existing = true;
    s.stored = true;
    SetViewChangesPending(true);
    BroadcastChangeNotice('P');
    return 0;
}

// Common exit of OK and Cancel. The locks go back in the reverse order of taking them, and the
// slots return to Failed so that no released lock stays recorded.
void EndMultiInstanceDialog(HWND dialog) {
    MultiInstanceState& s = MultiInstance();
    ReleaseRepoTable(s.locks[1], kInstanceElements, kInstanceNameIndex);
    ReleaseRepoTable(s.locks[0], kInstanceElements, kInstanceStartIndex);
    s.locks[0] = s.locks[1] = repo_lock::Failed;
    EndDialog(dialog, s.stored ? IDOK : IDCANCEL);
}

INT_PTR MultiInstanceCommand(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case kInstanceEnd:
        // The auto checkbox has already changed its state when the click arrives, so ApplyEndRule
        // reads the new one.
        if (HIWORD(wParam) == BN_CLICKED) ApplyEndRule(dialog);
        return TRUE;
    case kInstanceStartCombo:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            const int32_t start = SelectedStartKey(dialog);
            // This is for display: ReadEndElement takes the count from the start record, not from
            // the field.
            if (start != 0) SetDlgItemTextA(dialog, kInstanceCount, std::to_string(GetElementInstanceCount(start)).c_str());
        }
        return TRUE;
    case IDOK: {
        const int32_t code = ValidateMultiInstanceDialog(dialog);
        // The message for this code has already been shown during validation.
        if (code == 25885) return TRUE;
        if (code != 0) {
            ShowCatalogError(dialog, code, 0);
            return TRUE;
        }
        const int32_t status = StoreMultiInstance();
        // A failed write is reported and the dialog still closes, whereas a validation code above
        // leaves it open for correction.
        if (status != 0) ShowCatalogError(dialog, 0, status);
        EndMultiInstanceDialog(dialog);
        return TRUE;
    }
    case IDCANCEL: EndMultiInstanceDialog(dialog); return TRUE;
    default: return FALSE;
    }
}

// The name pair and the start pair are both created, and ApplyEndRule shows one of them at a time.
// Labels with id -1 are not addressed by the code.
const DialogItem kMultiInstanceItems[] = {
    {.id = kInstanceNameLabel, .kind = "Static", .caption = "Name"},
    {.id = kInstanceName, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER, .cx = 180},
    {.id = kInstanceStartLabel, .kind = "Static", .caption = "Start"},
    {.id = kInstanceStartCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 180, .cy = 120},
    {.id = -1, .kind = "Static", .caption = "RN"},
    {.id = kInstanceNumber, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER, .cx = 30},
    {.id = -1, .kind = "Static", .caption = "Replication"},
    {.id = kInstanceCount, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER, .cx = 50},
    {.id = kInstanceEnd, .kind = "Button", .caption = "End", .style = BS_AUTOCHECKBOX},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

}  // namespace

// Checks and fills the working record in one pass. Returns 0, a catalog code to show, or 25885 if
// the message is already out.
int32_t ValidateMultiInstanceDialog(HWND dialog) {
    uint8_t* element = InstanceElement();
    if (IsDlgButtonChecked(dialog, kInstanceEnd) == BST_CHECKED) return ReadEndElement(dialog, element);
    return ReadStartElement(dialog, element);
}

INT_PTR MultInstDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: InitMultiInstanceDialog(dialog); return TRUE;
    case WM_PAINT: {
        const int32_t ids[] = {kInstanceStartCombo, kInstanceName, kInstanceCount, kInstanceNumber};
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(dialog, &paint);
        // The 0 and 3 are the first and last positions in `ids`, so the last must grow with the
        // array.
        DrawPageControlFrames(dc, dialog, ids, 0, 3, 0);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_COMMAND: return MultiInstanceCommand(dialog, wParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    // For the colour messages the dialog procedure's return value is the brush itself; 0 leaves
    // the default colours.
    case WM_CTLCOLORSTATIC: return 0;
    default: return FALSE;
    }
}

// Returns -1 if nothing was stored, 0 for a start element and 1 for an end element. A null
// `elementKey` or a key of 0 opens the dialog for a new element.
int32_t OpenMultiInstanceDialog(HWND owner, int32_t* elementKey) {
    MultiInstanceState& s = MultiInstance();
    s.stored = s.existing = s.changed = false;
    uint8_t* element = InstanceElement();
    // The buffer is shared between dialogs, so it is emptied before the key goes in, and
    // InitMultiInstanceDialog then loads the record by that key.
    std::memset(element, 0, kElementRecordSize);
    element[350] = kInstanceKind;
    bytes::store_i32(element, 4, elementKey ? *elementKey : 0);
    RegisterSingleDialogTemplates(GetModuleHandle(nullptr));
    if (DialogBoxParamA(GetModuleHandle(nullptr), "MULTINST", owner, MultInstDlgProc, 0) == -1)
        MessageBoxA(owner, "Can't load dialog box!\n", nullptr, MB_OK);
    if (!s.stored) return -1;
    // Read back from the buffer because a new element received its key during the store.
    if (elementKey) *elementKey = bytes::load_i32(element, 4);
    SetDialogChanged(CurrentDiagramWindow());
    return element[514] ? 1 : 0;
}

void RegisterMultiInstanceTemplate(HINSTANCE instance) {
    DialogTemplate t;
    t.caption = "Multiple Instance Object";
    t.items = kMultiInstanceItems;
    t.count = std::size(kMultiInstanceItems);
    RegisterDialogTemplate(instance, "MULTINST", t);
}
