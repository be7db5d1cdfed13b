// The "Application Design" page of the task dialog. The UML model is read by the model library,
// which fills and selects the page's combo boxes through the query block the page hands it; the
// page keeps the binding record (the model, class and method), the parameter records and the
// diagram records of the element in table 96.
#include "app/objectpages/task/method_binding_page.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/page_answer.h"
#include "app/documents/item_names.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/task/task_pages.h"
#include "app/objectpages/task/task_sheets.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "outside/norrow/norrow.h"
#include "outside/objvane/objvane.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace method_binding_impl {
using namespace process_page_controls;

// The control ids of the page as MethodBindingCommand, the combo helpers and the item table use
// them. The four diagram ids do not rise with the diagram's kind, so code that loops over kinds 1
// to 4 goes through kDiagramCombos.
enum : int {
    kMbName = 1005, kMbNumber = 1014, kMbCategoryText = 9988, kMbApplication = 737, kMbModel = 738,
    kMbCategory = 10111, kMbClass = 1011, kMbMethod = 1015, kMbGrid = 9003, kMbForm = 612,
    kMbClassDiagram = 1013, kMbUseCaseDiagram = 611, kMbCollaborationDiagram = 614, kMbSequenceDiagram = 613,
    kMbBack = 8253, kMbOpenModel = 8255, kMbOpenForm = 8254, kMbApplicationButton = 8252, kMbModelsButton = 8256,
    kMbFormsButton = 8257, kMbRowHeight = 450, kMbCollaboration = 1031, kMbVerb = 1029,
};

constexpr int32_t kModelTable = 95;
constexpr int32_t kBindingTable = 96;
constexpr int32_t kFormTable = 44;
// Stored binding records shorter than this are skipped by StoredRecords and longer ones are cut to
// it, so the field offsets below must stay within 80 bytes.
constexpr size_t kBindingBytes = 80;
constexpr size_t kModelBytes = 300;
// The binding table's fields.
constexpr size_t kBdElement = 4, kBdModel = 8, kBdClass = 12, kBdMethod = 20, kBdDirection = 24, kBdParameter = 25,
                 kBdDiagram = 29, kBdKind = 33;
// The path fills bytes 4 to 259 of the model record, padded with spaces that have to be cut off
// before the path is used.
constexpr size_t kModelPath = 4, kModelPathBytes = 256;
// The working element's fields.
constexpr size_t kElKey = 4, kElApplication = 412, kElForm = 631, kElFlavour = 650;
// The grid rows: {int32 record key, int32 parameter, byte direction (255 none)}.
constexpr int32_t kMbRows = 200;
// Two int32 and one byte with no padding: row 3 starts at byte 27, its parameter at 31 and its
// direction at 35. Most fields are therefore unaligned and are read through the bytes helpers.
constexpr int32_t kMbRowBytes = 9;
constexpr uint8_t kNoDirection = 255;
// The diagram combos by kind 1-4.
constexpr int kDiagramCombos[4] = {kMbClassDiagram, kMbUseCaseDiagram, kMbCollaborationDiagram, kMbSequenceDiagram};

using BindingImage = std::array<uint8_t, kBindingBytes>;

// One parameter of the bound method as the page keeps it between grid and table. Key 0 means the
// entry has no stored record yet; SaveParameters gives it a key once the record is added.
struct ParameterEntry {
    int32_t key = 0;
    int32_t parameter = 0;
    uint8_t direction = 0;
};

// Everything the page keeps between messages, in one instance reached through Binding().
// InitMethodBindingPage fills it, the grid callbacks and commands work on it, and
// CloseMethodBindingPage gives back the locks, tokens and memory it holds.
struct MethodBindingState {
    // The working copy: validation writes the chosen class and method into it, and
    // SaveBindingRecord the element and the model. Its key is 0 while the table holds no binding
    // record for the element.
    BindingImage binding{};
    BindingImage storedBinding{};  // the binding record as the table holds it
    std::array<uint8_t, kModelBytes> model{};
    std::vector<ParameterEntry> parameters;
    // One block serves every call to the model library, and its fields keep their values from call
    // to call. Each caller must therefore set the combo, class, method or kind its call reads.
    ObjvaneModelRecord query{};
    // pathToken is made from this string's buffer, so the string may change only after ForgetPath
    // has given up the token.
    std::string path;
    DWORD pathToken = 0;
    char text[kObjvaneTextBytes] = {};
    DWORD textToken = 0;
    // A movable block of kObjvaneParamEntryBytes per entry, which the model library fills with the
    // method's parameters and TakePickList reads.
    HGLOBAL pickList = 0;
    PageGrid grid;
    // Failed marks a lock that is not held. The four places match the table and mode pairs listed
    // in the same order in InitMethodBindingPage and CloseMethodBindingPage.
    std::array<int32_t, 4> locks{repo_lock::Failed, repo_lock::Failed, repo_lock::Failed, repo_lock::Failed};
    // The category on show, 0 for none; the Back button starts from it to find the parent.
    int32_t category = 0;
    // The diagram of each kind as the page shows it: the stored ones until the page was validated.
    std::array<int32_t, 4> diagrams{};
    // Set at the end of ShowMethodBindingPage. Until then the combos do not yet show the stored
    // choices, so validation and saving leave everything as it is.
    bool shown = false;
    HWND page = 0;
};
MethodBindingState& Binding() {
    static MethodBindingState state;
    return state;
}
const win32::ResetRegistration kResetMethodBindingPage([] { Binding() = MethodBindingState{}; });

// The element record belongs to the dialog's working data, not to this page's state, so closing
// the page leaves it alone.
uint8_t* Element() { return ObjectDialogWorkingData().element; }
int32_t ElementKey() { return bytes::load_i32(Element(), kElKey); }

// ---- The query block ----

void SetQuery(size_t field, int32_t value) { bytes::store_i32(Binding().query.bytes, field, value); }
int32_t Query(size_t field) { return bytes::load_i32(Binding().query.bytes, field); }
// Tells whether a path has been handed over, not whether opening succeeded: OpenChosenModel sets
// the path before OpenModel and does not clear it when the result is 0.
bool ModelOpen() { return Query(objvane_field::kPath) != 0; }

