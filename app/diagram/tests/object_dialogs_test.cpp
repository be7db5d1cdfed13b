// The Find/Replace and Insert Objects dialogs on a diagram of the current process, with the
// repository's record writers behind them: searches by name, duration ranges across units and
// attribute keys, stepping through the hits, replacements refused by the writer, and new shapes
// placed on the grid in L-shaped bands and bound to their objects.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "app/diagram/object_dialogs.h"
#include "app/repository/record_writers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace er = records::element_record;

// A calendar of 8-hour days and 40-hour weeks (key 7), so that 2 Days are 16 Hours and 1 Weeks 5 Days.
std::vector<uint8_t> EightHourCalendar() {
    namespace ct = records::calendar_table;
    records::RecordBuffer c(ct::size);
    c.set(ct::key, 7);
    c.set(ct::name, "Office");
    c.set(ct::day_working_time, ct::packed_time(8, 0));
    c.set(ct::week_working_time, ct::packed_time(40, 0));
    return std::vector<uint8_t>(c.data(), c.data() + ct::size.bytes);
}

// The table is locked before the search and released with the code the lock returned, so the key
// and mode given to all three calls must match. The vector starts empty, and callers test it for
// emptiness to tell that no record came back.
std::vector<uint8_t> ReadElementRecord(int32_t key) {
    std::vector<uint8_t> r;
    const int32_t code = LockRepoTable(15, 1);
    FindFirstRecord(15, 1, &key, r);
    ReleaseRepoTable(code, 15, 1);
    return r;
}

// The update takes a whole record, not single fields. Callers therefore read the record first,
// change its bytes and pass the full vector back, as SetDurations does.
void WriteElementRecord(const std::vector<uint8_t>& r) {
    const int32_t code = LockRepoTable(15, 1);
    WriteRepoRecord(repo_write::Update, 15, r.data());
    ReleaseRepoTable(code, 15, 1);
}

// Element record fields as the dialog reads them: elapsed (263, 267), working (360, 364), calendar
// 268, organisation unit 251.
void SetDurations(int32_t key, float elapsed, uint8_t elapsedUnit, float working, uint8_t workingUnit, int32_t unit = 0) {
    std::vector<uint8_t> r = ReadElementRecord(key);
    // A fatal assertion leaves only this helper, not the test that called it. It stands here so
    // that no byte is stored through an empty vector.
    ASSERT_FALSE(r.empty());
    bytes::store_f32(r.data(), 263, elapsed);
    r[267] = elapsedUnit;
    bytes::store_f32(r.data(), 360, working);
    r[364] = workingUnit;
    // 7 is the key of EightHourCalendar, which SetUp stores. Every duration set here is thus
    // converted with 8-hour days and 40-hour weeks.
    bytes::store_i32(r.data(), 268, 7);
    bytes::store_i32(r.data(), 251, unit);
    WriteElementRecord(r);
}

}  // namespace

// Drives the real dialog window through messages, as a user would: open() gives the window,
// chooseText, tick and type fill in its controls, command presses buttons, and text reads back
// what is shown. The helpers change a control first and notify the dialog afterwards, so that its
// handler sees the new state.
class FindReplaceFixture : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        // The calendar has to be in the repository before any task refers to it, hence here and
        // not in the separate tests.
        ASSERT_EQ(addOrgRecord(8, EightHourCalendar()), 0);
    }
    void TearDown() override {
        // The dialog and its search state outlive a test body. They are dropped while the diagram
        // and repository of the base fixture still exist.
        ResetFindReplaceForTests();
        DiagramFixture::TearDown();
    }

    // Tasks (key n+1, element id 100+n) drawn in a row, with their names and durations.
    struct TaskSpec {
        const char* name;
        float elapsed;
        // Unit codes as the tests use them: 0 is Weeks, 1 is Days, 2 is Hours. For a choice the
        // elapsed value is a percentage and the unit has no meaning.
        uint8_t elapsedUnit;
        float working = 0;
        uint8_t workingUnit = 1;
        // Key of the organisation unit; 0 stands for none.
        int32_t unit = 0;
    };
    // The kind goes into both the element record and the shape, so that they agree: 1 draws tasks,
    // 12 draws choices.
    void drawTasks(const std::vector<TaskSpec>& tasks, uint8_t kind = 1) {
        std::vector<Shape> shapes;
        for (size_t n = 0; n < tasks.size(); ++n) {
            const int32_t key = static_cast<int32_t>(n) + 1;
            ASSERT_EQ(addElementRecord(key, kind, 0, tasks[n].name), 0);
            SetDurations(key, tasks[n].elapsed, tasks[n].elapsedUnit, tasks[n].working, tasks[n].workingUnit, tasks[n].unit);
            // Steps of 150 with shapes 68 wide leave gaps of 82, so neighbours never touch: the
            // first spans 100 to 168, the second starts at 250.
            const int32_t x = 100 + 150 * static_cast<int32_t>(n);
            // The last value is the element id, which is what the searches return. The third task
            // has record key 3 and id 102, so a hit list of {102} means that task.
            shapes.push_back({kind, x, 100, x + 68, 140, key, 100 + static_cast<int32_t>(n)});
        }
        draw({}, shapes);
    }

    HWND open() {
        OpenFindReplaceDialog(0);
        HWND d = FindReplaceDialog();
        // A fatal assertion is not possible in a function that returns a value, so a dialog that
        // fails to open is reported here and the test goes on with a null handle.
        EXPECT_NE(d, HWND{});
        return d;
    }
    static void command(HWND d, int id, int notification = 0) {
        // The message has the form a control's own notification has: id and notification code in
        // WPARAM, the control's window in LPARAM. Notification 0 is BN_CLICKED, so the default
        // presses a button.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, notification), static_cast<LPARAM>(GetDlgItem(d, id)));
    }
    static void chooseText(HWND d, int id, const char* text) {
        // Starting at -1 searches the list from its beginning. The match must cover the entire
        // entry, and "" picks a blank entry where the list has one.
        const LRESULT at = SendDlgItemMessageA(d, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        // A missing entry gives CB_ERR, which is -1. The assertion ends this helper before the
        // selection is changed, and the text says which entry was wanted.
        ASSERT_GE(at, 0) << text;
        SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        // CB_SETCURSEL sends no notification of its own, so without this line the dialog would not
        // learn of the new choice.
        command(d, id, CBN_SELCHANGE);
    }
    static void tick(HWND d, int id) {
        // CheckDlgButton only sets the state, so the click is sent separately. The box must be
        // checked by then, since this is the state a handler would read.
        CheckDlgButton(d, id, BST_CHECKED);
        command(d, id, BN_CLICKED);
    }
    static void type(HWND d, int id, const char* text) {
        SetDlgItemTextA(d, id, text);
        command(d, id, EN_CHANGE);
    }
    static std::string text(HWND d, int id) {
        char t[256] = {};
        GetDlgItemTextA(d, id, t, sizeof t);
        return t;
    }
};

