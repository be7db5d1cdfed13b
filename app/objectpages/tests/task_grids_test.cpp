// The grids of the task's staff, resource requirements and financial transaction pages, driven as a
// user drives them: clicks on cells, typed texts, list picks and the Insert and Delete row buttons,
// with the messages the pages show and the records the dialog stores. Numbers are stated as literals.
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/task/task_pages.h"
#include "app/objectpages/tests/dialog_test_steps.h"

#include "app/base/host_value_hook.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/typed_value_text.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A grid on a page, driven through its window.
struct GridHand {
    // The handle is all the struct keeps. Each read goes through FindPageGrid again, so the
    // helpers see the grid as it stands after the last message. The helpers use that result
    // unchecked, so the handle must belong to a page grid.
    HWND grid = 0;
    const PageGrid* g() const { return FindPageGrid(grid); }
    // Reads a 32-bit number at a byte offset of the grid's definition block. The offsets used here
    // are 4 for the column count, 8 for the top of the first shown row, 12 for the row height, 32
    // for the row scrolled to the top, 44 and 48 for the current row and column, 56 for the editor
    // and 60 for the open list.
    int32_t def(size_t offset) const { return bytes::load_i32(g()->definition, offset); }
    HWND editor() const { return static_cast<HWND>(def(56)); }
    int32_t row() const { return def(44); }
    int32_t column() const { return def(48); }
    int32_t columns() const { return def(4); }
    std::string text(int32_t r, int32_t c) const { return g()->text(r, c); }
    // Column descriptions lie end to end, 81 bytes each, with the left edge at byte 4 and the
    // caption in 36 bytes from byte 8. The caption of column 1 is therefore read from byte 81 + 8
    // = 89.
    std::string caption(int32_t c) const { return bytes::load_text(g()->columns, c * 81 + 8, 36); }
    void click(int32_t r, int32_t c) const {
        // The point lies three pixels inside the cell's left and top edges, so it does not fall on
        // a line between cells. The row is counted from the topmost shown row: with row 2 scrolled
        // to the top, row 3 is one row height below the first.
        const int x = bytes::load_i32(g()->columns, c * 81 + 4) + 3;
        const int y = def(8) + (r - def(32)) * def(12) + 3;
        SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Types into the cell and leaves it as the control does before a move; true when accepted.
    bool type(int32_t r, int32_t c, const char* typed) const {
        // A cell that is already current is not clicked again, because a click is a move and would
        // make the grid check the editor's text first. The outcome of the click is not tested
        // here, so the caller must name a cell the grid lets it enter.
        if (row() != r || column() != c) click(r, c);
        SetWindowTextA(editor(), typed);
        return SendMessageA(grid, 1124, 0, 0) == 0;
    }
    // Gives the list of the current column, so a test must have moved to the column it asks about.
    // The entries come from the grid's data and not from an open list box.
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const PageGridEntry& e : g()->lists[column()]) names.push_back(e.name);
        return names;
    }
    // Opens the cell's list by its button and picks the entry by its name.
    bool pick(int32_t r, int32_t c, const std::string& name) const {
        if (row() != r || column() != c) click(r, c);
        // A refused move leaves the grid on its old cell. Stopping here keeps the pick from
        // opening that cell's list and changing the wrong row.
        if (row() != r || column() != c) return false;
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(900, 0), 0);
        // The list handle is read only after the button command, which is what opens the list. A
        // zero handle means the cell offered no list, and the pick fails.
        HWND list = static_cast<HWND>(def(60));
        if (!list) return false;
        const auto count = static_cast<int32_t>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int32_t i = 0; i < count; ++i) {
            char entry[256] = {};
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
            // The whole text must match, including trailing blanks, which is why the tests pick
            // "Internal " with its blank. LB_GETTEXT is given no buffer size, so entry names must
            // fit in 255 characters.
            if (name != entry) continue;
            SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            // LB_SETCURSEL does not notify the parent, so the selection change a real click would
            // cause is sent by hand. The true returned next says that the entry was found and
            // chosen; what the grid made of it is left to the caller to check.
            SendMessageA(grid, WM_COMMAND, MAKEWPARAM(111, LBN_SELCHANGE), static_cast<LPARAM>(list));
            return true;
        }
        return false;
    }
    // The page's Insert (141) or Delete row (142) button, pressed while the grid has the focus.
    void press(HWND page, int command) const {
        // The button command carries only its own number and no grid. The focus is put into this
        // grid's editor first, which matters on the transactions page, where two grids share the
        // same buttons.
        SetFocus(editor());
        SendMessageA(page, WM_COMMAND, static_cast<WPARAM>(command), 0);
    }
};

// With PROCYRA_SCREENSHOTS naming a folder, the screen (or, without one, the window) is saved there.
void SaveGridDialogShot(HWND window, const std::string& name) {
    const char* folder = std::getenv("PROCYRA_SCREENSHOTS");
    // Without the variable, or with an empty one, a normal test run leaves here and takes no
    // picture.
    if (!folder || !*folder) return;
    // Thirty rounds of ten milliseconds give the window about a third of a second to handle its
    // waiting messages, so that it is painted before the picture is taken.
    for (int round = 0; round < 30; ++round) {
        MSG message;
        while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        usleep(10000);
    }
    const std::string command = "import -window root " + std::string(folder) + "/" + name + ".png";
    // A failing screen grab, for instance with no screen to grab, gives a non-zero status, and the
    // window is then drawn into an image under the same file name.
    if (std::system(command.c_str()) != 0) RenderWindowToImage(window).savePng(std::string(folder) + "/" + name + ".png");
}

// Expected cell texts are built with the application's own formatter, so the tests state the
// number and do not depend on how many decimals or which separators it writes.
std::string GridNumberText(float value) {
    char text[128] = {};
    FormatTypedValue(2, &value, text, 0);
    return text;
}

