// The workflow server sheet, driven directly as the domain sheet opens it: the general page's checks
// (name, instances, external control, version), the message-queuing page, the timing and
// program-execution pages, and what OK and Cancel hand back to the caller.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"
#include "libs/objectfields/workflow_server_sheet.h"

#include "app/base/org_values.h"
#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_data_records.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace workflow_server_sheet_test {

// Apart from the name-rule test, the tests hand a raw 280-byte server record to the sheet and play
// the user while it is open. run() registers a driver for the sheet's template and calls
// RunServerSheet; the driver reaches the tab pages through page(), types and clicks there, and the
// test goes on once the sheet has ended. The checks then read the answer (1 after an accepted OK,
// otherwise 0), the message boxes the presenter recorded and the bytes of the record. sheet_ links
// run() to page() and selectTab(), so those two belong inside a driver.
constexpr int kTab = 109, kOk = 407, kCancel = 2;
// The id given to run() decides who stores the result: with -1 an accepted server is written to
// table 91 by the sheet, with a level's key the record only goes back to the caller.
constexpr int32_t kDomainKey = 1, kSystemKey = 2, kServerId = -1;

class ServerSheetTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        addLevel(kDomainKey, "DOMAIN", 0, 0);
        addLevel(kSystemKey, "SYS1", 2, kDomainKey);
        OrgValues().timeFormat = 2;  // 24-hour times, "H:mm:ss"
        // run() calls RunServerSheet directly and never passes through callFields, so the binding
        // has to be made here. The clear after it drops whatever this call left in the presenter.
        callFields(0);  // binds the library to the host window, as every call does
        presenter_->clear();
    }
    void TearDown() override {
        // Takes back the 24-hour setting made in SetUp, so that it does not stay on for tests that
        // run afterwards.
        OrgValues().timeFormat = 1;
        FieldsFixture::TearDown();
    }
    // Adds one organization level to table 90. A parent of 0 marks the top: DOMAIN has none, and
    // SYS1 names DOMAIN as its parent.
    void addLevel(int32_t key, const std::string& name, uint8_t level, int32_t parent) {
        namespace w = records::workflow_level_record;
        records::RecordBuffer r(w::size);
        r.set(w::key, key);
        r.set(w::name, name);
        r.set(w::level, level);
        r.set(w::parent, parent);
        addRecord(90, r);
    }
    // Builds a record with the kind at byte 14, the name from byte 4 and the queue from byte 150.
    // The copies bring no terminator; the zero fill supplies it. A name may have at most 10 bytes,
    // since an eleventh would land on byte 14 and replace the kind.
    static std::vector<uint8_t> server(uint8_t kind, const std::string& name = "", const std::string& queue = "") {
        std::vector<uint8_t> r(280, 0);
        r[14] = kind;
        std::memcpy(r.data() + 4, name.data(), name.size());
        std::memcpy(r.data() + 150, queue.data(), queue.size());
        return r;
    }
    // Runs the sheet on `record`; `drive` gets the sheet, which is cancelled afterwards when still open.
    int32_t run(int32_t id, std::vector<uint8_t>& record, const std::function<void(HWND)>& drive) {
        presenter_->onDialog("NorvikSERVERSAMPLE", [&](HWND sheet) {
            // Has to come before the driver runs, because page() and selectTab() search below
            // sheet_.
            sheet_ = sheet;
            drive(sheet);
            // The driver may already have closed the sheet with OK, hence the IsWindow test before
            // any page is looked up. If Cancel leaves the sheet open, EndDialog ends it with 0, so
            // that RunServerSheet can return.
            if (IsWindow(sheet) && page(0)) ClickItem(page(0), kCancel);
            if (IsWindow(sheet)) EndDialog(sheet, 0);
        });
        return RunServerSheet(frame_, id, record.data());
    }
    // The page of tab `index`: the sheet's child dialogs with a name edit, in creation order.
    HWND page(int index) const {
        // The count goes up only for children that own a control 450, as && skips the increment
        // for the others, such as the tab control. For index 1 the first page compares 0 and
        // raises the count to 1, and the second page matches.
        int at = 0;
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, 450) && at++ == index) return w;
        return 0;
    }
    // TCM_SETCURFOCUS makes the tab control send its selection-change notices, which the sheet
    // needs to switch pages. TCM_SETCURSEL would move the tab without telling the sheet.
    void selectTab(int index) { SendMessageA(GetDlgItem(sheet_, kTab), TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0); }
    // A click that changes an automatic check box's or radio button's state, then notifies the page.
    static void press(HWND p, int id) { SendDlgItemMessageA(p, id, BM_CLICK, 0, 0); }
    // Reads what table 91 holds at this moment, in the order of index 0. The table is locked
    // around the copy, and the code from the lock call must be handed to the release.
    std::vector<std::vector<uint8_t>> servers() {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(91, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(91, 0, out);
        host.RequestReleaseRepoTable(code, 91, 0);
        return out;
    }

    // Set at the start of each run() and not reset afterwards, so outside a driver it may name a
    // window that is gone.
    HWND sheet_ = 0;
};

