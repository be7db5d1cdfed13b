// The Find window. The type combo lists the element kinds the current process can hold; the object
// list the names of that kind (phi uses for phis, PIPs and partner interactions, element records
// otherwise, each name once); a selection collects the identifiers of the diagram shapes that show
// the object, sorted by their place left to right, and Find Next walks them through the view.
//
// States: closed -> open (OpenFindWindow) -> closed (Cancel, Escape or destruction). While open and
// active its keyboard hook is installed; the hook is removed at the latest with the window.
#include "app/frame/find_window.h"

#include "app/base/dialog_painting.h"
#include "app/base/frame_state.h"
#include "app/base/org_values.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/frame/tool_dialog_class.h"
#include "app/repository/process_windows.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/process.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

namespace {

namespace el = records::element_record;
namespace pu = records::phi_use_record;
namespace de = diagram_element;

// Used both as the first capacity and as the growth step: FillFindTypeCombo allocates 30 * 4 = 120
// bytes, and AppendResult adds room for 30 more identifiers when the block is full.
constexpr int32_t kResultGrowth = 30;
constexpr int32_t kAnnotationChars = 35;
constexpr char kEmptyAnnotation[] = "EMPTY";
constexpr int32_t kPhiUseTable = 16;
constexpr int32_t kElementTable = 15;
constexpr int32_t kLineOfVisibilityType = 4;
constexpr int32_t kScenarioType = 5;
constexpr int32_t kECommerceMode = 4;
constexpr size_t kPhiUseKind = 78;        // 0 counts as a phi (6)
constexpr size_t kElementRole = 488;      // the role key of a role element
constexpr size_t kGoToTargetChars = 36;

struct FindType {
    UINT text;
    uint8_t kind;
    int shownWhen;   // 0 always, 1 process type 4, 2 mode 4, 3 mode 4 and process type 5
};
// The row order is the order in the combo, which has no sort style, and the kind travels as the
// item data of the entry. The ten rows with shownWhen 0 appear for any process; with process type
// 4 outside mode 4 the rows 1501, 1615 and 1616 join them, making 13. Row index 1 must stay one
// that is shown unconditionally, because FillFindTypeCombo preselects entry 1.
constexpr FindType kFindTypes[] = {
    {820, 6, 0},  {821, 1, 0},  {823, 3, 0},   {825, 5, 0},   {910, 8, 0},   {911, 12, 0},  {923, 4, 0}, {826, 10, 0},
    {827, 11, 0}, {828, 13, 0}, {1501, 14, 1}, {1615, 15, 1}, {1616, 16, 1}, {1622, 18, 2}, {1621, 17, 3},
};

// LBS_NOTIFY is what makes the list send LBN_SELCHANGE, the trigger of a search. WS_HSCROLL needs
// a horizontal extent as well, which PaintFindWindow sets. Next and Cancel carry the mnemonics
// that the WM_MENUCHAR case compares with.
const DialogItem kFindItems[] = {
    {.id = IDC_STATIC, .kind = "Static", .caption = "Type of Object"},
    {.id = find_control::TypeCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Object to Find"},
    {.id = find_control::ObjectList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL},
    {.id = find_control::FindNext, .kind = "Button", .caption = "Find &Next", .style = BS_DEFPUSHBUTTON},
    {.id = find_control::Cancel, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON},
};
constexpr int32_t kFramedControls[] = {find_control::TypeCombo, find_control::ObjectList};

// One instance serves the window procedure and the keyboard hook, since a hook procedure receives
// no pointer to data of its own. current stays between -1 and resultCount - 1: both are reset
// together, and ShowNextFoundElement checks the bound before it advances.
struct FindWindowState {
    bool classRegistered = false;
    HWND window = 0;
    HHOOK hook = 0;
    bool shiftDown = false;
    uint8_t kind = 0;
    HGLOBAL results = 0;         // int32 element identifiers, grown by 30
    int32_t resultCount = 0;
    int32_t current = -1;
};

FindWindowState& FindState() {
    static FindWindowState state;
    return state;
}

// Gives the block back and forgets the handle, so a repeated call has nothing left to free. After
// it AppendResult refuses identifiers until FillFindTypeCombo allocates a new block; ClearResults
// is the variant that keeps the block.
void FreeResults() {
    FindWindowState& s = FindState();
    if (s.results) GlobalFree(s.results);
    s.results = 0;
    s.resultCount = 0;
    s.current = -1;
}

// The hook and the block have to be released before the state is overwritten, because the
// assignment drops their handles. classRegistered also returns to false, so the next
// OpenFindWindow registers the class again.
const win32::ResetRegistration kResetFindWindow([] {
    FindWindowState& s = FindState();
    if (s.hook) UnhookWindowsHookEx(s.hook);
    FreeResults();
    s = FindWindowState{};
});

// Guards the commands that read the current process: Find Next, a change of type and a change of
// object. Cancel does not ask for it, so the window can be closed when no process is active.
bool ProcessWindowActive() {
    const ProcessWindowsState& w = ProcessWindows();
    return w.activeWindow && IsWindow(w.activeWindow) && ProcessSlots().allocated && ProcessSlots().currentId != 0;
}

// A record that can't be read gives type 0, which equals neither 4 nor 5, so the rows that depend
// on the process type stay hidden.
int32_t CurrentProcessType() {
    std::vector<uint8_t> record(records::process_record::size.bytes);
    if (ReadOpenProcessRecord(ProcessSlots().currentId, record.data()) != 0) return 0;
    return record[records::process_record::process_kind.offset];
}

bool AppendResult(int32_t identifier) {
    FindWindowState& s = FindState();
    if (!s.results) return false;
    const SIZE_T room = GlobalSize(s.results) / 4;
    if (static_cast<SIZE_T>(s.resultCount) >= room) {
        // The new handle goes into its own variable first: when GlobalReAlloc fails, the old block
        // remains valid and s.results must still own it. With a block of 120 bytes, room is 30 and
        // the 31st identifier asks for (30 + 30) * 4 = 240 bytes.
        HGLOBAL grown = GlobalReAlloc(s.results, (room + kResultGrowth) * 4, GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (!grown) return false;
        s.results = grown;
    }
    auto* p = static_cast<uint8_t*>(GlobalLock(s.results));
    if (!p) return false;
    bytes::store_i32(p, static_cast<size_t>(s.resultCount) * 4, identifier);
    GlobalUnlock(s.results);
    ++s.resultCount;
    return true;
}

// Forgets the previous search but keeps the block and its grown size, so the next AppendResult
// writes at slot 0 again.
void ClearResults() {
    FindWindowState& s = FindState();
    s.current = -1;
    s.resultCount = 0;
    if (auto* p = s.results ? static_cast<uint8_t*>(GlobalLock(s.results)) : nullptr) {
        std::fill(p, p + GlobalSize(s.results), uint8_t{0});
        GlobalUnlock(s.results);
    }
}

// Annotations have no name, so the start of their long text stands in for one. ReadLongText's
// block is copied and then freed here. Key 0, a failed read and an empty text all give EMPTY.
std::string AnnotationCaption(int32_t textKey) {
    int32_t length = 0;
    HGLOBAL text = textKey ? ReadLongText(textKey, &length, 1) : 0;
    std::string caption;
    if (text) {
        if (const auto* p = static_cast<const char*>(GlobalLock(text))) {
            // The reported length is held between 0 and the size of the block, so the copy can't
            // run past the memory.
            caption.assign(p, std::min<size_t>(static_cast<size_t>(std::max(length, 0)), GlobalSize(text)));
            GlobalUnlock(text);
        }
        GlobalFree(text);
    }
    // Cuts at the first zero byte or at 35 characters, whichever comes first. Without a zero byte
    // find returns npos, the largest size_t, and the minimum is 35: a text of 50 characters keeps
    // 35, while "abc" followed by a zero byte keeps 3.
    caption = caption.substr(0, std::min(caption.find('\0'), static_cast<size_t>(kAnnotationChars)));
    return caption.empty() ? kEmptyAnnotation : caption;
}

// Adds the name unless the list holds an entry beginning with it (names are padded, so this
// rejects equal names).
void AddObjectName(HWND list, const std::string& name, int32_t data) {
    if (SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) != LB_ERR) return;
    // The list sorts its entries, so the data has to go to the index LB_ADDSTRING returns and not
    // to the end of the list. Of several records with one name, the first one walked supplies the
    // data; a negative result means nothing was added.
    const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (at >= 0) SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(data));
}

// These kinds are looked up in the phi-use table, the others in the element table. Filling the
// list and searching must make the same choice, since the item data means something different in
// each.
bool IsPhiKind(uint8_t kind) { return kind == 6 || kind == 17 || kind == 18; }

void FillFindObjectList(HWND dialog) {
    FindWindowState& s = FindState();
    // The refill drops the selection, so there is nothing to step through until an object is
    // picked.
    EnableWindow(GetDlgItem(dialog, find_control::FindNext), FALSE);
    HWND list = GetDlgItem(dialog, find_control::ObjectList);
    // Hidden while it is filled, so that it isn't redrawn for each added name.
    ShowWindow(list, SW_HIDE);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    HWND combo = GetDlgItem(dialog, find_control::TypeCombo);
    const LRESULT selected = SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (selected >= 0) {
        s.kind = static_cast<uint8_t>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
        if (IsPhiKind(s.kind)) {
            WalkTableInIndexOrder(kPhiUseTable, RepoKeyField(kPhiUseTable), [&](const uint8_t* r) {
                uint8_t kind = r[kPhiUseKind];
                if (kind == 0) kind = 6;
                if (kind != s.kind) return;
                AddObjectName(list, bytes::load_text(r, pu::name.offset, pu::name.width), bytes::load_i32(r, pu::phi.offset));
            });
        } else {
            WalkTableInIndexOrder(kElementTable, RepoKeyField(kElementTable), [&](const uint8_t* r) {
                if (r[el::kind.offset] != s.kind) return;
                std::string name;
                if (s.kind == 10) name = bytes::load_text(r, el::target_text.offset, kGoToTargetChars);
                else if (s.kind == 13) name = AnnotationCaption(bytes::load_i32(r, el::long_text.offset));
                else name = bytes::load_text(r, el::name.offset, el::name.width);
                // The item data is the value CollectFoundElements later compares with the record
                // field MatchOffset names. A record without a definition falls back to a field
                // chosen by kind: kind 5 with definition 0 and unit 12 is listed with 12. A new
                // fallback here needs its counterpart in MatchOffset.
                int32_t data = bytes::load_i32(r, el::definition.offset);
                if (data == 0) {
                    switch (s.kind) {
                    case 4: data = bytes::load_i32(r, el::process.offset); break;
                    case 5: data = bytes::load_i32(r, el::unit.offset); break;
                    case 13: data = bytes::load_i32(r, el::key.offset); break;
                    case 14: data = bytes::load_i32(r, kElementRole); break;
                    case 15: data = bytes::load_i32(r, el::activity_group.offset); break;
                    default: data = 0; break;
                    }
                }
                AddObjectName(list, name, data);
            });
        }
    }
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ShowWindow(list, SW_SHOW);
}

// Runs once for each window, from WM_INITDIALOG, so the types on offer are settled by the process
// and mode of that moment. ResetFindFieldSelection refills the object list alone.
void FillFindTypeCombo(HWND dialog) {
    FindWindowState& s = FindState();
    HWND combo = GetDlgItem(dialog, find_control::TypeCombo);
    const int32_t type = CurrentProcessType();
    const int32_t mode = OrgValues().editingMode;
    for (const FindType& t : kFindTypes) {
        const bool shown = t.shownWhen == 0 || (t.shownWhen == 1 && type == kLineOfVisibilityType) ||
                           (t.shownWhen == 2 && mode == kECommerceMode) ||
                           (t.shownWhen == 3 && mode == kECommerceMode && type == kScenarioType);
        if (!shown) continue;
        char text[64] = {};
        LoadString(GetModuleHandle(nullptr), t.text, text, sizeof text);
        const LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at >= 0) SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), t.kind);
    }
    // WM_DESTROY leaves the result block alone, so one may remain from an earlier window that was
    // destroyed without Cancel; it is freed before the handle is replaced.
    FreeResults();
    s.results = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kResultGrowth * 4);
    if (!s.results) return;
    // Setting the selection by message sends no CBN_SELCHANGE, hence the explicit fill that
    // follows.
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    FillFindObjectList(dialog);
}