// Sets up a small organisation with one current process, five resources and a task definition. A
// test hands its steps to run, which plays them inside the open task dialog, and afterwards reads
// the stored records with found, keyed or requirementRows. Tests that only look at the dialog's
// working state end it with Cancel.
class TaskGridsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        if (std::getenv("PROCYRA_SCREENSHOTS")) EnsureGuiForTests();
        createSmallOrganisation();
        // The dialog host keeps state between dialogs, so it is reset both before and after each
        // test. Otherwise pages or working data of one test could show up in the next.
        ResetObjectDialogHostForTest();
        process_ = newProcess("Grids");
        ASSERT_NE(process_, 0);
        // The process has to be current before a derived fixture adds its variables, because those
        // are written to the current process.
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        clerk_ = addResource("Claims Clerk", 2);
        approver_ = addResource("Approver", 2);
        drill_ = addResource("Hand Drill", 0);
        paper_ = addResource("Form Paper", 1);
        truck_ = addResource("Fork Truck", 5);
        // The definition stores the clerk's key as its role, so it can only be added once the
        // clerk has one.
        definition_ = addDefinition("Check Claim");
    }
    void TearDown() override {
        ResetObjectDialogHostForTest();
        // The editing mode is shared by the whole program and one test switches it on. Resetting
        // it here also covers a test that stopped early on a failed assertion.
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }

    static int32_t addResource(const char* name, uint8_t kind) {
        // The name takes bytes 4 to 39 and the kind follows at byte 40. In these tests kind 0 is
        // equipment, 1 a consumable, 2 a role and 3 an application.
        std::vector<uint8_t> r(218, 0);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        // The key is left zero in the record and read back from its first four bytes once the
        // adding calls are done. EXPECT is used because googletest allows ASSERT only in functions
        // that return nothing.
        EXPECT_EQ(AddNamedRecordTable3(r.data()), 0) << name;
        EXPECT_EQ(addOrgRecord(3, r), 0);
        return bytes::load_i32(r.data(), 0);
    }
    int32_t addDefinition(const char* name) {
        std::vector<uint8_t> d(384, 0);
        bytes::store_padded(d.data(), 5, 236, name);
        d[4] = 1;
        EXPECT_EQ(AddNamedRecordTable10(d.data()), 0);
        // This is the role that a new task takes over from its definition. It explains why the
        // tests find one more stored requirement than they picked in the grid.
        bytes::store_i32(d.data(), 245, clerk_);
        bytes::store_f32(d.data(), 257, 1.0f);
        bytes::store_f32(d.data(), 271, 1.0f);
        EXPECT_EQ(addOrgRecord(10, d), 0);
        return bytes::load_i32(d.data(), 0);
    }
    static void addField(int32_t key, const char* name, uint8_t type) {
        std::vector<uint8_t> f(348, 0);
        bytes::store_i32(f.data(), 0, key);
        bytes::store_padded(f.data(), 4, 35, name);
        // The type decides whether a variable is offered for a transaction: fields of type 2
        // appear in that list and one of type 0 does not.
        f[40] = type;
        ASSERT_EQ(addOrgRecord(58, f), 0);
    }
    // A process variable of the current process naming the data field.
    static void addVariable(int32_t key, int32_t field) {
        std::vector<uint8_t> v(56, 0);
        bytes::store_i32(v.data(), 0, key);
        bytes::store_i32(v.data(), 4, field);
        ASSERT_EQ(WriteRepoRecordLocked(1, 64, v.data()), 0);
    }
    static void addAccount(int32_t key, const char* name) {
        std::vector<uint8_t> a(79, 0);
        // The account's number is stored twice, as the binary key that transaction entries refer
        // to and as text in the 16 bytes after it. The name follows at byte 20.
        bytes::store_i32(a.data(), 0, key);
        bytes::store_padded(a.data(), 4, 16, std::to_string(key).c_str());
        bytes::store_padded(a.data(), 20, 35, name);
        ASSERT_EQ(addOrgRecord(7, a), 0);
    }
    static void addEmployee(int32_t key, const char* name) {
        std::vector<uint8_t> e(483, 0);
        bytes::store_i32(e.data(), 0, key);
        bytes::store_padded(e.data(), 52, 35, name);
        ASSERT_EQ(addOrgRecord(26, e), 0);
    }

    static HWND pageOf(const char* name) {
        // Pages and template names are two lists in the same order, so the index of a name is the
        // index of its window. A template that the dialog does not have gives 0, as the plain
        // staff page may when its two-column form is used.
        const std::vector<HWND> pages = ObjectDialogPages();
        const std::vector<std::string> names = ObjectDialogPageTemplates();
        for (size_t i = 0; i < pages.size(); ++i) {
            if (names[i] == name) return pages[i];
        }
        return 0;
    }
    // The page shown by its tab, as a user's click on the tab shows it.
    static HWND showPage(HWND host, const char* name) {
        const std::vector<std::string> names = ObjectDialogPageTemplates();
        for (size_t i = 0; i < names.size(); ++i) {
            // TCM_SETCURFOCUS makes the tab control send its change notifications as a click does,
            // while TCM_SETCURSEL would switch the tab silently and the host would not change
            // pages. The page's handle is looked up only after the switch.
            if (names[i] == name) SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, i, 0);
        }
        return pageOf(name);
    }
    void chooseDefinition() const {
        HWND general = pageOf("TASK");
        PickComboEntryByData(general, 1013, definition_);
    }
    // Opens the task dialog on the element (a new task gets the definition); `drive` gets the host;
    // then `command` (OK 1, Cancel 2) unless it ended the dialog. The element key.
    int32_t run(int32_t key, const std::function<void(HWND host)>& drive, int command = 1) {
        // The steps are registered before the dialog is opened, because OpenObjectPropertyDialog
        // returns only when the dialog has ended. They run from inside that call.
        presenter_->onDialog("SAMPLES", [&](HWND host) {
            if (key == 0) chooseDefinition();
            drive(host);
            // The steps may have closed the dialog themselves, so the window is tested before each
            // command. If OK was refused because a page found something wrong, the window is still
            // there and Cancel closes it; without that the opening call would not return.
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, static_cast<WPARAM>(command), 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        // The call takes these by address. The key goes in as 0 for a new task and comes back as
        // the key it was saved under, which is what run returns.
        int32_t state = 1, k = key, high = 0;
        OpenObjectPropertyDialog(0, 1, &state, &k, &high, -1);
        return k;
    }
    // The page's check as the host asks it when the page is left: the code shown, 0 none.
    int32_t validate(HWND page) {
        // Earlier boxes are dropped first, so that the code returned belongs to this check alone.
        // The page writes its verdict into result, and anything but 0 means it refused.
        presenter_->clear();
        int result = 0;
        SendMessageA(page, object_page_message::PageValidate, 0, reinterpret_cast<LPARAM>(&result));
        return shownCode(result);
    }
    // The catalogue number of the one box shown since the last clear (0 none, -1 another text).
    int32_t shownCode(int refused = 1) const {
        // A refusal without a message gives 1111, so a test that expects 0 or a particular message
        // fails instead of taking the silence for acceptance. Callers that only want the message
        // pass 0 and get 0 when no box was shown.
        if (presenter_->boxes().empty()) return refused ? 1111 : 0;
        const std::string text = presenter_->boxes().back().text;
        // The text is compared with each listed catalogue message until one fits. A test that
        // expects a number missing from this list gets -1, so new numbers have to be added here.
        for (int32_t n : {20, 22, 24, 43, 44, 47, 48, 50, 51, 52, 53, 55, 62, 64, 117, 131, 139, 140, 141, 145, 147, 148, 149, 152, 163, 219})
            if (text == FormatCatalogMessage(n, 0)) return n;
        return -1;
    }
    static std::vector<std::vector<uint8_t>> found(int32_t table, int32_t key) {
        std::vector<std::vector<uint8_t>> out;
        // The result of the search is not needed, since finding nothing leaves the list empty.
        // Sorting by record key gives a fixed order, which lets tests compare whole lists.
        FindRecordsLocked(table, 1, key, out);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return bytes::load_i32(a.data(), 0) < bytes::load_i32(b.data(), 0); });
        return out;
    }
    // {record key, value at `at`} of the stored records of the owner.
    static std::vector<std::pair<int32_t, int32_t>> keyed(int32_t table, int32_t owner, size_t at) {
        std::vector<std::pair<int32_t, int32_t>> out;
        // The offset chooses what is paired with the record key. For table 21 byte 12 gives the
        // resource of a requirement, and for table 66 byte 8 gives the role of a staff record.
        for (const auto& r : found(table, owner)) out.push_back({bytes::load_i32(r.data(), 0), bytes::load_i32(r.data(), at)});
        return out;
    }

    // {resource, kind, own} of the task's stored requirements, sorted.
    static std::vector<std::vector<int32_t>> requirementRows(int32_t task) {
        std::vector<std::vector<int32_t>> rows;
        // Byte 27 tells the requirement that comes from the task's own role (1) from one added in
        // the grid (0). The same resource can therefore appear twice with only this byte
        // different.
        for (const auto& r : found(21, task)) rows.push_back({bytes::load_i32(r.data(), 12), r[16], r[27]});
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Keys are given out while the fixture is set up, so tests compare with these members and not
    // with fixed numbers. Zero means that the record has not been added.
    int32_t process_ = 0, clerk_ = 0, approver_ = 0, drill_ = 0, paper_ = 0, truck_ = 0, definition_ = 0;
};