TEST_F(FindReplaceFixture, ServicesAreTheRepositorysWriters) {
    // The only way used here to see the installed services is to swap in an empty set, which hands
    // back the previous one. It is put back at once, before the checks, so that no later test runs
    // with empty services.
    const ObjectDialogServices installed = SetObjectDialogServices({});
    SetObjectDialogServices(installed);
    EXPECT_EQ(installed.updateElementValues, &UpdateElementRecordValues);
    EXPECT_EQ(installed.updateTaskValues, &UpdateTable18Record);
    EXPECT_EQ(installed.updateConnectorLink, &UpdateConnectorLinkRecord);
    EXPECT_EQ(installed.updatePhiUse, &UpdatePhiUseRecord);
    EXPECT_EQ(installed.addElementForObject, &AddElementForRepoObject);
}

TEST_F(FindReplaceFixture, TaskSearch_FindsByNameAndDurationRanges) {
    // Days are 8 hours, weeks 40: 16 Hours is 2 Days, 5 Days is 1 Weeks.
    drawTasks({{"Order", 3, 1},      // 100: 3 Days
               {"Pack", 16, 2},      // 101: 16 Hours
               {"Orbit", 41, 2},     // 102: 41 Hours
               {"order", 1, 1},      // 103: 1 Days
               {"Ordinal", 5, 1},    // 104: 5 Days
               {"Ship", 1.5f, 0},    // 105: 1.5 Weeks
               {"Or", 1, 2}});       // 106: 1 Hours
    // One search per case. A null pointer leaves a criterion unticked, whereas "" is a real entry:
    // the box is ticked and the field left blank.
    struct Case {
        const char* what;
        const char* name;                  // null: name not ticked
        const char *from, *fromUnit, *to, *toUnit;  // null from: elapsed not ticked
        std::vector<int32_t> hits;
        const char* count;
    };
    // The range of 2 Days to 1 Weeks is 16 to 40 hours with both ends included. Order (24), Pack
    // (16) and Ordinal (40) are inside; Orbit (41), order (8), Ship (60) and Or (1) are outside.
    // By name this gives 100, 104, 101. In the last case the range runs from 0 to 0, which none of
    // the tasks meets.
    const Case cases[] = {
        {"no criterion finds nothing", nullptr, nullptr, nullptr, nullptr, nullptr, {}, "0"},
        {"names starting with Or, case-sensitive, in name order", "Or", nullptr, nullptr, nullptr, nullptr, {106, 102, 100, 104}, "4"},
        {"2 Days to 1 Weeks across units", nullptr, "2", "Days", "1", "Weeks", {100, 104, 101}, "3"},
        {"name and range together", "Or", "2", "Days", "1", "Weeks", {100, 104}, "2"},
        {"a chosen name finds the names it begins", "Order", nullptr, nullptr, nullptr, nullptr, {100}, "1"},
        {"an empty To counts as 0", nullptr, "0", "Days", "", "", {}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens a new dialog and resets it at the end, so that ticks and limits of one
        // case cannot narrow the next.
        HWND d = open();
        chooseText(d, 401, "Task");
        if (c.name) {
            tick(d, 407);
            chooseText(d, 408, c.name);
        }
        if (c.from) {
            tick(d, 409);
            type(d, 410, c.from);
            chooseText(d, 411, c.fromUnit);
            type(d, 412, c.to);
            chooseText(d, 413, c.toUnit);
        }
        // The vectors are compared element by element, so this checks the name order of the hits
        // as well as which ones they are.
        EXPECT_EQ(SearchFindReplaceObjects(), c.hits);
        // Control 81 shows the number of hits as text.
        EXPECT_EQ(text(d, 81), c.count);
        ResetFindReplaceForTests();
    }
}

TEST_F(FindReplaceFixture, Classifications_ListedUnderTheirStandardNamesAndSearchedInTaskValues) {
    namespace cr = records::classification_record;
    // Builds a classification of kind 2. The group decides which of the dialog's lists offers it:
    // group 1 turns up in 433, group 4 in 442.
    auto value = [](int32_t key, int32_t group, const char* name) {
        records::RecordBuffer v(cr::size);
        v.set(cr::kind, uint8_t{2});
        v.set(cr::key, key);
        v.set(cr::group, group);
        v.set(cr::name, name);
        return std::vector<uint8_t>(v.data(), v.data() + cr::size.bytes);
    };
    // The stored name has a suffix, yet the list is expected to offer plain "Real Value Added".
    // The exact search below would not match the stored spelling, so it shows that the standard
    // name replaces it.
    ASSERT_EQ(addOrgRecord(6, value(8, 1, "Real Value Added (core)")), 0);
    ASSERT_EQ(addOrgRecord(6, value(9, 1, "Other value")), 0);
    ASSERT_EQ(addOrgRecord(6, value(10, 4, "Class four")), 0);
    drawTasks({{"Order", 1, 1}, {"Pack", 1, 1}, {"Ship", 1, 1}});
    // Task values (table 18): Order has value added 8, Pack 9; Ship has none.
    namespace tv = records::element_task_values_record;
    // Only tasks 1 and 2 get a task values record. Task 3 has none, which covers a search that
    // meets a task without one.
    for (int32_t n : {1, 2}) {
        records::RecordBuffer t(tv::size);
        t.set(tv::key, n);
        // Links the values to the element record of the same number, which drawTasks numbers from
        // 1.
        t.set(tv::element, n);
        t.set(tv::classification(0), n == 1 ? 8 : 9);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 18, 1, 0, t.data()).status, 0);
    }
    HWND d = open();
    chooseText(d, 401, "Task");
    EXPECT_GE(SendDlgItemMessageA(d, 433, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Real Value Added")), 0);
    // A negative result is CB_ERR, so "less than 0" means that the entry is absent and "at least
    // 0" that it is present.
    EXPECT_LT(SendDlgItemMessageA(d, 433, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Class four")), 0);
    EXPECT_GE(SendDlgItemMessageA(d, 442, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Class four")), 0);
    // The replacement lists of Value Added, Quality Control and Workflow have no blank entry.
    EXPECT_LT(SendDlgItemMessageA(d, 434, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("")), 0);
    EXPECT_GE(SendDlgItemMessageA(d, 443, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("")), 0);
    tick(d, 432);
    chooseText(d, 433, "Real Value Added");
    // Order holds value 8, the key of the chosen entry. Pack holds 9 and Ship has no values, so
    // neither is a hit.
    EXPECT_EQ(SearchFindReplaceObjects(), (std::vector<int32_t>{100}));
}

TEST_F(FindReplaceFixture, Choices_FoundByPercentage_AndABlankPercentageReplacesNothing) {
    // The elapsed field holds the percentages 30, 50 and 70. Record 2, which the test watches,
    // belongs to the choice "No" with element id 101.
    drawTasks({{"Yes", 30, 0}, {"No", 50, 0}, {"Maybe", 70, 0}}, 12);
    const std::vector<uint8_t> before = ReadElementRecord(2);
    HWND d = open();
    chooseText(d, 401, "Choice");
    EXPECT_EQ(text(d, 501), "Percentage:");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 411))) << "a percentage has no unit";
    tick(d, 409);
    type(d, 410, "40");
    type(d, 412, "60");
    // Of 30, 50 and 70 only 50 lies between 40 and 60.
    EXPECT_EQ(SearchFindReplaceObjects(), (std::vector<int32_t>{101}));
    // Replace All runs with a hit but with no replacement filled in. A blank percentage must not
    // be taken for 0, so the record has to stay as it was and no message may appear.
    command(d, 405);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(ReadElementRecord(2), before);
    // A percentage above 100 is refused with its own message, and nothing is replaced.
    type(d, 414, "120");
    command(d, 403);
    // The refused value gives two boxes in this order: first the one about the value, then the
    // general one about the object.
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Invalid value");
    EXPECT_EQ(presenter_->boxes()[1].text, "This object can't be replaced due to some validations errors");
    EXPECT_EQ(ReadElementRecord(2), before);
}

TEST_F(FindReplaceFixture, FindNext_WrapsToTheFirstHit) {
    drawTasks({{"Or", 3, 1}, {"Orbit", 3, 1}, {"Pack", 3, 1}});
    HWND d = open();
    chooseText(d, 401, "Task");
    tick(d, 407);
    chooseText(d, 408, "Or");
    std::vector<int32_t> positions;
    // With two hits, Or and Orbit, three steps are the fewest that show the wrap: position 0,
    // position 1, then 0 again. Pack does not begin with "Or" and is never reached.
    for (int n = 0; n < 3; ++n) {
        command(d, 404);
        positions.push_back(FindReplacePosition());
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{0, 1, 0}));
    // The hit shown is Or (name order): its elapsed duration stands in "Current".
    EXPECT_EQ(text(d, 84), "3.00");
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(FindReplaceFixture, Replace_RefusedByTheWriterWarnsAndKeepsTheTask) {
    drawTasks({{"Order", 1, 1, 4, 2}});
    // The copy is taken before the dialog opens and compared as a whole at the end, so a change to
    // any byte of the record would show.
    const std::vector<uint8_t> before = ReadElementRecord(1);
    HWND d = open();
    chooseText(d, 401, "Task");
    tick(d, 407);
    chooseText(d, 408, "Order");
    command(d, 404);
    // Find Next has to come first: it runs the search and makes a hit current, and that hit is
    // what Replace works on.
    ASSERT_EQ(FindReplacePosition(), 0);
    // Working 2 Days on a task that lasts 1 Day.
    type(d, 421, "2");
    chooseText(d, 422, "Days");
    command(d, 403);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "This object can't be replaced due to some validations errors");
    EXPECT_EQ(ReadElementRecord(1), before);
}

TEST_F(FindReplaceFixture, Replace_WritesTheDurationsAndUnit) {
    drawTasks({{"Order", 1, 1, 4, 2}});
    namespace ou = records::org_unit_table;
    records::RecordBuffer sales(ou::size);
    sales.set(ou::key, 9);
    sales.set(ou::name, "Sales");
    // The unit is stored before the dialog opens, so that "Sales" is in the list when it is chosen
    // further down.
    ASSERT_EQ(addOrgRecord(2, std::vector<uint8_t>(sales.data(), sales.data() + ou::size.bytes)), 0);
    // Where the comma is the decimal mark, "2,5" is two and a half.
    SetSystemDefaultLCIDForTests(0x0407);
    HWND d = open();
    chooseText(d, 401, "Task");
    tick(d, 407);
    chooseText(d, 408, "Order");
    command(d, 404);
    type(d, 414, "2,5");
    chooseText(d, 415, "Days");
    chooseText(d, 425, "Sales");
    command(d, 403);
    // The locale stays set until it is changed again. It is put back as soon as the replacement
    // has run, because other tests type numbers with a decimal point.
    SetSystemDefaultLCIDForTests(0x0409);
    // No box is expected. Any that came up is reported with its text, which says more than a
    // failed count.
    for (const auto& box : presenter_->boxes()) ADD_FAILURE() << box.text;
    const std::vector<uint8_t> after = ReadElementRecord(1);
    EXPECT_FLOAT_EQ(bytes::load_f32(after.data(), 263), 2.5f);
    // The unit code for Days, matching the "Days" chosen in 415.
    EXPECT_EQ(after[267], 1);
    EXPECT_FLOAT_EQ(bytes::load_f32(after.data(), 360), 4.0f);  // working kept
    EXPECT_EQ(bytes::load_i32(after.data(), 251), 9);
}

// In a design flow the row that a task lies in keeps the organisation unit it assigns: a
// replacement unit other than the row's is not written, the rest of the replacement is.
TEST_F(FindReplaceFixture, Replace_InADesignFlow_KeepsTheUnitTheRowAssigns) {
    const int32_t design = newProcess("Design", 4);
    ASSERT_NE(design, 0);
    // The new process must be current before records are added and shapes drawn, so that the
    // dialog searches a design flow.
    ASSERT_EQ(SelectCurrentProcess(design), 0);
    setInt(0, 16, 40);  // cell height: the task (top 100) lies in grid row 2, the row of the Role
    namespace ou = records::org_unit_table;
    // Sales (1) is what the row assigns and Support (9) is what the replacement asks for. Both
    // must exist so that the list offers the one that is to be rejected.
    for (const auto& [key, name] : {std::pair<int32_t, const char*>{1, "Sales"}, {9, "Support"}}) {
        records::RecordBuffer unit(ou::size);
        unit.set(ou::key, key);
        unit.set(ou::name, name);
        ASSERT_EQ(addOrgRecord(2, std::vector<uint8_t>(unit.data(), unit.data() + ou::size.bytes)), 0);
    }
    records::RecordBuffer role(er::size);
    role.set(er::key, 21);
    role.set(er::kind, 14);
    role.set(er::owner_kind, 2);  // an Org.Unit row
    role.set(er::owner, 1);       // assigning Sales
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, role.data()).status, 0);
    // The Role shape spans 80 to 100 vertically. With cells 40 high its top falls in row 80 / 40 =
    // 2, and so does the task's top, 100 / 40 = 2, which puts the task under this Role.
    draw({}, {{14, 0, 80, 40, 100, 21, 90}});
    // The task starts with unit 1, the same as its row, so the final check can tell "kept" from
    // "overwritten with 9".
    drawTasks({{"Order", 1, 1, 0, 1, 1}});
    HWND d = open();
    chooseText(d, 401, "Task");
    tick(d, 407);
    chooseText(d, 408, "Order");
    command(d, 404);
    type(d, 414, "2");
    chooseText(d, 415, "Days");
    chooseText(d, 425, "Support");
    command(d, 403);
    // Keeping the row's unit is not a refusal: no message may appear, and the new duration is
    // still written.
    for (const auto& box : presenter_->boxes()) ADD_FAILURE() << box.text;
    const std::vector<uint8_t> after = ReadElementRecord(1);
    EXPECT_EQ(bytes::load_i32(after.data(), 251), 1) << "the row's unit stays";
    EXPECT_FLOAT_EQ(bytes::load_f32(after.data(), 263), 2.0f);
}