// Clears the token and the query's path field together, so the block never keeps a token that has
// been released. A second call finds no token and just writes zeros again.
void ForgetPath() {
    auto& s = Binding();
    if (s.pathToken) ReleaseAddressToken(s.pathToken);
    s.pathToken = 0;
    SetQuery(objvane_field::kPath, 0);
}

// Empties the shared text buffer and points the query at it. The token is made once, because the
// buffer is a fixed array in the static state, but the query field has to be set again after
// ResetQuery. Each call wipes the previous answer, so a text that must last has to be copied
// first.
void UseTextBuffer() {
    auto& s = Binding();
    std::memset(s.text, 0, sizeof s.text);
    if (!s.textToken) s.textToken = MakeAddressToken(s.text);
    bytes::store_u32(s.query.bytes, objvane_field::kText, s.textToken);
}

// The page window, the combo ids, the path, the category, class, parameter, method and the text
// buffer go; the parameter block, the diagram and its kind stay.
void ResetQuery(HWND page) {
    namespace f = objvane_field;
    // This also sets the path field to 0, so ModelOpen() is false from here on.
    ForgetPath();
    SetQuery(f::kWindow, static_cast<int32_t>(page));
    for (unsigned field : {f::kCombo, f::kSecondCombo, 12u, f::kCategory, f::kClass, f::kParameter, f::kMethod})
        SetQuery(field, 0);
    bytes::store_u32(Binding().query.bytes, f::kText, 0);
}

// ---- Combos ----

LRESULT Selection(HWND page, int id) { return SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0); }
// Gives 0 both for no selection and for an entry whose data is 0. Callers that must tell these
// apart ask Selection first.
int32_t SelectedData(HWND page, int id) {
    const LRESULT at = Selection(page, id);
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}
std::string SelectedName(HWND page, int id) {
    const LRESULT at = Selection(page, id);
    if (at < 0) return {};
    char text[300] = {};
    // CB_GETLBTEXT takes no buffer size, so the length is checked beforehand: 299 characters and
    // the terminating zero just fit in 300 bytes, while 300 characters are refused and count as no
    // name.
    if (SendDlgItemMessageA(page, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) >= static_cast<LRESULT>(sizeof text)) return {};
    SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return TrimmedText(text);
}
// The selection is cleared first, so a key that is not in the list leaves the combo with nothing
// selected. The first match wins. CB_SETCURSEL raises no CBN_SELCHANGE, so a caller that needs the
// follow-up work must do it itself.
void SelectRepoKey(HWND page, int id, int32_t key) {
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        if (data != key) continue;
        SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return;
    }
}
// The counterpart for choices kept by their text, as after a refill. Names are compared without
// their padding, and an entry too long for the buffer is passed over instead of ending the search.
void SelectByName(HWND page, int id, const std::string& name) {
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[300] = {};
        if (SendDlgItemMessageA(page, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(sizeof text)) continue;
        SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        if (TrimmedText(text) != name) continue;
        SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return;
    }
}

// The combo is emptied even when no filler is installed, so it then stays empty instead of showing
// old entries. The same holds for the models and the forms below.
void FillApplications(HWND page, bool integrationFilter) {
    const ElementDialogFillers& f = InstalledElementDialogFillers();
    SendDlgItemMessageA(page, kMbApplication, CB_RESETCONTENT, 0, 0);
    // Mode 1 keeps only the integration server's applications; 2 keeps them all.
    if (f.loadResourceCombo) f.loadResourceCombo(page, 3, 0, kMbApplication, integrationFilter ? 1 : 2);
}
void FillModels(HWND page) {
    SendDlgItemMessageA(page, kMbModel, CB_RESETCONTENT, 0, 0);
    if (auto fill = InstalledElementDialogFillers().loadTable95Combo) fill(page, kMbModel);
}
void FillForms(HWND page) {
    SendDlgItemMessageA(page, kMbForm, CB_RESETCONTENT, 0, 0);
    if (auto fill = InstalledElementDialogFillers().loadTable44Combo) fill(page, kMbForm);
}

// ---- Table 96 ----

std::vector<BindingImage> StoredRecords() {
    std::vector<std::vector<uint8_t>> found;
    // This lookup takes the element's key and gives the binding, parameter and diagram records
    // mixed together. The callers sort them with the three tests below.
    FindRecordsLocked(kBindingTable, 1, ElementKey(), found);
    std::vector<BindingImage> records;
    for (const auto& r : found) {
        // The copy below reads 80 bytes, so a shorter record cannot be taken.
        if (r.size() < kBindingBytes) continue;
        BindingImage image{};
        std::memcpy(image.data(), r.data(), kBindingBytes);
        records.push_back(image);
    }
    return records;
}
// The three kinds of record in table 96 are told apart by their contents: a parameter number at
// offset 25 makes a parameter record, a diagram number at 29 a diagram record, and neither of them
// the binding record itself.
bool IsParameterRecord(const BindingImage& r) { return bytes::load_i32(r.data(), kBdParameter) != 0; }
bool IsDiagramRecord(const BindingImage& r) { return bytes::load_i32(r.data(), kBdDiagram) != 0; }
bool IsBindingRecord(const BindingImage& r) { return !IsParameterRecord(r) && !IsDiagramRecord(r); }

int32_t WriteBinding(int32_t kind, const BindingImage& r) { return WriteRepoRecordLocked(kind, kBindingTable, r.data()); }

// ---- The grid ----

uint8_t* GridRows() { return MethodBindingGrid().rows; }
// Checks nothing: the caller must have made sure that GridRows() is not null and that the row lies
// between 0 and 199.
uint8_t* GridRow(int32_t row) { return GridRows() + static_cast<size_t>(row) * kMbRowBytes; }
int32_t RowParameter(int32_t row) { return bytes::load_i32(GridRow(row), 4); }
uint8_t RowDirection(int32_t row) { return GridRow(row)[8]; }

// Goes through ClearMethodBindingRow because an empty row is not all zeros: its direction is 255,
// since 0 is a real direction.
void ClearRows() {
    if (!GridRows()) return;
    for (int32_t row = 0; row < kMbRows; ++row) ClearMethodBindingRow(row);
}