// ---- Resource requirements ----

TEST_F(TaskGridsTest, NumberRequiredAndConcurrencyAreTypedAndChecked) {
    run(0, [&](HWND host) {
        HWND page = showPage(host, "RESOURCEALLOC");
        ASSERT_NE(page, 0u);
        GridHand grid{GetDlgItem(page, 9002)};
        ASSERT_NE(grid.g(), nullptr);
        EXPECT_EQ(grid.caption(0), "Additional Resources");
        EXPECT_EQ(grid.caption(1), "Num.Req.");
        // A picked resource starts with one of it.
        ASSERT_TRUE(grid.pick(0, 0, "Hand Drill"));
        EXPECT_EQ(grid.text(0, 0), "Hand Drill");
        EXPECT_EQ(grid.text(0, 1), GridNumberText(1.0f));
        // Numbers above 0 and up to 1000 are accepted, fractions included. Zero and text that is
        // no number give 140, too large a number gives 141. The refused cases come first and
        // expect the 1 that the pick set, which shows that a refused text does not touch the row.
        struct Case {
            const char* typed;
            int32_t code;
            float number;
        } cases[] = {{"0", 140, 1.0f}, {"1001", 141, 1.0f}, {"123456789", 141, 1.0f}, {"x", 140, 1.0f}, {"1000", 0, 1000.0f}, {"2.5", 0, 2.5f}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            presenter_->clear();
            EXPECT_EQ(grid.type(0, 1, c.typed), c.code == 0);
            EXPECT_EQ(shownCode(0), c.code);
            // A row of this grid takes 18 bytes, with the resource key at byte 0 and the number at
            // byte 4. Row 1 therefore begins at byte 18.
            EXPECT_FLOAT_EQ(bytes::load_f32(grid.g()->rows, 4), c.number);
        }
        // The shown number left untouched is accepted however it is formatted.
        ASSERT_TRUE(grid.type(0, 1, "1000"));
        grid.click(0, 0);
        grid.click(0, 1);
        EXPECT_TRUE(grid.type(0, 1, GridNumberText(1000.0f).c_str()));

        // The concurrency field is no grid cell, so it is checked when the page is left. Only
        // whole numbers pass: a fraction gives 64, eight digits give 62, and an empty field counts
        // as 0. The value lands at byte 392 of the element in the dialog's working data.
        struct ConcurrencyCase {
            const char* typed;
            int32_t code;
            int32_t stored;
        } concurrency[] = {{"2.5", 64, 0}, {"12345678", 62, 0}, {"", 0, 0}, {"12", 0, 12}};
        for (const ConcurrencyCase& c : concurrency) {
            SCOPED_TRACE(c.typed);
            SetDlgItemTextA(page, 733, c.typed);
            EXPECT_EQ(validate(page), c.code);
            EXPECT_EQ(bytes::load_i32(ObjectDialogWorkingData().element, 392), c.stored);
        }
    }, 2);
}

TEST_F(TaskGridsTest, RequirementMovesAndNamesAreChecked) {
    run(0, [&](HWND host) {
        HWND page = showPage(host, "RESOURCEALLOC");
        GridHand grid{GetDlgItem(page, 9002)};
        ASSERT_TRUE(grid.pick(0, 0, "Hand Drill"));
        // The moves start on row 0, the only filled row. Row 2 would leave a gap and gives 117,
        // and the number cell of row 1 gives 163 because no resource is named there yet. Moves
        // within row 0 and to the name cell of the next empty row are allowed. After a refusal the
        // old row stays current.
        struct Move {
            int32_t row, column;
            int32_t code;
            int32_t rowAfter;
        } moves[] = {{2, 0, 117, 0}, {1, 1, 163, 0}, {0, 1, 0, 0}, {1, 0, 0, 1}, {0, 0, 0, 0}};
        for (const Move& m : moves) {
            SCOPED_TRACE(std::to_string(m.row) + "," + std::to_string(m.column));
            presenter_->clear();
            grid.click(m.row, m.column);
            EXPECT_EQ(shownCode(0), m.code);
            EXPECT_EQ(grid.row(), m.rowAfter);
        }
        ASSERT_TRUE(grid.pick(1, 0, "Form Paper"));
        // With the kind filter on "Equipment ", a consumable's name is not in the list.
        SendDlgItemMessageA(page, 221, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL does not notify the page, so the change message is sent by hand. The page
        // rebuilds the list on this message, and without it the filter would have no effect.
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(221, CBN_SELCHANGE), 0);
        EXPECT_EQ(grid.listed(), std::vector<std::string>{"Hand Drill"});
        EXPECT_EQ(grid.row(), 1);  // the rebuilt list keeps the current cell
        presenter_->clear();
        // The text is refused even though this row already holds Form Paper, because a typed name
        // is looked up in the filtered list.
        EXPECT_FALSE(grid.type(1, 0, "Form Paper"));
        EXPECT_EQ(shownCode(0), 139);
        // Case and a trailing blank do not matter when a name is looked up. The drill is now named
        // by both rows, so this grid lets a resource be entered twice.
        EXPECT_TRUE(grid.type(1, 0, "hand drill "));
        EXPECT_EQ(bytes::load_i32(grid.g()->rows, 18), drill_);
    }, 2);
}

