// The task pages of the process data dialog: the elapsed and working durations of every task with
// their units and role, and the five classification codes of every task-values record.
#include "app/calc/process_calculation.h"
#include "app/calc/processdata/process_data_pages.h"

#include "app/base/message_boxes.h"
#include "app/base/typed_value_operations.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/record_getters.h"
#include "app/orgdialogs/org_sheets.h"
#include "app/printing/printing_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "app/diagram/model/design_rows.h"
#include "platform/formgrid/formgrid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

namespace tdc = process_edit_control;

// The one shared set of role writers: SetProcessDataRoleWriters fills it and SaveDurationRow calls
// through it. As a local static it is built at the first call, so it does not depend on the
// start-up order of other globals.
ProcessDataRoleWriters& RoleWriters() {
    static ProcessDataRoleWriters writers;
    return writers;
}

// Cuts a fixed-width field at its first zero byte, or keeps the full width when it has none, then
// drops trailing blanks: a four-byte field holding "AB" and two blanks gives "AB". The caller must
// make sure that offset + length lies within the record.
std::string TdStoredText(const uint8_t* record, size_t offset, size_t length) {
    std::string text(reinterpret_cast<const char*>(record + offset), length);
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The buffer starts zeroed, so an id without a string gives an empty text. Strings longer than 63
// characters are cut.
std::string TdString(UINT id) {
    char text[64] = {};
    LoadStringA(GetModuleHandleA(nullptr), id, text, static_cast<int>(sizeof text));
    return text;
}

// Units 0 to 4 map to strings 539 to 543 and other values to an empty text. The page reads the
// cell text back with UnitFromName, so these strings must match that function's words in the same
// order.
std::string UnitName(int32_t unit) { return unit >= 0 && unit <= 4 ? TdString(static_cast<UINT>(539 + unit)) : ""; }

void ShowPageError(HWND page, const char* text) { MessageBoxA(page, text, "Brevalto Error", MB_OK | MB_ICONERROR); }

// ---- Task durations ----

class CTaskDurationPage : public CGridPage {
public:
    // The methods address columns by their 1-based position in this list: 4 and 6 hold the
    // durations, 5 and 7 their units, 8 the role name, 9 the role key and 10 the element key.
    // Validating and saving find the record through column 10, so a moved column has to be
    // followed in each of these methods.
    CTaskDurationPage()
        : CGridPage(134,
                    {{"Name", 5120}, {"Abbreviation", 256 * 14}, {"RN", 256 * 6}, {"El-D", 256 * 6}, {"El-D Unit", 256 * 11},
                     {"Wk-D", 256 * 6}, {"Wk-D Unit", 0}, {"Roles", 0}, {"Roles ID", 0}, {"Activity Key", 0}},
                    8) {}

protected:
    int32_t FontSizeDivisor() const override { return 15; }

    // LoadTaskDurations
    void LoadRows() override {
        // The records are copied out first, so the role lookups in table 3 start after the walk of
        // table 15 has ended and nothing points into the walk's own memory.
        std::vector<std::vector<uint8_t>> tasks;
        WalkTableInIndexOrder(15, 3, [&](const uint8_t* e) {
            // Byte 350 is the element kind; elements of other kinds get no row.
            if (e[350] == 1) tasks.emplace_back(e, e + 667);
        });
        int32_t row = 0;
        for (const auto& e : tasks) {
            ++row;
            SetCellText(row, 1, TdStoredText(e.data(), 12, 235));
            SetCellText(row, 2, TdStoredText(e.data(), 277, 8));
            SetCellText(row, 3, TdStoredText(e.data(), 248, 2));
            SetCellText(row, 4, FormatCellNumber(bytes::load_f32(e.data(), 263)));
            // The unit is the single byte after the four-byte float at 263, and the working
            // duration has the same layout at 360 and 364. A unit byte above 4 shows as an empty
            // cell.
            SetCellText(row, 5, UnitName(e[267]));
            SetCellText(row, 6, FormatCellNumber(bytes::load_f32(e.data(), 360)));
            SetCellText(row, 7, UnitName(e[364]));
            ReadRoleForRow(row, bytes::load_i32(e.data(), 255));
            SetCellText(row, 10, std::to_string(bytes::load_i32(e.data(), 4)));
        }
        SetRowCount(row);
    }

    // Fills the role name and key, and leaves both cells untouched when the table cannot be
    // entered, the key is not positive or the record is missing or too short. An untouched key
    // cell without text reads back as 0, no role. Once the table was entered, the code it returned
    // has to go back to LeaveRepoTable.
    void ReadRoleForRow(int32_t row, int32_t roleKey) {
        const int32_t code = EnterRepoTable(3, 0);
        if (code == repo_table_use::Failed) return;
        std::vector<uint8_t> role;
        if (roleKey > 0 && FindFirstRecord(3, 0, &roleKey, role) == 0 && role.size() > 40) {
            SetCellText(row, 8, TdStoredText(role.data(), 4, 35));
            SetCellText(row, 9, std::to_string(roleKey));
        }
        LeaveRepoTable(3, 0, code);
    }

    bool IsNumericColumn(int32_t column) const override { return column == 4 || column == 6; }
    const char* EditLabel(int32_t) const override { return "Duration :"; }

    // Refuses a number by returning before the cell is changed, so the former text stays. The
    // upper limit looks at the whole part: 100.5 is accepted, 101 and -0.5 are not. Text that does
    // not start with a number is stored as typed.
    void OnTyped(int32_t row, int32_t column, const std::string& text) override {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end != text.c_str() && (std::trunc(value) > 100 || value < 0)) return;
        SetCellText(row, column, text);
    }

    bool PrepareCombo(int32_t row, int32_t column) override {
        HWND combo = ::GetDlgItem(m_hWnd, tdc::Combo);
        // OnComboPicked stores the picked text and not its position, so the order of the units
        // within the list has no effect on what is saved.
        if (column == 5 || column == 7) {
            for (int unit = 0; unit <= 4; ++unit)
                SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(UnitName(unit).c_str()));
            ShowCombo("Duration Unit :");
            SelectComboText(CellText(row, column));
            return true;
        }
        if (column != 8) return false;
        // The entry for no role carries -1 as its item data. Picking it puts -1 into column 9,
        // which SaveDurationRow raises to 0.
        const LRESULT empty = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
        SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(empty), static_cast<LPARAM>(-1));
        WalkTableInIndexOrder(3, 1, [&](const uint8_t* r) {
            // Records of table 3 whose byte 40 is not 2 are not offered as roles, though
            // ReadRoleForRow still shows one that a task already holds.
            if (r[40] != 2) return;
            const std::string name = TdStoredText(r, 4, 35);
            // The key is attached at the index the combo reports, because a sorting combo may
            // insert the text somewhere other than at the end.
            const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(bytes::load_i32(r, 0)));
        });
        ShowCombo("Roles :");
        SelectComboText(CellText(row, column));
        return true;
    }

    void OnComboPicked(int32_t row, int32_t column, int at) override {
        // CB_GETLBTEXT takes no buffer size. The entries fit because role names have at most 35
        // characters and unit names at most 63.
        char text[64] = {};
        SendDlgItemMessageA(m_hWnd, tdc::Combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        // The name alone does not identify a role, so its key goes into column 9, the cell that
        // the save reads.
        if (column == 8) {
            const auto key = static_cast<int32_t>(SendDlgItemMessageA(m_hWnd, tdc::Combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
            SetCellText(row, 9, std::to_string(key));
        }
        SetCellText(row, column, text);
    }

    // ValidateTaskDurations
    int32_t Validate(bool) override {
        // Stops at the first bad row, puts the cursor on the offending cell, shows the reason and
        // returns 1; 0 means that the rows passed. Nothing is written here.
        for (int32_t row = 1; row <= RowCount(); ++row) {
            const int32_t key = static_cast<int32_t>(std::strtol(CellText(row, 10).c_str(), nullptr, 10));
            // An empty or unreadable key cell gives 0. SaveDurationRow passes over such rows too,
            // so they need no check.
            if (key == 0) continue;
            if (CellText(row, 4).size() > 15) {
                GridSetActiveCell(Grid(), row, 4);
                ShowPageError(m_hWnd, "Too large Elapsed Duration ");
                return 1;
            }
            // A unit that names none would be stored as no unit at all.
            for (int32_t column : {5, 7}) {
                if (UnitFromName(CellText(row, column).c_str()) < 0) {
                    GridSetActiveCell(Grid(), row, column);
                    ShowPageError(m_hWnd, "Unknown Duration Unit");
                    return 1;
                }
            }
            double elapsed = 0, working = 0;
            CellNumber(row, 4, &elapsed);
            CellNumber(row, 6, &working);
            // Typing refuses them; a cell filled otherwise is refused here.
            if (elapsed < 0 || working < 0) {
                GridSetActiveCell(Grid(), row, elapsed < 0 ? 4 : 6);
                ShowPageError(m_hWnd, "Duration Below Zero");
                return 1;
            }
            std::vector<uint8_t> element;
            int32_t calendar = 0;
            {
                // The calendar comes from the stored element and stays 0 when the table or the
                // record cannot be had. The block gives the lock back before the durations are
                // compared.
                RepoTableLock lock(15, 1);
                if (!lock.failed() && FindFirstRecord(15, 1, &key, element) == 0) calendar = bytes::load_i32(element.data(), 268);
            }
            // A duration is laid out as a float at 0, the unit byte at 4 and the calendar key at
            // 5. The two values may have different units, so comparing the bare numbers would put
            // 1 week below 3 days; the subtraction works on number, unit and calendar together.
            uint8_t left[kDurationBytes] = {}, right[kDurationBytes] = {}, difference[kDurationBytes] = {};
            bytes::store_f32(left, 0, static_cast<float>(elapsed));
            left[4] = static_cast<uint8_t>(UnitFromName(CellText(row, 5).c_str()));
            bytes::store_i32(left, 5, calendar);
            bytes::store_f32(right, 0, static_cast<float>(working));
            right[4] = static_cast<uint8_t>(UnitFromName(CellText(row, 7).c_str()));
            bytes::store_i32(right, 5, calendar);
            OperateDurationDuration(typed_operator::Subtract, left, right, difference);
            // Equal durations give a difference of 0 and pass.
            if (bytes::load_f32(difference, 0) < 0) {
                GridSetActiveCell(Grid(), row, 4);
                ShowPageError(m_hWnd, "Elapsed Duration Is Less Than The Working Duration");
                return 1;
            }
        }
        return 0;
    }

    int32_t Save() override { return SaveTaskDurations(); }

    // Stores each row's durations and role into its task element and the working duration into
    // the element's role assignments; a failed write is reported and ends the save.
    int32_t SaveTaskDurations() {
        // The lock on field 1 of table 21 is a condition for saving. The one on field 0 is not:
        // without it the save goes on, and it is released only when it was obtained. Releases run
        // in the reverse order of the locks.
        const int32_t first = LockRepoTable(21, 1);
        if (first == repo_lock::Failed) {
            ShowCatalogError(m_hWnd, 0, repo_status::NotLoaded);
            return 1;
        }
        const int32_t second = LockRepoTable(21, 0);
        int32_t status = 0;
        {
            RepoTableLock elements(15, 1);
            // The first status other than 0 ends the loop. Rows before the failing one have been
            // written by then and stay written.
            for (int32_t row = 1; row <= RowCount() && status == 0; ++row) status = SaveDurationRow(row);
        }
        if (second != repo_lock::Failed) ReleaseRepoTable(second, 21, 0);
        ReleaseRepoTable(first, 21, 1);
        if (status != 0) {
            ShowCatalogError(m_hWnd, 0, status);
            return 1;
        }
        return 0;
    }

    // Returns 0 both for a stored row and for one passed over, which is a row without a key,
    // without a stored element or with a role the diagram check refuses. Another value is the
    // status of a failed write.
    int32_t SaveDurationRow(int32_t row) {
        const int32_t key = static_cast<int32_t>(std::strtol(CellText(row, 10).c_str(), nullptr, 10));
        std::vector<uint8_t> e;
        if (key == 0 || FindFirstRecord(15, 1, &key, e) != 0) return 0;
        double value = 0;
        CellNumber(row, 4, &value);
        bytes::store_f32(e.data(), 263, static_cast<float>(value));
        // UnitFromName gives -1 for an unknown word, which would become 255 as a byte; raising it
        // to 0 first keeps the stored unit within 0 to 4.
        e[267] = static_cast<uint8_t>(std::max(0, UnitFromName(CellText(row, 5).c_str())));
        CellNumber(row, 6, &value);
        const float working = static_cast<float>(value);
        bytes::store_f32(e.data(), 360, working);
        e[364] = static_cast<uint8_t>(std::max(0, UnitFromName(CellText(row, 7).c_str())));
        // The empty entry stands for no role, which the element model keeps as 0.
        const int32_t role = std::max(0, static_cast<int32_t>(std::strtol(CellText(row, 9).c_str(), nullptr, 10)));
        // The index is 0 when the element has no shape in the diagram at hand, and the consistency
        // check is then left out.
        const int32_t shape = FindDiagramShapeIndex(key);
        if (shape > 0) {
            // The record handed to the check carries real values only in its key and role; the
            // other bytes are filled with 0xFF.
            std::vector<uint8_t> values(667, 0xFF);
            bytes::store_i32(values.data(), 4, key);
            bytes::store_i32(values.data(), 255, role);
            if (CheckRowConsistency(shape, values.data()) == -1) return 0;
        }
        const ProcessDataRoleWriters& w = RoleWriters();
        // This writer receives the record with the new durations but still the old role at 255.
        // The new role is put in after it succeeds, so a refusal leaves the stored element as it
        // was.
        int32_t status = w.setElementRole ? w.setElementRole(e.data(), role) : repo_status::NotLoaded;
        if (status != 0) return status;
        bytes::store_i32(e.data(), 255, role);
        if ((status = WriteRepoRecord(repo_write::Update, 15, e.data())) != 0) return status;
        // The assignments are updated last, once the element record itself has been written.
        return w.updateRoleAssignments ? w.updateRoleAssignments(key, working, e[364]) : repo_status::NotLoaded;
    }
};

// ---- Classifications ----

struct ClassificationItem {
    // Looked up in table 15 by elementKey; stays empty when no element is found.
    std::string name;
    int32_t elementKey = 0;
    // The key by which Save reads the record again.
    int32_t recordKey = 0;
    int32_t taskKey = 0;
    // Code c comes from byte 16 + 4 * c of the record and is shown in column c + 2.
    int32_t codes[5] = {};
    int32_t level = 0;
    // The 1-based grid row, given after the final sort; ItemOfRow searches by it.
    int32_t row = 0;
};

// What the page holds of tables 18 and 6 while it lives; each lock is given back as it was taken,
// so a table the page did not load stays open.
struct ClassificationLocks {
    // The index is the field that was locked, and Failed marks a lock that is not held.
    int32_t worksteps[3] = {repo_lock::Failed, repo_lock::Failed, repo_lock::Failed};
    // Index 0 belongs to field 1 of table 6 and index 1 to field 0, the order in which they are
    // taken.
    int32_t codeLists[2] = {repo_lock::Failed, repo_lock::Failed};
};

// Tries both locks even when the first fails, so a false result can leave one held.
// ReleaseCodeLists sorts that out, since it gives back just those that were obtained.
bool LockCodeLists(ClassificationLocks& locks) {
    locks.codeLists[0] = LockRepoTable(6, 1);
    locks.codeLists[1] = LockRepoTable(6, 0);
    return locks.codeLists[0] != repo_lock::Failed && locks.codeLists[1] != repo_lock::Failed;
}

// Marks both entries as Failed after the release, so a second call does nothing. Close and the
// destructor rely on this.
void ReleaseCodeLists(ClassificationLocks& locks) {
    if (locks.codeLists[1] != repo_lock::Failed) ReleaseRepoTable(locks.codeLists[1], 6, 0);
    if (locks.codeLists[0] != repo_lock::Failed) ReleaseRepoTable(locks.codeLists[0], 6, 1);
    locks.codeLists[0] = locks.codeLists[1] = repo_lock::Failed;
}

void ReleaseClassificationData(ClassificationLocks& locks) {
    for (int32_t field = 2; field >= 0; --field) {
        if (locks.worksteps[field] != repo_lock::Failed) ReleaseRepoTable(locks.worksteps[field], 18, field);
        locks.worksteps[field] = repo_lock::Failed;
    }
    ReleaseCodeLists(locks);
}

// OpenClassificationTables: false when a table cannot be made ready (what was taken is given back).
bool OpenClassificationTables(ClassificationLocks& locks) {
    for (int32_t field = 0; field <= 2; ++field) {
        // The entries start as Failed, so the release gives back exactly what was taken: if field
        // 2 cannot be locked, fields 1 and 0 are released.
        if ((locks.worksteps[field] = LockRepoTable(18, field)) == repo_lock::Failed) {
            ReleaseClassificationData(locks);
            return false;
        }
    }
    if (!LockCodeLists(locks)) {
        ReleaseClassificationData(locks);
        return false;
    }
    return true;
}

// The page takes over the locks passed to its constructor. The struct has no destructor of its
// own, so the caller's copy can go away without releasing them, and the page gives them back in
// Close or at the latest when it is destroyed.
class CClassificationPage : public CGridPage {
public:
    explicit CClassificationPage(const ClassificationLocks& locks)
        : CGridPage(140,
                    {{"", 5120}, {"VA", 256 * 4}, {"QC", 256 * 4}, {"W", 256 * 3}, {"Class. 4", 256 * 18},
                     {"Class. 5", 256 * 18}, {"TASK_ID_COL", 0}, {"", 0}},
                    6),
          locks_(locks) {
        items_.reserve(200);
    }
    ~CClassificationPage() override { ReleaseClassificationData(locks_); }

protected:
    bool DoublesHeadingHeight() const override { return false; }

    BOOL OnInitDialog() override {
        const BOOL focus = CGridPage::OnInitDialog();
        // Columns 1 and 8 have empty titles in the constructor. Their headings come from string
        // resources and can be set once the base class has prepared the dialog.
        GridSetColHeading(Grid(), 1, TdString(1988).c_str());
        GridSetColHeading(Grid(), 8, TdString(987).c_str());
        return focus;
    }

    // LoadClassifications
    void LoadRows() override {
        items_.clear();
        std::vector<std::vector<uint8_t>> records;
        CopyRecordsInIndexOrder(18, 1, records);
        // Handles one run of records with the same element key at a time. This needs the walk over
        // field 1 to bring the records of an element side by side.
        for (size_t start = 0; start < records.size();) {
            size_t end = start;
            const int32_t element = bytes::load_i32(records[start].data(), 4);
            while (end < records.size() && bytes::load_i32(records[end].data(), 4) == element) ++end;
            std::vector<ClassificationItem> group;
            for (size_t i = start; i < end; ++i) {
                const uint8_t* r = records[i].data();
                ClassificationItem item;
                item.recordKey = bytes::load_i32(r, 0);
                item.elementKey = element;
                item.taskKey = bytes::load_i32(r, 8);
                for (int c = 0; c < 5; ++c) item.codes[c] = bytes::load_i32(r, 16 + 4 * c);
                item.level = bytes::load_i32(r, 36);
                group.push_back(item);
            }
            // Sorts the records of one element by level. The later sort by name is stable too, so
            // this order survives it.
            std::stable_sort(group.begin(), group.end(),
                             [](const ClassificationItem& a, const ClassificationItem& b) { return a.level < b.level; });
            items_.insert(items_.end(), group.begin(), group.end());
            start = end;
        }
        {
            RepoTableLock elements(15, 1);
            for (ClassificationItem& item : items_) {
                std::vector<uint8_t> e;
                if (!elements.failed() && FindFirstRecord(15, 1, &item.elementKey, e) == 0) item.name = TdStoredText(e.data(), 12, 235);
            }
        }
        // Compares the first 20 bytes of the names. Elements whose names agree that far count as
        // equal and keep the order of the walk, with the levels of each still together.
        std::stable_sort(items_.begin(), items_.end(), [](const ClassificationItem& a, const ClassificationItem& b) {
            return a.name.substr(0, 20) < b.name.substr(0, 20);
        });
        for (size_t i = 0; i < items_.size(); ++i) {
            ClassificationItem& item = items_[i];
            item.row = static_cast<int32_t>(i + 1);
            SetCellText(item.row, 1, item.name);
            SetCellText(item.row, 7, std::to_string(item.elementKey));
            char task[236] = {};
            GetTaskName(item.taskKey, task);
            SetCellText(item.row, 8, std::to_string(item.level) + " - " + TdStoredText(reinterpret_cast<const uint8_t*>(task), 0, 235));
            for (int c = 0; c < 5; ++c) {
                char name[36] = {};
                std::string text = GetTable6NameByCode(2, item.codes[c], name) == 1 ? TdStoredText(reinterpret_cast<const uint8_t*>(name), 0, 35) : "";
                // The first three codes go into the narrow columns 2 to 4 in short form, the last
                // two into columns 5 and 6 with their full names. A code without an entry in the
                // list leaves the cell blank.
                SetCellText(item.row, c + 2, c < 3 ? AbbreviateClassificationName(text) : text);
            }
        }
        SetRowCount(static_cast<int32_t>(items_.size()));
    }

    // The pointer leads into items_ and is good until LoadRows fills the list again; a row without
    // an item gives null.
    ClassificationItem* ItemOfRow(int32_t row) {
        for (ClassificationItem& item : items_)
            if (item.row == row) return &item;
        return nullptr;
    }

    bool PrepareCombo(int32_t row, int32_t column) override {
        if (column < 2 || column > 6 || !ItemOfRow(row)) return false;
        struct Entry {
            std::string name;
            int32_t code;
        };
        std::vector<Entry> entries;
        const uint8_t linkKey = 2;
        std::vector<std::vector<uint8_t>> codes;
        FindRecords(6, 0, &linkKey, codes);
        for (const auto& r : codes) {
            // The number at byte 41 says to which classification an entry belongs, counted from 1:
            // column 4 takes the entries with 3. The size test covers the four bytes read there.
            if (r.size() >= 45 && bytes::load_i32(r.data(), 41) == column - 1)
                entries.push_back({TdStoredText(r.data(), 5, 35), bytes::load_i32(r.data(), 1)});
        }
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        HWND combo = ::GetDlgItem(m_hWnd, tdc::Combo);
        for (const Entry& entry : entries) {
            // Shortened in the same way as in LoadRows, so that the text of the cell can be found
            // again in the list.
            const std::string text = column <= 4 ? AbbreviateClassificationName(entry.name) : entry.name;
            const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(entry.code));
        }
        // Columns 2 to 6 use strings 961 to 965. The text is kept in a member, so the pointer
        // given to ShowCombo stays good after this method returns.
        label_ = TdString(static_cast<UINT>(959 + column));
        ShowCombo(label_.c_str());
        SelectComboText(CellText(row, column));
        return true;
    }

    // Changes the grid text and the item together, because Save writes the codes held in the items
    // and does not read the cells. PrepareCombo opens a list for columns 2 to 6 only, which keeps
    // column - 2 within the five codes.
    void OnComboPicked(int32_t row, int32_t column, int at) override {
        char text[64] = {};
        SendDlgItemMessageA(m_hWnd, tdc::Combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        text[40] = '\0';
        SetCellText(row, column, text);
        if (ClassificationItem* item = ItemOfRow(row))
            item->codes[column - 2] = static_cast<int32_t>(SendDlgItemMessageA(m_hWnd, tdc::Combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    }

    // OnEditClassificationCodes
    BOOL OnPageCommand(WPARAM wParam, LPARAM) override {
        if (LOWORD(wParam) != tdc::Classification) return FALSE;
        // The page gives up its locks on table 6 while the code list dialog is open and takes them
        // again afterwards.
        ReleaseCodeLists(locks_);
        const ProcessPageSheets& sheets = InstalledProcessPageSheets();
        if (sheets.showCodeListDialog) sheets.showCodeListDialog(2, m_hWnd, 0);
        else ShowNotAvailable(m_hWnd, "The code lists");
        LockCodeLists(locks_);
        // The lists may have changed in the dialog, so the combo of the selected cell is built
        // anew.
        if (SelectedRow() > 0) {
            HideCellEditors();
            PrepareCombo(SelectedRow(), SelectedColumn());
        }
        return TRUE;
    }

    // CollapseNarrowColumns
    void OnGridEvent9() override {
        for (int32_t column = 1; column <= 8; ++column) {
            int32_t width = 0;
            // Acts on widths from 1 to 255; a column of width 0 and one of 256 or more are left as
            // they are.
            if (GridGetColWidth(Grid(), column, &width) == 0 && width >= 1 && width <= 255) GridSetColWidth(Grid(), column, column, 1, 0);
        }
    }

    // SaveClassifications
    int32_t Save() override {
        for (const ClassificationItem& item : items_) {
            std::vector<uint8_t> r;
            // Reads the record afresh and replaces just its five codes, so its other fields keep
            // their stored values. The first failure ends the save, with the earlier records
            // already written.
            int32_t status = FindFirstRecord(18, 0, &item.recordKey, r);
            if (status == 0) {
                for (int c = 0; c < 5; ++c) bytes::store_i32(r.data(), static_cast<size_t>(16 + 4 * c), item.codes[c]);
                status = WriteRepoRecord(repo_write::Update, 18, r.data());
            }
            if (status != 0) {
                ShowCatalogError(m_hWnd, 0, status);
                return 1;
            }
        }
        SetViewChangesPending(true);
        return 0;
    }

    int32_t Close() override {
        ReleaseClassificationData(locks_);
        return 0;
    }

private:
    ClassificationLocks locks_;
    std::vector<ClassificationItem> items_;
    std::string label_;
};

}  // namespace

void SetProcessDataRoleWriters(const ProcessDataRoleWriters& writers) { RoleWriters() = writers; }
bool IsProcessDataRoleWritersInstalled() { return RoleWriters().setElementRole && RoleWriters().updateRoleAssignments; }

// Accepts a beginning of a unit name in either case and returns the first that fits: "d" and
// "DAYS" give 1, "min" gives 3, "Dayss" gives -1. An empty text fits the first name and gives 0.
int32_t UnitFromName(const char* text) {
    static const char* const kUnits[] = {"Weeks", "Days", "Hours", "Minutes", "Seconds"};
    const size_t length = std::strlen(text);
    for (int32_t unit = 0; unit < 5; ++unit) {
        // A text longer than the name cannot be its beginning, and the comparison below would read
        // past the end of the name.
        if (length > std::strlen(kUnits[unit])) continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i)
            same = std::tolower(static_cast<unsigned char>(text[i])) == std::tolower(static_cast<unsigned char>(kUnits[unit][i]));
        if (same) return unit;
    }
    return -1;
}

std::string AbbreviateClassificationName(const std::string& name) {
    static const char* const kShort[] = {"RVA", "BVA", "NVA", "Q", "N", "PW", "NW", "CW"};
    for (UINT i = 0; i < 8; ++i) {
        const std::string prefix = TdString(966 + i);
        // String 966 + i belongs to the i-th short form, so a name that begins with string 969
        // becomes "Q". An empty string is passed over because it would fit any name. A name that
        // fits none is returned unchanged.
        if (!prefix.empty() && name.compare(0, prefix.size(), prefix) == 0) return kShort[i];
    }
    return name;
}

int32_t FindDiagramShapeIndex(int32_t key) {
    // The shape record holds its key in 16 bits. Without the upper limit key 65537 would be cut to
    // 1 and find the shape of another element. 0 means not found.
    if (key <= 0 || key > 0xFFFF) return 0;
    ElementArray array;
    if (!array.ok()) return 0;
    // The shapes lie behind the connectors in the array, so the search starts after the last
    // connector.
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i)
        if (bytes::load_u16(array.at(i), 31) == static_cast<uint16_t>(key)) return i;
    return 0;
}

CGridPage* NewTaskDurationPage() { return new CTaskDurationPage; }

CGridPage* NewClassificationPage(HWND dialog, bool* opened) {
    ClassificationLocks locks;
    *opened = OpenClassificationTables(locks);
    // The tables are locked before a page exists. On failure the user has been told, *opened is
    // false and there is no page to destroy.
    if (!*opened) {
        ShowCatalogError(dialog, 0, repo_status::NotLoaded);
        return nullptr;
    }
    return new CClassificationPage(locks);
}