TEST_F(FindReplaceFixture, ReplaceAll_EachRefusalWarnsOnItsOwn) {
    // Working 6 Hours fits 1 Day (8 hours) but not 4 Hours.
    drawTasks({{"Or", 1, 1}, {"Orbit", 4, 2}, {"Ordinal", 2, 1}});
    HWND d = open();
    chooseText(d, 401, "Task");
    tick(d, 407);
    chooseText(d, 408, "Or");
    type(d, 421, "6");
    chooseText(d, 422, "Hours");
    // Replace All goes over the three hits. 6 hours fit into Or (8 hours) and Ordinal (16 hours)
    // but not into Orbit (4 hours), so there is one warning, and the refusal in the middle does
    // not stop the third hit from being written.
    command(d, 405);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "This object can't be replaced due to some validations errors");
    EXPECT_FLOAT_EQ(bytes::load_f32(ReadElementRecord(1).data(), 360), 6.0f);
    // The refused task keeps the working time of 0 it was drawn with.
    EXPECT_FLOAT_EQ(bytes::load_f32(ReadElementRecord(2).data(), 360), 0.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(ReadElementRecord(3).data(), 360), 6.0f);
    EXPECT_EQ(FindReplacePosition(), 0);  // the dialog shows the next hit afterwards
}