// Rewrites the grid from the parameter list, so choices in the grid that CommitParameterRows has
// not taken over are lost. Entries past the 200th get no row.
void ShowParameterRows() {
    auto& s = Binding();
    ClearRows();
    for (size_t i = 0; GridRows() && i < s.parameters.size() && i < static_cast<size_t>(kMbRows); ++i) {
        uint8_t* row = GridRow(static_cast<int32_t>(i));
        // The record key travels with the row so that CommitParameterRows can hand it back and
        // SaveParameters can tell a changed parameter from a new one.
        bytes::store_i32(row, 0, s.parameters[i].key);
        bytes::store_i32(row, 4, s.parameters[i].parameter);
        row[8] = s.parameters[i].direction;
    }
    RepaintPageGrid(s.grid);
}

// Asks the model library for the name, which works only while the query holds a class. It
// overwrites the query's parameter and the shared text buffer, and the grid calls it for cells of
// column 0, so neither may be relied on across a repaint.
std::string ParameterName(int32_t parameter) {
    if (parameter == 0 || Query(objvane_field::kClass) == 0) return {};
    SetQuery(objvane_field::kParameter, parameter);
    UseTextBuffer();
    return GetParamDesc(Binding().query) != 0 ? std::string(Binding().text) : std::string();
}

// The grid's text callback. Column 0 shows the parameter's name; the other column shows string
// 3060 for direction 0 and 3061 for 1, and stays blank for 255 or any other value.
std::string MethodBindingCellText(int32_t row, int32_t column) {
    if (row < 0 || row >= kMbRows || !GridRows()) return {};
    if (column == 0) return ParameterName(RowParameter(row));
    const uint8_t direction = RowDirection(row);
    if (direction == kNoDirection || direction > 1) return {};
    char text[40] = {};
    LoadStringA(GetModuleHandle(nullptr), direction == 0 ? 3060 : 3061, text, static_cast<int>(sizeof text));
    return text;
}

// The grid's callback for an entry picked from a list. The record key at the start of the row is
// left alone, so picking another parameter in a stored row becomes an update of that record and
// not a new one.
void PickMethodBindingCell(int32_t row, int32_t column, int32_t key) {
    if (row < 0 || row >= kMbRows || !GridRows()) return;
    uint8_t* r = GridRow(row);
    if (column == 0) {
        bytes::store_i32(r, 4, key);
        // A row that gets its first parameter starts with direction 0, as CommitParameterRows
        // would assume anyway; a direction picked earlier is kept.
        if (r[8] == kNoDirection) r[8] = 0;
    } else if (column == 1 && (key == 0 || key == 1)) {
        r[8] = static_cast<uint8_t>(key);
    }
}

// The method's parameters as the pick list of column 0, from the block the model library filled.
void TakePickList() {
    auto& s = Binding();
    std::vector<PageGridEntry> entries;
    auto* block = s.pickList ? static_cast<uint8_t*>(GlobalLock(s.pickList)) : nullptr;
    // GlobalSize may report more than was asked for, and a method may have fewer parameters than
    // the block has room for. Entries with parameter 0 are therefore skipped below.
    const size_t count = block ? GlobalSize(s.pickList) / kObjvaneParamEntryBytes : 0;
    for (size_t i = 0; i < count; ++i) {
        const int32_t parameter = bytes::load_i32(block, i * kObjvaneParamEntryBytes);
        if (parameter != 0)
            entries.push_back({parameter, bytes::load_text(block, i * kObjvaneParamEntryBytes + 4, kObjvaneParamEntryBytes - 4)});
    }
    if (block) GlobalUnlock(s.pickList);
    SetPageGridList(s.grid, 0, std::move(entries));
}

// Sizes the pick list block for n entries; the method's parameters into it when a method is set.
void RebuildPickList(HWND page, int32_t n) {
    auto& s = Binding();
    // With n at 0 the block keeps its size. When GlobalReAlloc fails it returns null and the old
    // block stays valid, so the handle is replaced only on success.
    if (n > 0 && s.pickList) {
        if (HGLOBAL grown = GlobalReAlloc(s.pickList, static_cast<SIZE_T>(n) * kObjvaneParamEntryBytes, GMEM_MOVEABLE | GMEM_ZEROINIT))
            s.pickList = grown;
    }
    // The method must already be in the query. Without one the block is zeroed instead, so that
    // TakePickList finds no entries and the previous method's parameters leave the list.
    if (Query(objvane_field::kMethod) != 0 && s.pickList) {
        bytes::store_u32(s.query.bytes, objvane_field::kParamBlock, s.pickList);
        ListMethodParams(s.query);
    } else if (auto* block = s.pickList ? static_cast<uint8_t*>(GlobalLock(s.pickList)) : nullptr) {
        std::memset(block, 0, GlobalSize(s.pickList));
        GlobalUnlock(s.pickList);
    }
    TakePickList();
    if (page && GridRows()) BindPageGrid(s.grid, page, true);
}

// ---- Categories, classes, methods, diagrams ----

void ResetCombo(HWND page, int id) { SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0); }

// Makes a category the current one and rebuilds what depends on it: its text, the category and
// class combos, the methods, the grid rows and the four diagram combos. It leaves class, method
// and parameter at 0 in the query and the combo field on the last diagram combo, so callers set
// these again afterwards.
void ShowCategory(HWND page, int32_t category) {
    namespace f = objvane_field;
    auto& s = Binding();
    s.category = category;
    SetQuery(f::kCategory, category);
    UseTextBuffer();
    // These numbers belong to the category shown before and must not reach the calls below.
    for (unsigned field : {f::kClass, f::kMethod, f::kParameter}) SetQuery(field, 0);
    if (GetCatDescFull(s.query) != 0) SetItemText(page, kMbCategoryText, s.text);
    SetQuery(f::kCombo, kMbCategory);
    SetQuery(f::kSecondCombo, kMbClass);
    ListModelCatsClasses(s.query);
    ResetCombo(page, kMbMethod);
    for (int combo : kDiagramCombos) ResetCombo(page, combo);
    ClearRows();
    RepaintPageGrid(s.grid);
    // One call per kind, each with its own target: kind 1 goes to combo 1013, kind 2 to 611, kind
    // 3 to 614 and kind 4 to 613.
    for (int kind = 1; kind <= 4; ++kind) {
        SetQuery(f::kCombo, kDiagramCombos[kind - 1]);
        s.query.bytes[f::kDiagramKind] = static_cast<uint8_t>(kind);
        ListDiagrams(s.query);
    }
}

