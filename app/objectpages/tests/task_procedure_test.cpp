// The procedure page's worksteps, stored with every save of the task dialog whether or not their
// tab was shown, and the process element details page: its durations and its business-rule and procedure
// links. Numbers are stated as literals.
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/tests/dialog_test_steps.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/process/process_element_pages.h"
#include "app/objectpages/task/element_details_page.h"
#include "app/objectpages/task/task_details.h"
#include "app/objectpages/task/task_procedure_page.h"
#include "app/objectpages/process/process_pages.h"

#include "app/base/org_values.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

namespace {

// These tests open the task dialog and the process element dialog through a scripted presenter,
// drive their pages with window messages, and then check the records left in the store. Each
// fixture builds a small organisation with a current process, and its run helper registers a
// callback, opens the dialog and returns the element key. Inside the callback a test reads windows
// and working data while the dialog is open, and copies what it needs into locals. Stored
// worksteps and links are checked after the dialog ends, and in some tests also between Apply and
// OK. The dialog host and the editing mode are shared by the tests, so both fixtures reset them.
HWND ProcedureTestPage(const char* name) {
    const std::vector<HWND> pages = ObjectDialogPages();
    const std::vector<std::string> names = ObjectDialogPageTemplates();
    for (size_t i = 0; i < pages.size(); ++i) {
        if (names[i] == name) return pages[i];
    }
    return 0;
}

// Worksteps are table 18 records that carry the element key at offset 4. They come back as whole
// 58-byte records, so callers address fields by offset: key at 0, definition at 8, codes from 16,
// sequence at 36.
std::vector<std::vector<uint8_t>> StoredWorksteps(int32_t element) {
    std::vector<std::vector<uint8_t>> found;
    FindRecordsLocked(18, 1, element, found);
    return found;
}

// Fixture for the task dialog. It supplies a current process and one definition, "Check Order",
// which a test picks on the general page so that the new task refers to a stored record.
class ProcedurePageTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RegisterGridWindowClasses();
        createSmallOrganisation();
        ResetObjectDialogHostForTest();
        // The process must exist and be the current one before a dialog opens, so both steps are
        // asserted and a failure ends the setup here.
        process_ = newProcess("Worksteps", 3);
        ASSERT_NE(process_, 0);
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        std::vector<uint8_t> d(384, 0);
        bytes::store_padded(d.data(), 5, 236, "Check Order");
        // Byte 4 is the definition's kind. Kind 1 is neither 3 nor 10, so Check Order also belongs
        // in the workstep pick list tested further down.
        d[4] = 1;
        ASSERT_EQ(AddNamedRecordTable10(d.data()), 0);
        bytes::store_f32(d.data(), 257, 2.0f);
        d[261] = 1;
        bytes::store_f32(d.data(), 271, 1.0f);
        d[275] = 1;
        // Five codes go to offsets 289, 293, 297, 301 and 305. They differ from the fallback codes
        // 1, 4, 6, 0, 0, so a stored workstep shows which of the two sets it was given.
        const int32_t codes[5] = {7, 8, 9, 10, 11};
        for (int i = 0; i < 5; ++i) bytes::store_i32(d.data(), 289 + 4 * i, codes[i]);
        ASSERT_EQ(addOrgRecord(10, d), 0);
        // The buffer began as zeros, so the key read here is what the add calls above left in its
        // first four bytes. It has to be read after them.
        definition_ = bytes::load_i32(d.data(), 0);
    }
    void TearDown() override {
        ResetObjectDialogHostForTest();
        // One test steps through several editing modes and ends on 5. Without this reset the mode
        // would carry over into the next test.
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }
    // The task dialog on the element key; `drive` gets the host and the general page, then the
    // dialog ends with `command` unless `drive` ended it. The element key afterwards.
    int32_t run(int32_t key, const std::function<void(HWND host, HWND general)>& drive, int command = 1) {
        // The callback is registered before the dialog opens and runs once the host window exists.
        // It is tied to the template name, so it must match the one the dialog is opened with.
        presenter_->onDialog("SAMPLES", [&](HWND host) {
            HWND general = ProcedureTestPage("TASK");
            ASSERT_NE(general, 0u);
            drive(host, general);
            // The window is checked first because the drive function may already have closed the
            // dialog.
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, static_cast<WPARAM>(command), 0);
            // If the dialog refused the command and is still open, Cancel ends it, so that a
            // refused OK can't leave the test waiting in the dialog.
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        // Key 0 asks for a new element. The dialog gets the address of k, so after a save the new
        // key is returned from there.
        int32_t state = 1, k = key, high = 0;
        OpenObjectPropertyDialog(0, 1, &state, &k, &high, -1);
        return k;
    }
    void pickCheckOrder(HWND general) {
        if (!PickComboEntryByData(general, 1013, definition_)) ADD_FAILURE() << "Check Order is not listed";
    }
    // The workstep list as the page holds it: {key, task, sequence} per record.
    static std::vector<std::vector<int32_t>> listed() {
        std::vector<std::vector<int32_t>> rows;
        // A list that can't be locked gives an empty result, which the caller's comparison then
        // reports. Records lie 58 bytes apart, so the second one has its key at 58, its definition
        // at 66 and its sequence at 94.
        auto* records = static_cast<uint8_t*>(GlobalLock(TaskWorkstepList()));
        if (!records) return rows;
        for (int32_t i = 0; i < TaskWorkstepCount(); ++i)
            rows.push_back({bytes::load_i32(records, 58 * i), bytes::load_i32(records, 58 * i + 8), bytes::load_i32(records, 58 * i + 36)});
        GlobalUnlock(TaskWorkstepList());
        return rows;
    }

    int32_t process_ = 0;
    // Key of Check Order: the entry picked on the general page and the value expected at offset 8
    // of a stored workstep.
    int32_t definition_ = 0;
};