TEST_F(FindReplaceFixture, InvalidDuration_OnReplaceWarnsAndOnFindNextOnlyMovesTheFocus) {
    drawTasks({{"Order", 1, 1}});
    HWND d = open();
    chooseText(d, 401, "Task");
    tick(d, 409);
    type(d, 410, "abc");
    chooseText(d, 411, "Days");
    // The same bad limit is met twice. Find Next stays silent and finds nothing, so the position
    // remains -1, which means no current hit; Replace then reports it with the general message.
    command(d, 404);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(FindReplacePosition(), -1);
    command(d, 403);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "This object can't be replaced due to some validations errors");
}

TEST_F(FindReplaceFixture, StopsAreAllListedAndTypesFollowTheDiagramType) {
    // The shapes have record key 0, so there is no element record behind them. Stops are found
    // from the drawing alone.
    draw({}, {{11, 100, 100, 130, 130, 0, 201}, {1, 300, 100, 368, 140, 0, 202}, {11, 500, 100, 530, 130, 0, 203}});
    HWND d = open();
    EXPECT_EQ(SendDlgItemMessageA(d, 401, CB_GETCOUNT, 0, 0), 11);
    chooseText(d, 401, "Stop");
    // No criterion is ticked, and still both stops are hits. That differs from tasks, where a
    // search without a criterion finds nothing. The task 202 between them is left out.
    EXPECT_EQ(SearchFindReplaceObjects(), (std::vector<int32_t>{201, 203}));
    EXPECT_EQ(text(d, 81), "2");
}

