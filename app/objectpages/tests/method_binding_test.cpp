// The task dialog's "Application Design" tab over the small order model (order_model.kmd): what
// the model library lists and selects, the parameter rows and their checks, the records of table 96
// written at OK, a tab never shown that keeps them, a failed write that says so, and model files
// that are not models. Offsets, ids and catalogue numbers are literals.
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/tests/dialog_test_steps.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/task/page_grid.h"

#include "app/base/form_control.h"
#include "app/base/org_values.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/process_slots.h"
#include "app/repository/list_fillers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "outside/objvane/objvane.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the task dialog through window messages and checks what its design tab shows and what it
// leaves in table 96. The fixture stores a definition, two model links and a task element; a test
// adds binding records, then run opens the dialog, hands the wanted page to a callback and ends
// the dialog with a command. Inside the callback the combo and grid helpers read and change the
// page; afterwards StoredBindingRows and boxTexts show the outcome. Binding records have to be
// stored before the dialog opens to appear in it. The last test calls the model library directly,
// on files it writes itself.
HWND BindingTestPage(const char* name) {
    const std::vector<HWND> pages = ObjectDialogPages();
    const std::vector<std::string> names = ObjectDialogPageTemplates();
    for (size_t i = 0; i < pages.size(); ++i) {
        if (names[i] == name) return pages[i];
    }
    return 0;
}

// An index below 0, which CB_GETCURSEL gives when nothing is selected, skips the message and
// yields an empty text. Trailing blanks are cut so that blank-padded names compare equal to plain
// ones.
std::string BindingComboItemText(HWND page, int id, LRESULT at) {
    char text[300] = {};
    if (at >= 0) SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    std::string shown = text;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
}
std::vector<std::string> BindingComboTexts(HWND page, int id) {
    std::vector<std::string> texts;
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) texts.push_back(BindingComboItemText(page, id, i));
    return texts;
}
std::string BindingSelectedText(HWND page, int id) { return BindingComboItemText(page, id, SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0)); }

// Selects by the shown text, then sends the notification itself: CB_SETCURSEL does not raise
// CBN_SELCHANGE, and without it the page would not react to the choice.
void BindingChooseText(HWND page, int id, const std::string& text) {
    const std::vector<std::string> texts = BindingComboTexts(page, id);
    // For an unlisted text find gives the end, so the index equals the size and the next check
    // fails with the text in its message.
    const LRESULT at = std::find(texts.begin(), texts.end(), text) - texts.begin();
    ASSERT_LT(static_cast<size_t>(at), texts.size()) << text;
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(page, id)));
}

std::string BindingItemText(HWND page, int id) {
    char text[300] = {};
    GetDlgItemTextA(page, id, text, static_cast<int>(sizeof text));
    return text;
}

// A record of table 96 as the tests compare it: key, element, model, class, method, direction,
// parameter, diagram, kind.
struct StoredBindingRow {
    int32_t key, element, model, theClass, method;
    // Direction and kind are single bytes in the record; held as integers they print as numbers,
    // not as characters.
    int32_t direction, parameter, diagram, kind;
    bool operator==(const StoredBindingRow&) const = default;
};
// Lets a failed comparison print the values of a record instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const StoredBindingRow& r) {
    return out << "{" << r.key << "," << r.element << "," << r.model << "," << r.theClass << "," << r.method << ","
               << r.direction << "," << r.parameter << "," << r.diagram << "," << r.kind << "}";
}

// Finds the records by element and sorts them by key, so the tests do not depend on the order in
// which the store returns them.
std::vector<StoredBindingRow> StoredBindingRows(int32_t element) {
    std::vector<std::vector<uint8_t>> found;
    FindRecordsLocked(96, 1, element, found);
    std::vector<StoredBindingRow> rows;
    for (const auto& r : found) {
        const uint8_t* p = r.data();
        // The single byte at 24 puts the four-byte values after it at 25 and 29, off any
        // alignment, hence the loads from byte offsets. Bytes 16 to 19 are left out of the
        // comparison.
        rows.push_back({bytes::load_i32(p, 0), bytes::load_i32(p, 4), bytes::load_i32(p, 8), bytes::load_i32(p, 12),
                        bytes::load_i32(p, 20), p[24], bytes::load_i32(p, 25), bytes::load_i32(p, 29), p[33]});
    }
    std::sort(rows.begin(), rows.end(), [](const StoredBindingRow& a, const StoredBindingRow& b) { return a.key < b.key; });
    return rows;
}

class MethodBindingTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RegisterGridWindowClasses();
        createSmallOrganisation();
        ResetObjectDialogHostForTest();
        ResetFormControlForTests();
        InstallObjectDialogFillers();
        ObjvaneRefuseOpenForTests(0);
        process_ = newProcess("Application Design", 3);
        ASSERT_NE(process_, 0);
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        std::vector<uint8_t> d(384, 0);
        bytes::store_padded(d.data(), 5, 236, "Confirm Order");
        d[4] = 1;
        // The key at offset 0 starts as 0 and is read back from the same buffer after both calls,
        // so definition_ can be set only then.
        ASSERT_EQ(AddNamedRecordTable10(d.data()), 0);
        ASSERT_EQ(addOrgRecord(10, d), 0);
        definition_ = bytes::load_i32(d.data(), 0);
        // The model link (table 95) of the order model, and one of a missing file.
        addModelLink(1, PROCYRA_ORDER_MODEL, "Order model");
        addModelLink(2, orgFolder() + "missing/none.kmd", "Lost model");
        // A task element of the process, stored by the dialog.
        element_ = run(0, [&](HWND, HWND general) { pickDefinition(general); }, nullptr);
        ASSERT_NE(element_, 0);
    }
    // Dialog and form state is reset before the fixture beneath it is torn down, and editingMode
    // returns to 0 so that the next test does not inherit it.
    void TearDown() override {
        ResetObjectDialogHostForTest();
        ResetFormControlForTests();
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }
    // The key is at 0, the file path at 4 and a blank-padded name of 21 characters at 272. The
    // path is stored without a look at the file, so a link to a missing one can be set up.
    void addModelLink(int32_t key, const std::string& path, const char* name) {
        std::vector<uint8_t> r(300, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_text(r.data(), 4, 256, path);
        bytes::store_padded(r.data(), 272, 21, name);
        ASSERT_EQ(addOrgRecord(95, r), 0);
    }
    // Picks the entry by the definition key it carries as data, not by its text.
    void pickDefinition(HWND general) {
        if (!PickComboEntryByData(general, 1013, definition_)) ADD_FAILURE() << "Confirm Order is not listed";
    }
    // The task dialog on the element; with `design` the Application Design tab is shown and handed to
    // it, else `general` gets the host and the general page. Then `command` ends the dialog (Cancel
    // when it is still open). The element key afterwards.
    int32_t run(int32_t key, const std::function<void(HWND host, HWND general)>& general,
                const std::function<void(HWND host, HWND page)>& design, int command = 1) {
        // The callback is registered before the dialog opens, because it has to run while the open
        // call below is still under way.
        presenter_->onDialog("SAMPLES", [&](HWND host) {
            if (general) general(host, BindingTestPage("TASK"));
            if (design) {
                const std::vector<std::string> names = ObjectDialogPageTemplates();
                const auto at = std::find(names.begin(), names.end(), "TASKATTRIBUTE2") - names.begin();
                ASSERT_LT(static_cast<size_t>(at), names.size());
                // TCM_SETCURFOCUS makes the tab control notify its parent of the change, which
                // TCM_SETCURSEL does not; the host needs that notice to switch pages.
                SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(at), 0);
                HWND page = BindingTestPage("TASKATTRIBUTE2");
                ASSERT_NE(page, 0u);
                design(host, page);
            }
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, static_cast<WPARAM>(command), 0);
            // After a refused OK the window still exists, so Cancel closes it and the open call
            // can return.
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        // k goes in as the element to open, 0 for a new one, and comes out as the element's key
        // after the dialog.
        int32_t state = 1, k = key, high = 0;
        OpenObjectPropertyDialog(0, 1, &state, &k, &high, -1);
        return k;
    }
    int32_t runDesign(const std::function<void(HWND host, HWND page)>& design, int command = 1) {
        return run(element_, nullptr, design, command);
    }
    // A table-96 record of the element: the binding (parameter and diagram 0), a parameter or a diagram.
    void addBindingRecord(int32_t key, int32_t model, int32_t theClass, int32_t method, uint8_t direction, int32_t parameter,
                          int32_t diagram, uint8_t kind) {
        std::vector<uint8_t> r(80, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, element_);
        bytes::store_i32(r.data(), 8, model);
        bytes::store_i32(r.data(), 12, theClass);
        bytes::store_i32(r.data(), 20, method);
        r[24] = direction;
        bytes::store_i32(r.data(), 25, parameter);
        bytes::store_i32(r.data(), 29, diagram);
        r[33] = kind;
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 96, r.data()), 0);
    }
    // Order.Confirm with its two parameters (confirmedBy Output, orderNumber Input), the class
    // diagram "Order classes" and the sequence diagram "Confirm sequence".
    void bindConfirm() {
        addBindingRecord(1, 1, 10, 100, 0, 0, 0, 0);
        // The output parameter 1001 gets the lower record key, 2, and the input 1000 gets 3, so
        // the grid rows show that they follow the record keys and not the parameter ids.
        addBindingRecord(2, 1, 10, 100, 1, 1001, 0, 0);
        addBindingRecord(3, 1, 10, 100, 0, 1000, 0, 0);
        // Diagram records have method 0 and parameter 0 and carry the diagram's id and kind
        // instead: 500 of kind 1, then 502 of kind 4.
        addBindingRecord(4, 1, 10, 0, 0, 0, 500, 1);
        addBindingRecord(5, 1, 10, 0, 0, 0, 502, 4);
    }
    static const PageGrid* grid(HWND page) { return FindPageGrid(GetDlgItem(page, 9003)); }
    // The grid's rows {record key, parameter, direction} up to the first empty one, and their texts.
    static std::vector<std::array<int32_t, 3>> rows() {
        std::vector<std::array<int32_t, 3>> out;
        const uint8_t* r = MethodBindingGrid().rows;
        // A null row pointer gives an empty list, and 200 bounds the walk when no row is empty.
        for (int32_t i = 0; r && i < 200; ++i) {
            const uint8_t* row = r + 9 * i;
            // A row is 9 bytes: record key, parameter, direction. Only 0, 0 and 255 together mean
            // empty; {0, 1002, 0} is a chosen parameter without a record yet and must not end the
            // list.
            if (bytes::load_i32(row, 0) == 0 && bytes::load_i32(row, 4) == 0 && row[8] == 255) break;
            out.push_back({bytes::load_i32(row, 0), bytes::load_i32(row, 4), row[8]});
        }
        return out;
    }
    static std::vector<std::string> cellTexts(HWND page, int32_t count) {
        std::vector<std::string> texts;
        const PageGrid* g = grid(page);
        // Reads count rows whether they are filled or not, so an empty row comes out as a bare
        // separator.
        for (int32_t row = 0; g && row < count; ++row) texts.push_back(g->text(row, 0) + "|" + g->text(row, 1));
        return texts;
    }

    int32_t process_ = 0;
    int32_t definition_ = 0;
    int32_t element_ = 0;
};