// Takes the class from what is selected in combo 1011, so the class has to be selected there
// first. Nothing selected puts class 0 into the query.
void ListMethods(HWND page) {
    SetQuery(objvane_field::kClass, SelectedData(page, kMbClass));
    SetQuery(objvane_field::kCombo, kMbMethod);
    ListClassMethods(Binding().query);
}

// The model chosen in 738 opened in place of the open one: its root category (0 when it did not
// open), or -1 when nothing is chosen.
int32_t OpenChosenModel(HWND page) {
    auto& s = Binding();
    if (Selection(page, kMbModel) < 0) return -1;
    const int32_t key = SelectedData(page, kMbModel);
    // There is one query block and one path, so the open model is closed while its path is still
    // in the block, and only then is the block reset. The reset also drops the old model's class
    // and method numbers.
    if (ModelOpen()) {
        CloseModel(s.query);
        s.category = 0;
        ResetQuery(page);
    }
    SetItemText(page, kMbCategoryText, "");
    // Zeroed first so that a missing or short record leaves ModelKey() at 0, which
    // SaveBindingRecord takes as no model chosen.
    s.model.fill(0);
    std::vector<std::vector<uint8_t>> found;
    if (key != 0 && FindRecordsLocked(kModelTable, 0, key, found) && !found.empty() && found.front().size() >= kModelBytes)
        std::memcpy(s.model.data(), found.front().data(), kModelBytes);
    s.path = bytes::load_text(s.model.data(), kModelPath, kModelPathBytes);
    while (!s.path.empty() && s.path.back() == ' ') s.path.pop_back();
    // Made only now that the path has its final text, because the token stands for the string's
    // buffer.
    s.pathToken = MakeAddressToken(s.path.c_str());
    bytes::store_u32(s.query.bytes, objvane_field::kPath, s.pathToken);
    SetQuery(objvane_field::kWindow, static_cast<int32_t>(page));
    // The path and the window must be in the query before this call.
    s.category = OpenModel(s.query);
    return s.category;
}

// ---- Set-up and showing ----

void InitMethodBindingPage(HWND page) {
    auto& s = Binding();
    s.page = page;
    s.shown = false;
    s.category = 0;
    // Tables 95 and 96 stay ready while the page lives; the first failure ends the locking.
    const std::pair<int32_t, int32_t> locks[4] = {{kModelTable, 2}, {kModelTable, 0}, {kBindingTable, 0}, {kBindingTable, 1}};
    // All four start as not held, so after a break the closing code releases just the locks that
    // were obtained.
    s.locks.fill(repo_lock::Failed);
    for (size_t i = 0; i < 4; ++i) {
        s.locks[i] = LockRepoTable(locks[i].first, locks[i].second);
        if (s.locks[i] == repo_lock::Failed) break;
    }
    s.binding.fill(0);
    s.storedBinding.fill(0);
    s.parameters.clear();
    s.diagrams.fill(0);
    for (const BindingImage& r : StoredRecords()) {
        if (IsBindingRecord(r)) {
            // The first binding record with a key is taken, both as working copy and as stored
            // image; later ones are ignored.
            if (bytes::load_i32(s.binding.data(), 0) == 0) s.binding = s.storedBinding = r;
        } else if (IsParameterRecord(r)) {
            s.parameters.push_back({bytes::load_i32(r.data(), 0), bytes::load_i32(r.data(), kBdParameter), r[kBdDirection]});
        } else if (const uint8_t kind = r[kBdKind]; kind >= 1 && kind <= 4) {
            // Kinds outside 1 to 4 are ignored, which keeps the index in range: kind 3 goes to
            // place 2. With two records of one kind the later one counts.
            s.diagrams[kind - 1] = bytes::load_i32(r.data(), kBdDiagram);
        }
    }
    // The class is now 0 in the query, so the parameter names in the grid stay blank until
    // ShowMethodBindingPage sets the bound class.
    ResetQuery(page);
    SetItemText(page, kMbCategoryText, "");
    if (GridRows()) BindPageGrid(s.grid, page, false);
    SetPageGridList(s.grid, 0, {});
    ShowParameterRows();
    FillForms(page);
    SelectRepoKey(page, kMbForm, bytes::load_i32(Element(), kElForm));
    FillModels(page);
    SelectRepoKey(page, kMbModel, bytes::load_i32(s.binding.data(), kBdModel));
    // Selecting by key sends no notification, so the model is opened by hand. The call reads the
    // combo and so has to follow the fill and the selection.
    OpenChosenModel(page);
    for (int id : {141, 142}) EnableItem(page, id, false);
}

void ShowMethodBindingPage(HWND page) {
    namespace f = objvane_field;
    auto& s = Binding();
    FillApplications(page, Element()[kElFlavour] == 1);
    ShowCollaborationAndVerb(page, bytes::load_i32(Element(), kElApplication));
    OpenChosenModel(page);
    // The bound class and method come from the binding record because ShowCategory sets both to 0
    // in the query. That is why the class is put there twice: before it to find the class's
    // category, and after it to select the class.
    const int32_t boundClass = bytes::load_i32(s.binding.data(), kBdClass);
    const int32_t boundMethod = bytes::load_i32(s.binding.data(), kBdMethod);
    if (boundClass != 0) {
        SetQuery(f::kClass, boundClass);
        // The bound class's own category takes the place of the model's root category, so that the
        // class is among those listed. If none is found the root stays.
        if (const int32_t category = GetClassParent(s.query); category != 0) s.category = category;
    }
    if (s.category != 0) ShowCategory(page, s.category);
    if (boundMethod != 0) SetQuery(f::kMethod, boundMethod);
    if (boundClass != 0) {
        SetQuery(f::kClass, boundClass);
        SetQuery(f::kCombo, kMbClass);
        UseTextBuffer();
        GetClassDesc(s.query);
        // Runs after GetClassDesc, since it reads the class back from the combo. The method
        // follows the same pattern: the list is filled first, then the bound method is looked up
        // for it.
        ListMethods(page);
        if (boundMethod != 0) {
            SetQuery(f::kMethod, boundMethod);
            SetQuery(f::kCombo, kMbMethod);
            GetMethodDesc(s.query);
        }
    }
    RebuildPickList(page, GetMethodParamCount(s.query));
    // ShowCategory has cleared the rows, so they are written again, now that the class is known
    // and the parameter names can be found.
    ShowParameterRows();
    // The combos were filled by ShowCategory, so this only has to bring back the choice of each
    // kind that has one.
    for (int kind = 1; kind <= 4; ++kind) {
        if (s.diagrams[kind - 1] == 0) continue;
        SetQuery(f::kCombo, kDiagramCombos[kind - 1]);
        SetQuery(f::kDiagram, s.diagrams[kind - 1]);
        s.query.bytes[f::kDiagramKind] = static_cast<uint8_t>(kind);
        GetDiagDesc(s.query);
    }
    s.shown = true;
}