// The two rules overlap without one containing the other. "ABC1" passes both, "Ab1" is refused as
// a context for its lower-case letter, and "SYSX" is a queue name but no context although it is
// all upper case. An empty text counts as a queue name and not as a context.
TEST_F(ServerSheetTest, QueueAndContextNames_ByTheirRules) {
    const struct {
        const char* text;
        bool queue, context;
    } cases[] = {
        {"Q.ONE/two_%3", true, false}, {"SYSX", true, false},  {"sysA", true, false},   {"AB#1$@", false, true},
        {"\"Q\"", false, false},       {"A B", false, false},  {"", true, false},       {"ABC1", true, true},
        {"Ab1", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidQueueName(c.text), c.queue);
        EXPECT_EQ(IsValidWlmContext(c.text), c.context);
    }
    // Both sides of each length limit: 48 characters pass and 49 fail for a queue, 32 pass and 33
    // fail for a context.
    EXPECT_TRUE(IsValidQueueName(std::string(48, 'q').c_str()));
    EXPECT_FALSE(IsValidQueueName(std::string(49, 'q').c_str()));
    EXPECT_TRUE(IsValidWlmContext(std::string(32, 'C').c_str()));
    EXPECT_FALSE(IsValidWlmContext(std::string(33, 'C').c_str()));
}

