// The global container tab: its structure, table name and indexes, written into the dialog's
// process record copy and the process's index tables.
#include "app/objectpages/process/global_container_page.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_pages.h"

#include "app/base/dialog_painting.h"
#include "app/base/drawn_resources.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/typed_value_check.h"
#include "app/base/typed_value_text.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "platform/win32/memory.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/phi/phi_fields.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/text_records.h"
#include "app/store/record_walks.h"
#include "app/tables/view_services.h"
#include "app/store/repository.h"
#include "outside/norvikstr/norvikstr.h"
#include "shared/calendar/locale_date_formats.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// A typed name has at most 15 characters, and with the three of the prefix it fills the 18 that an
// index record stores. The size limit is exclusive: the fields of one index must add up to less
// than 1020.
constexpr size_t kIndexNameTyped = 15;
constexpr size_t kIndexNamePadded = 18;
constexpr size_t kIndexFieldLimit = 16;
constexpr int32_t kIndexSizeLimit = 1020;
constexpr const char* kContainerPrefix = "GC_";

// Removes blanks at both ends, other white space staying. A text of blanks alone gives "", which
// the test on npos catches before the subtraction.
std::string TrimmedContainerText(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// accented letters have where char is signed.
std::string UpperContainerText(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string PaddedIndexName(std::string name) {
    if (name.size() < kIndexNamePadded) name.append(kIndexNamePadded - name.size(), ' ');
    return name;
}

}  // namespace

// The bytes a field of this type counts for in an index. Type 4, a structure, and types above 10
// count nothing, types 1, 2, 7 and 10 count 4, and the other types up to 10 count 258.
int32_t ContainerFieldSize(uint8_t type) {
    switch (type) {
    case 1:
    case 2:
    case 7:
    case 10: return 4;
    case 4: return 0;
    default: return type > 10 ? 0 : 258;
    }
}

std::string ContainerIndexShownName(const ContainerIndex& index) { return TrimmedContainerText(index.name); }

// Adds an index under the typed name, or under the next number when nothing was typed. " abc "
// becomes "GC_ABC" and an empty text with nextNumber 4 becomes "4", each padded to 18. The answer
// is "" on success, otherwise the message; `shown`, which may be null, gets the text the name
// field should then hold.
std::string AddContainerIndex(ContainerIndexList& list, const std::string& typed, std::string* shown) {
    std::string name = UpperContainerText(TrimmedContainerText(typed.substr(0, kIndexNameTyped)));
    const bool automatic = name.empty();
    if (automatic) name = std::to_string(list.nextNumber);
    if (shown) *shown = name;
    const std::string full = PaddedIndexName(automatic ? name : kContainerPrefix + name);
    // Both sides are compared trimmed and in capitals, since names read from the store come with
    // padding and in whatever case they were written. A typed "4" is "GC_4" and so does not clash
    // with the automatic "4".
    const std::string wanted = UpperContainerText(TrimmedContainerText(full));
    for (const ContainerIndex& index : list.indexes) {
        if (UpperContainerText(ContainerIndexShownName(index)) == wanted) return container_index_text::kNameRepeated;
    }
    // The number is used up only once the name has been accepted. The id counts separately and is
    // not reset when all indexes are removed, so an id is not given out twice within one page
    // session.
    if (automatic) ++list.nextNumber;
    ContainerIndex index;
    index.id = ++list.nextId;
    index.name = full;
    list.indexes.push_back(index);
    if (shown) shown->clear();
    return "";
}

// Adds a field to an index if it is a real field, fits the limits and is not there yet; "" means
// added. The index is unchanged when a message comes back.
std::string AddContainerIndexField(ContainerIndex& index, const ContainerIndexField& field) {
    if (field.dataField == 0) return container_index_text::kSelectField;
    if (index.fields.size() >= kIndexFieldLimit) return container_index_text::kTooManyFields;
    // The sum includes the new field. Three fields of 258 bytes make 774 and are accepted, while a
    // fourth would give 1032 and is refused although the count of 16 is far off.
    int32_t size = ContainerFieldSize(field.type);
    for (const ContainerIndexField& f : index.fields) size += ContainerFieldSize(f.type);
    if (size >= kIndexSizeLimit) return container_index_text::kTooLarge;
    for (const ContainerIndexField& f : index.fields) {
        if (f.dataField == field.dataField) return container_index_text::kNameRepeated;
    }
    index.fields.push_back(field);
    // Fields are kept in name order, so the new one may land anywhere and the positions of others
    // may shift. A caller that needs its position has to look it up afterwards.
    std::stable_sort(index.fields.begin(), index.fields.end(),
                     [](const ContainerIndexField& a, const ContainerIndexField& b) { return a.name < b.name; });
    return "";
}

// Keeps automatic names unique across sessions: a stored name made of digits alone pushes the
// counter past it. With nextNumber 3 a stored "7" gives 8, while "GC_7" was typed and leaves the
// counter as it is.
void NoteStoredContainerIndexName(ContainerIndexList& list, const std::string& storedName) {
    const std::string name = TrimmedContainerText(storedName);
    if (name.empty() || name.rfind(kContainerPrefix, 0) == 0) return;
    if (!std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        return;
    const long number = std::strtol(name.c_str(), nullptr, 10);
    // INT32_MAX itself is left out so that adding 1 cannot overflow, and strtol answers a number
    // too long for it with its largest value, which is ruled out as well.
    if (number >= list.nextNumber && number < INT32_MAX) list.nextNumber = static_cast<int32_t>(number) + 1;
}

// ---- The page ----

namespace {

namespace gcp = process_page_controls;

constexpr int kGcKindCaption = 1022, kGcProcessName = 1005, kGcStructureCombo = 287, kGcNoQueries = 1038,
              kGcTableName = 1008, kGcIndexName = 1009, kGcAddIndex = 10304, kGcRemove = 825, kGcIndexTree = 125,
              kGcStructureTree = 126, kGcDeleteRow = 142, kGcFieldsButton = 10301;
// Places in the process record: the structure's key takes 652 to 655, the queries flag is the byte
// at 656, and the table name follows at 657 in 36 bytes.
constexpr int32_t kGcStructureAt = 652, kGcQueriesAt = 656, kGcTableNameAt = 657, kGcTableNameBytes = 36;
constexpr int32_t kGcTableNamePadded = 30;
constexpr int32_t kGcEnglishMode = 26;
// The first of these makes validation fail without a message from the page procedure, because the
// name check has already dealt with the user. The other two are shown from the catalog.
constexpr int32_t kGcAlreadyReported = 25885, kGcBadField = 1189, kGcNameUsed = 1123;
constexpr int32_t kGcIndexTable = 109, kGcIndexFieldTable = 110, kGcDataFieldTable = 58, kGcMemberTable = 59;
constexpr int32_t kGcRecordBytes = 50;
// Table 109 lies in the organisation file, which existing files fix: an index record names the
// process it belongs to in its spare bytes.
constexpr int32_t kGcOwnerAt = 28;
constexpr int32_t kGcFieldItemBase = 1000;  // a tree item's data: index id * base + field position + 1
// The initial values grid: a row is {row number, bad mark, data field, value text (at most 254)}.
constexpr int kGcGrid = 9003, kGcRowHeight = 450;
// A row's fixed part is three numbers of 4 bytes, so the value starts at 12 and its 256 bytes end
// at 268, inside the 272 of a row.
constexpr int32_t kGcRows = 200, kGcRowBytes = 272, kGcBadAt = 4, kGcFieldAt = 8, kGcValueAt = 12, kGcValueBytes = 256;
constexpr size_t kGcValueChars = 254;
// Initial value records (table 97, 80 bytes) of side 2 carry the container's values; their texts
// are text records.
constexpr int32_t kGcValueTable = 97;
constexpr size_t kGcIvBytes = 80, kGcIvRow = 4, kGcIvField = 12, kGcIvCarriesValue = 16, kGcIvSide = 57, kGcIvText = 58;
constexpr uint8_t kGcSide = 2;
// The tree pictures (16 x 12, white as mask): index, selected index or structure, field, bad field.
constexpr int kGcPictureWidth = 16, kGcPictureHeight = 12;
// The order must agree with GcImage, because MakeGcImageList adds the pictures in this order and
// the trees name them by position.
constexpr int kGcPictures[] = {1003, 1002, 1010, 1011};
enum GcImage : int { kGcIndexImage = 0, kGcSelectedImage = 1, kGcFieldImage = 2, kGcBadImage = 3 };

// A member with the name and type copied from its data field. When that data field does not exist,
// the name stays empty and the type 0.
struct ContainerMember {
    int32_t dataField = 0;
    std::string name;
    uint8_t type = 0;
};

// Everything the tab holds while it is open. The grid keeps a raw pointer into `rows`, 200 rows of
// 272 bytes, so the vector must not be resized, and whenever the whole state is replaced
// DefineGcColumns has to run again before the grid is used.
struct GlobalContainerPageState {
    HWND page = 0;
    ContainerIndexList list;
    std::vector<ContainerMember> members;
    int32_t previousSelection = 0;
    std::vector<uint8_t> rows = std::vector<uint8_t>(static_cast<size_t>(kGcRows) * kGcRowBytes);
    PageGrid grid;
    bool prepared = false;
    HIMAGELIST images[2] = {};  // structure tree, index tree
};

GlobalContainerPageState& GcState() {
    static GlobalContainerPageState state;
    return state;
}
const win32::ResetRegistration kResetGlobalContainerPage([] { GcState() = GlobalContainerPageState{}; });

// The dialog's own copy of the process record. The page reads and writes its settings there, which
// is how a structure chosen here reaches the code that rebuilds the trees and rows.
uint8_t* GcRecord() { return ObjectDialogWorkingData().processRecord; }
bool GcIsBlock() { return GcRecord()[628] == 1; }

// A data field's record (table 58); false when it does not exist.
bool ReadGcDataField(int32_t key, std::vector<uint8_t>& record) {
    std::vector<std::vector<uint8_t>> found;
    // A record shorter than 126 bytes counts as missing, so callers may read the name at 4 and the
    // type at 40 without checking the length again.
    if (key == 0 || !FindRecordsLocked(kGcDataFieldTable, 0, key, found) || found.empty() || found[0].size() < 126)
        return false;
    record = found[0];
    return true;
}

// The members of a structure in position order, with their names and types.
std::vector<ContainerMember> ReadGcMembers(int32_t structure) {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<ContainerMember> members;
    if (structure == 0 || !FindRecordsLocked(kGcMemberTable, 1, structure, rows)) return members;
    std::stable_sort(rows.begin(), rows.end(), [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        return bytes::load_i32(a.data(), 12) < bytes::load_i32(b.data(), 12);
    });
    for (const std::vector<uint8_t>& row : rows) {
        if (row.size() < 16) continue;
        ContainerMember m;
        m.dataField = bytes::load_i32(row.data(), 8);
        std::vector<uint8_t> field;
        // The member is kept even without its data field record, because its key is still part of
        // the structure.
        if (ReadGcDataField(m.dataField, field)) {
            m.name = gcp::StoredText(field.data(), 4, 36);
            m.type = field[40];
        }
        members.push_back(m);
    }
    return members;
}

// A structure may carry a container: no member is a structure and no data field occurs twice.
bool IsOfferedGcStructure(const uint8_t* field) {
    // Only records of type 4 are structures, and of these only the ones whose byte at 121 is 0 or
    // 2 qualify.
    if (field[40] != 4 || (field[121] != 0 && field[121] != 2)) return false;
    std::vector<int32_t> seen;
    for (const ContainerMember& m : ReadGcMembers(bytes::load_i32(field, 0))) {
        // Rows, stored values and index fields are all looked up by data field key, so a key
        // occurring twice could not be told apart. A structure without members passes.
        if (m.type == 4 || std::find(seen.begin(), seen.end(), m.dataField) != seen.end()) return false;
        seen.push_back(m.dataField);
    }
    return true;
}

// The chosen structure's key. No selection and the blank entry, whose item data is 0, both give 0,
// so callers need to test for one value only.
int32_t SelectedGcStructure(HWND page) {
    const LRESULT at = SendDlgItemMessageA(page, kGcStructureCombo, CB_GETCURSEL, 0, 0);
    if (at < 0) return 0;
    return static_cast<int32_t>(SendDlgItemMessageA(page, kGcStructureCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void FillGcStructureCombo(HWND page, int32_t selected) {
    SendDlgItemMessageA(page, kGcStructureCombo, CB_RESETCONTENT, 0, 0);
    gcp::AddKeyed(page, kGcStructureCombo, "", 0);
    WalkTableInIndexOrder(kGcDataFieldTable, 0, [&](const uint8_t* r) {
        if (IsOfferedGcStructure(r)) gcp::AddKeyed(page, kGcStructureCombo, gcp::StoredText(r, 4, 36), bytes::load_i32(r, 0));
    });
    const int n = static_cast<int>(SendDlgItemMessageA(page, kGcStructureCombo, CB_GETCOUNT, 0, 0));
    int chosen = 0;
    // The combo sorts its entries, so the position is found through the item data after all have
    // been added. A stored structure that is no longer offered leaves `chosen` at 0.
    for (int i = 0; i < n; ++i) {
        if (SendDlgItemMessageA(page, kGcStructureCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == selected) chosen = i;
    }
    SendDlgItemMessageA(page, kGcStructureCombo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    // This is a position, not a key, and holds only for the list just filled. OnGcStructureChanged
    // compares with it and goes back to it when the user cancels.
    GcState().previousSelection = chosen;
}

HTREEITEM InsertGcTreeItem(HWND tree, HTREEITEM parent, const std::string& text, LPARAM data, int image, int selectedImage) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // The insert structure wants a writable text pointer, hence the copy. The tree takes its own
    // copy during the message, so this one may end with the function.
    std::string copy = text;
    insert.item.pszText = copy.data();
    insert.item.lParam = data;
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    return static_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

LPARAM GcTreeItemData(HWND tree, HTREEITEM item) {
    TVITEMA data{};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    // A failed read gives 0, the same as the structure tree's root item, and
    // AddMemberToSelectedContainerIndex answers 0 with the request to select a field.
    if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data))) return 0;
    return data.lParam;
}

HTREEITEM SelectedGcTreeItem(HWND page, int tree) {
    return static_cast<HTREEITEM>(SendDlgItemMessageA(page, tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// The structure and its members; the members' data is their data field key.
void FillGcStructureTree(HWND page) {
    HWND tree = GetDlgItem(page, kGcStructureTree);
    if (!tree) return;
    SendMessageA(tree, TVM_DELETEITEM, 0, static_cast<LPARAM>(TVI_ROOT));
    auto& s = GcState();
    const int32_t structure = bytes::load_i32(GcRecord(), kGcStructureAt);
    // The member list is renewed here along with the tree. LoadGcRows, RefreshGcRows and
    // MarkGcBadFields rely on it, so this function must run before them after any change of
    // structure or fields. A Block process gets an empty list.
    s.members = GcIsBlock() ? std::vector<ContainerMember>{} : ReadGcMembers(structure);
    std::vector<uint8_t> field;
    if (structure == 0 || GcIsBlock() || !ReadGcDataField(structure, field)) return;
    // The root carries 0 instead of a key, which keeps the structure itself from being added to an
    // index as a field.
    HTREEITEM root = InsertGcTreeItem(tree, TVI_ROOT, gcp::StoredText(field.data(), 4, 36), 0, kGcSelectedImage,
                                      kGcSelectedImage);
    for (const ContainerMember& m : s.members) InsertGcTreeItem(tree, root, m.name, m.dataField, kGcFieldImage, kGcFieldImage);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(root));
}

// The indexes as root items "INDEX " + name with their fields; `selectId` and `selectField`
// (position + 1, or 0 for the index itself) name the item selected afterwards.
void FillGcIndexTree(HWND page, int32_t selectId, int32_t selectField) {
    HWND tree = GetDlgItem(page, kGcIndexTree);
    if (!tree) return;
    SendMessageA(tree, TVM_DELETEITEM, 0, static_cast<LPARAM>(TVI_ROOT));
    // The tree is built anew, so old item handles are void and the item to select is recognised by
    // id and position while it is inserted. Ids and positions of 0, as most callers pass, leave
    // the selection alone.
    HTREEITEM chosen = 0;
    for (const ContainerIndex& index : GcState().list.indexes) {
        HTREEITEM root = InsertGcTreeItem(tree, TVI_ROOT, "INDEX " + ContainerIndexShownName(index),
                                          index.id * kGcFieldItemBase, kGcIndexImage, kGcSelectedImage);
        if (index.id == selectId && selectField == 0) chosen = root;
        for (size_t i = 0; i < index.fields.size(); ++i) {
            const ContainerIndexField& f = index.fields[i];
            const int image = f.bad ? kGcBadImage : kGcFieldImage;
            // The second field of index 3 has i = 1 and gets 3 * 1000 + 1 + 1 = 3002. Dividing by
            // 1000 gives back id 3 and the remainder 2 is the position plus 1; the index's own
            // item has remainder 0.
            HTREEITEM item = InsertGcTreeItem(tree, root, f.name, index.id * kGcFieldItemBase + static_cast<LPARAM>(i) + 1,
                                              image, image);
            if (index.id == selectId && selectField == static_cast<int32_t>(i) + 1) chosen = item;
        }
        SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(root));
    }
    if (chosen) SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(chosen));
}

// The pointer leads into the list's vector and is void once an index is added or removed. Null
// when no index has the id.
ContainerIndex* GcIndexById(int32_t id) {
    for (ContainerIndex& index : GcState().list.indexes)
        if (index.id == id) return &index;
    return nullptr;
}

// Derives which controls may be used from the process kind, the chosen structure and the "No
// Queries" box. It reads the controls themselves, so it has to run after they have been set, and
// handlers call it at their end.
void UpdateGcEnabling(HWND page) {
    const bool block = GcIsBlock();
    const bool chosen = SelectedGcStructure(page) != 0;
    const bool queries = !gcp::IsChecked(page, kGcNoQueries);
    gcp::EnableItem(page, kGcStructureTree, chosen && !block);
    for (int id : {kGcIndexName, kGcAddIndex, kGcIndexTree, kGcTableName, kGcRemove})
        gcp::EnableItem(page, id, queries && !block);
    gcp::EnableItem(page, kGcNoQueries, chosen && !block);
    // Without a structure there is no table to name, so the field is emptied here; the name in the
    // record is changed by validation, not by this function.
    if (!chosen) gcp::SetItemText(page, kGcTableName, "");
    if (block) {
        gcp::EnableItem(page, kGcDeleteRow, false);
        gcp::SetItemText(page, kGcTableName, "");
        gcp::SetItemText(page, kGcIndexName, "");
    }
}

// With no index left the automatic names may start from 0 again. The ids go on counting, and the
// tree is refilled empty.
void RemoveAllGcIndexes(HWND page) {
    auto& s = GcState();
    s.list.indexes.clear();
    s.list.nextNumber = 0;
    FillGcIndexTree(page, 0, 0);
}

bool GcAskRemoveAll(HWND page) {
    return MessageBoxA(page, "All indexes will be removed", nullptr, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void ShowGcBox(HWND page, const std::string& text) {
    if (!text.empty()) MessageBoxA(page, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// ---- The initial values grid ----

uint8_t* GcRow(int32_t row) { return GcState().rows.data() + static_cast<size_t>(row) * kGcRowBytes; }
// Neither this nor the two accessors below check the row, so callers must keep it within 0 to 199.
int32_t GcRowField(int32_t row) { return bytes::load_i32(GcRow(row), kGcFieldAt); }
bool GcRowBad(int32_t row) { return bytes::load_i32(GcRow(row), kGcBadAt) != 0; }
std::string GcRowValue(int32_t row) { return bytes::load_text(GcRow(row), kGcValueAt, kGcValueBytes); }

// The page's rows: those before the first without a data field (a deletion moves the rest up).
int32_t GcRowCount() {
    // A data field of 0 marks the end, so used rows must lie together from row 0. With fields 12,
    // 15, 0, 18 the count is 2 and the fourth row is not seen.
    int32_t count = 0;
    while (count < kGcRows && GcRowField(count) != 0) ++count;
    return count;
}

// Zeroing also sets the data field to 0, which turns the row into an end mark for GcRowCount. The
// grid uses this function as its clear callback.
void ClearGcRow(int32_t row) {
    if (row >= 0 && row < kGcRows) std::memset(GcRow(row), 0, kGcRowBytes);
}

void SetGcRow(int32_t row, int32_t number, bool bad, int32_t field, const std::string& value) {
    ClearGcRow(row);
    bytes::store_i32(GcRow(row), 0, number);
    bytes::store_i32(GcRow(row), kGcBadAt, bad ? 1 : 0);
    bytes::store_i32(GcRow(row), kGcFieldAt, field);
    // The value is cut to 254 characters, which leaves room for the terminator in the 256 bytes.
    bytes::store_text(GcRow(row), kGcValueAt, kGcValueBytes, value.substr(0, kGcValueChars));
}

bool IsGcMember(int32_t field) {
    const auto& members = GcState().members;
    return std::any_of(members.begin(), members.end(), [&](const ContainerMember& m) { return m.dataField == field; });
}

// The container's stored values: the side-2 records of table 97 in key order.
std::vector<std::vector<uint8_t>> GcValueRecords() {
    std::vector<std::vector<uint8_t>> all, values;
    CopyRecordsInIndexOrder(kGcValueTable, 0, all);
    for (std::vector<uint8_t>& r : all) {
        if (r.size() >= kGcIvBytes && r[kGcIvSide] == kGcSide) values.push_back(std::move(r));
    }
    return values;
}

// The value text lies in a separate text record. A record without a text key, without the value
// flag or with an unreadable text counts as having an empty value.
std::string GcRecordValue(const std::vector<uint8_t>& record) {
    std::string text;
    const int32_t id = bytes::load_i32(record.data(), kGcIvText);
    if (id == 0 || record[kGcIvCarriesValue] != 1 || ReadTextRecord(id, text) != 0) return "";
    return text.substr(0, kGcValueChars);
}

// The first stored value of the field, with its record's row number.
const std::vector<uint8_t>* GcStoredValueOf(const std::vector<std::vector<uint8_t>>& records, int32_t field) {
    // The result points into `records` and is valid only as long as the caller keeps that list
    // unchanged.
    for (const std::vector<uint8_t>& r : records) {
        if (bytes::load_i32(r.data(), kGcIvField) == field) return &r;
    }
    return nullptr;
}

// One row per member of the structure in position order, with its stored value when `withValues`;
// then one bad row for each stored value of a field that is not a member. A Block process has none.
void LoadGcRows(bool withValues) {
    auto& s = GcState();
    for (int32_t row = 0; row < kGcRows; ++row) ClearGcRow(row);
    if (!GcIsBlock()) {
        // Without values the list stays empty, so each member gets row number 0 and an empty
        // value, and the loop for foreign values below finds nothing to do.
        const std::vector<std::vector<uint8_t>> records = withValues ? GcValueRecords() : std::vector<std::vector<uint8_t>>{};
        int32_t row = 0;
        for (const ContainerMember& m : s.members) {
            if (row >= kGcRows) break;
            if (m.dataField == 0) continue;
            const std::vector<uint8_t>* stored = GcStoredValueOf(records, m.dataField);
            SetGcRow(row++, stored ? bytes::load_i32(stored->data(), kGcIvRow) : 0, false, m.dataField,
                     stored ? GcRecordValue(*stored) : "");
        }
        // With members A and B and stored values for B and C, the rows are A empty, B with its
        // value, and C marked bad. The bad row stops validation until the user deletes it, so a
        // value is not lost unnoticed.
        for (const std::vector<uint8_t>& r : records) {
            const int32_t field = bytes::load_i32(r.data(), kGcIvField);
            if (row >= kGcRows) break;
            if (field == 0 || IsGcMember(field)) continue;
            SetGcRow(row++, bytes::load_i32(r.data(), kGcIvRow), true, field, GcRecordValue(r));
        }
    }
    RepaintPageGrid(s.grid);
}

// After the data fields or the structure changed: rows of fields that are gone are dropped, the
// rest marked bad unless members, and every member without a row gets one with its stored value.
void RefreshGcRows() {
    // Unlike LoadGcRows this keeps what the user has typed and not yet saved: surviving rows move
    // as whole blocks, and the store is asked only for members that have no row.
    auto& s = GcState();
    const int32_t count = GcRowCount();
    std::vector<std::vector<uint8_t>> kept;
    std::vector<uint8_t> field;
    for (int32_t row = 0; row < count; ++row) {
        if (!ReadGcDataField(GcRowField(row), field)) continue;
        // The rows are copied out before the buffer is cleared, because they are written back to
        // the same buffer closed up, without gaps where fields have gone.
        kept.emplace_back(GcRow(row), GcRow(row) + kGcRowBytes);
        bytes::store_i32(kept.back().data(), kGcBadAt, IsGcMember(GcRowField(row)) ? 0 : 1);
    }
    for (int32_t row = 0; row < kGcRows; ++row) ClearGcRow(row);
    int32_t row = 0;
    for (const std::vector<uint8_t>& r : kept) std::memcpy(GcRow(row++), r.data(), kGcRowBytes);
    if (!GcIsBlock()) {
        std::vector<std::vector<uint8_t>> records;
        bool read = false;
        for (const ContainerMember& m : s.members) {
            if (row >= kGcRows) break;
            if (m.dataField == 0 || std::any_of(kept.begin(), kept.end(), [&](const std::vector<uint8_t>& r) {
                    return bytes::load_i32(r.data(), kGcFieldAt) == m.dataField;
                }))
                continue;
            // The stored values are read at the first member that needs them, so the usual refresh
            // with nothing new does not touch the table.
            if (!read) records = GcValueRecords();
            read = true;
            const std::vector<uint8_t>* stored = GcStoredValueOf(records, m.dataField);
            SetGcRow(row++, stored ? bytes::load_i32(stored->data(), kGcIvRow) : 0, false, m.dataField,
                     stored ? GcRecordValue(*stored) : "");
        }
    }
    RepaintPageGrid(s.grid);
}

// Times, dates and times and dates show as the settings write them; other values as stored.
std::string GcShownValue(int32_t field, const std::string& value) {
    if (field == 0 || value.empty()) return value;
    const int32_t type = GetDataFieldTypeByKey(field);
    // Types 5 and 6 are also the formatter's kinds, but type 9 is its kind 4. Other types give -1
    // and their value is returned as stored.
    const int32_t kind = type == 5 ? 5 : type == 6 ? 6 : type == 9 ? 4 : -1;
    if (kind < 0) return value;
    char stored[300] = {};
    std::strncpy(stored, value.c_str(), sizeof stored - 1);
    char shown[300] = {};
    FormatTypedValue(kind, stored, shown, 0);
    return shown;
}

// Supplies the grid's texts: the bad mark, the field's name and the formatted value. Rows out of
// range and unused rows are blank, so the grid can ask for any of its 200.
std::string GcCellText(int32_t row, int32_t column) {
    if (row < 0 || row >= kGcRows) return {};
    const int32_t field = GcRowField(row);
    if (field == 0) return {};
    switch (column) {
    case 0: return GcRowBad(row) ? "x" : "";
    case 1: return GetDataFieldName(field);
    case 2: return GcShownValue(field, GcRowValue(row));
    default: return {};
    }
}

// A stored date (8 digits, then 6 of the time for a date and time) written by the input pictures,
// which the value check reads back; "" when the value is not in that form.
std::string GcTypedDate(const std::string& digits, bool withTime) {
    // Characters 0 to 3 are the year, 4 and 5 the month, 6 and 7 the day, then two each for hour,
    // minute and second. That makes 8 digits for a date and 14 with the time; shorter or non-digit
    // input is refused before atoi sees it.
    const size_t length = withTime ? 14 : 8;
    if (digits.size() < length ||
        !std::all_of(digits.begin(), digits.begin() + static_cast<long>(length), [](char c) { return c >= '0' && c <= '9'; }))
        return "";
    const auto number = [&](size_t at, size_t n) { return static_cast<WORD>(std::atoi(digits.substr(at, n).c_str())); };
    SYSTEMTIME when{};
    when.wYear = number(0, 4);
    when.wMonth = number(4, 2);
    when.wDay = number(6, 2);
    const OrgWorkingValues& values = OrgValues();
    char picture[kDatePictureBytes] = {};
    // The pictures come from the organisation's settings, so the editor offers the order and
    // separators that the user is expected to type.
    GetDateFormatPicture(values.dateTimeDisplay, values.dateOrder, values.dateSeparator, picture, 0);
    char text[100] = {};
    GetDateFormatA(LOCALE_SYSTEM_DEFAULT, 0, &when, picture, text, sizeof text);
    std::string typed = text;
    if (withTime) {
        when.wHour = number(8, 2);
        when.wMinute = number(10, 2);
        when.wSecond = number(12, 2);
        char timePicture[kDatePictureBytes] = "HH:mm:ss";
        GetTimeFormatPicture(values.timeFormat, values.timeSeparator, timePicture);
        char time[100] = {};
        GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &when, timePicture, time, sizeof time);
        typed += std::string(" ") + time;
    }
    return typed;
}

// The cell editor starts with dates as they are typed, not as they are shown.
std::string GcEditorText(int32_t row, int32_t column) {
    const std::string shown = GcCellText(row, column);
    if (column != 2 || row < 0 || row >= kGcRows || GcRowField(row) == 0) return shown;
    const int32_t type = GetDataFieldTypeByKey(GcRowField(row));
    // Only types 6 (date and time) and 9 (date) are edited in another form than they are shown. If
    // the stored text is not plain digits, the shown text is used for them too.
    if (type != 6 && type != 9) return shown;
    const std::string typed = GcTypedDate(GcRowValue(row), type == 6);
    return typed.empty() ? shown : typed;
}

// The typed value must suit the field's type; an empty one gives the field no value.
int32_t LeaveGcCell(int32_t row, int32_t column, const std::string& typed) {
    // The grid's check when a cell is left: 0 accepts, anything else refuses. The value column
    // alone can change, so the others are accepted without storing.
    if (column != 2 || row < 0 || row >= kGcRows) return 0;
    const int32_t field = GcRowField(row);
    if (field == 0) return 0;
    char text[300] = {};
    std::strncpy(text, typed.c_str(), kGcValueChars);
    const int32_t type = GetDataFieldTypeByKey(field);
    // Blank text skips the check, as does a field whose type cannot be determined. Type 0 is
    // checked as 99 together with the field's own length limit; the other types need no length.
    if (!TrimmedText(text).empty() && type >= 0 &&
        ValidateTypedValueText(text, type == 0 ? 99 : type, type == 0 ? GetDataFieldTextLength(field) : 0) != 0)
        return 59;
    bytes::store_text(GcRow(row), kGcValueAt, kGcValueBytes, text);
    return 0;
}

// Connects the grid to the row buffer and to the callbacks of this page. It takes the buffer's
// address, so it belongs after each replacement of the page state.
void DefineGcColumns() {
    auto& s = GcState();
    PageGrid& g = s.grid;
    g.control = kGcGrid;
    g.rowCount = kGcRows;
    g.rowBytes = kGcRowBytes;
    g.rows = s.rows.data();
    g.askBeforeMove = true;
    g.text = GcCellText;
    g.clear = ClearGcRow;
    g.leave = LeaveGcCell;
    g.editText = GcEditorText;
    const PageGridColumn columns[] = {{"X", 2, 3, true, false, 0, true},
                                      {"Field Name", 50, 30, true, false, 0},
                                      {"Initial Value", static_cast<int32_t>(kGcValueChars), 28, false, false, 0}};
    DefinePageGridColumns(g, columns, 3);
}

// Replaces the container's stored values (side 2 of table 97, with their text records) by one
// record per row with a value, numbered after the other rows of the table. The first failing status.
int32_t SaveGcValues() {
    std::vector<std::vector<uint8_t>> all;
    if (CopyRecordsInIndexOrder(kGcValueTable, 0, all) != 0) return repo_status::NotLoaded;
    int32_t highest = 0;
    for (std::vector<uint8_t>& r : all) {
        if (r.size() < kGcIvBytes) continue;
        // Rows of other sides belong to someone else and stay. Their highest row number is kept so
        // that the container's rows can be numbered after them.
        if (r[kGcIvSide] != kGcSide) {
            highest = std::max(highest, bytes::load_i32(r.data(), kGcIvRow));
            continue;
        }
        // The text record goes first, while its key can still be read from the value record.
        if (const int32_t text = bytes::load_i32(r.data(), kGcIvText); text != 0) {
            if (const int32_t status = DeleteTextRecord(text)) return status;
        }
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Delete, kGcValueTable, r.data())) return status;
    }
    // For a Block process the work ends here: its old values are gone and no new ones are written.
    if (GcIsBlock()) return 0;
    const int32_t firstKey = NextRepoKey(kGcValueTable);
    if (firstKey == 0) return repo_status::NotLoaded;
    const int32_t count = GcRowCount();
    for (int32_t row = 0; row < count; ++row) {
        const std::string value = GcRowValue(row);
        if (value.empty()) continue;
        uint8_t record[kGcIvBytes] = {};
        bytes::store_i32(record, 0, firstKey + row);
        // Keys and row numbers are both counted from the grid row, so a row without a value leaves
        // a gap. With a highest number of 7 and the second of three rows empty, the records get 8
        // and 10.
        bytes::store_i32(record, kGcIvRow, highest + 1 + row);
        bytes::store_i32(record, kGcIvField, GcRowField(row));
        record[kGcIvCarriesValue] = 1;
        record[kGcIvSide] = kGcSide;
        const int32_t text = StoreTextRecord(value.c_str(), 0);
        // A key of 0 means that the text was not stored. Saving stops before a value record
        // without its text is written.
        if (text == 0) return 1;
        bytes::store_i32(record, kGcIvText, text);
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Add, kGcValueTable, record)) return status;
    }
    return 0;
}

// ---- The tree pictures ----

void DrawGcPicture(HDC dc, int picture) {
    // Draws one of the four pictures on white, the colour that MakeGcImageList turns transparent.
    RECT all{0, 0, kGcPictureWidth, kGcPictureHeight};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    const COLORREF colours[] = {RGB(0, 0, 128), RGB(0, 128, 0), RGB(0, 96, 160), RGB(192, 0, 0)};
    HBRUSH fill = CreateSolidBrush(colours[picture]);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    switch (picture) {
    case kGcIndexImage:
    case kGcSelectedImage:
        // A card of three lines; the selected one filled.
        Rectangle(dc, 2, 1, 14, 11);
        if (picture == kGcIndexImage) {
            RECT inner{3, 2, 13, 10};
            HBRUSH paper = CreateSolidBrush(RGB(255, 255, 224));
            FillRect(dc, &inner, paper);
            DeleteObject(paper);
        }
        for (int y : {4, 6, 8}) {
            MoveToEx(dc, 4, y, nullptr);
            LineTo(dc, 12, y);
        }
        break;
    case kGcFieldImage: Rectangle(dc, 4, 3, 12, 9); break;
    default:
        // A crossed field.
        MoveToEx(dc, 3, 2, nullptr);
        LineTo(dc, 13, 10);
        MoveToEx(dc, 12, 2, nullptr);
        LineTo(dc, 2, 10);
        break;
    }
    // The old brush and pen go back first, because a GDI object must not be deleted while it is
    // selected in a device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(fill);
    DeleteObject(pen);
}

void RegisterGcPictures(HINSTANCE instance) {
    for (int i = 0; i < 4; ++i) {
        const LPCSTR name = MAKEINTRESOURCE(kGcPictures[i]);
        // A bitmap already available under the number is used as it is. It was loaded just to find
        // that out, so its handle is released at once.
        if (HBITMAP known = LoadBitmapA(instance, name)) {
            DeleteObject(known);
            continue;
        }
        const std::vector<uint8_t> file =
            DrawBitmapFile(kGcPictureWidth, kGcPictureHeight, [i](HDC dc) { DrawGcPicture(dc, i); });
        if (!file.empty()) RegisterBitmapResource(instance, name, file.data(), file.size());
    }
}

// The caller owns the list and must destroy it. AddMasked copies each bitmap and builds the mask
// from white, so the loaded bitmaps can be deleted straight away.
HIMAGELIST MakeGcImageList() {
    HIMAGELIST list = ImageList_Create(kGcPictureWidth, kGcPictureHeight, ILC_COLOR24 | ILC_MASK, 4, 0);
    if (!list) return 0;
    for (int id : kGcPictures) {
        HBITMAP picture = LoadBitmapA(GetModuleHandle(nullptr), MAKEINTRESOURCE(id));
        if (!picture) continue;
        ImageList_AddMasked(list, picture, RGB(255, 255, 255));
        DeleteObject(picture);
    }
    return list;
}

void SetGcImageLists(HWND page) {
    auto& s = GcState();
    const int trees[] = {kGcStructureTree, kGcIndexTree};
    // Each tree gets a list of its own, and the handles are kept because a tree view does not
    // destroy its normal image list. FreeGcImageLists releases them.
    for (int i = 0; i < 2; ++i) {
        s.images[i] = MakeGcImageList();
        SendDlgItemMessageA(page, trees[i], TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(s.images[i]));
    }
}

void FreeGcImageLists(HWND page) {
    auto& s = GcState();
    const int trees[] = {kGcStructureTree, kGcIndexTree};
    for (int i = 0; i < 2; ++i) {
        if (!s.images[i]) continue;
        // The tree lets go of the list before it is destroyed, and the handle is set to 0 so that
        // a second call does nothing.
        if (page) SendDlgItemMessageA(page, trees[i], TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
        ImageList_Destroy(s.images[i]);
        s.images[i] = 0;
    }
}

// The stored indexes of the process (tables 109 and 110) into the page's list.
void LoadGcIndexes() {
    auto& s = GcState();
    std::vector<std::vector<uint8_t>> indexes;
    CopyRecordsInIndexOrder(kGcIndexTable, 0, indexes);
    const int32_t self = bytes::load_i32(GcRecord(), 0);
    for (const std::vector<uint8_t>& r : indexes) {
        // Table 109 holds the indexes of all processes, so only those with this process's key at
        // offset 28 are taken.
        if (r.size() < static_cast<size_t>(kGcRecordBytes) || bytes::load_i32(r.data(), kGcOwnerAt) != self) continue;
        ContainerIndex index;
        index.id = ++s.list.nextId;
        // The name fills 18 bytes without needing a terminator, so its length is bounded. Each
        // name is then reported to the counter, which keeps later automatic names clear of the
        // stored ones.
        index.name = std::string(reinterpret_cast<const char*>(r.data() + 8), strnlen(reinterpret_cast<const char*>(r.data() + 8), 18));
        NoteStoredContainerIndexName(s.list, index.name);
        std::vector<std::vector<uint8_t>> fields;
        FindRecordsLocked(kGcIndexFieldTable, 1, bytes::load_i32(r.data(), 0), fields);
        std::stable_sort(fields.begin(), fields.end(), [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
            return bytes::load_i32(a.data(), 8) < bytes::load_i32(b.data(), 8);
        });
        for (const std::vector<uint8_t>& f : fields) {
            ContainerIndexField field;
            field.dataField = bytes::load_i32(f.data(), 12);
            std::vector<uint8_t> record;
            // A field whose data field no longer exists is left out of the list, and so the next
            // save does not write it again.
            if (!ReadGcDataField(field.dataField, record)) continue;
            field.name = gcp::StoredText(record.data(), 4, 36);
            field.type = record[40];
            index.fields.push_back(field);
        }
        s.list.indexes.push_back(index);
    }
}

// Marks the index fields that are not members of the structure.
void MarkGcBadFields() {
    auto& s = GcState();
    for (ContainerIndex& index : s.list.indexes) {
        for (ContainerIndexField& f : index.fields) {
            // Needs the current member list. A bad field gets its own picture in the tree and
            // makes ValidateGcPage refuse the page until it is removed.
            f.bad = std::none_of(s.members.begin(), s.members.end(),
                                 [&](const ContainerMember& m) { return m.dataField == f.dataField; });
        }
    }
}

// Brings the page up to date after fields may have been renamed, retyped or deleted elsewhere. The
// structure tree comes first since it renews the members, against which index fields and grid rows
// are then judged.
void RefreshGcPage(HWND page) {
    FillGcStructureTree(page);
    auto& s = GcState();
    for (ContainerIndex& index : s.list.indexes) {
        std::vector<ContainerIndexField> kept;
        for (ContainerIndexField f : index.fields) {
            std::vector<uint8_t> record;
            if (!ReadGcDataField(f.dataField, record)) continue;
            f.name = gcp::StoredText(record.data(), 4, 36);
            f.type = record[40];
            kept.push_back(f);
        }
        index.fields = kept;
    }
    MarkGcBadFields();
    FillGcIndexTree(page, 0, 0);
    FillGcStructureCombo(page, bytes::load_i32(GcRecord(), kGcStructureAt));
    RefreshGcRows();
}

std::string GcTableNameText() {
    const uint8_t* r = GcRecord();
    const std::string stored(reinterpret_cast<const char*>(r + kGcTableNameAt),
                             strnlen(reinterpret_cast<const char*>(r + kGcTableNameAt), kGcTableNameBytes));
    // The first three characters are the "GC_" put in front on validation, and the dialog shows
    // that as a fixed label. "GC_ORDERS" gives "ORDERS"; a stored text of three characters or
    // fewer gives "".
    return stored.size() > 3 ? TrimmedText(stored.substr(3)) : "";
}

void ClearGcTableName() { std::memset(GcRecord() + kGcTableNameAt, 0, kGcTableNameBytes); }

std::string UpperGcText(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Another process, open or listed in table 45, already names its container table so (compared
// trimmed, case ignored). An open process's own record counts over its listed one.
bool GcTableNameUsedElsewhere(const std::string& name) {
    const std::string wanted = UpperGcText(TrimmedText(name));
    // An unnamed container cannot clash, which lets several processes go without a table name.
    if (wanted.empty()) return false;
    const int32_t self = bytes::load_i32(GcRecord(), 0);
    const auto names = [&](const uint8_t* r) {
        const std::string other(reinterpret_cast<const char*>(r + kGcTableNameAt),
                                strnlen(reinterpret_cast<const char*>(r + kGcTableNameAt), kGcTableNameBytes));
        return UpperGcText(TrimmedText(other)) == wanted;
    };
    std::vector<int32_t> open;
    HGLOBAL ids = 0;
    const int32_t count = ListOpenProcessIds(&ids);
    if (ids) {
        const auto* list = static_cast<const uint8_t*>(GlobalLock(ids));
        // The ids are copied out so that the handle can be unlocked and freed at once. They serve
        // twice, for reading the open records and for skipping the same processes in the listed
        // ones.
        for (int32_t i = 0; list && i < count; ++i) open.push_back(bytes::load_i32(list, i * 4));
        GlobalUnlock(ids);
        GlobalFree(ids);
    }
    uint8_t record[kProcessRecordCopySize] = {};
    for (int32_t id : open) {
        if (id != self && ReadOpenProcessRecord(id, record) == 0 && names(record)) return true;
    }
    std::vector<ProcessRecordImage> listed;
    ReadAllProcessRecords(listed);
    for (const ProcessRecordImage& r : listed) {
        if (r.size() < static_cast<size_t>(kGcTableNameAt + kGcTableNameBytes)) continue;
        const int32_t id = bytes::load_i32(r.data(), 0);
        // If an open process has changed its name from "GC_A" to "GC_B", its listed record still
        // says "GC_A". Skipping that record makes "GC_A" free and "GC_B" taken.
        if (id == self || std::find(open.begin(), open.end(), id) != open.end()) continue;
        if (names(r.data())) return true;
    }
    return false;
}

// Checks the page and moves its settings into the process record; 0 or the number of the error.
// The structure is stored before the checks, so it is in the record even when one of them fails.
int32_t ValidateGcPage(HWND page) {
    uint8_t* r = GcRecord();
    bytes::store_i32(r, kGcStructureAt, SelectedGcStructure(page));
    // Values and index fields that do not belong to the structure are refused first, whatever the
    // queries setting is.
    for (int32_t row = 0, count = GcRowCount(); row < count; ++row) {
        if (GcRowBad(row)) return kGcBadField;
    }
    for (const ContainerIndex& index : GcState().list.indexes) {
        for (const ContainerIndexField& f : index.fields)
            if (f.bad) return kGcBadField;
    }
    if (gcp::IsChecked(page, kGcNoQueries)) {
        // Without queries the container has no table, so flag and name are both cleared and the
        // name field is not checked.
        r[kGcQueriesAt] = 0;
        ClearGcTableName();
        return 0;
    }
    r[kGcQueriesAt] = 1;
    const std::string typed = gcp::ItemText(page, kGcTableName, 29);
    char work[256] = {};
    if (CheckEng(typed.c_str(), kGcEnglishMode, work) != 0) {
        SetFocus(GetDlgItem(page, kGcTableName));
        return kGcAlreadyReported;
    }
    const std::string upper = UpperGcText(typed);
    gcp::SetItemText(page, kGcTableName, TrimmedText(upper));
    // An empty name is allowed even with queries on; the record then holds zeros in its place.
    if (TrimmedText(upper).empty()) {
        ClearGcTableName();
        return 0;
    }
    // "orders" becomes "GC_ORDERS" followed by blanks up to 30 characters. The comparison trims
    // both sides, so the padding does not matter there.
    std::string full = "GC_" + upper;
    if (full.size() < static_cast<size_t>(kGcTableNamePadded)) full.append(kGcTableNamePadded - full.size(), ' ');
    if (GcTableNameUsedElsewhere(full)) {
        SetFocus(GetDlgItem(page, kGcTableName));
        return kGcNameUsed;
    }
    // Clearing all 36 bytes and copying at most 35 keeps a terminator behind the name and leaves
    // no rest of a longer earlier one.
    ClearGcTableName();
    std::memcpy(r + kGcTableNameAt, full.data(), std::min<size_t>(full.size(), kGcTableNameBytes - 1));
    return 0;
}

// Deletes every index of the process with its fields; the first failing status.
int32_t DeleteGcIndexes() {
    std::vector<std::vector<uint8_t>> indexes, fields;
    CopyRecordsInIndexOrder(kGcIndexTable, 0, indexes);
    CopyRecordsInIndexOrder(kGcIndexFieldTable, 0, fields);
    for (std::vector<uint8_t>& f : fields) {
        const int32_t status = WriteRepoRecordLocked(repo_write::Delete, kGcIndexFieldTable, f.data());
        if (status != 0) return status;
    }
    const int32_t self = bytes::load_i32(GcRecord(), 0);
    for (std::vector<uint8_t>& r : indexes) {
        if (r.size() < static_cast<size_t>(kGcRecordBytes) || bytes::load_i32(r.data(), kGcOwnerAt) != self) continue;
        const int32_t status = WriteRepoRecordLocked(repo_write::Delete, kGcIndexTable, r.data());
        if (status != 0) return status;
    }
    return 0;
}

int32_t WriteGcIndexes() {
    uint8_t* r = GcRecord();
    if (GcIsBlock()) {
        // A Block process carries no container table, so its flag and name are reset here too, in
        // case they were set before the kind changed.
        r[kGcQueriesAt] = 0;
        ClearGcTableName();
    }
    int32_t status = DeleteGcIndexes();
    // The old indexes are gone by now. With queries off, or for a Block process, it stays at that
    // and none are written.
    if (status != 0 || GcIsBlock() || r[kGcQueriesAt] == 0) return status;
    for (const ContainerIndex& index : GcState().list.indexes) {
        uint8_t record[kGcRecordBytes] = {};
        // The key is fetched after the previous record was added, one at a time. The index's
        // fields below carry it at offset 4 as their link.
        const int32_t key = NextRepoKey(kGcIndexTable);
        bytes::store_i32(record, 0, key);
        bytes::store_i32(record, 4, bytes::load_i32(r, kGcStructureAt));
        // The name takes bytes 8 to 25 and the process key starts at 28, so the 18 characters must
        // not be exceeded.
        std::memcpy(record + 8, index.name.data(), std::min<size_t>(index.name.size(), 18));
        bytes::store_i32(record, kGcOwnerAt, bytes::load_i32(r, 0));
        status = WriteRepoRecordLocked(repo_write::Add, kGcIndexTable, record);
        if (status != 0) return status;
        for (size_t i = 0; i < index.fields.size(); ++i) {
            uint8_t field[kGcRecordBytes] = {};
            bytes::store_i32(field, 0, NextRepoKey(kGcIndexFieldTable));
            bytes::store_i32(field, 4, key);
            // The place in the list is stored as the position, by which LoadGcIndexes sorts when
            // it reads the fields back.
            bytes::store_i32(field, 8, static_cast<int32_t>(i));
            bytes::store_i32(field, 12, index.fields[i].dataField);
            status = WriteRepoRecordLocked(repo_write::Add, kGcIndexFieldTable, field);
            if (status != 0) return status;
        }
    }
    return 0;
}

int32_t SaveGcPage() {
    // The organisation's table stays loaded over the writes and is written back after them.
    const RepoTableLock indexLock(kGcIndexTable, 0);
    if (indexLock.failed()) return repo_status::NotLoaded;
    int32_t status = WriteGcIndexes();
    // The table is written back even if an index failed, but the earlier status is the one
    // reported. The values are saved only after both steps have succeeded.
    const int32_t written = WriteRepoTableBack(kGcIndexTable);
    if (status == 0) status = written;
    return status != 0 ? status : SaveGcValues();
}

void OnGcInitDialog(HWND page) {
    auto& s = GcState();
    // When the grid was prepared before the window came up, that state is used; otherwise it is
    // prepared now. The flag is used up here, so the next opening cannot rely on an old
    // preparation.
    if (!s.prepared) PrepareGlobalContainerGrid(GetParent(page));
    s.prepared = false;
    s.page = page;
    BindPageGrid(s.grid, page, false);
    gcp::ShowItem(page, kGcRowHeight, false);
    ShowProcessKindLabels(page);
    const uint8_t* r = GcRecord();
    FillGcStructureCombo(page, bytes::load_i32(r, kGcStructureAt));
    // The limits are those of the names: 15 for an index and 27 for the table, which with "GC_"
    // gives the padded length of 30.
    SendDlgItemMessageA(page, kGcIndexName, EM_LIMITTEXT, 15, 0);
    SendDlgItemMessageA(page, kGcTableName, EM_LIMITTEXT, 27, 0);
    gcp::SetItemText(page, kGcTableName, GcTableNameText());
    // The box says the opposite of the stored byte: it is checked when queries are 0.
    gcp::SetCheck(page, kGcNoQueries, r[kGcQueriesAt] == 0);
    SetGcImageLists(page);
    // The order matters from here on: the tree fills the members, the rows and bad marks are
    // judged by them, the index tree shows the marks, and the enabling reads the finished
    // controls.
    FillGcStructureTree(page);
    LoadGcRows(true);
    LoadGcIndexes();
    MarkGcBadFields();
    FillGcIndexTree(page, 0, 0);
    UpdateGcEnabling(page);
}

void OnGcStructureChanged(HWND page) {
    auto& s = GcState();
    const int now = static_cast<int>(SendDlgItemMessageA(page, kGcStructureCombo, CB_GETCURSEL, 0, 0));
    if (now == s.previousSelection) return;
    // Indexes consist of members of the old structure, so changing it costs all of them and the
    // user is asked first. On cancel the old entry is selected again, and setting the selection by
    // message does not raise another change notice.
    if (!s.list.indexes.empty() && !GcIsBlock() && !GcAskRemoveAll(page)) {
        SendDlgItemMessageA(page, kGcStructureCombo, CB_SETCURSEL, static_cast<WPARAM>(s.previousSelection), 0);
        return;
    }
    s.previousSelection = now;
    const int32_t structure = SelectedGcStructure(page);
    // The record must have the new key before the tree is filled, because the tree reads the
    // structure from the record and not from the combo.
    bytes::store_i32(GcRecord(), kGcStructureAt, structure);
    if (structure == 0) gcp::SetCheck(page, kGcNoQueries, true);
    FillGcStructureTree(page);
    // Rows are laid out for the new members without looking up stored values.
    LoadGcRows(false);
    gcp::SetItemText(page, kGcIndexName, "");
    RemoveAllGcIndexes(page);
}

void OnGcRemove(HWND page) {
    HWND tree = GetDlgItem(page, kGcIndexTree);
    HTREEITEM item = SelectedGcTreeItem(page, kGcIndexTree);
    if (!item) return ShowGcBox(page, "You must select item to remove it");
    const LPARAM data = GcTreeItemData(tree, item);
    // Quotient and remainder of the item data tell the index and the place in it; remainder 0
    // stands for the index itself.
    ContainerIndex* index = GcIndexById(static_cast<int32_t>(data / kGcFieldItemBase));
    if (!index) return;
    const int32_t field = static_cast<int32_t>(data % kGcFieldItemBase);
    auto& list = GcState().list.indexes;
    if (field == 0) {
        // Only an index that has fields is worth a question; an empty one is removed at once.
        if (!index->fields.empty() &&
            MessageBoxA(page, "Index will be removed", nullptr, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        // `index` points into the list that is about to be rearranged, so the id is copied out for
        // the comparison.
        const int32_t id = index->id;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const ContainerIndex& i) { return i.id == id; }), list.end());
    } else if (field <= static_cast<int32_t>(index->fields.size())) {
        index->fields.erase(index->fields.begin() + (field - 1));
    }
    FillGcIndexTree(page, 0, 0);
}

void OnGcAddIndex(HWND page) {
    const std::string typed = gcp::ItemText(page, kGcIndexName, 15);
    char work[256] = {};
    if (CheckEng(typed.c_str(), kGcEnglishMode, work) != 0) {
        SetFocus(GetDlgItem(page, kGcIndexName));
        return;
    }
    std::string shown;
    const std::string answer = AddContainerIndex(GcState().list, typed, &shown);
    // After success the field is emptied for the next name. After a refusal it shows the name in
    // the trimmed capitals that were compared, so the user sees what clashed.
    gcp::SetItemText(page, kGcIndexName, shown);
    if (!answer.empty()) return ShowGcBox(page, answer);
    // The new index is selected, so a member double-clicked next goes straight into it.
    FillGcIndexTree(page, GcState().list.indexes.back().id, 0);
}

void OnGcDoubleClick(HWND page) {
    HWND tree = GetDlgItem(page, kGcStructureTree);
    HTREEITEM item = SelectedGcTreeItem(page, kGcStructureTree);
    const int32_t dataField = item ? static_cast<int32_t>(GcTreeItemData(tree, item)) : 0;
    ShowGcBox(page, AddMemberToSelectedContainerIndex(page, dataField));
}

bool OnGcCommand(HWND page, int id, int code) {
    // Clicks refresh the enabling before they are handled, and handlers that change something
    // refresh it again afterwards.
    if (code == BN_CLICKED) UpdateGcEnabling(page);
    switch (id) {
    case 1:
    case 2:
    case 407: SendMessageA(GetParent(page), WM_COMMAND, static_cast<WPARAM>(id), 0); return true;
    case 141:
    case kGcDeleteRow: {
        const int32_t row = PageGridCurrentRow(GcState().grid);
        // Each member of the structure keeps its row, even without a value, so only bad rows can
        // be deleted. The grid does the deletion itself.
        if (row >= 0 && row < GcRowCount() && GcRowBad(row)) ForwardToPageGrid(page, GcState().grid, kGcDeleteRow);
        else ShowErrorBox(page, "Deletion only permitted for bad rows", 0, MB_OK | MB_ICONEXCLAMATION);
        return true;
    }
    case kGcStructureCombo:
        if (code == CBN_SELCHANGE) OnGcStructureChanged(page);
        UpdateGcEnabling(page);
        return true;
    case kGcRemove: OnGcRemove(page); return true;
    case kGcTableName:
    case kGcIndexName:
        if (code == EN_MAXTEXT) MessageBoxA(page, "Text limit exceeded, Name truncated", nullptr, MB_OK);
        return true;
    case kGcNoQueries:
        if (code != BN_CLICKED) return true;
        // The box has already switched itself when this arrives, so a cancelled question has to
        // uncheck it again.
        if (gcp::IsChecked(page, kGcNoQueries) && !GcState().list.indexes.empty() && !GcAskRemoveAll(page)) {
            gcp::SetCheck(page, kGcNoQueries, false);
            UpdateGcEnabling(page);
            return true;
        }
        gcp::SetItemText(page, kGcIndexName, "");
        RemoveAllGcIndexes(page);
        UpdateGcEnabling(page);
        return true;
    case kGcFieldsButton:
        OpenProcessPageSheet(page, kGcFieldsButton);
        // The sheet lets the user change data fields, so names, types and membership are read anew
        // once it closes.
        RefreshGcPage(page);
        return true;
    case kGcAddIndex: OnGcAddIndex(page); UpdateGcEnabling(page); return true;
    default: return false;
    }
}

void OnGcActivated(HWND page) {
    RefreshGcPage(page);
    // The process kind may have become Block since the tab was last shown. Everything belonging to
    // a container is then emptied, both in the controls and in the table name of the record.
    if (!GcIsBlock()) return;
    gcp::SetItemText(page, kGcTableName, "");
    gcp::SetItemText(page, kGcIndexName, "");
    gcp::SetCheck(page, kGcNoQueries, true);
    RemoveAllGcIndexes(page);
    LoadGcRows(false);
    ClearGcTableName();
    UpdateGcEnabling(page);
}

void PaintGcPage(HWND page) {
    static const int32_t kFramed[] = {kGcProcessName};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The drawing stands between BeginPaint and EndPaint, which also mark the window as painted;
    // without them the paint message would come again and again.
    DrawDialogControlFrames(dc, page, kFramed, 0, 0, 0);
    EndPaint(page, &ps);
}

#define GC_ITEM(id_, kind_, caption_, style_, x_, y_, cx_, cy_) \
    {.id = id_, .kind = kind_, .caption = caption_, .style = style_, .x = x_, .y = y_, .cx = cx_, .cy = cy_}

const DialogItem kGcItems[] = {
    GC_ITEM(kGcKindCaption, "Static", "", 0, 6, 4, 120, 10),
    GC_ITEM(kGcProcessName, "Static", "", 0, 130, 4, 240, 10),
    GC_ITEM(IDC_STATIC, "Static", "Data Structure", 0, 6, 20, 60, 10),
    GC_ITEM(kGcStructureCombo, "ComboBox", "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 70, 18, 150, 100),
    GC_ITEM(kGcNoQueries, "Button", "No Queries", BS_AUTOCHECKBOX, 230, 18, 80, 12),
    GC_ITEM(IDC_STATIC, "Static", "Table Name  GC_", 0, 6, 36, 60, 10),
    GC_ITEM(kGcTableName, "Edit", "", ES_AUTOHSCROLL, 70, 34, 150, 12),
    GC_ITEM(kGcStructureTree, "SysTreeView32", "", TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER, 6, 52, 160, 84),
    GC_ITEM(IDC_STATIC, "Static", "Index  GC_", 0, 172, 54, 40, 10),
    GC_ITEM(kGcIndexName, "Edit", "", ES_AUTOHSCROLL, 172, 66, 40, 12),
    GC_ITEM(kGcAddIndex, "Button", ">&>", BS_PUSHBUTTON, 172, 82, 40, 14),
    GC_ITEM(kGcRemove, "Button", "&Remove", BS_PUSHBUTTON, 172, 100, 40, 14),
    GC_ITEM(kGcIndexTree, "SysTreeView32", "", TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER, 218, 52, 156, 84),
    {.id = kGcRowHeight, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 4, .cx = 20, .cy = 12, .hidden = true},
    GC_ITEM(kGcGrid, "FormClass", "", WS_BORDER, 6, 140, 368, 62),
    GC_ITEM(kGcDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 6, 206, 50, 14),
    GC_ITEM(kGcFieldsButton, "Button", "Fiel&ds", BS_PUSHBUTTON, 62, 206, 50, 14),
    GC_ITEM(407, "Button", "&OK", BS_PUSHBUTTON, 268, 206, 50, 14),
    GC_ITEM(IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 324, 206, 50, 14),
};

#undef GC_ITEM

}  // namespace

// The live list of the open tab, not a copy. It is emptied when the page closes or is prepared
// anew, so callers should not keep references to its elements.
ContainerIndexList& GlobalContainerIndexes() { return GcState().list; }

std::string AddMemberToSelectedContainerIndex(HWND page, int32_t dataField) {
    auto& s = GcState();
    if (dataField == 0) return container_index_text::kSelectField;
    HWND tree = GetDlgItem(page, kGcIndexTree);
    HTREEITEM item = SelectedGcTreeItem(page, kGcIndexTree);
    // The division gives the index's id whether the index itself or one of its fields is selected,
    // so either serves as the target.
    ContainerIndex* index = item ? GcIndexById(static_cast<int32_t>(GcTreeItemData(tree, item) / kGcFieldItemBase)) : nullptr;
    if (!index) return container_index_text::kSelectIndex;
    ContainerIndexField field;
    field.dataField = dataField;
    for (const ContainerMember& m : s.members) {
        if (m.dataField == dataField) {
            field.name = m.name;
            field.type = m.type;
        }
    }
    // The limits and the duplicate test are left to AddContainerIndexField, whose message is
    // passed on with the tree untouched.
    const std::string answer = AddContainerIndexField(*index, field);
    if (!answer.empty()) return answer;
    int32_t position = 0;
    // The field was sorted in by name, so its place is looked up: adding C to an index with B and
    // D gives position 2, and that item is selected.
    for (size_t i = 0; i < index->fields.size(); ++i)
        if (index->fields[i].dataField == dataField) position = static_cast<int32_t>(i) + 1;
    FillGcIndexTree(page, index->id, position);
    return "";
}

INT_PTR GlobalContainerDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    namespace opm = object_page_message;
    switch (message) {
    case WM_INITDIALOG: OnGcInitDialog(page); return TRUE;
    case WM_PAINT: PaintGcPage(page); return TRUE;
    case WM_COMMAND: return OnGcCommand(page, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == static_cast<UINT_PTR>(kGcStructureTree) && header->code == NM_DBLCLK) {
            OnGcDoubleClick(page);
            UpdateGcEnabling(page);
        }
        return FALSE;
    }
    case opm::PageValidate: {
        // An open cell editor is ended first, so that its text is in the row before the rows are
        // checked. If the grid refuses the text, the page fails without further checks.
        if (!EndPageGridEdit(GcState().grid)) {
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        const int32_t failed = ValidateGcPage(page);
        // The page is refused for any error, but the message is left out for the one that has
        // already been reported.
        if (failed != 0 && failed != kGcAlreadyReported) ShowCatalogError(GetParent(page), failed, 0);
        AnswerPageHost(lParam, failed != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const uint8_t* r = GcRecord();
        const std::string name(reinterpret_cast<const char*>(r + kGcTableNameAt),
                               strnlen(reinterpret_cast<const char*>(r + kGcTableNameAt), kGcTableNameBytes));
        // The name is tested again on saving, because another process may have taken it since this
        // page was validated.
        if (!GcIsBlock() && GcTableNameUsedElsewhere(name)) {
            ShowCatalogError(GetParent(page), kGcNameUsed, 0);
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        const int32_t status = SaveGcPage();
        if (status != 0) ShowCatalogError(GetParent(page), 0, status);
        else SetViewChangesPending(true);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        // The grid and the image lists are released while the state still holds them. Replacing
        // the state first would free the rows under the grid and lose the image handles.
        ReleasePageGrid(GcState().grid);
        FreeGcImageLists(page);
        GcState() = GlobalContainerPageState{};
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageActivated: OnGcActivated(page); AnswerPageHost(lParam, 0); return TRUE;
    case 1579: AnswerPageHost(lParam, 0); return TRUE;
    default: return FALSE;
    }
}

int32_t PrepareGlobalContainerGrid(HWND) {
    auto& s = GcState();
    try {
        // The new state allocates 200 * 272 = 54400 bytes of rows, which is what may fail and is
        // answered with 1.
        s = GlobalContainerPageState{};
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // The columns are defined after the assignment because the grid must point to the new buffer.
    // Only then is the state marked as prepared for OnGcInitDialog.
    DefineGcColumns();
    s.prepared = true;
    return 0;
}

void RegisterGlobalContainerPage(HINSTANCE instance) {
    // The pictures are registered with the page's template, so they can be loaded by number when
    // the tab opens. The preparing function is handed over with the page procedure.
    RegisterGcPictures(instance);
    RegisterObjectPageTemplate(instance, "TABPATGC", kGcItems, std::size(kGcItems), 0);
    RegisterObjectPage("TABPATGC", GlobalContainerDlgProc, PrepareGlobalContainerGrid);
}