// ---- Validation and saving ----

// The rows before the first row without a parameter become the parameter list: 117 for a later
// row with a parameter or a direction, 60 for a parameter twice (the list unchanged).
int32_t CommitParameterRows() {
    auto& s = Binding();
    if (!GridRows()) return 0;
    // An edit still open in the grid is finished first, or its value would be missed. When the
    // grid refuses it the result is -1, for which the page procedure shows no further message.
    if (IsWindow(PageGridWindow(s.grid)) && !EndPageGridEdit(s.grid)) return -1;
    int32_t filled = 0;
    while (filled < kMbRows && RowParameter(filled) != 0) ++filled;
    // With parameters in rows 0 and 1, row 2 empty and row 3 filled, filled is 2 and the search
    // from row 3 gives 117. The first row without a parameter is itself not looked at, so a
    // direction alone in it is passed over.
    for (int32_t row = filled + 1; row < kMbRows; ++row)
        if (RowParameter(row) != 0 || RowDirection(row) != kNoDirection) return 117;
    // Duplicates are looked for before the list is cleared, which is what keeps it unchanged when
    // 60 is returned.
    std::set<int32_t> seen;
    for (int32_t row = 0; row < filled; ++row)
        if (!seen.insert(RowParameter(row)).second) return 60;
    s.parameters.clear();
    for (int32_t row = 0; row < filled; ++row) {
        // A parameter without a direction is taken as direction 0.
        const uint8_t direction = RowDirection(row) == kNoDirection ? 0 : RowDirection(row);
        s.parameters.push_back({bytes::load_i32(GridRow(row), 0), RowParameter(row), direction});
    }
    return 0;
}

// Returns 0, a message number, or -1 from an unfinished cell edit. Values are stored along the
// way, so after a refusal the element may already hold the new application and form, and the
// binding the new class and method.
int32_t ValidateMethodBindingPage(HWND page) {
    auto& s = Binding();
    if (!s.shown) return 0;
    const int32_t application = SelectedData(page, kMbApplication);
    bytes::store_i32(Element(), kElApplication, application);
    // A failure here is reported but does not stop the validation.
    if (application != 0 && ApplyApplicationContainers(application) != 0) ShowCatalogError(GetParent(page), 1188, 0);
    if (Element()[kElFlavour] != 0 && application == 0) {
        SetFocus(GetDlgItem(page, kMbApplication));
        return 20;
    }
    bytes::store_i32(s.binding.data(), kBdClass, SelectedData(page, kMbClass));
    bytes::store_i32(s.binding.data(), kBdMethod, SelectedData(page, kMbMethod));
    bytes::store_i32(Element(), kElForm, SelectedData(page, kMbForm));
    if (const int32_t code = CommitParameterRows(); code != 0) return code;
    // Kept so that the next activation of the page selects these choices again instead of the
    // stored ones.
    for (int kind = 1; kind <= 4; ++kind) s.diagrams[kind - 1] = SelectedData(page, kDiagramCombos[kind - 1]);
    return 0;
}

// The key of the model record last read by OpenChosenModel; 0 when no such record was found.
int32_t ModelKey() { return bytes::load_i32(Binding().model.data(), 0); }

// Deletes the stored parameter records no longer listed, updates the listed ones and adds the new
// ones; new keys go back into the list. The first failing status.
int32_t SaveParameters() {
    auto& s = Binding();
    std::set<int32_t> listed;
    for (const ParameterEntry& p : s.parameters)
        if (p.key != 0) listed.insert(p.key);
    const std::vector<BindingImage> stored = StoredRecords();
    // Deletions come first, and the records are read just once, so the update pass below works on
    // the same images. A stored record whose key is no longer in the list has lost its row.
    for (const BindingImage& r : stored) {
        if (!IsParameterRecord(r) || listed.count(bytes::load_i32(r.data(), 0))) continue;
        if (const int32_t status = WriteBinding(repo_write::Delete, r); status != 0) return status;
    }
    // The class as ListMethods last put it into the query.
    const int32_t theClass = Query(objvane_field::kClass);
    for (const BindingImage& stored_record : stored) {
        if (!IsParameterRecord(stored_record)) continue;
        for (const ParameterEntry& p : s.parameters) {
            if (p.key != bytes::load_i32(stored_record.data(), 0)) continue;
            // Starts from the stored image, so the model, the method and the remaining bytes stay
            // as they were. Choosing another method clears the rows with their keys, so its
            // parameters arrive as additions below and the old records are deleted above.
            BindingImage r = stored_record;
            bytes::store_i32(r.data(), kBdParameter, p.parameter);
            r[kBdDirection] = p.direction;
            bytes::store_i32(r.data(), kBdClass, theClass);
            if (const int32_t status = WriteBinding(repo_write::Update, r); status != 0) return status;
        }
    }
    int32_t next = 0;
    for (ParameterEntry& p : s.parameters) {
        if (p.key != 0) continue;
        // The repository is asked once and the keys are counted on from there: with 41 as the next
        // key, three new parameters get 41, 42 and 43.
        next = next == 0 ? NextRepoKey(kBindingTable) : next + 1;
        if (next == 0) return repo_status::NoMemory;
        BindingImage r{};
        bytes::store_i32(r.data(), 0, next);
        bytes::store_i32(r.data(), kBdElement, ElementKey());
        bytes::store_i32(r.data(), kBdModel, ModelKey());
        bytes::store_i32(r.data(), kBdClass, theClass);
        bytes::store_i32(r.data(), kBdMethod, bytes::load_i32(s.binding.data(), kBdMethod));
        r[kBdDirection] = p.direction;
        bytes::store_i32(r.data(), kBdParameter, p.parameter);
        if (const int32_t status = WriteBinding(repo_write::Add, r); status != 0) return status;
        // Set only after the write succeeded, so that saving again updates this record, while a
        // failed one is still treated as new.
        p.key = next;
    }
    return 0;
}