TEST_F(TaskGridsTest, DeletedAndInsertedRequirementRowsKeepTheirRecords) {
    const int32_t task = run(0, [&](HWND host) {
        GridHand grid{GetDlgItem(showPage(host, "RESOURCEALLOC"), 9002)};
        ASSERT_TRUE(grid.pick(0, 0, "Hand Drill"));
        ASSERT_TRUE(grid.pick(1, 0, "Form Paper"));
        ASSERT_TRUE(grid.type(1, 1, "3"));
        SaveGridDialogShot(host, "c5e_01_resources");
    });
    ASSERT_NE(task, 0);
    // {resource, record key} of the stored requirements.
    const auto byResource = [&] {
        std::vector<std::pair<int32_t, int32_t>> out;
        // The pairs are turned round so that sorting and lookup go by resource. keyOf gives 0 for
        // a resource without a record, which is how the later steps recognise a deletion.
        for (const auto& [key, resource] : keyed(21, task, 12)) out.push_back({resource, key});
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto keyOf = [](const std::vector<std::pair<int32_t, int32_t>>& stored, int32_t resource) {
        for (const auto& [r, key] : stored) {
            if (r == resource) return key;
        }
        return 0;
    };
    // These first keys are the measure for the two later saves. If saving matched records by row
    // position, the paper would take over the drill's record once its row had moved up.
    const auto first = byResource();
    const int32_t paperKey = keyOf(first, paper_);
    ASSERT_NE(paperKey, 0);
    ASSERT_NE(keyOf(first, drill_), 0);

    // Delete row on the drill: the paper keeps its record, the drill's is deleted.
    run(task, [&](HWND host) {
        HWND page = showPage(host, "RESOURCEALLOC");
        GridHand grid{GetDlgItem(page, 9002)};
        EXPECT_EQ(grid.text(0, 0), "Hand Drill");
        EXPECT_EQ(grid.text(1, 1), GridNumberText(3.0f));
        grid.click(0, 0);
        // The button works on the current row, hence the click on the drill before it. The rows
        // below move up by one, so the paper lands in row 0 and row 1 becomes empty.
        grid.press(page, 142);
        EXPECT_EQ(grid.text(0, 0), "Form Paper");
        EXPECT_EQ(grid.text(1, 0), "");
    });
    const auto second = byResource();
    EXPECT_EQ(keyOf(second, drill_), 0);
    EXPECT_EQ(keyOf(second, paper_), paperKey);

    // Insert row above the paper and pick the truck: the paper still keeps its record.
    run(task, [&](HWND host) {
        HWND page = showPage(host, "RESOURCEALLOC");
        GridHand grid{GetDlgItem(page, 9002)};
        grid.click(0, 0);
        grid.press(page, 141);
        EXPECT_EQ(grid.text(0, 0), "");
        EXPECT_EQ(grid.text(1, 0), "Form Paper");
        ASSERT_TRUE(grid.pick(0, 0, "Fork Truck"));
    });
    const auto third = byResource();
    EXPECT_EQ(keyOf(third, paper_), paperKey);
    // The truck must get a new record with a higher key. Were it written into the record that row
    // 0 had before, the paper would lose its key.
    EXPECT_GT(keyOf(third, truck_), paperKey);
    // The comparison is relative because the task's own role is stored as a requirement too. After
    // the deletion there are two records, clerk and paper, and with the truck there are three.
    EXPECT_EQ(third.size(), second.size() + 1);
}

// A text still in a cell's editor when Insert row is pressed goes to its row first and moves down
// with it: a resource's name typed in an empty row, and a number typed over a picked row's.
TEST_F(TaskGridsTest, ATextTypedThenInsertRowMovesDownWithItsRow) {
    struct Case {
        const char* name;
        int32_t row, column;
        const char* typed;
        std::string below;
    } const cases[] = {
        {"resource name", 1, 0, "Fork Truck", "Fork Truck"},
        {"number required", 0, 1, "3", GridNumberText(3.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(0, [&](HWND host) {
            HWND page = showPage(host, "RESOURCEALLOC");
            GridHand grid{GetDlgItem(page, 9002)};
            ASSERT_TRUE(grid.pick(0, 0, "Hand Drill"));
            grid.click(c.row, c.column);
            // The text is put into the editor directly. The type helper would also have the grid
            // take it over, and then nothing would be left waiting when the button is pressed.
            SetWindowTextA(grid.editor(), c.typed);
            grid.press(page, 141);
            EXPECT_EQ(grid.text(c.row, c.column), "");
            EXPECT_EQ(grid.text(c.row + 1, c.column), c.below);
            // The drill starts in row 0. A row inserted at row 0 pushes it down to row 1, while
            // one inserted at row 1 leaves it where it was.
            EXPECT_EQ(grid.text(c.row == 0 ? 1 : 0, 0), "Hand Drill");
        }, 2);
    }
}

// ---- Financial transactions ----

// The sheets behind the page's buttons, each adding what a user would add there.
std::vector<std::string>& RequirementSheetCalls() {
    // The sheet callbacks capture nothing and report their calls through this one list. It lives
    // as long as the program, so a test that counts calls must clear it first.
    static std::vector<std::string> log;
    return log;
}

int32_t AddLibraryResource(const char* name, uint8_t kind) {
    std::vector<uint8_t> r(218, 0);
    // The key is taken from the store at the time of the call. A role that is typed but not yet
    // saved is not in the store, so the same key can be given out while that role is waiting.
    bytes::store_i32(r.data(), 0, NextRepoKey(3));
    bytes::store_padded(r.data(), 4, 36, name);
    r[40] = kind;
    return WriteRepoRecordLocked(1, 3, r.data());
}

ProcessPageSheets RequirementSheets() {
    ProcessPageSheets sheets;
    sheets.showResourcePoolDialog = [](uint8_t kind, HWND) {
        RequirementSheetCalls().push_back("resources " + std::to_string(kind));
        return AddLibraryResource("Pallet Jack", 0);
    };
    sheets.showRolesSheet = [](uint8_t kind, HWND) {
        RequirementSheetCalls().push_back("roles " + std::to_string(kind));
        return AddLibraryResource("Auditor", 2);
    };
    sheets.showApplicationsSheet = [](HWND, int32_t) {
        RequirementSheetCalls().push_back("applications");
        return AddLibraryResource("Claims Ledger", 3);
    };
    return sheets;
}

TEST_F(TaskGridsTest, RequirementSheetButtonsOfferWhatTheSheetsAdded) {
    // The sheets are set for the whole program, so the former ones are kept and put back at the
    // end. A failed ASSERT inside the steps leaves only the lambda, and the restoring line is
    // still reached.
    const ProcessPageSheets before = SetProcessPageSheets(RequirementSheets());
    RequirementSheetCalls().clear();
    struct Case {
        int button;
        const char* call;
        const char* added;
    } cases[] = {{825, "resources 65", "Pallet Jack"}, {1030, "roles 2", "Auditor"}, {8252, "applications", "Claims Ledger"}};
    std::vector<std::string> runBoxes, missingBoxes;
    run(0, [&](HWND host) {
        HWND page = showPage(host, "RESOURCEALLOC");
        GridHand grid{GetDlgItem(page, 9002)};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button);
            const auto listed = [&] {
                std::vector<std::string> names;
                for (const PageGridEntry& e : grid.g()->lists[0]) names.push_back(e.name);
                return std::find(names.begin(), names.end(), c.added) != names.end();
            };
            // The name must be missing before the button is pressed. Otherwise finding it
            // afterwards would not show that the page reloaded its list.
            EXPECT_FALSE(listed());
            SendMessageA(page, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
            EXPECT_TRUE(listed()) << "what the sheet added is offered at once";
        }
        // Run starts the program of an application row only; this one has none attached.
        ASSERT_TRUE(grid.pick(0, 0, "Hand Drill"));
        ASSERT_TRUE(grid.pick(1, 0, "Claims Ledger"));
        presenter_->clear();
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(990, BN_CLICKED), 0);
        // The first press was made on the application's row 1. Moving to row 0 tries the same
        // button on a piece of equipment, and neither press may show a message.
        grid.click(0, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(990, BN_CLICKED), 0);
        for (const auto& box : presenter_->boxes()) runBoxes.push_back(box.text);
        // With no sheets set, the same three buttons must each show a message. The call log
        // checked after the dialog still has three entries, which shows that the removed sheets
        // were not called again.
        SetProcessPageSheets({});
        presenter_->clear();
        for (int id : {825, 1030, 8252}) SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        for (const auto& box : presenter_->boxes()) missingBoxes.push_back(box.text);
    }, 2);
    EXPECT_EQ(RequirementSheetCalls(), (std::vector<std::string>{"resources 65", "roles 2", "applications"}));
    EXPECT_TRUE(runBoxes.empty()) << "an application without an attached program starts nothing";
    EXPECT_EQ(missingBoxes, (std::vector<std::string>{"The resource dialog is not available in this version.",
                                                      "The roles sheet is not available in this version.",
                                                      "The applications sheet is not available in this version."}));
    SetProcessPageSheets(before);
}

TEST_F(TaskGridsTest, ARoleTypedOnTheGeneralPageIsOfferedAsARequirement) {
    std::string shown;
    const int32_t task = run(0, [&](HWND host) {
        HWND general = pageOf("TASK");
        // The new task already has the role of its definition picked. The choice is cleared and
        // reported first, so that the name set afterwards counts as typed text and not as the
        // picked role.
        SendDlgItemMessageA(general, 239, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SendMessageA(general, WM_COMMAND, MAKEWPARAM(239, CBN_SELCHANGE), 0);
        SetDlgItemTextA(general, 239, "Inspector");
        GridHand grid{GetDlgItem(showPage(host, "RESOURCEALLOC"), 9002)};
        ASSERT_TRUE(grid.pick(0, 0, "Inspector"));
        shown = grid.text(0, 0);
        ASSERT_TRUE(grid.pick(1, 0, "Hand Drill"));
        EXPECT_TRUE(grid.type(1, 0, "inspector")) << "its typed name is found as well";
        // Both rows must hold the same key for the typed role, although it has no stored record
        // yet. Byte 0 is the key of row 0 and byte 18 that of row 1.
        EXPECT_EQ(bytes::load_i32(grid.g()->rows, 18), bytes::load_i32(grid.g()->rows, 0));
        // Row 1 goes back to the drill, so that the stored rows checked below name the role once
        // as an additional requirement.
        ASSERT_TRUE(grid.pick(1, 0, "Hand Drill"));
    });
    EXPECT_EQ(shown, "Inspector");
    ASSERT_NE(task, 0);
    std::vector<std::vector<uint8_t>> element;
    ASSERT_TRUE(FindRecordsLocked(15, 1, task, element));
    ASSERT_FALSE(element.empty());
    // Byte 255 of the element holds the key of its role. Following it into table 3 shows that
    // saving the task also created the typed role as a resource of kind 2.
    const int32_t role = bytes::load_i32(element[0].data(), 255);
    std::vector<std::vector<uint8_t>> added;
    ASSERT_TRUE(FindRecordsLocked(3, 0, role, added));
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(bytes::load_text(added[0].data(), 4, 9), "Inspector");
    EXPECT_EQ(added[0][40], 2);
    // Stored as the task's own role (byte 27 = 1) and as an additional requirement (0), kind 2.
    std::vector<std::vector<int32_t>> expected{{role, 2, 0}, {role, 2, 1}, {drill_, 0, 0}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(requirementRows(task), expected);
}

// A resource added from the requirements page while a role typed on the general page waits for
// the save takes the next key of table 3 as well: the role then gets a key of its own, and the
// rows that named it keep naming it.
TEST_F(TaskGridsTest, AResourceAddedBeforeTheSaveLeavesTheTypedRoleAKeyOfItsOwn) {
    const ProcessPageSheets before = SetProcessPageSheets(RequirementSheets());
    std::string shownAfterAdd;
    const int32_t task = run(0, [&](HWND host) {
        HWND general = pageOf("TASK");
        SendDlgItemMessageA(general, 239, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SendMessageA(general, WM_COMMAND, MAKEWPARAM(239, CBN_SELCHANGE), 0);
        SetDlgItemTextA(general, 239, "Inspector");
        HWND page = showPage(host, "RESOURCEALLOC");
        GridHand grid{GetDlgItem(page, 9002)};
        ASSERT_TRUE(grid.pick(0, 0, "Inspector"));
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(825, BN_CLICKED), 0);  // adds "Pallet Jack"
        // Adding the resource made the page reload its list while row 0 named a role that is not
        // in the store. The text is read at once to show that the row did not switch to the new
        // resource, which has taken the same key.
        shownAfterAdd = grid.text(0, 0);
        ASSERT_TRUE(grid.pick(1, 0, "Pallet Jack"));
    });
    SetProcessPageSheets(before);
    EXPECT_EQ(shownAfterAdd, "Inspector");
    ASSERT_NE(task, 0);
    std::vector<int32_t> keys;
    int32_t pallet = 0;
    WalkTableInIndexOrder(3, 0, [&](const uint8_t* r) {
        keys.push_back(bytes::load_i32(r, 0));
        if (bytes::load_text(r, 4, 11) == "Pallet Jack") pallet = bytes::load_i32(r, 0);
    });
    std::vector<int32_t> distinct = keys;
    // The walk runs in index order, so equal keys would stand next to each other and std::unique
    // would remove one of them. Any difference from the full list then means a shared key.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct, keys) << "no two records of table 3 share a key";
    ASSERT_NE(pallet, 0);
    std::vector<std::vector<uint8_t>> element;
    ASSERT_TRUE(FindRecordsLocked(15, 1, task, element));
    ASSERT_FALSE(element.empty());
    const int32_t role = bytes::load_i32(element[0].data(), 255);
    std::vector<std::vector<uint8_t>> added;
    ASSERT_TRUE(FindRecordsLocked(3, 0, role, added));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(bytes::load_text(added[0].data(), 4, 9), "Inspector");
    EXPECT_EQ(added[0][40], 2);
    // The pallet jack keeps the key it was stored with, and the role's two rows both carry the new
    // key. A row that kept the waiting key would now name the pallet jack with kind 2.
    std::vector<std::vector<int32_t>> expected{{role, 2, 0}, {role, 2, 1}, {pallet, 0, 0}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(requirementRows(task), expected);
}

TEST_F(TaskGridsTest, TheRoleAndApplicationAreKeptAsTheTasksOwnRequirements) {
    // {resource, kind, number, own} of the task's stored requirements after each save.
    const auto stored = [&](int32_t task) {
        // Everything is turned into float so that keys, kinds and the required number fit in one
        // row for comparison. Whole numbers up to 16,777,216 stay exact in a float, far above the
        // keys used here.
        std::vector<std::vector<float>> out;
        for (const auto& r : found(21, task))
            out.push_back({static_cast<float>(bytes::load_i32(r.data(), 12)), static_cast<float>(r[16]), bytes::load_f32(r.data(), 17), static_cast<float>(r[27])});
        std::sort(out.begin(), out.end());
        return out;
    };
    // A new task stores the role of its definition on its first save.
    const int32_t task = run(0, [](HWND) {});
    ASSERT_NE(task, 0);
    EXPECT_EQ(stored(task), (std::vector<std::vector<float>>{{static_cast<float>(clerk_), 2, 1.0f, 1}}));
    const auto first = found(21, task);
    ASSERT_EQ(first.size(), 1u);
    const int32_t firstKey = bytes::load_i32(first[0].data(), 0);
    // The cases build on each other: the clerk is replaced by the approver, and then the role is
    // cleared, which must delete the requirement's record.
    struct Case {
        const char* role;  // picked in 239; empty clears it
        std::vector<std::vector<float>> after;
    } cases[] = {{"Approver", {{static_cast<float>(approver_), 2, 1.0f, 1}}}, {"", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        run(task, [&](HWND) {
            HWND general = pageOf("TASK");
            const LRESULT at = SendDlgItemMessageA(general, 239, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(c.role));
            // An index of -1 removes the choice from the combo box. The text is emptied separately
            // afterwards, since a leftover name could be read as a typed role.
            SendDlgItemMessageA(general, 239, CB_SETCURSEL, *c.role ? static_cast<WPARAM>(at) : static_cast<WPARAM>(-1), 0);
            SendMessageA(general, WM_COMMAND, MAKEWPARAM(239, CBN_SELCHANGE), 0);
            if (!*c.role) SetDlgItemTextA(general, 239, "");
        });
        EXPECT_EQ(stored(task), c.after);
        if (*c.role) {
            EXPECT_EQ(bytes::load_i32(found(21, task).at(0).data(), 0), firstKey) << "another role updates the same record";
        }
    }
}

TEST_F(TaskGridsTest, ANewOrRenamedDefinitionTakesTheFirstWorkstepsCodes) {
    // The typed name replaces the picked definition: 7 adds a new one, 6 renames the picked one.
    for (const int answer : {7, 6}) {
        SCOPED_TRACE(answer);
        presenter_->onDialog("MESS1", [answer](HWND dialog) { EndDialog(dialog, answer); });
        // The answer is part of the name so that the second round does not meet the definition the
        // first one added. A name that already exists would be a pick and not a new or changed
        // name.
        const std::string name = "Audit Claim " + std::to_string(answer);
        const int32_t task = run(0, [&](HWND) {
            SetDlgItemTextA(pageOf("TASK"), 1013, name.c_str());
            // The classification codes of the first workstep (the task set's block 3, bytes 16-35).
            HGLOBAL list = ObjectDialogBlock(3);
            auto* first = list ? static_cast<uint8_t*>(GlobalLock(list)) : nullptr;
            ASSERT_NE(first, nullptr);
            // The codes differ between the rounds: answer 7 gives 10, 12, 14, 16, 18 and answer 6
            // gives 9, 11, 13, 15, 17. Values left from the first round would therefore be noticed
            // in the second. They are expected again from byte 289 of the definition.
            for (int i = 0; i < 5; ++i) bytes::store_i32(first, 16 + 4 * i, 3 + 2 * i + answer);
            GlobalUnlock(list);
        });
        ASSERT_NE(task, 0);
        std::vector<std::vector<uint8_t>> element;
        ASSERT_TRUE(FindRecordsLocked(15, 1, task, element));
        ASSERT_FALSE(element.empty());
        const int32_t definitionKey = bytes::load_i32(element[0].data(), 8);
        EXPECT_EQ(definitionKey == definition_, answer == 6);
        std::vector<std::vector<uint8_t>> definition;
        ASSERT_TRUE(FindRecordsLocked(10, 0, definitionKey, definition));
        ASSERT_FALSE(definition.empty());
        EXPECT_EQ(bytes::load_text(definition[0].data(), 5, name.size()), name);
        std::vector<int32_t> codes;
        for (int i = 0; i < 5; ++i) codes.push_back(bytes::load_i32(definition[0].data(), 289 + 4 * i));
        EXPECT_EQ(codes, (std::vector<int32_t>{3 + answer, 5 + answer, 7 + answer, 9 + answer, 11 + answer}));
    }
}

// Adds what the transactions page chooses from: three accounts and three process variables, each
// with its data field. The base fixture must run first, as it makes the process current that
// receives the variables.
class TransactionGridsTest : public TaskGridsTest {
protected:
    void SetUp() override {
        TaskGridsTest::SetUp();
        addField(9101, "Claim Amount", 2);
        addField(9102, "Fee", 2);
        addField(9103, "Clerk Name", 0);
        addVariable(1, 9101);
        addVariable(2, 9102);
        addVariable(3, 9103);
        addAccount(701, "Cash");
        addAccount(702, "Bank");
        addAccount(703, "Revenue");
    }
};

TEST_F(TransactionGridsTest, TransactionsAndTheirEntriesAreTypedCheckedAndStored) {
    const int32_t task = run(0, [&](HWND host) {
        HWND page = showPage(host, "TRX");
        ASSERT_NE(page, 0u);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 142)));
        GridHand transactions{GetDlgItem(page, 9002)}, entries{GetDlgItem(page, 9003)};
        transactions.click(0, 0);
        // The list begins with an empty entry, and "Clerk Name" is left out because its field has
        // type 0.
        EXPECT_EQ(transactions.listed(), (std::vector<std::string>{"", "Claim Amount", "Fee"}));
        // A picked variable shows 100 and "External " at once.
        ASSERT_TRUE(transactions.pick(0, 0, "Claim Amount"));
        EXPECT_EQ(transactions.text(0, 1), GridNumberText(100.0f));
        EXPECT_EQ(transactions.text(0, 2), "External ");
        // A percentage must be above 0 and at most 100. Zero and a blank give 147, while 100.5 and
        // an overlong number give 148. The accepted 50 stands last, so the refused texts before it
        // must leave the 100 of the pick unchanged.
        struct PercentCase {
            const char* typed;
            int32_t code;
            float percent;
        } percents[] = {{"100.5", 148, 100.0f}, {"0", 147, 100.0f}, {" ", 147, 100.0f}, {"12345678901", 148, 100.0f}, {"50", 0, 50.0f}};
        for (const PercentCase& c : percents) {
            SCOPED_TRACE(c.typed);
            presenter_->clear();
            EXPECT_EQ(transactions.type(0, 1, c.typed), c.code == 0);
            EXPECT_EQ(shownCode(0), c.code);
            EXPECT_FLOAT_EQ(bytes::load_f32(transactions.g()->rows, 8), c.percent);
        }
        // Debits of 60 and x with a credit of 100.
        ASSERT_TRUE(entries.pick(0, 0, "Cash"));
        ASSERT_TRUE(entries.type(0, 1, "60"));
        ASSERT_TRUE(entries.pick(1, 0, "Bank"));
        ASSERT_TRUE(entries.pick(2, 0, "Revenue"));
        ASSERT_TRUE(entries.type(2, 2, "100"));
        presenter_->clear();
        // Row 0 already has a debit of 60, and an entry is either a debit or a credit, so a credit
        // beside it gives 149. The cell has to be emptied before the grid lets go of it.
        EXPECT_FALSE(entries.type(0, 2, "10"));
        EXPECT_EQ(shownCode(0), 149);
        ASSERT_TRUE(entries.type(0, 2, ""));
        // The debits must add up to the credit of 100. With 60 in the first row, 30 makes 90 and
        // gives 55, 50 makes 110 and gives 219, and 40 makes 100 and passes.
        struct TotalCase {
            const char* second;
            int32_t code;
        } totals[] = {{"30", 55}, {"50", 219}, {"40", 0}};
        for (const TotalCase& c : totals) {
            SCOPED_TRACE(c.second);
            ASSERT_TRUE(entries.type(1, 1, c.second));
            EXPECT_EQ(validate(page), c.code);
        }
        // Unbalanced entries keep the transaction current.
        ASSERT_TRUE(entries.type(1, 1, "30"));
        presenter_->clear();
        // The click goes to the transactions grid, yet it is the entries grid's total of 90 that
        // stops it. Both grids are tied together: the entries shown belong to the current
        // transaction row.
        transactions.click(1, 0);
        EXPECT_EQ(shownCode(0), 55);
        EXPECT_EQ(transactions.row(), 0);
        ASSERT_TRUE(entries.type(1, 1, "40"));
        // The next row shows no entries; back on the first they are there again.
        transactions.click(1, 0);
        EXPECT_EQ(transactions.row(), 1);
        EXPECT_EQ(entries.text(0, 0), "");
        transactions.click(0, 0);
        EXPECT_EQ(transactions.row(), 0);
        EXPECT_EQ(entries.text(0, 0), "Cash");
        EXPECT_EQ(entries.text(1, 1), GridNumberText(40.0f));
        SaveGridDialogShot(host, "c5e_02_transactions");
    });
    ASSERT_NE(task, 0);
    const auto stored = found(23, task);
    ASSERT_EQ(stored.size(), 1u);
    // The element says that it has a transaction (byte 351).
    ASSERT_EQ(found(15, task).size(), 1u);
    EXPECT_EQ(found(15, task)[0][351], 1);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 44), 9101);
    EXPECT_FLOAT_EQ(bytes::load_f32(stored[0].data(), 48), 50.0f);
    EXPECT_EQ(stored[0][53], 0);
    // The entries are stored in table 24 under the key of their transaction, not under the task,
    // so this key is needed to find them.
    const int32_t trx = bytes::load_i32(stored[0].data(), 0);
    std::vector<std::vector<int32_t>> lines;  // {account, debit byte, percent}
    // Byte 8 is 1 for a debit and 0 for a credit, and the percentage is a float at byte 13. The
    // records come sorted by key, which here is also the order of the rows.
    for (const auto& r : found(24, trx)) lines.push_back({bytes::load_i32(r.data(), 9), r[8], static_cast<int32_t>(bytes::load_f32(r.data(), 13))});
    EXPECT_EQ(lines, (std::vector<std::vector<int32_t>>{{701, 1, 60}, {702, 1, 40}, {703, 0, 100}}));

    // Reopened: the reporting kind is shown as stored and a picked one is kept.
    run(task, [&](HWND host) {
        GridHand transactions{GetDlgItem(showPage(host, "TRX"), 9002)};
        EXPECT_EQ(transactions.text(0, 2), "External ");
        ASSERT_TRUE(transactions.pick(0, 2, "Internal "));
    });
    ASSERT_EQ(found(23, task).size(), 1u);
    EXPECT_EQ(found(23, task)[0][53], 1);
    // The key is the same as after the first save, so the change was written into the existing
    // record and the entries stored under it still have their transaction.
    EXPECT_EQ(bytes::load_i32(found(23, task)[0].data(), 0), trx);
}