// The shapes of the current diagram that show the object.
void AddMatchingElements(int32_t objectId) {
    const FindWindowState& s = FindState();
    ElementArray elements;
    if (!elements.ok()) return;
    // The walk starts behind the last connector, so connectors are never reported as hits.
    for (int32_t i = elements.lastConnector() + 1; i < elements.count(); ++i) {
        const uint8_t* e = elements.at(i);
        const uint8_t kind = e[de::kKind];
        // The shape's object identifier is compared with the low 16 bits of the key: key 65541
        // (0x10005) is looked for as 5. Shapes in state 2 or above are passed over.
        if (ElementObjectId(e) != (objectId & 0xFFFF) || e[de::kState] >= 2) continue;
        // A search for kind 3 also accepts shapes of kind 5; other kinds must match exactly.
        if (kind == s.kind || (s.kind == 3 && kind == 5)) AppendResult(ElementInt(e, de::kElementId));
    }
}

// Gives the left position on a scale where a shape inside a level sorts by the level first and by
// its own place second. A shape without a level at left 50 gets 500; one at left 7 in a level
// whose left is 50 gets 7 + 10 * 50 = 507. An identifier that isn't in the diagram gives 0, the
// value that stops the sort.
int32_t ElementSortValue(int32_t identifier) {
    ElementArray elements;
    if (!elements.ok()) return 0;
    auto left = [&](int32_t id) -> int32_t {
        for (int32_t i = elements.lastConnector() + 1; i < elements.count(); ++i)
            if (ElementInt(elements.at(i), de::kElementId) == id) return ElementInt(elements.at(i), de::kLeft);
        return 0;
    };
    for (int32_t i = elements.lastConnector() + 1; i < elements.count(); ++i) {
        const uint8_t* e = elements.at(i);
        if (ElementInt(e, de::kElementId) != identifier) continue;
        const int32_t level = ElementInt(e, de::kLevelId);
        const int32_t own = ElementInt(e, de::kLeft);
        return level == 0 ? 10 * own : own + 10 * left(level);
    }
    return 0;
}