// A diagram record per kind chosen: the stored ones updated or deleted, the others added.
int32_t SaveDiagrams(HWND page) {
    std::array<int32_t, 4> chosen{};
    for (int kind = 1; kind <= 4; ++kind) chosen[kind - 1] = SelectedData(page, kDiagramCombos[kind - 1]);
    std::array<bool, 4> stored{};
    // Each record is taken as a copy, because the chosen diagram is written into it before the
    // update.
    for (BindingImage r : StoredRecords()) {
        if (!IsDiagramRecord(r)) continue;
        const uint8_t kind = r[kBdKind];
        int32_t status = 0;
        // Only the first record of a chosen kind is kept. With two kind-2 records and diagram 7
        // chosen, the first is updated to 7 and the second deleted; records of an unknown kind or
        // of a kind no longer chosen are deleted as well.
        if (kind >= 1 && kind <= 4 && chosen[kind - 1] != 0 && !stored[kind - 1]) {
            bytes::store_i32(r.data(), kBdDiagram, chosen[kind - 1]);
            status = WriteBinding(repo_write::Update, r);
            stored[kind - 1] = true;
        } else {
            status = WriteBinding(repo_write::Delete, r);
        }
        if (status != 0) return status;
    }
    int32_t next = 0;
    for (int kind = 1; kind <= 4; ++kind) {
        // Kinds that already had a record were dealt with above; the others get new keys, counted
        // on as in SaveParameters.
        if (chosen[kind - 1] == 0 || stored[kind - 1]) continue;
        next = next == 0 ? NextRepoKey(kBindingTable) : next + 1;
        if (next == 0) return repo_status::NoMemory;
        BindingImage r{};
        bytes::store_i32(r.data(), 0, next);
        bytes::store_i32(r.data(), kBdElement, ElementKey());
        bytes::store_i32(r.data(), kBdModel, ModelKey());
        bytes::store_i32(r.data(), kBdClass, Query(objvane_field::kClass));
        bytes::store_i32(r.data(), kBdDiagram, chosen[kind - 1]);
        r[kBdKind] = static_cast<uint8_t>(kind);
        if (const int32_t status = WriteBinding(repo_write::Add, r); status != 0) return status;
    }
    return 0;
}

// The binding record: without a model the stored one goes; else it is updated or added.
int32_t SaveBindingRecord() {
    auto& s = Binding();
    BindingImage& r = s.binding;
    // Remembered before a new key may be written into the record, because it decides below between
    // update and add.
    const int32_t key = bytes::load_i32(r.data(), 0);
    if (ModelKey() == 0) {
        if (key == 0) return 0;
        // A deletion names the record as it is stored.
        const int32_t status = WriteBinding(repo_write::Delete, s.storedBinding);
        // With the key back at 0, a later save with a model adds a fresh record.
        if (status == 0) r.fill(0);
        return status;
    }
    bytes::store_i32(r.data(), kBdElement, ElementKey());
    bytes::store_i32(r.data(), kBdModel, ModelKey());
    if (key == 0) {
        const int32_t next = NextRepoKey(kBindingTable);
        if (next == 0) return repo_status::NoMemory;
        bytes::store_i32(r.data(), 0, next);
    }
    const int32_t status = WriteBinding(key != 0 ? repo_write::Update : repo_write::Add, r);
    // The stored image follows only a successful write, so a later deletion names what the table
    // really holds. After a failed add the key returns to 0, and the next attempt is again an add.
    if (status == 0) s.storedBinding = r;
    else if (key == 0) bytes::store_i32(r.data(), 0, 0);
    return status;
}

// ---- Closing ----

void CloseMethodBindingPage() {
    auto& s = Binding();
    const std::pair<int32_t, int32_t> locks[4] = {{kModelTable, 2}, {kModelTable, 0}, {kBindingTable, 0}, {kBindingTable, 1}};
    // Released in the reverse of the order in which they were taken. The test comes before the
    // decrement, so i runs 3, 2, 1, 0 and the unsigned counter is not used after it wraps.
    for (size_t i = 4; i-- > 0;) {
        if (s.locks[i] != repo_lock::Failed) ReleaseRepoTable(s.locks[i], locks[i].first, locks[i].second);
        s.locks[i] = repo_lock::Failed;
    }
    // The model is closed while the query still holds its path; only then is the token released.
    if (ModelOpen()) CloseModel(s.query);
    ForgetPath();
    s.category = 0;
    // The window goes before the grid state it draws from. The state is emptied afterwards, so
    // PrepareMethodBindingPage has to describe the grid again before the page's next use.
    if (HWND grid = PageGridWindow(s.grid); grid && IsWindow(grid)) DestroyWindow(grid);
    ReleasePageGrid(s.grid);
    s.grid = PageGrid{};
    if (s.pickList) GlobalFree(s.pickList);
    s.pickList = 0;
    // The block was just freed, so its handle must not stay in the query.
    bytes::store_u32(s.query.bytes, objvane_field::kParamBlock, 0);
    if (s.textToken) ReleaseAddressToken(s.textToken);
    s.textToken = 0;
    // The binding, the diagrams and the shown mark keep their values here; InitMethodBindingPage
    // sets them anew.
    s.parameters.clear();
    s.page = 0;
}

// ---- Commands ----

void RefreshCombos(HWND page) {
    // Read before the combos are emptied. The application is carried over by key, the model and
    // the form by name, so a model or form renamed meanwhile is no longer selected. The selection
    // is restored without a notification, so the open model is not opened again.
    const int32_t application = SelectedData(page, kMbApplication);
    const std::string model = SelectedName(page, kMbModel);
    const std::string form = SelectedName(page, kMbForm);
    FillApplications(page, false);
    ShowCollaborationAndVerb(page, application);
    FillModels(page);
    SelectByName(page, kMbModel, model);
    FillForms(page);
    SelectByName(page, kMbForm, form);
}

