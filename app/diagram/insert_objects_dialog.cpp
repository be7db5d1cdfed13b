// The Insert Objects dialog ("PICKSHAPES"): repository objects of one type, or a number of new Go To,
// Stop or Choice elements, dropped onto the current diagram's grid from the top-left corner outwards
// in L-shaped bands. Each shape is created as the mouse would create it (placement check included)
// and then bound to its object through the repository's element writer.
#include "app/base/dialog_painting.h"
#include "app/base/frame_drawing.h"
#include "app/base/number_input.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/element_creation.h"
#include "app/diagram/model/design_rows.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/object_dialogs.h"
#include "app/documents/process_slots.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace de = diagram_element;

namespace {

// Lets the user pick an element type, then objects or a number, and places that many shapes on
// free spots of the diagram. The kind number stored with each type entry steers everything: it
// decides whether the list or the number field is shown, how the list is filled and which tool
// creates the shapes. OK hands the choice to PlaceNewShapes, which tries grid cells one after
// another and binds each new shape to its list entry. The object keys live only in the list box,
// so placement has to finish before the dialog ends. Process loading and object binding go through
// replaceable services, which are tested before use.
enum InsertObjectsControl {
    kInsertTypeCombo = 101,
    kInsertObjectList = 102,
    kInsertListLabel = 103,
    kInsertCountEdit = 104,
    kInsertTypeFrame = 130,
    kInsertObjectFrame = 131,
};

constexpr const char* kInsertTemplateName = "PICKSHAPES";
constexpr UINT kInsertLogSnapshot = 1931;
constexpr int32_t kStandardProcessDiagram = 3;
constexpr int32_t kInsertNumberChars = 99;
constexpr uint8_t kInsertExternalProcess = 3;
constexpr uint8_t kInsertEntityShape = 5;

struct InsertTypeEntry {
    const char* text;
    uint8_t kind;
    bool standardOnly;  // offered only in standard-process diagrams
};
// The combo box has no sort style, so entries appear in this order and the blank one is selected
// at the start. Its kind 0 is neither a list kind nor a count kind, so OK then places nothing.
constexpr InsertTypeEntry kInsertTypes[] = {
    {"", 0, false},          {"Task", 1, false},     {"External Process", 3, false}, {"External Entity", 5, false},
    {"Phi", 6, false},       {"Process", 4, true},   {"Decision", 8, true},          {"Choice", 12, true},
    {"Go To", 10, true},     {"Stop", 11, true},
};

// Kind 5 counts as a list kind although its list stays empty; with nothing to select, OK places no
// shape for it.
bool IsListKind(int32_t kind) { return kind == 1 || kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 8; }
bool IsCountKind(int32_t kind) { return kind == 10 || kind == 11 || kind == 12; }

// The one shared set of services, created on first use. SetObjectDialogServices replaces its
// contents, and a service that is not set is passed over by the code here.
ObjectDialogServices& DialogServices() {
    static ObjectDialogServices services;
    return services;
}

void RegisterInsertObjectsTemplate() {
    // Static, so the pointer stored in the template stays valid after this function returns. The
    // object list and the number field start at the same position; only one of them is meant to be
    // visible, which is why the field begins hidden.
    static const DialogItem items[] = {
        {.id = kInsertTypeFrame, .kind = "Static", .style = SS_SUNKEN, .x = 7, .y = 7, .cx = 186, .cy = 34},
        {.id = -1, .kind = "Static", .caption = "Type", .x = 12, .y = 11, .cx = 100, .cy = 8},
        {.id = kInsertTypeCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 12, .y = 22, .cx = 176, .cy = 120},
        {.id = kInsertObjectFrame, .kind = "Static", .style = SS_SUNKEN, .x = 7, .y = 46, .cx = 186, .cy = 120},
        {.id = kInsertListLabel, .kind = "Static", .caption = "Object To Insert", .x = 12, .y = 50, .cx = 120, .cy = 8},
        {.id = kInsertObjectList, .kind = "ListBox",
         .style = LBS_SORT | LBS_EXTENDEDSEL | LBS_MULTIPLESEL | LBS_USETABSTOPS | WS_VSCROLL | WS_HSCROLL,
         .x = 12, .y = 61, .cx = 176, .cy = 100},
        {.id = kInsertCountEdit, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 12, .y = 61, .cx = 60, .cy = 12, .hidden = true},
        {.id = IDOK, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON, .x = 200, .y = 7, .cx = 50, .cy = 14},
        {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 200, .y = 25, .cx = 50, .cy = 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Insert Objects";
    dialog.items = items;
    dialog.count = std::size(items);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kInsertTemplateName, dialog);
}

// With no current process the result is 0, which differs from the standard-process type, so the
// types reserved for such diagrams are not offered.
int32_t CurrentDiagramType() {
    const int32_t process = CurrentProcessId();
    return process != 0 ? GetProcessDiagramType(process) : 0;
}

void AddInsertEntry(HWND dialog, const std::string& text, int32_t key) {
    // The list box sorts its texts, so an entry's place is known only from the returned index. The
    // key is attached there and moves with the entry; a negative index means the text was not
    // added.
    const LRESULT at = SendDlgItemMessageA(dialog, kInsertObjectList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendDlgItemMessageA(dialog, kInsertObjectList, LB_SETITEMDATA, static_cast<WPARAM>(at), key);
}

std::string PaddedName(const uint8_t* record, size_t offset, int width) {
    // The zeroed buffer supplies the terminator that a fixed-width name may lack, so width must
    // stay below 80.
    char text[80] = {};
    std::memcpy(text, record + offset, static_cast<size_t>(width));
    TrimName(text, width);
    return text;
}

// Adds to whatever the list holds, so the caller empties it first. Records shorter than their
// table's size are skipped before any field is read, and the first four bytes of a record serve as
// its key.
void FillInsertObjectList(HWND dialog, int32_t kind) {
    std::vector<std::vector<uint8_t>> records;
    switch (kind) {
    case 1:
    case 3: {
        namespace tt = records::task_table;
        CopyRecordsInIndexOrder(tt::table.number, tt::key_index, records);
        // Tasks are listed before the other kinds of activity the table holds under kind 4.
        for (uint8_t wanted : kind == 1 ? std::vector<uint8_t>{1, 4} : std::vector<uint8_t>{3})
            for (const auto& r : records)
                if (r.size() >= tt::size.bytes && r[tt::kind.offset] == wanted)
                    AddInsertEntry(dialog, PaddedName(r.data(), tt::name.offset, 35), bytes::load_i32(r.data(), 0));
        break;
    }
    case 4:
        if (DialogServices().loadProcessList) DialogServices().loadProcessList(dialog, -1, 0, kInsertObjectList, 1);
        break;
    case 6: {
        namespace pt = records::phi_table;
        CopyRecordsInIndexOrder(pt::table.number, pt::key_index, records);
        for (const auto& r : records)
            if (r.size() >= pt::size.bytes) AddInsertEntry(dialog, PaddedName(r.data(), pt::name.offset, 35), bytes::load_i32(r.data(), 0));
        break;
    }
    case 8: {
        namespace dt = records::decision_table;
        static const char* const kDecisionTypes[] = {"(multiple)", "(phi state)", "(binary)"};
        CopyRecordsInIndexOrder(dt::table.number, dt::key_index, records);
        for (const auto& r : records) {
            if (r.size() < dt::size.bytes) continue;
            std::string text = PaddedName(r.data(), dt::name.offset, 35) + "\t";
            const uint8_t type = r[dt::decision_class.offset];
            // A class beyond the three known texts leaves the second column empty instead of
            // reading past the table.
            if (type < std::size(kDecisionTypes)) text += kDecisionTypes[type];
            AddInsertEntry(dialog, text, bytes::load_i32(r.data(), 0));
        }
        break;
    }
    default: break;  // External Entity offers no objects
    }
    SetListBoxExtent(dialog, kInsertObjectList);
}

// A combo box without a selection reports a negative index, which becomes kind 0 like the blank
// entry.
int32_t SelectedInsertKind(HWND dialog) {
    const LRESULT at = SendDlgItemMessageA(dialog, kInsertTypeCombo, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(dialog, kInsertTypeCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void OnInsertTypeChanged(HWND dialog) {
    // Emptied before the kind is looked at, so keys of the previous type can never be bound under
    // the new one. For the blank type the function then returns and leaves the visible controls as
    // they were.
    SendDlgItemMessageA(dialog, kInsertObjectList, LB_RESETCONTENT, 0, 0);
    const int32_t kind = SelectedInsertKind(dialog);
    if (kind == 0) return;
    const bool list = IsListKind(kind);
    ShowWindow(GetDlgItem(dialog, kInsertObjectList), list ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kInsertCountEdit), list ? SW_HIDE : SW_SHOW);
    SetDlgItemTextA(dialog, kInsertListLabel, list ? "Object To Insert" : "Number Of Objects");
    if (list) FillInsertObjectList(dialog, kind);
}

BOOL InitInsertObjects(HWND dialog) {
    const bool standard = CurrentDiagramType() == kStandardProcessDiagram;
    for (const InsertTypeEntry& t : kInsertTypes) {
        if (t.standardOnly && !standard) continue;
        const LRESULT at = SendDlgItemMessageA(dialog, kInsertTypeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.text));
        SendDlgItemMessageA(dialog, kInsertTypeCombo, CB_SETITEMDATA, static_cast<WPARAM>(at), t.kind);
    }
    SendDlgItemMessageA(dialog, kInsertTypeCombo, CB_SETCURSEL, 0, 0);
    ShowWindow(GetDlgItem(dialog, kInsertObjectList), SW_SHOW);
    ShowWindow(GetDlgItem(dialog, kInsertCountEdit), SW_HIDE);
    SetDlgItemTextA(dialog, kInsertListLabel, "Object To Insert");
    // Multiplying before dividing keeps the fraction: a base width of 8 gives 8 * 25 / 4 = 50,
    // where 25 / 4 taken first would give 48. The stop lines up the type column of the decision
    // list.
    const int tabStop = static_cast<int>(LOWORD(GetDialogBaseUnits())) * 25 / 4;
    SendDlgItemMessageA(dialog, kInsertObjectList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
    return TRUE;
}

void OnInsertOk(HWND dialog) {
    // SendMessage returns only after the view has handled the message, so the view sees the
    // diagram before any shape is added.
    if (HWND view = CurrentDiagramWindow()) SendMessageA(view, kInsertLogSnapshot, 0, 0);
    const int32_t kind = SelectedInsertKind(dialog);
    if (IsCountKind(kind)) {
        char text[kInsertNumberChars + 1] = {};
        GetDlgItemTextA(dialog, kInsertCountEdit, text, sizeof text);
        double value = 0;
        // The locale's own number form: "2,5" is two and a half where the comma is the decimal mark.
        const int32_t count = ParseNumberField(text, &value, 1) == 0 && value > 0 ? static_cast<int32_t>(std::floor(value)) : 0;
        if (count > 0) PlaceNewShapes(dialog, kind, count, {});
    } else if (IsListKind(kind)) {
        const LRESULT n = SendDlgItemMessageA(dialog, kInsertObjectList, LB_GETSELCOUNT, 0, 0);
        if (n > 0) {
            std::vector<int> positions(static_cast<size_t>(n));
            const LRESULT got = SendDlgItemMessageA(dialog, kInsertObjectList, LB_GETSELITEMS, static_cast<WPARAM>(n),
                                                    reinterpret_cast<LPARAM>(positions.data()));
            // Only the positions actually returned are passed on, as got may be smaller than the
            // count asked for. They are list positions, not keys; BindInsertedShape looks the keys
            // up later.
            if (got > 0) PlaceNewShapes(dialog, kind, static_cast<int32_t>(got),
                                        std::vector<int32_t>(positions.begin(), positions.begin() + got));
        }
    }
    // Reached whether or not anything was placed, and only after placement has read the list box.
    EndDialog(dialog, IDOK);
}

int32_t InsertGridStep() {
    ElementArray array;
    const int32_t g = array.valid(0) ? ElementInt(array.at(0), de::kGridStep) : 0;
    // A step of 0 would put every cell on the same point, so 1 is the smallest step returned.
    return g > 0 ? g : 1;
}

// The cells in band order: in pass j the cells of row j left of column j, then column j down to row j.
POINT NthInsertCell(int32_t n) {
    // The floating-point root is only an estimate. The two loops correct it until pass * pass <= n
    // < (pass + 1) * (pass + 1), so rounding cannot shift a cell into the wrong band.
    const int32_t j = static_cast<int32_t>(std::sqrt(static_cast<double>(n)));
    int32_t pass = j;
    while (pass * pass > n) --pass;
    while ((pass + 1) * (pass + 1) <= n) ++pass;
    // Band p holds 2p + 1 cells: first p along its row, then p + 1 down its column. For n = 7,
    // pass is 2 and within is 3, giving column 2, row 1; n = 4 gives column 0, row 2.
    const int32_t within = n - pass * pass;
    if (within < pass) return POINT{within, pass};
    return POINT{pass, within - pass};
}

// Turns a list position into its key and stores the reference returned by the service as the
// shape's object id. Without a positive key or the service the id is left alone, but the later
// steps still run.
void BindInsertedShape(HWND dialog, int32_t index, int32_t kind, int32_t listPosition) {
    const int32_t key = static_cast<int32_t>(
        SendDlgItemMessageA(dialog, kInsertObjectList, LB_GETITEMDATA, static_cast<WPARAM>(listPosition), 0));
    if (key > 0 && DialogServices().addElementForObject) {
        const int32_t ref = DialogServices().addElementForObject(kind, key);
        ElementArray array;
        if (array.isElement(index)) SetElementInt(array.at(index), de::kObjectId, ref);
    }
    // Applied once the object id is in place. The kAux1 value for an external process is written
    // afterwards, so this step cannot overwrite it.
    ApplyDesignRowToElement(index);
    if (kind == kInsertExternalProcess) {
        ElementArray array;
        if (array.isElement(index)) SetElementInt(array.at(index), de::kAux1, 1);
    }
}

}  // namespace

ObjectDialogServices SetObjectDialogServices(const ObjectDialogServices& services) {
    // The previous services are returned, so a caller can put them back later.
    return std::exchange(DialogServices(), services);
}

// For the count kinds selected is empty and the new shapes stay unbound. For list kinds its
// entries are used in order, one per placed shape.
void PlaceNewShapes(HWND dialog, int32_t kind, int32_t count, const std::vector<int32_t>& selected) {
    // An external process is created with the entity tool; BindInsertedShape later sets the extra
    // value for it.
    const uint8_t tool = static_cast<uint8_t>(kind == kInsertExternalProcess ? kInsertEntityShape : kind);
    const int32_t g = InsertGridStep();
    LevelState level{};
    level.levelDepth = 1;
    level.currentLevel = 0;
    // Every cell of the drawing is tried once at most; a full drawing ends the walk.
    constexpr int32_t kInsertCellLimit = 150 * 150;
    int32_t placed = 0;
    // n moves on with each cell tried, placed only with each success, so an occupied cell does not
    // use up a selected object. The limit of 22500 covers bands 0 to 149, which is a square of 150
    // by 150 cells.
    for (int32_t n = 0; placed < count && n < kInsertCellLimit; ++n) {
        const POINT cell = NthInsertCell(n);
        // The middle of the cell: with a step of 136, column 1, row 0 gives x = 136 + 68 = 204 and
        // y = 68.
        const POINT centre{cell.x * g + g / 2, cell.y * g + g / 2};
        int32_t before = 0;
        {
            ElementArray array;
            before = array.count();
        }
        const int32_t result = CreateElementWithTool(tool, centre, POINT{0, 0}, level);
        // A negative result ends the whole run and keeps the shapes placed so far; a positive one
        // only rejects this cell, and the next is tried.
        if (result < 0) return;
        if (result != 0) continue;
        int32_t index = -1;
        {
            ElementArray array;
            // A grown count means the new shape is the last element. If the count did not grow,
            // index stays -1 and nothing is bound or redrawn, though the cell still counts as
            // placed.
            if (array.count() > before) index = array.count() - 1;
        }
        if (index >= 0 && static_cast<size_t>(placed) < selected.size())
            BindInsertedShape(dialog, index, kind, selected[static_cast<size_t>(placed)]);
        // Comes after binding, so the redraw is requested for the finished shape.
        if (index >= 0) InvalidateElementArea(index, 1);
        ++placed;
    }
}

INT_PTR CALLBACK InsertObjectsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return InitInsertObjects(dialog);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        static const int32_t kInsertFramed[] = {kInsertTypeFrame, kInsertObjectFrame};
        DrawDialogControlFrames(dc, dialog, kInsertFramed, 0, 1, 1);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kInsertTypeCombo:
            // The combo box sends other notifications through the same command; only a changed
            // selection may refill the list, since refilling discards what the user has selected.
            if (HIWORD(wParam) == CBN_SELCHANGE) OnInsertTypeChanged(dialog);
            return TRUE;
        case IDOK: OnInsertOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

void OpenInsertObjectsDialog(HWND owner) {
    // The static initialiser registers the template on the first call only, and always before the
    // dialog that needs it is opened.
    static const bool registered = (RegisterInsertObjectsTemplate(), true);
    (void)registered;
    DialogBoxParamA(GetModuleHandle(nullptr), kInsertTemplateName, owner, InsertObjectsDlgProc, 0);
}