TEST_F(TransactionGridsTest, AnAccountKeyAbove16BitsIsStoredWhole) {
    addAccount(70007, "Suspense");
    run(0, [&](HWND host) {
        HWND page = showPage(host, "TRX");
        GridHand transactions{GetDlgItem(page, 9002)}, entries{GetDlgItem(page, 9003)};
        ASSERT_TRUE(transactions.pick(0, 0, "Claim Amount"));
        ASSERT_TRUE(entries.pick(0, 0, "Suspense"));
        // 70007 is 65536 + 4471, so a key cut to 16 bits would read 4471 here. The dialog is
        // cancelled, and the value is taken from the grid's own row.
        EXPECT_EQ(bytes::load_i32(entries.g()->rows, 0), 70007);
    }, 2);
}

TEST_F(TransactionGridsTest, AccountsAndVariableButtonsReloadTheirLists) {
    std::vector<std::string> boxes;
    bool accountListed = false, variableListed = false;
    run(0, [&](HWND host) {
        HWND page = showPage(host, "TRX");
        const auto lists = [&](int grid, const char* name) {
            for (const PageGridEntry& e : FindPageGrid(GetDlgItem(page, grid))->lists[0])
                if (e.name == name) return true;
            return false;
        };
        addAccount(704, "Petty Cash");
        addField(9104, "Refund", 2);
        addVariable(4, 9104);
        // The records were added behind the open page, whose lists were loaded earlier. They must
        // be missing now so that their later presence can be put down to the two buttons.
        EXPECT_FALSE(lists(9003, "Petty Cash"));
        EXPECT_FALSE(lists(9002, "Refund"));
        presenter_->clear();
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(610, BN_CLICKED), 0);
        accountListed = lists(9003, "Petty Cash");
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(1321, BN_CLICKED), 0);
        variableListed = lists(9002, "Refund");
        for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
    }, 2);
    // The variables button opened the process data dialog (cancelled at once) before reloading.
    EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
    EXPECT_EQ(std::count(presenter_->dialogsShown().begin(), presenter_->dialogsShown().end(), "SAMPLESpat"), 1);
    EXPECT_TRUE(accountListed);
    EXPECT_TRUE(variableListed);
}