TEST_F(MethodBindingTest, TheModelFillsTheCombosAndTheStoredBindingIsSelected) {
    bindConfirm();
    runDesign([&](HWND, HWND page) {
        EXPECT_EQ(BindingSelectedText(page, 738), "Order model");
        // Lost model is listed although its file is missing, and the box check at the end shows
        // that listing it raises no message.
        EXPECT_EQ(BindingComboTexts(page, 738), (std::vector<std::string>{"", "Order model", "Lost model"}));
        // The class's category is shown: its path, its sub-categories and its classes.
        EXPECT_EQ(BindingItemText(page, 9988), "Model::Sales");
        EXPECT_EQ(BindingComboTexts(page, 10111), std::vector<std::string>{"Returns"});
        EXPECT_EQ(BindingComboTexts(page, 1011), (std::vector<std::string>{"Order", "Customer"}));
        EXPECT_EQ(BindingSelectedText(page, 1011), "Order");
        EXPECT_EQ(BindingComboTexts(page, 1015), (std::vector<std::string>{"Confirm", "Cancel"}));
        EXPECT_EQ(BindingSelectedText(page, 1015), "Confirm");
        EXPECT_EQ(rows(), (std::vector<std::array<int32_t, 3>>{{2, 1001, 1}, {3, 1000, 0}}));
        // A third row is read beyond the two stored parameters to show that the grid is empty
        // after them.
        EXPECT_EQ(cellTexts(page, 3), (std::vector<std::string>{"confirmedBy|Output", "orderNumber|Input", "|"}));
        // Each diagram combo lists its kind of the category behind a blank entry.
        struct Diagrams {
            int combo;
            std::vector<std::string> listed;
            std::string selected;
        };
        // The selections come from the stored diagram records: id 500 of kind 1 selects in combo
        // 1013, id 502 of kind 4 in 613. The two combos without a record show an empty text.
        const Diagrams diagrams[] = {{1013, {"", "Order classes", "Customer classes"}, "Order classes"},
                                     {611, {"", "Ordering use cases"}, ""},
                                     {614, {""}, ""},
                                     {613, {"", "Confirm sequence"}, "Confirm sequence"}};
        for (const Diagrams& d : diagrams) {
            SCOPED_TRACE(d.combo);
            EXPECT_EQ(BindingComboTexts(page, d.combo), d.listed);
            EXPECT_EQ(BindingSelectedText(page, d.combo), d.selected);
        }
        // A sub-category is shown, then Back returns to its parent.
        BindingChooseText(page, 10111, "Returns");
        EXPECT_EQ(BindingItemText(page, 9988), "Model::Sales::Returns");
        // No class is listed for Returns, and the classes of its parent must not linger in the
        // combo.
        EXPECT_EQ(BindingComboTexts(page, 1011), std::vector<std::string>{});
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(8253, BN_CLICKED), 0);
        EXPECT_EQ(BindingItemText(page, 9988), "Model::Sales");
    }, 2);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
}