TEST_F(ProcedurePageTest, ANewTaskIsStoredWithOneDefaultWorkstepOnceAfterApplyAndOk) {
    std::vector<std::vector<uint8_t>> afterApply;
    int32_t element = 0;
    const int32_t key = run(0, [&](HWND host, HWND general) {
        // The default workstep is already listed before a definition is picked, which is why its
        // codes are expected to be the fallback ones.
        EXPECT_EQ(TaskWorkstepCount(), 1);
        pickCheckOrder(general);
        // Command 402 saves and leaves the dialog open, so the OK sent later by run is a second
        // save of the same element.
        SendMessageA(host, WM_COMMAND, 402, 0);
        // The element key is taken from the working data because run returns only after the dialog
        // has ended, too late for the lookup on the next line.
        element = bytes::load_i32(ObjectDialogWorkingData().element, 4);
        afterApply = StoredWorksteps(element);
    });
    ASSERT_NE(key, 0);
    EXPECT_EQ(key, element);
    ASSERT_EQ(afterApply.size(), 1u);
    const auto stored = StoredWorksteps(key);
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0].size(), 58u);
    const uint8_t* w = stored[0].data();
    EXPECT_EQ(bytes::load_i32(w, 0), bytes::load_i32(afterApply[0].data(), 0));  // updated, not added again
    EXPECT_EQ(bytes::load_i32(w, 4), key);
    EXPECT_EQ(bytes::load_i32(w, 8), definition_);
    EXPECT_EQ(bytes::load_i32(w, 36), 1);
    // Read before the element had its definition: the codes of a definition that cannot be read.
    const int32_t fallback[5] = {1, 4, 6, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bytes::load_i32(w, 16 + 4 * i), fallback[i]) << i;
}