TEST_F(TransactionGridsTest, ASecondNewTransactionKeepsItsEntries) {
    const int32_t task = run(0, [&](HWND host) {
        HWND page = showPage(host, "TRX");
        GridHand transactions{GetDlgItem(page, 9002)}, entries{GetDlgItem(page, 9003)};
        const struct {
            const char* variable;
            const char* debit;
            const char* credit;
        } rows[] = {{"Claim Amount", "Cash", "Revenue"}, {"Fee", "Bank", "Cash"}};
        // Neither transaction has been saved, so the entries of both must be kept apart without a
        // stored key. Each round balances a debit of 100 with a credit of 100, because the grid
        // would not move to the next transaction otherwise.
        for (int32_t n = 0; n < 2; ++n) {
            ASSERT_TRUE(transactions.pick(n, 0, rows[n].variable));
            ASSERT_TRUE(entries.pick(0, 0, rows[n].debit));
            ASSERT_TRUE(entries.type(0, 1, "100"));
            ASSERT_TRUE(entries.pick(1, 0, rows[n].credit));
            ASSERT_TRUE(entries.type(1, 2, "100"));
        }
        // Deleting the first transaction row takes its entries along.
        transactions.click(0, 0);
        EXPECT_EQ(entries.text(0, 0), "Cash");
        // The second transaction moves up to row 0 and must bring its own entries. If the entries
        // stayed with the row number, the grid would still show Cash, the debit of the deleted
        // one.
        transactions.press(page, 142);
        EXPECT_EQ(transactions.text(0, 0), "Fee");
        EXPECT_EQ(entries.text(0, 0), "Bank");
    });
    const auto stored = found(23, task);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 44), 9102);
    std::vector<int32_t> accounts;
    for (const auto& r : found(24, bytes::load_i32(stored[0].data(), 0))) accounts.push_back(bytes::load_i32(r.data(), 9));
    // Bank is the debit and Cash the credit of the remaining transaction. Cash was also used by
    // the deleted one, but Revenue was not used here, so its absence shows that the deleted
    // entries were not saved.
    EXPECT_EQ(accounts, (std::vector<int32_t>{702, 701}));
}