void ApplicationChosen(HWND page) {
    // Without a selection the element keeps the application it has.
    if (Selection(page, kMbApplication) < 0) return;
    const int32_t application = SelectedData(page, kMbApplication);
    bytes::store_i32(Element(), kElApplication, application);
    if (Element()[kElFlavour] == 1) {
        char collaboration[100] = {}, verb[100] = {};
        GetCollabAndVerbFromApp(application, collaboration, verb, 0);
    }
    if (ApplyApplicationContainers(application) != 0) ShowCatalogError(GetParent(page), 1188, 0);
}

// Reads the record of the model selected in the combo and not the path of the open one, so it
// follows the combo even when the two differ. No selection, a missing record and an empty path all
// end without a message.
void OpenModelInModeller(HWND page) {
    const int32_t key = SelectedData(page, kMbModel);
    if (key == 0) return;
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(kModelTable, 0, key, found) || found.empty() || found.front().size() < kModelBytes) return;
    std::string path = bytes::load_text(found.front().data(), kModelPath, kModelPathBytes);
    while (!path.empty() && path.back() == ' ') path.pop_back();
    if (!path.empty()) StartUmlModeller(page, path.c_str());
}

void OpenFormInDesigner(HWND page) {
    const int32_t key = SelectedData(page, kMbForm);
    if (key == 0) return;
    char name[300] = {};
    GetRepoItemName(kFormTable, key, name, 0);
    StartFormDesigner(page, TrimmedText(name).c_str());
}

// A nonzero value asks for the model list and 0 for the form list. The combos are refilled in
// either case, since the list dialog may have changed their records.
void RunModelOrFormList(HWND page, int32_t models) {
    if (auto list = InstalledProcessPageSheets().showModelOrFormDialog) list(GetParent(page), models);
    else ShowNotAvailable(GetParent(page), models ? "The UML model list" : "The user form list");
    RefreshCombos(page);
}

// Returns true when the command has been dealt with. Buttons are matched by id alone; the combos
// come after the notification test, because they also send codes other than a changed selection.
bool MethodBindingCommand(HWND page, WPARAM wParam) {
    namespace f = objvane_field;
    auto& s = Binding();
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    // OK, Cancel and Apply belong to the whole dialog, so they are passed on to the parent window
    // under the same id.
    case IDCANCEL:
    case 402:
    case 407: SendMessageA(GetParent(page), WM_COMMAND, static_cast<WPARAM>(id), 0); return true;
    case 141:
    case 142: ForwardToPageGrid(page, s.grid, id); return true;
    case kMbBack:
        if (s.category != 0) {
            // GetCatParent works on the category in the query, so the current one is put there
            // first.
            SetQuery(f::kCategory, s.category);
            ShowCategory(page, GetCatParent(s.query));
        }
        return true;
    case kMbOpenModel: OpenModelInModeller(page); return true;
    case kMbOpenForm: OpenFormInDesigner(page); return true;
    case kMbApplicationButton:
        OpenTaskPageSheet(GetParent(page), TaskSheet::Applications);
        RefreshCombos(page);
        return true;
    case kMbModelsButton: RunModelOrFormList(page, 1); return true;
    case kMbFormsButton: RunModelOrFormList(page, 0); return true;
    default: break;
    }
    if (code != CBN_SELCHANGE) return false;
    switch (id) {
    case kMbApplication: ApplicationChosen(page); return true;
    case kMbModel:
        // Only a positive category has lists to show: -1 means nothing was chosen and 0 that the
        // model did not open.
        if (const int32_t category = OpenChosenModel(page); category > 0) ShowCategory(page, category);
        return true;
    case kMbCategory:
        if (Selection(page, kMbCategory) >= 0) ShowCategory(page, SelectedData(page, kMbCategory));
        return true;
    case kMbClass: ListMethods(page); return true;
    case kMbMethod:
        // The rows held the previous method's parameters. Clearing them also drops their record
        // keys, so the next save deletes the old records and adds new ones.
        ClearRows();
        // Must come before the next line, since both the count and the list are taken for the
        // method in the query.
        SetQuery(f::kMethod, SelectedData(page, kMbMethod));
        RebuildPickList(page, GetMethodParamCount(s.query));
        RepaintPageGrid(s.grid);
        return true;
    default: return false;
    }
}

void PaintMethodBindingPage(HWND page) {
    static const int32_t frames[] = {kMbName, kMbNumber, kMbCategoryText};
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(page, &paint);
    DrawPageControlFrames(dc, page, frames, 0, static_cast<int32_t>(std::size(frames)) - 1, 0);
    EndPaint(page, &paint);
    SetItemText(page, kMbName, StoredText(Element(), 12, 235));
    SetItemText(page, kMbNumber, StoredText(Element(), 248, 2));
}