// A selection sort that keeps equal values in order; an entry of value 0 stops it.
void SortFoundElements() {
    std::vector<int32_t> found = FoundElements();
    for (size_t i = 0; i < found.size(); ++i) {
        size_t smallest = i;
        int32_t best = ElementSortValue(found[i]);
        if (best == 0) break;
        bool stop = false;
        for (size_t j = i + 1; j < found.size(); ++j) {
            const int32_t v = ElementSortValue(found[j]);
            // A value of 0 ends the sort before this pass moves anything: the places before i keep
            // their sorted entries and the rest stay in the order they were found.
            if (v == 0) {
                stop = true;
                break;
            }
            if (v < best) {
                best = v;
                smallest = j;
            }
        }
        if (stop) break;
        // Rotating moves the smallest entry to place i and shifts those between one place right; a
        // swap could reorder equal values. Values 30, 10, 20 become 10, 30, 20 in the first pass
        // and 10, 20, 30 in the second.
        std::rotate(found.begin() + static_cast<std::ptrdiff_t>(i), found.begin() + static_cast<std::ptrdiff_t>(smallest),
                     found.begin() + static_cast<std::ptrdiff_t>(smallest) + 1);
    }
    FindWindowState& s = FindState();
    if (auto* p = s.results ? static_cast<uint8_t*>(GlobalLock(s.results)) : nullptr) {
        // FoundElements returned a copy, so the sorted order has to be written back. The copy
        // never holds more entries than the block, so they fit.
        for (size_t i = 0; i < found.size(); ++i) bytes::store_i32(p, i * 4, found[i]);
        GlobalUnlock(s.results);
    }
}