// ---- Staff assignment ----

TEST_F(TaskGridsTest, StaffLevelsAndRolesAreCheckedAndStored) {
    // A start level above the end level gives 152. An end of 9.5 is accepted and stored as 9, so
    // the fraction is cut off here, whereas the concurrency field of the requirements page refuses
    // one.
    struct LevelCase {
        const char* start;
        const char* end;
        int32_t code;
        int32_t storedEnd;
    } levels[] = {{"3", "2", 152, 0}, {"0", "9.5", 0, 9}};
    for (const LevelCase& c : levels) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.end);
        run(0, [&](HWND host) {
            HWND page = showPage(host, "STAFF");
            SendDlgItemMessageA(page, 92, CB_SETCURSEL, 0, 0);
            SendMessageA(page, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), 0);
            // Control numbers are unique only within a page: 733 is the start level here and the
            // concurrency field on the requirements page. The page's own handle must therefore be
            // used to reach it.
            SetDlgItemTextA(page, 733, c.start);
            SetDlgItemTextA(page, 222, c.end);
            EXPECT_EQ(validate(page), c.code);
            if (c.code == 0) {
                EXPECT_EQ(bytes::load_i32(ObjectDialogWorkingData().element, 427), c.storedEnd);
            }
        }, 2);
    }
    const int32_t task = run(0, [&](HWND host) {
        HWND page = showPage(host, "STAFF");
        SendDlgItemMessageA(page, 92, CB_SETCURSEL, 0, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), 0);
        SetDlgItemTextA(page, 733, "1");
        SetDlgItemTextA(page, 222, "4");
        GridHand roles{GetDlgItem(page, 9003)};
        EXPECT_EQ(roles.columns(), 1);
        EXPECT_EQ(roles.caption(0), "Role");
        ASSERT_TRUE(roles.pick(0, 0, "Claims Clerk"));
        ASSERT_TRUE(roles.pick(1, 0, "Approver"));
        ASSERT_TRUE(roles.pick(2, 0, "Claims Clerk"));
        // The grid lets the same role be picked twice and the page objects only when it is left,
        // with 22. The pick made row 2 current, so the button that follows removes the repeated
        // role.
        EXPECT_EQ(validate(page), 22);
        roles.press(page, 142);
        EXPECT_EQ(roles.text(2, 0), "");
    });
    const auto stored = keyed(66, task, 8);
    ASSERT_EQ(stored.size(), 2u);
    std::vector<int32_t> roles{stored[0].second, stored[1].second};
    EXPECT_EQ(roles, (std::vector<int32_t>{clerk_, approver_}));
}