// The page's dialog template, in dialog units; a combo's height includes its dropped list. Ids 141
// and 142 (row buttons) and 402 and 407 (Apply and OK) are written as numbers here as well as in
// MethodBindingCommand, so a change has to be made in both places.
const DialogItem kMethodBindingItems[] = {
    {kMbRowHeight, "Edit", "", ES_AUTOHSCROLL, 0, 0, 10, 11, 0, true},
    {IDC_STATIC, "Static", "Task", 0, 7, 6, 30, 10},
    {kMbName, "Static", "", SS_LEFT, 40, 5, 200, 10},
    {IDC_STATIC, "Static", "RN", 0, 246, 6, 14, 10},
    {kMbNumber, "Static", "", SS_LEFT, 262, 5, 20, 10},
    {kMbApplicationButton, "Button", "Applica&tion", BS_PUSHBUTTON, 7, 20, 50, 13},
    {kMbApplication, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 20, 150, 100},
    {kMbCollaboration, "Static", "", SS_LEFT, 215, 22, 78, 10},
    {kMbVerb, "Static", "", SS_LEFT, 296, 22, 76, 10},
    {kMbModelsButton, "Button", "&UML Model", BS_PUSHBUTTON, 7, 36, 50, 13},
    {kMbModel, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 36, 150, 100},
    {kMbOpenModel, "Button", "&Open", BS_PUSHBUTTON, 215, 36, 32, 13},
    {IDC_STATIC, "Static", "Category", 0, 7, 54, 50, 10},
    {kMbCategory, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 52, 120, 100},
    {kMbBack, "Button", "&Back", BS_PUSHBUTTON, 183, 52, 27, 13},
    {kMbCategoryText, "Static", "", SS_LEFT, 215, 54, 157, 10},
    {IDC_STATIC, "Static", "Class", 0, 7, 70, 50, 10},
    {kMbClass, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 68, 150, 100},
    {IDC_STATIC, "Static", "Method", 0, 215, 70, 30, 10},
    {kMbMethod, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 248, 68, 124, 100},
    {kMbGrid, "FormClass", "", WS_TABSTOP, 7, 86, 200, 70},
    {141, "Button", "Insert &row", BS_PUSHBUTTON, 7, 159, 50, 13},
    {142, "Button", "De&lete row", BS_PUSHBUTTON, 60, 159, 50, 13},
    {IDC_STATIC, "Static", "Class Diagram", 0, 213, 88, 80, 10},
    {kMbClassDiagram, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 294, 86, 78, 100},
    {IDC_STATIC, "Static", "Use Case Diagram", 0, 213, 104, 80, 10},
    {kMbUseCaseDiagram, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 294, 102, 78, 100},
    {IDC_STATIC, "Static", "Collaboration Diagram", 0, 213, 120, 80, 10},
    {kMbCollaborationDiagram, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 294, 118, 78, 100},
    {IDC_STATIC, "Static", "Sequence Diagram", 0, 213, 136, 80, 10},
    {kMbSequenceDiagram, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 294, 134, 78, 100},
    {kMbFormsButton, "Button", "User &Form", BS_PUSHBUTTON, 7, 178, 50, 13},
    {kMbForm, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 178, 150, 100},
    {kMbOpenForm, "Button", "O&pen", BS_PUSHBUTTON, 215, 178, 32, 13},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace method_binding_impl

// Also the grid's own callback for emptying a row, so it checks the row number and the row memory
// itself. The direction becomes 255 and not 0, because 0 would count as a direction in
// CommitParameterRows.
void ClearMethodBindingRow(int32_t row) {
    using namespace method_binding_impl;
    if (row < 0 || row >= kMbRows || !GridRows()) return;
    bytes::store_i32(GridRow(row), 0, 0);
    bytes::store_i32(GridRow(row), 4, 0);
    GridRow(row)[8] = kNoDirection;
}

void InitMethodBindingGridState() {
    using namespace method_binding_impl;
    auto& s = Binding();
    // Whatever the previous grid held is released before its description is overwritten.
    ReleasePageGrid(s.grid);
    // The row memory is taken as it stands at this moment, so it has to be allocated before this
    // runs.
    s.grid = PageGrid{.control = kMbGrid, .rowCount = kMbRows, .rowBytes = kMbRowBytes, .rows = GridRows(), .hasHeader = false,
                      .text = MethodBindingCellText, .clear = ClearMethodBindingRow, .pick = PickMethodBindingCell};
}

int32_t BuildMethodBindingColumns() {
    using namespace method_binding_impl;
    auto& s = Binding();
    // At least one entry is asked for, even when there is no method or it has no parameters,
    // because a movable block of 0 bytes would come back as a discarded one with no memory behind
    // it.
    const int32_t entries = Query(objvane_field::kMethod) != 0 ? std::max(GetParamCount(s.query), 1) : 1;
    if (s.pickList) GlobalFree(s.pickList);
    s.pickList = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(entries) * kObjvaneParamEntryBytes);
    if (!s.pickList) return 1;
    char input[40] = {}, output[40] = {};
    LoadStringA(GetModuleHandle(nullptr), 3060, input, static_cast<int>(sizeof input));
    LoadStringA(GetModuleHandle(nullptr), 3061, output, static_cast<int>(sizeof output));
    SetPageGridList(s.grid, 0, {});
    // The entry keys 0 and 1 are the direction values themselves: PickMethodBindingCell stores
    // them in the row unchanged.
    SetPageGridList(s.grid, 1, {{0, input}, {1, output}});
    const PageGridColumn columns[2] = {{"Paramater", 35, 35, true, true, 0}, {"Type", 10, 10, true, false, 8}};
    DefinePageGridColumns(s.grid, columns, 2);
    return 0;
}

// The order matters: the first call replaces the whole grid description, which would wipe the
// columns and lists set by the second. The result is 0, or 1 when the pick list block could not be
// allocated.
int32_t PrepareMethodBindingPage(HWND) {
    InitMethodBindingGridState();
    return BuildMethodBindingColumns();
}

// Connects the page to its host: activation loads the combos, validation moves the choices into
// memory, saving writes them to table 96, and closing gives everything back. The last three answer
// the host through AnswerPageHost, with 1 for a refusal or failure.
INT_PTR TaskAttribute2DlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace method_binding_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_INITDIALOG: InitMethodBindingPage(page); return TRUE;
    case WM_PAINT: PaintMethodBindingPage(page); return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    case WM_COMMAND: return MethodBindingCommand(page, wParam) ? TRUE : FALSE;
    case opm::PageActivated: ShowMethodBindingPage(page); return TRUE;
    case opm::PageValidate: {
        const int32_t code = ValidateMethodBindingPage(page);
        // A refused cell has shown its own message.
        if (code > 0) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        // A page never shown has read nothing from its combos: what is stored stays as it is.
        int32_t status = Binding().shown ? SaveParameters() : 0;
        // Each step runs only when the one before returned 0, so status holds the first failure.
        // Records written by an earlier step stay written.
        if (status == 0 && Binding().shown) status = SaveDiagrams(page);
        if (status == 0 && Binding().shown) status = SaveBindingRecord();
        if (status != 0) {
            ShowPageWriteFailure(GetParent(page), status);
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        AnswerPageHost(lParam, 0);
        return TRUE;
    }
    case opm::PageClosing:
        CloseMethodBindingPage();
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

void RegisterMethodBindingTemplate(HINSTANCE instance) {
    using namespace method_binding_impl;
    RegisterObjectPageTemplate(instance, "TASKATTRIBUTE2", kMethodBindingItems, std::size(kMethodBindingItems));
}