TEST_F(ServerSheetTest, PrexilName_NineCharactersStored_TenOrUsedRefused) {
    // The rows depend on their order. The first stores PREXIL123, and the third is refused with
    // catalogue text 4 because that name is in the table by then.
    const struct {
        std::string name;
        std::string box;  // empty: stored
    } cases[] = {{"PREXIL123", ""},
                 {"PREXIL1234", catalogueText(2)},
                 {"PREXIL123", catalogueText(4)},
                 {"", "The text must not be empty."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        // The queue name is filled in beforehand, so that the missing-queue message cannot hide
        // the result of the name check.
        std::vector<uint8_t> record = server(4, "", "QUEUE1");
        const int32_t answer = run(kServerId, record, [&](HWND) {
            TypeInto(page(0), 450, c.name);
            ClickItem(page(0), kOk);
        });
        EXPECT_EQ(answer, c.box.empty() ? 1 : 0);
        EXPECT_EQ(boxTexts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        if (c.box.empty()) {
            // The record started with key 0; a stored server comes back with the key it was given.
            EXPECT_NE(bytes::load_i32(record.data(), 0), 0);
            // The name field has 10 bytes and the last one is the terminator, which is why nine
            // characters fit and the ten of PREXIL1234 do not.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 4), 10), c.name + std::string(1, '\0'));
            ASSERT_EQ(servers().size(), 1u);
            // The caller's record and the stored one agree byte for byte, the new key included.
            EXPECT_EQ(servers()[0], record);
        } else {
            // A refusal leaves the caller's record untouched: even the typed name is not copied
            // into it.
            EXPECT_EQ(record, server(4, "", "QUEUE1"));
        }
    }
}

TEST_F(ServerSheetTest, PrexilVersionAndQueuePage) {
    std::vector<uint8_t> record = server(4, "PX1");
    int32_t answer = run(kServerId, record, [&](HWND) {
        ChooseComboEntry(page(0), 2001, 4);  // "3.5"
        // OK is pressed without opening the queue page, and the message sends the user to that
        // tab. When the page has been opened and its queue name is still empty, catalogue text 91
        // appears instead, as in the first row below.
        ClickItem(page(0), kOk);             // no queue name yet
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"This Prexil has empty Queue Name. Please use the Message Queuing tab."}));

    // The queue manager is tested with a good queue name, so that its own message is the one that
    // shows. A blank spoils the queue name and a quotation mark the manager name.
    const struct {
        std::string queue, manager;
        bool jms;
        std::string box;
    } cases[] = {
        {"", "", false, catalogueText(91)},
        {"BAD QUEUE", "", false, "Invalid Queue Name"},
        {"IN.Q", "BAD\"", false, "Invalid Queue Manager Name"},
        {"IN.Q", "QM1", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue + "/" + c.manager);
        presenter_->clear();
        // The record is rebuilt for each row, so no row starts from what an earlier one handed
        // back.
        record = server(4, "PX1");
        answer = run(kServerId, record, [&](HWND) {
            ChooseComboEntry(page(0), 2001, 4);
            selectTab(1);
            TypeInto(page(1), 1005, c.queue);
            TypeInto(page(1), 1006, c.manager);
            if (c.jms) press(page(1), 7799);
            ClickItem(page(1), kOk);
        });
        EXPECT_EQ(boxTexts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(answer, c.box.empty() ? 1 : 0);
        if (c.box.empty()) {
            // The version list and the record use different numbers: entry 4, shown as "3.5", is
            // stored as 9.
            EXPECT_EQ(record[250], 9);
            EXPECT_EQ(bytes::load_text(record.data(), 150, 50), "IN.Q");
            EXPECT_EQ(bytes::load_text(record.data(), 200, 50), "QM1");
            EXPECT_EQ(record[251], 1);
        }
    }
}

TEST_F(ServerSheetTest, LevelSettings_CancelKeepsRecord_OkHandsBackChanges) {
    std::vector<uint8_t> record = server(1, "EXECSVR");
    // The count of instances starts at 2, so the typed 7 can be told from the old value in both
    // runs.
    bytes::store_i32(record.data(), 24, 2);
    const std::vector<uint8_t> before = record;
    EXPECT_EQ(run(kSystemKey, record, [&](HWND) {
                  TypeInto(page(0), 260, "7");
                  ClickItem(page(0), kCancel);
              }),
              0);
    // The typed 7 stays in the edit field; Cancel copies nothing into the record.
    EXPECT_EQ(record, before);

    EXPECT_EQ(run(kSystemKey, record, [&](HWND) {
                  TypeInto(page(0), 260, "7");
                  ClickItem(page(0), kOk);
              }),
              1);
    EXPECT_EQ(bytes::load_i32(record.data(), 24), 7);
    EXPECT_TRUE(servers().empty());  // the caller stores a level's settings
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(ServerSheetTest, GeneralChecks_InstancesAndWlmContext) {
    // The rows with "100" and "abc" also leave the context empty, yet only the instances message
    // appears. The later rows use 99, the highest count allowed, to get as far as the context
    // check.
    const struct {
        std::string instances, context;
        std::string box;
    } cases[] = {
        {"100", "", "The number of initial server instances must be integer and should not exceed 99"},
        {"abc", "", "The number of initial server instances must be integer and should not exceed 99"},
        {"99", "SYSX", catalogueText(2)},
        {"99", "ab1", catalogueText(2)},
        {"99", "WLM#1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instances + "/" + c.context);
        presenter_->clear();
        std::vector<uint8_t> record = server(3, "PESERVER");
        const int32_t answer = run(kSystemKey, record, [&](HWND) {
            TypeInto(page(0), 260, c.instances);
            // The click on 1044 comes before the context is typed. In the accepted row byte 28 is
            // then 1 and the context text follows from byte 29.
            press(page(0), 1044);
            TypeInto(page(0), 452, c.context);
            ClickItem(page(0), kOk);
        });
        EXPECT_EQ(boxTexts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(answer, c.box.empty() ? 1 : 0);
        if (c.box.empty()) {
            EXPECT_EQ(bytes::load_i32(record.data(), 24), 99);
            EXPECT_EQ(record[28], 1);
            EXPECT_EQ(bytes::load_text(record.data(), 29, 36), "WLM#1");
        }
    }
}

// The domain has no level above it to inherit from, so its "Inherited" boxes are hidden on both
// pages. SYS1 has a parent and shows them. The control ids depend on the kind of server, which is
// why kinds 1 and 3 are tried at both levels.
TEST_F(ServerSheetTest, InheritedBoxes_HiddenForTheDomainOnly) {
    const struct {
        int32_t id;
        uint8_t kind;
        int box;
        bool shown;
    } cases[] = {{kDomainKey, 1, 1112, false}, {kSystemKey, 1, 1112, true}, {kDomainKey, 3, 1111, false},
                 {kSystemKey, 3, 1111, true}};
    for (const auto& c : cases) {
        // Packs both inputs into one number: 23 is the system level with kind 3.
        SCOPED_TRACE(c.id * 10 + c.kind);
        std::vector<uint8_t> record = server(c.kind);
        // The visibility is read inside the driver and kept in these variables, since the pages no
        // longer exist when run() returns.
        bool shown = false, second = false;
        run(c.id, record, [&](HWND) {
            shown = IsItemVisible(page(0), c.box);
            selectTab(1);
            second = IsItemVisible(page(1), c.kind == 3 ? 1243 : 1113);
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(second, c.shown);
    }
}

// Day 6 is accepted together with 23:59:00, while 24:00:00 is refused with that same day. The
// times are typed in the 24-hour form that SetUp switches on, and each refused row gives message
// 744.
TEST_F(ServerSheetTest, Timing_DaysAndTimesOfTheSchedule) {
    const struct {
        std::string startDay, stopTime;
        int32_t message;
    } cases[] = {{"7", "", 744}, {"6", "24:00:00", 744}, {"6", "23:59:00", 0}, {"x", "", 744}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startDay + " " + c.stopTime);
        presenter_->clear();
        std::vector<uint8_t> record = server(2, "SCHEDSVR");
        record[71] = 1;  // specific start mode
        const int32_t answer = run(kSystemKey, record, [&](HWND) {
            selectTab(1);
            press(page(1), 2029);  // start every week
            // The day belongs to the weekly start, so that choice is made before the day is typed;
            // the daily stop is likewise chosen before its time.
            TypeInto(page(1), 459, c.startDay);
            press(page(1), 2033);  // stop every day
            TypeInto(page(1), 466, c.stopTime);
            ClickItem(page(1), kOk);
        });
        EXPECT_EQ(boxTexts(), c.message ? std::vector<std::string>{catalogueText(c.message)} : std::vector<std::string>{});
        EXPECT_EQ(answer, c.message ? 0 : 1);
        if (c.message == 0) {
            // Byte 72 holds 2 for the weekly start and byte 82 holds 1 for the daily stop.
            EXPECT_EQ(record[72], 2);
            EXPECT_EQ(bytes::load_i32(record.data(), 73), 6);
            EXPECT_EQ(record[82], 1);
            // The time is stored as hours and minutes without colons or seconds: 23:59:00 becomes
            // "2359", five bytes with the terminator.
            EXPECT_EQ(bytes::load_text(record.data(), 87, 5), "2359");
        }
    }
}

TEST_F(ServerSheetTest, Timing_ThresholdLimits) {
    // Each row names the edit field and the byte offset of its threshold. "000000000000010" is
    // worth only 10 and is still refused, so the number of characters counts as well as the value.
    const struct {
        uint8_t kind;
        int edit;
        std::string typed;
        std::string box;
        size_t at;
    } cases[] = {
        {1, 460, "2000000000", "The Navigation Threshold should be integer & should not exceed 1,999,999,999", 94},
        {1, 460, "1999999999", "", 94},
        {2, 464, "000000000000010", "The Requests Notification Threshold should be integer & should not exceed 999,999,999", 104},
        {2, 464, "999999999", "", 104},
        {2, 460, "1000000000", "The Deletion Notification Threshold should be integer & should not exceed 999,999,999", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        std::vector<uint8_t> record = server(c.kind);
        const int32_t answer = run(kSystemKey, record, [&](HWND) {
            selectTab(1);
            TypeInto(page(1), c.edit, c.typed);
            ClickItem(page(1), kOk);
        });
        EXPECT_EQ(boxTexts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(answer, c.box.empty() ? 1 : 0);
        if (c.box.empty()) {
            // An accepted text is kept as a 32-bit number; 1999999999 still fits, as the largest
            // such number is 2147483647.
            EXPECT_EQ(bytes::load_i32(record.data(), c.at), std::stoi(c.typed));
        }
    }
}

TEST_F(ServerSheetTest, Timing_SpecificModeGatesTheSchedule_InheritedModeFallsBackToAutomatic) {
    std::vector<uint8_t> record = server(0);
    record[71] = 10;  // start mode inherited
    // Each flag starts with the opposite of what is expected, so the test also fails if the driver
    // never runs.
    bool startEnabled = true, automatic = false, startAfterSpecific = false;
    run(kSystemKey, record, [&](HWND) {
        selectTab(1);
        startEnabled = IsItemEnabled(page(1), 465);
        // An inherited start mode has no choice of its own to return to, so clearing the box
        // selects automatic (2025). Choosing 2026 then enables 1115.
        press(page(1), 1114);  // uncheck "Inherited"
        automatic = IsDlgButtonChecked(page(1), 2025) == BST_CHECKED;
        press(page(1), 2026);
        startAfterSpecific = IsItemEnabled(page(1), 1115);
    });
    EXPECT_FALSE(startEnabled);
    EXPECT_TRUE(automatic);
    EXPECT_TRUE(startAfterSpecific);
}

TEST_F(ServerSheetTest, ProgramExecution_AlwaysStoresItsFixedLoadSettings) {
    std::vector<uint8_t> record = server(3, "PESERVER");
    // These bytes are given values that differ from those expected after OK, so a field that the
    // page left alone would show up. Byte 135 has to be 1, because press() toggles: 1030 must
    // start checked for the click to turn it off.
    record[136] = 2;
    bytes::store_i32(record.data(), 137, 40);
    bytes::store_i32(record.data(), 142, 3);
    record[135] = 1;
    const int32_t answer = run(kSystemKey, record, [&](HWND) {
        selectTab(1);
        // The control cannot be used, and the stored load settings below do not depend on the
        // numbers seeded above.
        EXPECT_FALSE(IsItemEnabled(page(1), 1049));
        press(page(1), 1030);  // External off
        press(page(1), 1051);  // Safe
        ClickItem(page(1), kOk);
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(record[136], 1);
    EXPECT_EQ(bytes::load_i32(record.data(), 137), 0);
    EXPECT_EQ(record[141], 0);
    EXPECT_EQ(bytes::load_i32(record.data(), 142), 0);
    EXPECT_EQ(record[135], 0);
    // Bytes 147 and 148 were 0 in the new record, so 1 and 11 are put there by OK.
    EXPECT_EQ(record[147], 1);
    EXPECT_EQ(record[148], 11);
}

}  // namespace workflow_server_sheet_test