TEST_F(ProcedurePageTest, StoredWorkstepsAreListedBySequenceAndKeptWhileOnesNoLongerListedGo) {
    const int32_t key = run(0, [&](HWND, HWND general) { pickCheckOrder(general); });
    ASSERT_NE(key, 0);
    const auto first = StoredWorksteps(key);
    ASSERT_EQ(first.size(), 1u);
    // A second stored workstep placed before the first by its sequence number.
    std::vector<uint8_t> extra(58, 0);
    // The record is written straight to the store, so it needs its own key from the repository, or
    // it would clash with an existing workstep.
    bytes::store_i32(extra.data(), 0, NextRepoKey(18));
    bytes::store_i32(extra.data(), 4, key);
    bytes::store_i32(extra.data(), 8, definition_);
    // Sequence 0 sorts before the default workstep's 1, although this record is added later. An
    // order by insertion would therefore fail the test.
    bytes::store_i32(extra.data(), 36, 0);
    // The 17 characters fill bytes 40 to 56 and leave the last byte of the record zero. No field
    // of this test's list view covers them, so they show whether a save keeps the rest of the
    // record.
    std::memcpy(extra.data() + 40, "carried as stored", 17);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 18, extra.data()), 0);
    const int32_t extraKey = bytes::load_i32(extra.data(), 0);
    const int32_t firstKey = bytes::load_i32(first[0].data(), 0);
    std::vector<std::vector<int32_t>> seen;
    // The run ends with OK, so this both reads the list and saves it again without a change.
    run(key, [&](HWND, HWND) { seen = listed(); });
    const std::vector<std::vector<int32_t>> expected = {{extraKey, definition_, 0}, {firstKey, definition_, 1}};
    EXPECT_EQ(seen, expected);
    auto stored = StoredWorksteps(key);
    ASSERT_EQ(stored.size(), 2u);
    // Records are matched by key, since the order in which the store returns them is not part of
    // the check.
    for (const auto& w : stored) {
        if (bytes::load_i32(w.data(), 0) == extraKey) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.data() + 40), 17), "carried as stored");
        }
    }
    // A workstep dropped from the list is deleted by the save.
    run(key, [&](HWND, HWND) {
        auto* records = static_cast<uint8_t*>(GlobalLock(TaskWorkstepList()));
        ASSERT_NE(records, nullptr);
        // The extra workstep stands first because of its sequence 0, so copying slot 1 over slot 0
        // drops it. Both slots then hold the first workstep, and the count of 1 below is needed to
        // leave the second copy out.
        std::memmove(records, records + 58, 58);
        GlobalUnlock(TaskWorkstepList());
        ObjectDialogWorkingData().taskListCounts[0] = 1;
    });
    stored = StoredWorksteps(key);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 0), firstKey);
}

TEST_F(ProcedurePageTest, TheProcedurePageHasTheLastTabAndIsSavedInEveryEditingMode) {
    // Each pass starts from key 0 and so creates its own task. The single workstep expected at the
    // end is counted for that task alone.
    for (int32_t mode : {0, 1, 2, 5}) {
        SCOPED_TRACE(mode);
        OrgValues().editingMode = mode;
        bool hasPage = false;
        int tabs = 0, pages = 0;
        const int32_t key = run(0, [&](HWND host, HWND general) {
            hasPage = ProcedureTestPage("PROCED") != 0;
            pages = static_cast<int>(ObjectDialogPageTemplates().size());
            // Tabs are compared with page templates: a page that was created without a tab would
            // leave this count one short.
            tabs = static_cast<int>(SendDlgItemMessageA(host, 109, TCM_GETITEMCOUNT, 0, 0));
            pickCheckOrder(general);
        });
        EXPECT_TRUE(hasPage);
        EXPECT_EQ(tabs, pages);
        ASSERT_NE(key, 0);
        EXPECT_EQ(StoredWorksteps(key).size(), 1u);
    }
}

TEST_F(ProcedurePageTest, TheWorkstepPickListHoldsDefinitionsOfOtherKindsThanThreeAndTen) {
    // Kinds 3 and 10 are to be left out of the list. Kind 2 is the control that shows a newly
    // added definition does get in.
    for (uint8_t kind : {3, 10, 2}) {
        std::vector<uint8_t> d(384, 0);
        bytes::store_padded(d.data(), 5, 236, ("Kind " + std::to_string(kind)).c_str());
        d[4] = kind;
        ASSERT_EQ(AddNamedRecordTable10(d.data()), 0);
        ASSERT_EQ(addOrgRecord(10, d), 0);
    }
    std::vector<std::string> names;
    run(0, [&](HWND, HWND) {
        // The name field is read with a limit of 35 characters, so a name that fills it without a
        // terminator is still read within bounds. The run ends with Cancel, as only the list
        // matters.
        for (int32_t i = 0; i < WorkstepChoiceCount(); ++i)
            names.push_back(std::string(WorkstepChoices()[i].name, strnlen(WorkstepChoices()[i].name, 35)));
    }, 2);
    // Only the start of an entry is compared, so text after the name doesn't matter. "Kind 10"
    // can't satisfy a search for "Kind 2" or "Kind 3".
    const auto has = [&](const std::string& prefix) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has("Check Order"));
    EXPECT_TRUE(has("Kind 2"));
    EXPECT_FALSE(has("Kind 3"));
    EXPECT_FALSE(has("Kind 10"));
}