// Steps forward without wrapping. With three hits the button stays enabled at index 0 and 1 and is
// disabled at 2. The check at the top is still needed, because the command can also arrive by
// message from OpenFindWindow or WM_MENUCHAR, whatever the state of the button.
void ShowNextFoundElement(HWND dialog) {
    FindWindowState& s = FindState();
    const std::vector<int32_t> found = FoundElements();
    if (s.current + 1 >= static_cast<int32_t>(found.size())) return;
    ++s.current;
    if (HWND view = CurrentDiagramWindow())
        SendMessage(view, kShowFoundElementMessage, static_cast<WPARAM>(found[static_cast<size_t>(s.current)]), 0);
    EnableWindow(GetDlgItem(dialog, find_control::FindNext), s.current + 1 < static_cast<int32_t>(found.size()));
}

// The element-table field that holds the listed value, as a record offset; -1 for the name.
int32_t MatchOffset(uint8_t kind) {
    switch (kind) {
    case 4: return el::process.offset;
    case 3: return OrgValues().editingMode == kECommerceMode ? static_cast<int32_t>(el::process.offset) : static_cast<int32_t>(el::definition.offset);
    case 5: return el::unit.offset;
    case 13: return el::key.offset;
    case 14: return kElementRole;
    case 15: return el::activity_group.offset;
    case 16: return -1;
    default: return el::definition.offset;
    }
}