TEST_F(TaskGridsTest, StaffGridsFollowTheKindAndTheEditingMode) {
    addEmployee(8801, "Ann Lee");
    // The mode is set before the dialog opens, since it decides which staff page is used: STAFF_31
    // with a second column for the member kind, or STAFF with one column.
    OrgValues().editingMode = 1;
    const int32_t task = run(0, [&](HWND host) {
        HWND page = showPage(host, "STAFF_31");
        ASSERT_NE(page, 0u);
        SendDlgItemMessageA(page, 92, CB_SETCURSEL, 0, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), 0);
        SetDlgItemTextA(page, 733, "0");
        SetDlgItemTextA(page, 222, "9");
        GridHand roles{GetDlgItem(page, 9003)};
        ASSERT_EQ(roles.columns(), 2);
        EXPECT_EQ(roles.caption(1), "Member");
        ASSERT_TRUE(roles.pick(0, 0, "Approver"));
        EXPECT_EQ(roles.text(0, 1), "Member");
        ASSERT_TRUE(roles.pick(0, 1, "Coordinator"));
        EXPECT_EQ(roles.text(0, 1), "Coordinator");
        SaveGridDialogShot(host, "c5e_03_staff_roles");
    });
    const auto stored = found(66, task);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 8), approver_);
    // A newly picked role starts as "Member", and choosing "Coordinator" is stored as 1 in byte
    // 16.
    EXPECT_EQ(stored[0][16], 1);

    // Assigned Employees: one column of employees; the role row shows no employee.
    OrgValues().editingMode = 0;
    run(task, [&](HWND host) {
        HWND page = showPage(host, "STAFF");
        // Entry 7 of the kind box turns the same grid from roles to employees. The stored role
        // must not appear as an employee, so row 0 is expected to be empty.
        SendDlgItemMessageA(page, 92, CB_SETCURSEL, 7, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), 0);
        GridHand people{GetDlgItem(page, 9003)};
        EXPECT_EQ(people.columns(), 1);
        EXPECT_EQ(people.caption(0), "Employee");
        EXPECT_EQ(people.text(0, 0), "");
        ASSERT_TRUE(people.pick(0, 0, "Ann Lee"));
        SaveGridDialogShot(host, "c5e_04_staff_employees");
    });
    const auto employees = found(66, task);
    ASSERT_EQ(employees.size(), 1u);
    EXPECT_EQ(bytes::load_i32(employees[0].data(), 12), 8801);
    // A staff record names an employee at byte 12 or a role at byte 8. The role's key must be zero
    // after the change, or the record would still point to the approver.
    EXPECT_EQ(bytes::load_i32(employees[0].data(), 8), 0);

    // Process Starter: saving deletes every staff record of the task.
    run(task, [&](HWND host) {
        HWND page = showPage(host, "STAFF");
        SendDlgItemMessageA(page, 92, CB_SETCURSEL, 2, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), 0);
    });
    EXPECT_TRUE(found(66, task).empty());
}

// Records whose keys need more than 16 bits are picked on the staff, resource and transaction pages
// and stored with their whole key.
TEST_F(TaskGridsTest, KeysAbove16BitsArePickedAndStoredWhole) {
    // The three keys used are 70007, 70008 and 70009. Cut to 16 bits they would become 4471, 4472
    // and 4473, so a lost upper half shows in each comparison.
    constexpr int32_t kWide = 70007;
    auto wideResource = [](int32_t key, const char* name, uint8_t kind) {
        std::vector<uint8_t> r(218, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        // The record is added with a key chosen by the test, without the naming call that
        // addResource makes, because the usual next key would be far too small for this purpose.
        ASSERT_EQ(addOrgRecord(3, r), 0);
    };
    wideResource(kWide, "Night Auditor", 2);
    wideResource(kWide + 1, "Tower Crane", 0);
    addEmployee(kWide + 2, "Wide Key");
    const int32_t task = run(0, [&](HWND host) {
        HWND staff = showPage(host, "STAFF");
        SendDlgItemMessageA(staff, 92, CB_SETCURSEL, 0, 0);
        SendMessageA(staff, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), 0);
        SetDlgItemTextA(staff, 733, "1");
        SetDlgItemTextA(staff, 222, "4");
        GridHand roles{GetDlgItem(staff, 9003)};
        ASSERT_TRUE(roles.pick(0, 0, "Night Auditor"));
        HWND resources = showPage(host, "RESOURCEALLOC");
        GridHand grid{GetDlgItem(resources, 9002)};
        ASSERT_TRUE(grid.pick(0, 0, "Tower Crane"));
        EXPECT_EQ(bytes::load_i32(grid.g()->rows, 0), kWide + 1);
    });
    const auto stored = found(66, task);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 8), kWide);

    // The second run replaces the role with an employee on the saved task, which takes the wide
    // key through the other column of the staff record.
    run(task, [&](HWND host) {
        HWND page = showPage(host, "STAFF");
        SendDlgItemMessageA(page, 92, CB_SETCURSEL, 7, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), 0);
        GridHand people{GetDlgItem(page, 9003)};
        ASSERT_TRUE(people.pick(0, 0, "Wide Key"));
    });
    const auto employees = found(66, task);
    ASSERT_EQ(employees.size(), 1u);
    EXPECT_EQ(bytes::load_i32(employees[0].data(), 12), kWide + 2);
}

// Host setting 7 (no repository of its own) hides the buttons of the repository's sheets: 825, 1030
// and 8252 on the resource requirements page and the Role button 825 of the staff page, also after a
// kind change. Off (0) or not served (-1), they show.
int32_t& HostSettingSeven() {
    // The reader set in the test captures nothing, so the setting is passed to it through this
    // variable.
    static int32_t value = 0;
    return value;
}

TEST_F(TaskGridsTest, TheNoRepositorySettingHidesTheRepositorySheetButtons) {
    const auto shown = [](HWND page, int id) {
        HWND control = GetDlgItem(page, id);
        // The control's own style bit is read because IsWindowVisible also depends on the parent
        // windows. A button that was not hidden would count as invisible there whenever its page
        // was.
        return control != 0 && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
    };
    struct Case {
        int32_t setting;
        bool shown;
    } cases[] = {{1, false}, {0, true}, {-1, true}};
    // The reader serves the whole program and is put back at the end. It answers other indexes
    // with 4711, which is none of the values tried for setting 7.
    const HostValueReader before = SetHostValueReader([](int32_t index) { return index == 7 ? HostSettingSeven() : 4711; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // The setting changes before the dialog is opened, so each round builds its pages under
        // the value it tests.
        HostSettingSeven() = c.setting;
        std::vector<bool> resources, staff;
        run(0, [&](HWND host) {
            HWND page = showPage(host, "RESOURCEALLOC");
            for (int id : {825, 1030, 8252}) resources.push_back(shown(page, id));
            resources.push_back(shown(page, 990));
            HWND people = showPage(host, "STAFF");
            // Kind 7 lists employees and hides the Role button in each case. Returning to kind 0
            // shows it again, but with the setting at 1 this second change must not bring it back.
            for (int kind : {0, 7, 0}) {
                SendDlgItemMessageA(people, 92, CB_SETCURSEL, static_cast<WPARAM>(kind), 0);
                SendMessageA(people, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), 0);
                staff.push_back(shown(people, 825));
            }
            // The Delete row button here and the Run button 990 above are controls for the
            // comparison. They open no repository sheet and must stay visible whatever the setting
            // is.
            staff.push_back(shown(people, 142));
        }, 2);
        EXPECT_EQ(resources, (std::vector<bool>{c.shown, c.shown, c.shown, true}));
        EXPECT_EQ(staff, (std::vector<bool>{c.shown, false, c.shown, true}));
    }
    SetHostValueReader(before);
}

}  // namespace