// Fixture for the process element dialog. Its static helpers fill the link rows, switch the kind
// of link and ask the page to validate, so tests can do these in the order they need.
class ElementDetailsPageTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RegisterGridWindowClasses();
        createSmallOrganisation();
        ResetObjectDialogHostForTest();
        container_ = newProcess("Container", 3);
        ASSERT_NE(container_, 0);
        ASSERT_EQ(SelectCurrentProcess(container_), 0);
    }
    void TearDown() override {
        ResetObjectDialogHostForTest();
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }
    // The process element dialog on the element key, named "Order Handling"; `drive` gets the host
    // and the details page, then OK (or `command`) ends it. The element key afterwards.
    int32_t run(int32_t key, const std::function<void(HWND host, HWND details)>& drive, int command = 1) {
        presenter_->onDialog("SAMPLESpat", [&](HWND host) {
            HWND general = ProcedureTestPage("PROCESS");
            HWND details = ProcedureTestPage("PROCESSDET");
            ASSERT_NE(general, 0u);
            ASSERT_NE(details, 0u);
            // Only a new element is given a name. A reopened one keeps what was stored.
            if (key == 0) SetDlgItemTextA(general, 1013, "Order Handling");
            const std::vector<std::string> names = ObjectDialogPageTemplates();
            const auto at = std::find(names.begin(), names.end(), "PROCESSDET") - names.begin();
            // The tab index is the template's position in the page list, which relies on tabs and
            // pages having the same order. TCM_SETCURFOCUS is used because, unlike TCM_SETCURSEL,
            // it makes the tab control notify its parent, as a user's click would.
            SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(at), 0);
            drive(host, details);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, static_cast<WPARAM>(command), 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        int32_t k = key;
        OpenProcessElementDialog(0, &k);
        return k;
    }
    // Each row has 8 bytes with its target at offset 4, so {701, 0, 703} puts 701 at 4, 0 at 12
    // and 703 at 20. All 200 rows are cleared first, or a shorter list would keep entries of the
    // longer one before it. At most 200 targets fit.
    static void setRows(std::initializer_list<int32_t> targets) {
        uint8_t* rows = ProcessDetailsLinks().rows;
        std::memset(rows, 0, 200 * 8);
        int row = 0;
        for (int32_t t : targets) bytes::store_i32(rows, 8 * row++ + 4, t);
    }
    // CB_SETCURSEL doesn't notify the parent, so the selection change is sent by hand. From then
    // on the rows belong to the procedures, and rows set earlier belong to the other kind of link.
    static void chooseProcedures(HWND details) {
        SendDlgItemMessageA(details, 94, CB_SETCURSEL, 1, 0);
        SendMessageA(details, WM_COMMAND, MAKEWPARAM(94, CBN_SELCHANGE), 0);
    }
    // The page answers through the pointer in lParam: 1 for refused, 0 for accepted. A result of
    // -1 means that it never wrote an answer.
    static int32_t validate(HWND details) {
        int refused = -1;
        SendMessageA(details, 1174, 0, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    // The stored links of the element: {kind, linked record}, sorted.
    static std::vector<std::pair<int32_t, int32_t>> links(int32_t element) {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(83, 1, element, found);
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& f : found) out.push_back({f[12], bytes::load_i32(f.data(), 8)});
        // Sorting by kind and then by linked record makes comparisons independent of the order in
        // the store.
        std::sort(out.begin(), out.end());
        return out;
    }

    int32_t container_ = 0;
};

TEST_F(ElementDetailsPageTest, ProcedureRowsAreCheckedAndStoredOnceAfterApplyAndOk) {
    struct Case {
        std::initializer_list<int32_t> targets;
        int refused;
        const char* text;
    } cases[] = {
        {{701, 0, 703}, 1, "The list has an empty row between its entries, or an entry that can no longer be chosen. Please correct it."},
        {{701, 702, 701}, 1, "This entry is listed twice. Please remove one of them."},
        {{701, 702}, 0, nullptr},
    };
    for (const Case& c : cases) {
        int refused = -1;
        // Boxes from the previous case are removed, so the last box checked below can only come
        // from this one.
        presenter_->clear();
        run(0, [&](HWND, HWND details) {
            chooseProcedures(details);
            setRows(c.targets);
            refused = validate(details);
        }, 2);
        EXPECT_EQ(refused, c.refused);
        if (c.text) {
            ASSERT_FALSE(presenter_->boxes().empty());
            EXPECT_EQ(presenter_->boxes().back().text, c.text);
        }
    }
    std::vector<std::pair<int32_t, int32_t>> afterApply;
    int32_t element = 0;
    const int32_t key = run(0, [&](HWND host, HWND details) {
        // These rows are set before the switch to procedures, so 601 is stored as a link of kind
        // 1. The later rows 701 and 702 get kind 3, and 601 must survive the switch.
        setRows({601});
        chooseProcedures(details);
        setRows({701, 702});
        SendMessageA(host, WM_COMMAND, 402, 0);
        element = bytes::load_i32(ObjectDialogWorkingData().element, 4);
        afterApply = links(element);
    });
    ASSERT_NE(key, 0);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 601}, {3, 701}, {3, 702}};
    EXPECT_EQ(afterApply, expected);
    EXPECT_EQ(links(key), expected);
    // Reopened: the procedures come back in the rows; one dropped is deleted.
    int32_t second = -1;
    run(key, [&](HWND, HWND details) {
        chooseProcedures(details);
        // Offset 12 is the target of the second row, 8 * 1 + 4, where 702 is expected after 701.
        second = bytes::load_i32(ProcessDetailsLinks().rows, 12);
        // Leaving 701 out must delete that link alone. 601 is of the other kind and not in these
        // rows, so it has to stay.
        setRows({702});
    });
    EXPECT_EQ(second, 702);
    const std::vector<std::pair<int32_t, int32_t>> remaining = {{1, 601}, {3, 702}};
    EXPECT_EQ(links(key), remaining);
}