// 4471 is 70007's low 16 bits: another model, never the one stored.
TEST_F(MethodBindingTest, AModelKeyAbove16BitsSelectsThatModel) {
    // With this link present a key cut to 16 bits would select Short model, so the mistake shows
    // up as a wrong name and not as an empty selection.
    addModelLink(4471, orgFolder() + "missing/short.kmd", "Short model");
    addModelLink(70007, PROCYRA_ORDER_MODEL, "Wide model");
    // Class 10 and method 100 are valid under this key too, since Wide model opens the same model
    // file as link 1.
    addBindingRecord(1, 70007, 10, 100, 0, 0, 0, 0);
    std::string selected;
    runDesign([&](HWND, HWND page) { selected = BindingSelectedText(page, 738); }, 2);
    EXPECT_EQ(selected, "Wide model");
}

TEST_F(MethodBindingTest, OkStoresTheMethodItsParametersAndOneDiagramPerKindChosen) {
    bindConfirm();
    runDesign([&](HWND, HWND page) {
        // Another method empties the rows; a parameter picked into an empty row is an input.
        BindingChooseText(page, 1015, "Cancel");
        EXPECT_EQ(rows(), (std::vector<std::array<int32_t, 3>>{}));
        FieldsGridUser user{GetDlgItem(page, 9003), grid(page)};
        ASSERT_TRUE(user.choose(0, 0, "reason"));
        // Record key 0 marks a row that is not stored yet; 1002 is the parameter called reason,
        // and direction 0 is an input.
        EXPECT_EQ(rows(), (std::vector<std::array<int32_t, 3>>{{0, 1002, 0}}));
        // The class diagram cleared, a use case diagram chosen, the sequence diagram kept.
        BindingChooseText(page, 1013, "");
        BindingChooseText(page, 611, "Ordering use cases");
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const int32_t e = element_;
    // Record 1 keeps its key and is updated to method 101. Records 2 and 3 go with the parameters
    // of the old method, 4 with the cleared class diagram, and 5 stays as it was. The new
    // parameter and the use case diagram are added under 6 and 7, the next keys after 5.
    EXPECT_EQ(StoredBindingRows(e), (std::vector<StoredBindingRow>{{1, e, 1, 10, 101, 0, 0, 0, 0},
                                                             {5, e, 1, 10, 0, 0, 0, 502, 4},
                                                             {6, e, 1, 10, 101, 0, 1002, 0, 0},
                                                             {7, e, 1, 10, 0, 0, 0, 501, 2}}));
}

TEST_F(MethodBindingTest, ATabNeverShownKeepsEveryStoredRecord) {
    bindConfirm();
    const std::vector<StoredBindingRow> before = StoredBindingRows(element_);
    // Makes sure that the comparison at the end is not between two empty lists.
    ASSERT_EQ(before.size(), 5u);
    // Without a design callback run does not select the tab; after the command sent here it still
    // ends the dialog with OK.
    run(element_, [](HWND host, HWND) { SendMessageA(host, WM_COMMAND, 402, 0); }, nullptr);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    // Keys are compared as well, so records deleted and written again under new keys would fail
    // here.
    EXPECT_EQ(StoredBindingRows(element_), before);
}

TEST_F(MethodBindingTest, RowsWithAGapOrATwiceChosenParameterAndAFlavouredTaskWithoutApplicationAreRefused) {
    bindConfirm();
    struct Case {
        const char* what;
        std::function<void(HWND page)> drive;
        int32_t message;
    };
    // The first two cases go through the grid, while the last sets a byte of the dialog's working
    // element directly. Each expects one catalogue message.
    const Case cases[] = {
        {"a row after an empty one",
         [](HWND page) {
             FieldsGridUser user{GetDlgItem(page, 9003), grid(page)};
             // The stored parameters fill rows 0 and 1, so a choice in row 3 leaves row 2 empty in
             // between.
             ASSERT_TRUE(user.choose(3, 0, "orderNumber"));
         },
         117},
        {"a parameter twice",
         [](HWND page) {
             FieldsGridUser user{GetDlgItem(page, 9003), grid(page)};
             // Row 2 is the next free row, so there is no gap; the only conflict is with
             // orderNumber in row 1.
             ASSERT_TRUE(user.choose(2, 0, "orderNumber"));
         },
         60},
        {"an integration-server task without application", [](HWND) { ObjectDialogWorkingData().element[650] = 1; }, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the boxes of the previous case, so that the exact comparison below sees this
        // case's message alone.
        presenter_->clear();
        runDesign([&](HWND host, HWND page) {
            c.drive(page);
            // OK is sent inside the callback, where the window can be seen to survive it; run then
            // ends the dialog with Cancel.
            SendMessageA(host, WM_COMMAND, 1, 0);
            EXPECT_TRUE(IsWindow(host));
        }, 2);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(c.message)});
        // The five records are still there after the refusal, and the next case starts from them.
        EXPECT_EQ(StoredBindingRows(element_).size(), 5u);
    }
}

TEST_F(MethodBindingTest, TheBlankModelRemovesTheBindingAndAFailedBindingWriteIsReported) {
    bindConfirm();
    // The blank model: the category text goes and the binding record goes at OK.
    runDesign([&](HWND, HWND page) {
        BindingChooseText(page, 738, "");
        EXPECT_EQ(BindingItemText(page, 9988), "");
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    // The binding record is the one whose parameter and diagram are both 0, as in record 1; no
    // such record may be left.
    for (const StoredBindingRow& r : StoredBindingRows(element_)) EXPECT_TRUE(r.parameter != 0 || r.diagram != 0) << r;
    // A binding record that goes while the dialog is open cannot be updated: the save says so and the
    // dialog stays open.
    addBindingRecord(8, 1, 10, 100, 0, 0, 0, 0);
    runDesign([&](HWND host, HWND) {
        std::vector<std::vector<uint8_t>> gone;
        // With 0 as second argument the lookup goes by the record's own key, where
        // StoredBindingRows passes 1 to look up by element.
        ASSERT_TRUE(FindRecordsLocked(96, 0, 8, gone));
        ASSERT_EQ(gone.size(), 1u);
        // The delete has to come after the dialog has loaded the record; done earlier, the dialog
        // would open without a binding and have nothing to update.
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Delete, 96, gone[0].data()), 0);
        SendMessageA(host, WM_COMMAND, 1, 0);
        EXPECT_TRUE(IsWindow(host));
    }, 2);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(0, 23)});
}