// Process, Decision, Choice, Go To and Stop are offered in standard processes and design flows.
TEST_F(FindReplaceFixture, TypeList_HasTheFlowTypesInStandardProcessesAndDesignFlows) {
    const struct {
        uint8_t diagramType;
        LRESULT entries;
    } cases[] = {{2, 6}, {3, 11}, {4, 11}, {5, 6}};
    // The two list lengths differ by five, the number of flow types. Looking up "Go To" as well
    // makes sure that the longer list really has them and the shorter one does not.
    for (const auto& c : cases) {
        const int32_t process = newProcess("Typed", c.diagramType);
        ASSERT_NE(process, 0);
        ASSERT_EQ(SelectCurrentProcess(process), 0);
        HWND d = open();
        EXPECT_EQ(SendDlgItemMessageA(d, 401, CB_GETCOUNT, 0, 0), c.entries) << "diagram type " << int(c.diagramType);
        EXPECT_EQ(SendDlgItemMessageA(d, 401, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Go To")) >= 0,
                  c.entries == 11)
            << "diagram type " << int(c.diagramType);
        ResetFindReplaceForTests();
    }
}

TEST_F(FindReplaceFixture, ProcessSwitch_KeepsTheTypeAndRecountsTheHits) {
    drawTasks({{"Order", 3, 1}});
    HWND d = open();
    chooseText(d, 401, "Task");
    tick(d, 407);
    chooseText(d, 408, "Order");
    EXPECT_EQ(SearchFindReplaceObjects().size(), 1u);
    // Unlike the reset used in teardown, this one leaves the window open, so the same handle is
    // read afterwards. The type stays, while the ticks and the count are cleared.
    ResetFindReplaceDialog();
    EXPECT_EQ(text(d, 401), "Task");
    EXPECT_EQ(IsDlgButtonChecked(d, 407), 0u);
    EXPECT_EQ(text(d, 81), "0");
    // The Object Name list holds the diagram's tasks again, after its blank entry.
    EXPECT_EQ(SendDlgItemMessageA(d, 408, CB_GETCOUNT, 0, 0), 2);
}

TEST_F(FindReplaceFixture, Connector_FoundByItsLinkText_TakesTheNewMediumAndDuration) {
    ASSERT_EQ(addElementRecord(1, 1, 0, "Pack"), 0);
    ASSERT_EQ(addElementRecord(2, 1, 0, "Ship"), 0);
    // Link 11 runs from element record 1 to 2. The dialog builds the connector's name from the two
    // ends, which gives "Pack To Ship".
    ASSERT_EQ(addLinkRecord(11, 1, 2), 0);
    namespace cr = records::classification_record;
    records::RecordBuffer air(cr::size);
    air.set(cr::kind, uint8_t{3});
    air.set(cr::key, 5);
    air.set(cr::name, "Air");
    ASSERT_EQ(addOrgRecord(6, std::vector<uint8_t>(air.data(), air.data() + cr::size.bytes)), 0);
    // The connector carries the link's key 11 and has element id 40. It runs from the right side
    // of Pack (168) to the left side of Ship (300) at half height.
    draw({{7, 168, 120, 300, 120, 11, 40}}, {{1, 100, 100, 168, 140, 1, 1}, {1, 300, 100, 368, 140, 2, 2}});
    HWND d = open();
    chooseText(d, 401, "Connector");
    // The same controls serve different types, and their labels change with the type: 501 and 503
    // read otherwise for a choice or a phi.
    EXPECT_EQ(text(d, 501), "Trns. Med. Dur.:");
    EXPECT_EQ(text(d, 503), "Media:");
    tick(d, 407);
    chooseText(d, 408, "Pack To Ship");
    EXPECT_EQ(SearchFindReplaceObjects(), (std::vector<int32_t>{40}));
    command(d, 404);
    type(d, 414, "3");
    chooseText(d, 415, "Hours");
    chooseText(d, 425, "Air");
    command(d, 403);
    EXPECT_TRUE(presenter_->boxes().empty());
    const std::vector<uint8_t> l = link(11);
    ASSERT_FALSE(l.empty());
    // In the link record the transfer duration is at 35, its unit at 39 (2 for Hours) and the key
    // of the medium at 43, here 5 for "Air".
    EXPECT_FLOAT_EQ(bytes::load_f32(l.data(), 35), 3.0f);
    EXPECT_EQ(l[39], 2);
    EXPECT_EQ(bytes::load_i32(l.data(), 43), 5);
}

TEST_F(FindReplaceFixture, Phi_FoundByNameOrType_TakesTheNewType) {
    namespace pu = records::phi_use_record;
    records::RecordBuffer use(pu::size);
    use.set(pu::key, 3);
    use.set(pu::name, "Invoice");
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, use.data()).status, 0);
    namespace pt = records::phi_type_table;
    records::RecordBuffer paper(pt::size);
    paper.set(pt::key, 4);
    paper.set(pt::name, "Paper");
    ASSERT_EQ(addOrgRecord(11, std::vector<uint8_t>(paper.data(), paper.data() + pt::size.bytes)), 0);
    // Both phi shapes show the same phi use, record 3, so one search must return two element ids
    // for one record. The task is there to be left out.
    draw({}, {{6, 100, 100, 130, 130, 3, 50}, {6, 300, 100, 330, 130, 3, 51}, {1, 500, 100, 568, 140, 0, 52}});
    HWND d = open();
    chooseText(d, 401, "Phi");
    EXPECT_EQ(text(d, 503), "Phi Type:");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 426))) << "a phi state is no criterion";
    tick(d, 423);
    chooseText(d, 424, "");  // phi uses without a type
    EXPECT_EQ(SearchFindReplaceObjects(), (std::vector<int32_t>{50, 51}));
    command(d, 404);
    chooseText(d, 425, "Paper");
    command(d, 403);
    EXPECT_TRUE(presenter_->boxes().empty());
    std::vector<uint8_t> after;
    // Reads the phi use back the way ReadElementRecord reads elements, but from table 16. The key
    // of the chosen type is expected at 70.
    const int32_t code = LockRepoTable(16, 0);
    int32_t key = 3;
    FindFirstRecord(16, 0, &key, after);
    ReleaseRepoTable(code, 16, 0);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(bytes::load_i32(after.data(), 70), 4);
}