TEST_F(ElementDetailsPageTest, DurationsAreCheckedAndStoredAndTheCalendarIsKept) {
    struct Case {
        const char* elapsed;
        const char* working;
        int refused;
        const char* wait;
    } cases[] = {
        {"2", "3", 1, ""},
        {"3", "1", 0, "2"},
        {"abc", "1", 1, nullptr},
    };
    // Working time 3 is more than elapsed time 2 and is refused. Elapsed 3 with working 1 is
    // accepted and leaves a wait of 2. Text that is no number is refused, and its null wait skips
    // the check of that field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        int refused = -1;
        std::string wait;
        float elapsed = 0, working = 0;
        int32_t calendar = 0;
        run(0, [&](HWND, HWND details) {
            // Both unit lists are set to the same position, so the two numbers can be compared and
            // subtracted as typed.
            SendDlgItemMessageA(details, 1009, CB_SETCURSEL, 1, 0);
            SendDlgItemMessageA(details, 1019, CB_SETCURSEL, 1, 0);
            SetDlgItemTextA(details, 1008, c.elapsed);
            SetDlgItemTextA(details, 1018, c.working);
            SendMessageA(details, WM_COMMAND, MAKEWPARAM(1018, EN_UPDATE), 0);
            char text[40] = {};
            GetDlgItemTextA(details, 1028, text, sizeof text);
            wait = text;
            uint8_t* e = ObjectDialogWorkingData().element;
            // The calendar value is put into the working record before validation, to show that
            // checking the durations leaves it alone whether they are accepted or refused.
            bytes::store_i32(e, 268, 7);
            refused = validate(details);
            elapsed = bytes::load_f32(e, 263);
            working = bytes::load_f32(e, 360);
            calendar = bytes::load_i32(e, 268);
        }, 2);
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(calendar, 7);
        if (c.wait) {
            // Only as many characters as expected are compared, so a wait shown with decimals
            // after the 2 also matches.
            EXPECT_EQ(wait.substr(0, std::strlen(c.wait)), c.wait);
        }
        // The durations in the record are checked only for accepted input, at offset 263 for
        // elapsed and 360 for working time.
        if (c.refused == 0) {
            EXPECT_FLOAT_EQ(elapsed, 3.0f);
            EXPECT_FLOAT_EQ(working, 1.0f);
        }
    }
}

}  // namespace