TEST_F(MethodBindingTest, AModelFileThatIsNoModelDoesNotOpenAndSaysWhichLine) {
    struct Case {
        const char* what;
        std::string text;
        int32_t root;      // what OpenModel answers
        int32_t badLine;   // the line the box names, 0 none
        std::string path;  // GetCatDescFull of the root
    };
    const Case cases[] = {
        {"a new, empty model", "", 1, 0, "Model"},
        {"a model without its own root", "PROCYRA-UML 1\ncategory 5 1 Sales\n", 1, 0, "Model"},
        {"a model with its own root", "PROCYRA-UML 1\r\ncategory 7 0 Shop\r\nclass 9 7 Cart\r\n", 7, 0, "Shop"},
        {"a file of another kind", "<?xml version=\"1.0\"?>\n<model/>\n", 0, 1, ""},
        {"a truncated line", "PROCYRA-UML 1\ncategory 2 1 Sales\nclass 10\n", 0, 3, ""},
        {"a diagram of kind 5", "PROCYRA-UML 1\ndiagram 5 1 5 Flow\n", 0, 2, ""},
        {"the same class twice", "PROCYRA-UML 1\nclass 10 1 A\nclass 10 1 B\n", 0, 3, ""},
        {"a method of a missing class", "PROCYRA-UML 1\nclass 10 1 A\nmethod 20 11 Run\n", 0, 3, ""},
        {"categories in a circle", "PROCYRA-UML 1\ncategory 2 3 A\ncategory 3 2 B\n", 0, 2, ""},
        {"a negative id", "PROCYRA-UML 1\nclass -4 1 A\n", 0, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        const std::string path = orgFolder() + "case.kmd";
        // The stream is a temporary, so the file is written and closed when this statement ends,
        // before OpenModel reads it. Binary mode keeps the line ends of each case as given, and
        // trunc removes the text of the case before.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        ObjvaneModelRecord q{};
        // The record takes addresses as four-byte tokens. The path and the text buffer have to
        // live as long as their tokens, which are released at the end of each round.
        const DWORD token = MakeAddressToken(path.c_str());
        bytes::store_u32(q.bytes, 20, token);
        char text[256] = {};
        const DWORD textToken = MakeAddressToken(text);
        // The token at 45 names the buffer into which GetCatDescFull puts the category path.
        bytes::store_u32(q.bytes, 45, textToken);
        const int32_t root = OpenModel(q);
        EXPECT_EQ(root, c.root);
        if (root != 0) {
            // The root goes in at 24 as the category whose path is asked for. Only a model that
            // opened is queried and closed; a root of 0 means there is nothing to close.
            bytes::store_i32(q.bytes, 24, root);
            EXPECT_NE(GetCatDescFull(q), 0);
            EXPECT_EQ(std::string(text), c.path);
            CloseModel(q);
        }
        if (c.badLine == 0) {
            EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(boxTexts(), std::vector<std::string>{"\"" + path + "\" is not a UML model: line " + std::to_string(c.badLine) +
                                                           " is not understood."});
        }
        ReleaseAddressToken(textToken);
        ReleaseAddressToken(token);
    }
    // The file left as it was: reading never writes.
    std::ifstream in(orgFolder() + "case.kmd", std::ios::binary);
    // The file holds the text of the last case, so this literal must change along with the final
    // row of the table.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PROCYRA-UML 1\nclass -4 1 A\n");
}

}  // namespace