TEST_F(FindReplaceFixture, AttributeRows_HideAndShowWithTheButton) {
    HWND d = open();
    chooseText(d, 401, "Task");
    // Starts at -1, a value the dialog does not answer with, so a message that is not handled
    // cannot pass for "hidden" or "shown".
    int32_t shown = -1;
    SendMessageA(d, 1124, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(text(d, 402), "Hide Attrib.");
    RECT full{};
    GetWindowRect(d, &full);
    command(d, 402);
    SendMessageA(d, 1124, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(text(d, 402), "Show Attrib.");
    RECT small{};
    GetWindowRect(d, &small);
    EXPECT_LT(small.bottom - small.top, full.bottom - full.top);
    command(d, 402);
    EXPECT_EQ(text(d, 402), "Hide Attrib.");
    RECT again{};
    GetWindowRect(d, &again);
    // Showing the rows again must restore the exact height, so that repeated toggling does not
    // make the window grow or shrink.
    EXPECT_EQ(again.bottom - again.top, full.bottom - full.top);
}

TEST_F(FindReplaceFixture, Keyboard_TabFollowsTheTypesOrderAndEscapeCloses) {
    HWND d = open();
    chooseText(d, 401, "Phi");
    // The key is posted to the control and the queue is then emptied by plain dispatching. No
    // IsDialogMessage is involved, so Tab and Escape work only if the dialog's controls handle the
    // keys themselves.
    auto press = [](HWND control, WPARAM key) {
        PostMessageA(control, WM_KEYDOWN, key, 0);
        MSG msg{};
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    };
    // The focus is placed on the name list first, since the test is about which control comes
    // after it.
    SetFocus(GetDlgItem(d, 408));
    press(GetDlgItem(d, 408), VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 423) << "a phi's name is followed by its type";
    press(GetFocus(), VK_ESCAPE);
    EXPECT_EQ(FindReplaceDialog(), HWND{});
}

TEST_F(FindReplaceFixture, CloseAndEscapeEndTheDialog) {
    HWND d = open();
    command(d, 406);
    EXPECT_EQ(FindReplaceDialog(), HWND{});
    // Checks the window itself as well: the dialog must be destroyed, not just forgotten by
    // FindReplaceDialog.
    EXPECT_FALSE(IsWindow(d));
}

// ---- Insert Objects ----

class InsertObjectsFixture : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        // Grid step 100 with tasks 68 by 40, so that neighbouring cells do not touch.
        ElementArray array;
        // Entry 0 of the array holds settings of the diagram, with the grid step at 16. Entry 5
        // holds the width and height that new tasks are drawn with.
        bytes::store_i32(array.at(0), 16, 100);
        array.at(0)[21] = 1;
        bytes::store_i32(array.at(5), 0, 68);
        bytes::store_i32(array.at(5), 4, 40);
    }
    static void addTask(int32_t key, const char* name, uint8_t kind = 1) {
        namespace tt = records::task_table;
        records::RecordBuffer t(tt::size);
        t.set(tt::key, key);
        t.set(tt::kind, kind);
        t.set(tt::name, name);
        ASSERT_EQ(addOrgRecord(10, std::vector<uint8_t>(t.data(), t.data() + tt::size.bytes)), 0);
    }
    // Runs the dialog: chooses the type, then selects every listed object or types the number.
    void insert(const char* typeText, const char* number = nullptr) {
        // The handler is registered before the dialog is opened and runs inside
        // OpenInsertObjectsDialog, so the dialog is filled in and confirmed by the time that call
        // returns.
        presenter_->onDialog("PICKSHAPES", [=](HWND d) {
            const LRESULT at = SendDlgItemMessageA(d, 101, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(typeText));
            ASSERT_GE(at, 0);
            SendDlgItemMessageA(d, 101, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), 0);
            // Only a null number means "select from the list". An empty string is typed in like
            // any other text, which the test of numbers relies on.
            if (number) {
                SetDlgItemTextA(d, 104, number);
            } else {
                const LRESULT n = SendDlgItemMessageA(d, 102, LB_GETCOUNT, 0, 0);
                // Selecting every entry makes the list order the order in which the objects are
                // placed.
                for (LRESULT i = 0; i < n; ++i) SendDlgItemMessageA(d, 102, LB_SETSEL, TRUE, i);
            }
            SendMessageA(d, WM_COMMAND, IDOK, 0);
        });
        OpenInsertObjectsDialog(0);
    }
    // (column, row) of the cells of the shapes from the index on.
    std::vector<std::pair<int32_t, int32_t>> cells(int32_t from) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t i = from; i < elementCount(); ++i) {
            // The cell is taken from the shape's centre, so it does not matter how the shape sits
            // inside it. A shape from 16 to 84 and 130 to 170 has its centre at (50, 150) and lies
            // in cell (0, 1).
            const int32_t cx = (field(i, 0) + field(i, 8)) / 2, cy = (field(i, 4) + field(i, 12)) / 2;
            out.push_back({cx / 100, cy / 100});
        }
        return out;
    }
};