// Searches in two stages: the picked entry leads to record keys, and each key to the shapes that
// carry it. The hits are then sorted and the first is shown at once, so picking an object already
// moves the view.
void CollectFoundElements(HWND dialog) {
    FindWindowState& s = FindState();
    ClearResults();
    HWND list = GetDlgItem(dialog, find_control::ObjectList);
    const LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (at < 0) return;
    const int32_t value = static_cast<int32_t>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    char text[300] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    if (IsPhiKind(s.kind)) {
        WalkTableInIndexOrder(kPhiUseTable, RepoKeyField(kPhiUseTable), [&](const uint8_t* r) {
            // The list holds the phi, but shapes refer to its use records. If phi 7 has the use
            // records 21 and 35, the shapes of object 21 and of object 35 are collected.
            if (bytes::load_i32(r, pu::phi.offset) == value) AddMatchingElements(bytes::load_i32(r, pu::key.offset));
        });
    } else {
        const int32_t offset = MatchOffset(s.kind);
        std::vector<int32_t> keys;
        WalkTableInIndexOrder(kElementTable, RepoKeyField(kElementTable), [&](const uint8_t* r) {
            const bool match = offset < 0 ? bytes::load_text(r, el::name.offset, el::name.width) == text
                                          : bytes::load_i32(r, static_cast<size_t>(offset)) == value;
            const uint8_t kind = r[el::kind.offset];
            // The wider match for kind 3 applies to records too, here with record kind 19. The
            // keys are gathered first, and the diagram is searched after the table walk has ended.
            if (match && (kind == s.kind || (s.kind == 3 && kind == 19))) keys.push_back(bytes::load_i32(r, el::key.offset));
        });
        for (int32_t key : keys) AddMatchingElements(key);
    }
    SortFoundElements();
    if (s.resultCount > 0) ShowNextFoundElement(dialog);
}

void PaintFindWindow(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    DrawDialogControlFrames(dc, dialog, kFramedControls, 0, static_cast<int32_t>(std::size(kFramedControls)) - 1, 0);
    HWND list = GetDlgItem(dialog, find_control::ObjectList);
    // The list box doesn't work out its horizontal range itself, so the widest entry is measured
    // again at each paint. An empty list gives 0.
    int widest = 0;
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[300] = {};
        const LRESULT n = SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        SIZE extent{};
        if (n > 0 && GetTextExtentPoint32(dc, text, static_cast<int>(n), &extent)) widest = std::max(widest, static_cast<int>(extent.cx));
    }
    SendMessage(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
    EndPaint(dialog, &ps);
}