namespace {

// The classification page writes its choices into the first workstep when it was shown, and shows
// them again when the task is reopened.
HWND ShowClassificationPage(HWND host) {
    // The tab is switched first, and the page window is looked up afterwards. If no page has this
    // template the result is 0, which callers assert against before using it.
    const std::vector<std::string> names = ObjectDialogPageTemplates();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "CLASSFCATION") SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, i, 0);
    }
    return ProcedureTestPage("CLASSFCATION");
}

TEST_F(ProcedurePageTest, TheClassificationIsKeptInTheFirstWorkstep) {
    const auto showClassification = ShowClassificationPage;
    const int32_t key = run(0, [&](HWND host, HWND general) {
        pickCheckOrder(general);
        HWND page = showClassification(host);
        ASSERT_NE(page, 0u);
        // A new task starts with the first button of the first group, in line with the fallback
        // code 1.
        EXPECT_EQ(IsDlgButtonChecked(page, 1031), BST_CHECKED);
        char text[40] = {};
        GetDlgItemTextA(page, 1033, text, sizeof text);
        EXPECT_STREQ(text, "No Value Added");
        // Each call checks one button and clears the rest of its group, here moving all three
        // groups to their last button.
        CheckRadioButton(page, 1031, 1033, 1033);
        CheckRadioButton(page, 1034, 1035, 1035);
        CheckRadioButton(page, 1036, 1038, 1038);
    });
    ASSERT_NE(key, 0);
    const auto worksteps = StoredWorksteps(key);
    ASSERT_EQ(worksteps.size(), 1u);
    // The stored code is the button's id less 1030: 1033 gives 3, 1035 gives 5 and 1038 gives 8.
    // The three groups use offsets 16, 20 and 24.
    EXPECT_EQ(bytes::load_i32(worksteps[0].data(), 16), 3);
    EXPECT_EQ(bytes::load_i32(worksteps[0].data(), 20), 5);
    EXPECT_EQ(bytes::load_i32(worksteps[0].data(), 24), 8);
    std::vector<bool> checked;
    run(key, [&](HWND host, HWND) {
        HWND page = showClassification(host);
        for (int id : {1031, 1033, 1034, 1035, 1036, 1038}) checked.push_back(IsDlgButtonChecked(page, id) == BST_CHECKED);
    }, 2);
    // The ids were read in the order 1031, 1033, 1034, 1035, 1036, 1038, so true belongs to the
    // last button of each group and the defaults must be clear.
    EXPECT_EQ(checked, std::vector<bool>({false, true, false, true, false, true}));
}

// The page's two buttons run the code list dialog for list kinds 2 and 12.
TEST_F(ProcedurePageTest, TheClassificationButtonsRunTheCodeLists) {
    // The list is static so that the replacement function below can reach it without a capture. It
    // also outlives a single run of the test, hence the clear.
    static std::vector<int32_t> kinds;
    kinds.clear();
    ProcessPageSheets sheets;
    sheets.showCodeListDialog = [](int32_t kind, HWND, int32_t) {
        kinds.push_back(kind);
        return 0;
    };
    // The previous functions are kept and put back after the run. An assertion that fails inside
    // the callback leaves only the callback, so the restore is still reached.
    const ProcessPageSheets before = SetProcessPageSheets(sheets);
    int32_t combos = 0;
    run(0, [&](HWND host, HWND general) {
        pickCheckOrder(general);
        HWND page = ShowClassificationPage(host);
        ASSERT_NE(page, 0u);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(610, BN_CLICKED), 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(1332, BN_CLICKED), 0);
        // The combo box is counted after both buttons have run their lists, to see that it isn't
        // left empty afterwards.
        combos = static_cast<int32_t>(SendDlgItemMessageA(page, 92, CB_GETCOUNT, 0, 0));
    });
    SetProcessPageSheets(before);
    EXPECT_EQ(kinds, (std::vector<int32_t>{2, 12}));
    EXPECT_GE(combos, 1);  // the blank entry at least, filled again
}

}  // namespace