TEST_F(InsertObjectsFixture, ThreeTasks_GoToTheFirstCellsOfTheBands_BoundToTheirTasks) {
    addTask(1, "Bill");
    addTask(2, "Check");
    addTask(3, "Ship");
    addTask(4, "Outside", 3);  // an external process is not a task
    insert("Task");
    using Cells = std::vector<std::pair<int32_t, int32_t>>;
    // An empty diagram ends at index 35, so new shapes start there. Cell (0, 0) is the first band;
    // the next one wraps around it, starting with (0, 1) and (1, 0).
    EXPECT_EQ(cells(35), (Cells{{0, 0}, {0, 1}, {1, 0}}));
    // Each shape shows an element record of its own task, in list order.
    std::vector<std::string> names;
    for (int32_t i = 35; i < elementCount(); ++i) {
        // The low 16 bits of field 31 give the key of the element record that the shape shows.
        const std::vector<uint8_t> r = ReadElementRecord(field(i, 31) & 0xFFFF);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r[350], 1);
        // The name is a field of 35 characters at 12 that may fill its whole width, so the length
        // is bounded, and trailing blanks are cut. For a name of blanks only, npos + 1 is 0 and
        // the result is empty.
        std::string name(reinterpret_cast<const char*>(r.data() + 12), strnlen(reinterpret_cast<const char*>(r.data() + 12), 35));
        names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Bill", "Check", "Ship"}));
}