// The test for an existing hook keeps it to one: a second would run the handler twice for a key
// and overwrite the handle needed to remove the first. The hook covers the current thread alone.
void InstallFindHook() {
    FindWindowState& s = FindState();
    if (!s.hook) s.hook = SetWindowsHookEx(WH_KEYBOARD, FindKeyboardHook, 0, GetCurrentThreadId());
}

void RemoveFindHook() {
    FindWindowState& s = FindState();
    if (s.hook) UnhookWindowsHookEx(s.hook);
    s.hook = 0;
}

// The Tab order is a ring: type, object list, Find Next, Cancel, and back to type. Find Next is
// left out while disabled, since a disabled control can't be used from the keyboard. The default
// case stands for the object list; PreviousFindControl must stay the exact reverse.
int NextFindControl(int id, bool findNextEnabled) {
    switch (id) {
    case find_control::FindNext: return find_control::Cancel;
    case find_control::Cancel: return find_control::TypeCombo;
    case find_control::TypeCombo: return find_control::ObjectList;
    default: return findNextEnabled ? find_control::FindNext : find_control::Cancel;
    }
}

int PreviousFindControl(int id, bool findNextEnabled) {
    switch (id) {
    case find_control::FindNext: return find_control::ObjectList;
    case find_control::Cancel: return findNextEnabled ? find_control::FindNext : find_control::ObjectList;
    case find_control::TypeCombo: return find_control::Cancel;
    default: return find_control::TypeCombo;
    }
}

// The combo and the list send other notifications too, such as focus changes, so their code is
// checked. For the two buttons the code is ignored, which lets a plain WM_COMMAND sent with the
// identifier alone work like a click.
void OnFindCommand(HWND dialog, WORD id, WORD code) {
    switch (id) {
    case find_control::FindNext:
        if (ProcessWindowActive()) ShowNextFoundElement(dialog);
        break;
    case find_control::Cancel:
        FreeResults();
        DestroyWindow(dialog);
        break;
    case find_control::TypeCombo:
        if (code == CBN_SELCHANGE && ProcessWindowActive()) FillFindObjectList(dialog);
        break;
    case find_control::ObjectList:
        if (code == LBN_SELCHANGE && ProcessWindowActive()) CollectFoundElements(dialog);
        break;
    default: break;
    }
}

void RegisterFindClass() {
    FindWindowState& s = FindState();
    if (s.classRegistered) return;
    RegisterToolDialogClass(kFindClassName, FindDlgProc, kFindTemplate, "Find", kFindItems, std::size(kFindItems));
    // A process window that is made or activated refreshes the lists.
    SetToolWindowRefresher(ResetFindFieldSelection);
    s.classRegistered = true;
}

}  // namespace

// Returns a copy, so callers can reorder it or keep it while the block changes. The count is
// limited to what the block holds; with no block the result is empty.
std::vector<int32_t> FoundElements() {
    const FindWindowState& s = FindState();
    std::vector<int32_t> out;
    if (const auto* p = s.results ? static_cast<const uint8_t*>(GlobalLock(s.results)) : nullptr) {
        const size_t n = std::min(static_cast<size_t>(s.resultCount), GlobalSize(s.results) / 4);
        for (size_t i = 0; i < n; ++i) out.push_back(bytes::load_i32(p, i * 4));
        GlobalUnlock(s.results);
    }
    return out;
}

int32_t FoundElementIndex() { return FindState().current; }

// Checks that the stored handle still names a window, so a stale one reads as closed.
HWND FindWindowHandle() {
    HWND w = FindState().window;
    return w && IsWindow(w) ? w : 0;
}