TEST_F(InsertObjectsFixture, OccupiedCell_IsSkipped) {
    draw({}, {{1, 16, 130, 84, 170, 0, 1}});  // over cell (0,1)
    addTask(1, "Bill");
    addTask(2, "Check");
    addTask(3, "Ship");
    insert("Task");
    using Cells = std::vector<std::pair<int32_t, int32_t>>;
    // The shape already drawn is at index 35, so the new ones start at 36. With (0, 1) taken, the
    // three tasks move on to (1, 1), the last cell of the second band.
    EXPECT_EQ(cells(36), (Cells{{0, 0}, {1, 0}, {1, 1}}));
}

TEST_F(InsertObjectsFixture, ExternalProcess_IsAnEntityShapeMarkedAsProcess) {
    addTask(4, "Outside", 3);
    insert("External Process");
    ASSERT_EQ(elementCount(), 36);
    // The shape has the kind of an entity, and only the mark in field 35 sets it apart. The
    // element record keeps 3, the kind of the external process it is bound to.
    EXPECT_EQ(element(35)[20], 5);
    EXPECT_EQ(field(35, 35), 1);  // aux1
    const std::vector<uint8_t> r = ReadElementRecord(field(35, 31) & 0xFFFF);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[350], 3);
}

TEST_F(InsertObjectsFixture, Number_WholePartOfALocaleNumber_NothingForText) {
    struct Case {
        const char* text;
        int32_t placed;
        LCID locale;
    } const cases[] = {{"2.5", 2, 0x0409}, {"2,5", 2, 0x0407}, {"abc", 0, 0x0409}, {"", 0, 0x0409}, {"3", 3, 0x0409}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetSystemDefaultLCIDForTests(c.locale);
        // Shapes pile up from case to case, so the difference is checked and not the total. "2.5"
        // and, with the comma locale, "2,5" both place 2 shapes.
        const int32_t before = elementCount();
        insert("Go To", c.text);
        EXPECT_EQ(elementCount() - before, c.placed);
    }
    SetSystemDefaultLCIDForTests(0x0409);
}

TEST_F(InsertObjectsFixture, TypeList_OffersTheRestOnlyInStandardProcesses) {
    int32_t standardCount = 0;
    // The handler only counts and cancels, so nothing is placed. It is registered anew for each
    // opening of the dialog.
    presenter_->onDialog("PICKSHAPES", [&](HWND d) {
        standardCount = static_cast<int32_t>(SendDlgItemMessageA(d, 101, CB_GETCOUNT, 0, 0));
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    OpenInsertObjectsDialog(0);
    EXPECT_EQ(standardCount, 10);
    const int32_t generated = newProcess("Generated", 2);
    ASSERT_NE(generated, 0);
    ASSERT_EQ(SelectCurrentProcess(generated), 0);
    std::vector<std::string> offered;
    presenter_->onDialog("PICKSHAPES", [&](HWND d) {
        const LRESULT n = SendDlgItemMessageA(d, 101, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char t[64] = {};
            // CB_GETLBTEXT is given no buffer size, so the array must be large enough for the
            // longest type name and its terminator.
            SendDlgItemMessageA(d, 101, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
            offered.push_back(t);
        }
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    OpenInsertObjectsDialog(0);
    // The comparison also fixes the order of the entries and the blank one at the top, which is
    // the initial choice of no type.
    EXPECT_EQ(offered, (std::vector<std::string>{"", "Task", "External Process", "External Entity", "Phi"}));
}