void OpenFindWindow() {
    RegisterFindClass();
    if (HWND open = FindWindowHandle()) {
        SendMessage(open, WM_COMMAND, find_control::FindNext, 0);
        return;
    }
    // The class must be registered first, as its FindDlgProc handles the messages and no dialog
    // procedure is passed. WM_INITDIALOG has already stored the handle by the time this call
    // returns; if creation fails, 0 is stored and the next command tries again.
    FindState().window = CreateDialogParam(GetModuleHandle(nullptr), kFindTemplate, MainFrameWindow(), nullptr, 0);
}

void ResetFindFieldSelection() {
    HWND dialog = FindWindowHandle();
    if (!dialog) return;
    HWND combo = GetDlgItem(dialog, find_control::TypeCombo);
    // Selects the entry that is already current; as this sends no CBN_SELCHANGE, the list is
    // refilled explicitly.
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(SendMessage(combo, CB_GETCURSEL, 0, 0)), 0);
    FillFindObjectList(dialog);
}

LRESULT FindDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    FindWindowState& s = FindState();
    switch (message) {
    case WM_INITDIALOG:
        s.window = hwnd;
        FillFindTypeCombo(hwnd);
        return TRUE;
    case WM_ACTIVATE: {
        const WORD state = LOWORD(wParam);
        if (state == WA_ACTIVE) InstallFindHook();
        else if (state == WA_INACTIVE) {
            if (s.hook) RemoveFindHook();
            else InstallFindHook();
        }
        return 0;
    }
    case WM_DESTROY:
        s.window = 0;
        RemoveFindHook();
        return 0;
    case WM_PAINT: PaintFindWindow(hwnd); return 0;
    // Handles Alt+N and Alt+C in either case, matching the mnemonics of the two buttons.
    case WM_MENUCHAR:
        if (std::tolower(LOWORD(wParam)) == 'n') SendMessage(hwnd, WM_COMMAND, find_control::FindNext, 0);
        else if (std::tolower(LOWORD(wParam)) == 'c') SendMessage(hwnd, WM_COMMAND, find_control::Cancel, 0);
        return 0;
    case WM_COMMAND: OnFindCommand(hwnd, LOWORD(wParam), HIWORD(wParam)); return 0;
    default: return DefDlgProc(hwnd, message, wParam, lParam);
    }
}

// Gives the window its own Tab, Shift and Escape handling. Negative codes must be passed on
// unprocessed, and so are keys typed while the focus is neither on the window nor on a direct
// child of it.
LRESULT FindKeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    FindWindowState& s = FindState();
    HWND dialog = FindWindowHandle();
    HWND focus = GetFocus();
    if (code < 0 || !dialog || !focus || (focus != dialog && GetParent(focus) != dialog))
        return CallNextHookEx(s.hook, code, wParam, lParam);
    // In a keyboard hook, bit 31 of lParam is set when the key is being released and bit 29 while
    // Alt is down.
    const bool released = (static_cast<uint32_t>(lParam) & 0x80000000u) != 0;
    const bool alt = (static_cast<uint32_t>(lParam) & 0x20000000u) != 0;
    switch (wParam) {
    case VK_TAB: {
        if (alt || focus == dialog) break;
        // A Tab keystroke arrives twice, as press and release. The release is swallowed here, so
        // the focus moves one control and not two.
        if (released) return 1;
        const bool enabled = IsWindowEnabled(GetDlgItem(dialog, find_control::FindNext));
        const int id = GetDlgCtrlID(focus);
        SetFocus(GetDlgItem(dialog, s.shiftDown ? PreviousFindControl(id, enabled) : NextFindControl(id, enabled)));
        break;
    }
    // Remembers whether Shift is held, which picks the direction for the next Tab. Returning 1
    // keeps the key from the focused control.
    case VK_SHIFT: s.shiftDown = !released; return 1;
    // Cancel destroys the window within this call, and WM_DESTROY removes the hook that is
    // running. s.hook is therefore 0 at the final CallNextHookEx, which ignores that argument.
    case VK_ESCAPE: SendMessage(dialog, WM_COMMAND, find_control::Cancel, 0); break;
    default: break;
    }
    return CallNextHookEx(s.hook, code, wParam, lParam);
}
