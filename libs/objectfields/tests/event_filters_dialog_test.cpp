// The events list dialog (code 42) and the event filters dialog (code 43) as a user meets them: events
// with a code and a description, and two filters of events by number, each stored in a notes block of
// the caller or marked inherited.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "platform/testing/render_window.h"
#include "libs/objectfields/objectfields.h"
#include "shared/hostclient/host_client.h"
#include "shared/notesxml/notes_xml.h"
#include "shared/records/org_structure_records.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace event_filters_dialog_test {

// Runs the events list and event filters dialogs through the library's entry call, with a scripted
// handler acting as the user, and checks what they leave behind. A filter test fills two
// FilterBlock objects, passes them to runFilters with a callback that works the open dialog, and
// reads the blocks back once the call has returned. A list test goes through runList, where inOut_
// carries an event key in and the dialog's answer out, and then reads the stored records with
// events(). Every test starts from the three events that SetUp stores, numbered 1001 to 1003.
constexpr int kFirstGrid = 9002, kSecondGrid = 9004;
constexpr int kGridButton = 900, kGridList = 111;

// A caller's notes block (293 bytes): text handle at 261, length at 265, inherited flag at 289.
class FilterBlock {
public:
    // GHND memory starts zeroed, so an empty text leaves handle and length at 0 and allocates no
    // text block. A given text gets one byte more than its size, which stays zero as the
    // terminator; the stored length leaves that byte out.
    explicit FilterBlock(const std::string& text = "", int32_t inherited = 0) : handle_(GlobalAlloc(GHND, 293)) {
        auto* b = static_cast<uint8_t*>(GlobalLock(handle_));
        if (!text.empty()) {
            HGLOBAL t = GlobalAlloc(GHND, text.size() + 1);
            std::memcpy(GlobalLock(t), text.c_str(), text.size());
            GlobalUnlock(t);
            bytes::store_u32(b, 261, t);
            bytes::store_i32(b, 265, static_cast<int32_t>(text.size()));
        }
        bytes::store_i32(b, 289, inherited);
        GlobalUnlock(handle_);
    }
    ~FilterBlock() {
        // The handle is read from the block again, not remembered from the constructor, so
        // whatever text the block holds at the end is freed. This has to happen before the block
        // itself goes.
        if (HGLOBAL t = field(261)) GlobalFree(t);
        GlobalFree(handle_);
    }
    // A copy would free the same two handles a second time.
    FilterBlock(const FilterBlock&) = delete;
    FilterBlock& operator=(const FilterBlock&) = delete;
    // Gives the handle's own value as a pointer, not the address of locked memory.
    void* pointer() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle_)); }
    int32_t inherited() const { return static_cast<int32_t>(field(289)); }
    // The text as far as the length says.
    std::string text() const {
        // The length is capped at the real text size: length 4 over "1001 1002" gives "1001",
        // while a length of 50 gives the whole text.
        const auto length = static_cast<size_t>(field(265));
        const std::string whole = BlockText(field(261));
        return whole.substr(0, std::min(length, whole.size()));
    }

private:
    // Locks the block only for the one read, so no address is kept while a dialog works on the
    // block.
    uint32_t field(size_t at) const {
        auto* b = static_cast<uint8_t*>(GlobalLock(handle_));
        const uint32_t value = bytes::load_u32(b, at);
        GlobalUnlock(handle_);
        return value;
    }
    HGLOBAL handle_;
};

// With PROCYRA_SCREENSHOTS naming a folder, the dialog as the toolkit draws it (or, without the
// toolkit's widgets, as its windows paint themselves) is saved there.
void SaveEventFiltersScreenshot(HWND window, const std::string& name) {
    // An unset or empty variable turns the function into a no-op, so ordinary runs neither wait
    // nor write files.
    const char* folder = std::getenv("PROCYRA_SCREENSHOTS");
    if (!folder || !*folder) return;
    // Handles waiting messages for about 300 ms (30 rounds of 10 ms), so that pending paints are
    // done before the picture is taken.
    for (int round = 0; round < 30; ++round) {
        MSG message;
        while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(10);
    }
    RenderedImage image = GrabWindowToImage(window);
    if (image.empty()) image = RenderWindowToImage(window);
    EXPECT_TRUE(image.savePng(std::string(folder) + "/" + name + ".png"));
}

class EventDialogsTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        // Only LOGIN has a description; the other two keep text id 0. The delete test relies on
        // key 81 having one, and the filter tests on the numbers 1001 to 1003.
        addEvent(81, "LOGIN", 1001, "A user logged in");
        addEvent(82, "LOGOUT", 1002, "");
        addEvent(83, "PURGE", 1003, "");
    }
    // Stores the description first, because the event record holds only the id of its long text.
    void addEvent(int32_t key, const std::string& code, int32_t number, const std::string& description) {
        namespace ev = records::classification_record;
        int32_t textId = 0;
        if (!description.empty()) {
            HostServiceClient host;
            host.setHostWindow(host_);
            HGLOBAL block = GlobalAlloc(GHND, description.size() + 1);
            std::memcpy(GlobalLock(block), description.c_str(), description.size());
            GlobalUnlock(block);
            // The call gets the handle's address, so the text is measured, stored and freed
            // through `block` as it stands afterwards, not with the description's own size.
            WrapNoteSection(&block, kGeneralNoteSection);
            const std::string wrapped = BlockText(block);
            textId = host.RequestStoreNewLongText(block, static_cast<int32_t>(wrapped.size()), 0);
            GlobalFree(block);
            // A fatal assertion leaves only this function: the record is then not added, but the
            // calling test goes on.
            ASSERT_NE(textId, 0);
        }
        records::RecordBuffer r(ev::size);
        r.set(ev::kind, uint8_t{16});
        r.set(ev::key, key);
        // Codes are padded with blanks to 35 characters, so LOGIN gets 30. A code must not be
        // longer than 35, or the unsigned subtraction wraps to a huge count.
        r.set(ev::name, code + std::string(35 - code.size(), ' '));
        r.set(ev::group, number);
        r.set(ev::long_text, textId);
        addRecord(6, r);
    }
    std::vector<std::vector<uint8_t>> events() {
        HostServiceClient host;
        host.setHostWindow(host_);
        // The table stays locked just for the copying, and the value the lock returns is needed
        // again for the release. The filter below works on the copies and keeps kind 16, the kind
        // addEvent writes.
        const int32_t code = host.RequestLockRepoTable(6, 1);
        std::vector<std::vector<uint8_t>> all, out;
        CopyRecordsInIndexOrder(6, 1, all);
        host.RequestReleaseRepoTable(code, 6, 1);
        for (auto& r : all)
            if (r[0] == 16) out.push_back(r);
        return out;
    }
    // The handler is registered before the call, which returns only when the dialog has ended.
    // After `drive` the dialog is cancelled if still open, and ended by force if even that leaves
    // it open, so a test cannot hang.
    void runList(int32_t key, const std::function<void(HWND)>& drive) {
        presenter_->onDialog("EVENTLIST", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, 2);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        inOut_ = key;
        callFields(42);
    }
    int32_t runFilters(FilterBlock& first, FilterBlock& second, int32_t mode, const std::function<void(HWND)>& drive) {
        presenter_->onDialog("EVENTNOTES", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, 2);
            if (IsWindow(dialog)) EndDialog(dialog, 0);
        });
        // No test expects -7, so a call that never writes its result shows up as a failure.
        result_ = -7;
        // In the tests, mode 0 offers the inheritance check boxes and mode -1 hides them.
        _Call_fields(frame_, host_, 43, mode, 0, 0, &inOut_, 0, first.pointer(), second.pointer(), &result_);
        return result_;
    }
    // Picks the event at `index` of the number column's drop list (sorted by number) into the row.
    static void pickEvent(HWND d, int gridId, int row, int index) {
        HWND grid = GetDlgItem(d, gridId);
        // Rows are as high as the hidden edit 450, below a title row as high.
        RECT reference{};
        GetWindowRect(GetDlgItem(d, 450), &reference);
        // The click lands in the middle of the row, with rows counted from 0. At a height of 20,
        // row 1 gives y = 20 + 20 + 10 = 50, halfway between 40 and 60.
        const int height = reference.bottom - reference.top;
        // The release that follows a pick is the pick's own and moves nothing: the click comes twice.
        for (int i = 0; i < 2; ++i)
            SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(10, height + row * height + height / 2));
        // The drop list is looked up only after this command, which opens it.
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(kGridButton, 0), 0);
        HWND list = GetDlgItem(grid, kGridList);
        ASSERT_NE(list, HWND{0}) << "the drop list opens";
        // LB_SETCURSEL sends no notification, so the selection change is reported to the grid by
        // hand on the next line.
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(kGridList, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
    // Holds up to 255 characters; a longer text comes back cut off.
    static std::string itemText(HWND d, int id) {
        char text[256] = {};
        GetDlgItemTextA(d, id, text, sizeof text);
        return text;
    }
};

TEST_F(EventDialogsTest, Filters_StoredNumbersShowTheirEvents_UnknownDropped) {
    FilterBlock first("1001 9999 1002"), second("1003");
    // A picture wants the toolkit's widgets.
    if (std::getenv("PROCYRA_SCREENSHOTS")) EnsureGuiForTests();
    const int32_t result = runFilters(first, second, 0, [&](HWND d) {
        EXPECT_EQ(itemText(d, 1065), "1001 9999 1002") << "the stored text as it stands";
        // Until this click the field shows the stored text unchanged; afterwards 9999, which
        // belongs to no event, is missing from it.
        ClickItem(d, 8242);
        EXPECT_EQ(itemText(d, 1065), "1001 1002");
        EXPECT_EQ(itemText(d, 1066), "1003");
        SaveEventFiltersScreenshot(d, "G6events");
        ClickItem(d, 1);
    });
    EXPECT_EQ(result, 1);
    // The unknown number is dropped without a message.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_EQ(first.text(), "1001 1002");
    EXPECT_EQ(second.text(), "1003");
    EXPECT_EQ(first.inherited(), 0);
}

TEST_F(EventDialogsTest, Filters_StoredAsANotesDocument) {
    // Nine characters and the zero byte that GHND leaves behind them.
    HGLOBAL wrapped = GlobalAlloc(GHND, 10);
    std::memcpy(GlobalLock(wrapped), "1002 1001", 9);
    GlobalUnlock(wrapped);
    WrapNoteSection(&wrapped, kGeneralNoteSection);
    FilterBlock first(BlockText(wrapped)), second;
    GlobalFree(wrapped);
    runFilters(first, second, 0, [&](HWND d) { ClickItem(d, 1); });
    // The block went in holding the wrapped document and comes back with the bare numbers, still
    // in their stored order and not sorted.
    EXPECT_EQ(first.text(), "1002 1001");
}

TEST_F(EventDialogsTest, Filters_AnEventTwiceInAFilter) {
    struct Case {
        int grid;
        int32_t message;
    };
    for (const Case& c : {Case{kFirstGrid, 22}, Case{kSecondGrid, 44}}) {
        SCOPED_TRACE(c.message);
        // Boxes of the first round would otherwise count in the second.
        presenter_->clear();
        FilterBlock first("1003"), second("1003");
        const int32_t result = runFilters(first, second, 0, [&](HWND d) {
            // Row 0 already holds 1003, so 1001 (index 0) goes into rows 1 and 2. Having 1003 in
            // both filters is no duplicate: only the one message for the chosen grid is expected.
            pickEvent(d, c.grid, 1, 0);
            pickEvent(d, c.grid, 2, 0);
            ClickItem(d, 1);
            EXPECT_TRUE(IsWindow(d)) << "a failed check keeps the dialog open";
        });
        // OK was refused, so the 0 comes from the cancel that runFilters sends afterwards.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
    }
}

TEST_F(EventDialogsTest, Filters_PickedEventsAreStoredInRowOrder) {
    FilterBlock first, second;
    runFilters(first, second, 0, [&](HWND d) {
        // Index 2 is 1003 and index 0 is 1001, so row order and number order differ and the stored
        // text shows which one counts.
        pickEvent(d, kSecondGrid, 0, 2);
        pickEvent(d, kSecondGrid, 1, 0);
        ClickItem(d, 1);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_EQ(second.text(), "1003 1001");
    EXPECT_EQ(second.inherited(), 0);
    EXPECT_EQ(first.inherited(), 1) << "an empty filter is stored as inherited";
}

TEST_F(EventDialogsTest, Filters_InheritedAndAllEvents) {
    FilterBlock first("1001"), second("", 1);
    runFilters(first, second, 0, [&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, 1068), BST_CHECKED);
        EXPECT_FALSE(IsItemEnabled(d, 6431)) << "All Events of an inherited filter";
        ClickItem(d, 1067);  // the click's check state comes first
        // BM_SETCHECK changes the box without notifying the dialog, so the click after it makes
        // the dialog act on the new state. The same goes for 1068 below.
        SendDlgItemMessageA(d, 1067, BM_SETCHECK, BST_CHECKED, 0);
        ClickItem(d, 1067);
        EXPECT_FALSE(IsItemEnabled(d, kFirstGrid));
        SendDlgItemMessageA(d, 1068, BM_SETCHECK, BST_UNCHECKED, 0);
        ClickItem(d, 1068);
        // Works only now that 1068 is unchecked, since the button is disabled for an inherited
        // filter.
        ClickItem(d, 6431);
        EXPECT_EQ(itemText(d, 1066), "1001 1002 1003");
        ClickItem(d, 6431);
        EXPECT_EQ(itemText(d, 1066), "1001 1002 1003") << "every event once";
        ClickItem(d, 1);
    });
    EXPECT_EQ(first.inherited(), 1);
    // Marking the filter as inherited also empties its text, although it held 1001.
    EXPECT_EQ(first.text(), "");
    EXPECT_EQ(second.inherited(), 0);
    EXPECT_EQ(second.text(), "1001 1002 1003");
}

TEST_F(EventDialogsTest, Filters_WithoutInheritance) {
    FilterBlock first("", 1), second;
    runFilters(first, second, -1, [&](HWND d) {
        EXPECT_FALSE(IsItemVisible(d, 1067));
        EXPECT_FALSE(IsItemVisible(d, 1068));
        EXPECT_TRUE(IsItemEnabled(d, kFirstGrid)) << "a stored inherited flag does not count";
        ClickItem(d, 1);
    });
    // With inheritance the dialog stores an empty filter as inherited; in this mode the flag stays
    // 0 even then.
    EXPECT_EQ(first.inherited(), 0);
    EXPECT_EQ(second.inherited(), 0);
    EXPECT_EQ(first.text(), "");
}

// The form holds 200 rows; a filter of more events keeps the others, stored and picked by All Events.
TEST_F(EventDialogsTest, Filters_EventsPastTheTwoHundredRows_StayInTheFilter) {
    // The stored filter ends up with 206 numbers, 1001 and 2001 to 2205, which is more than the
    // 200 rows. All Events has to yield 208, as 1002 and 1003 come on top.
    std::string stored = "1001";
    std::set<std::string> every = {"1001", "1002", "1003"};
    for (int32_t i = 1; i <= 205; ++i) {
        addEvent(100 + i, "EV" + std::to_string(i), 2000 + i, "");
        stored += " " + std::to_string(2000 + i);
        every.insert(std::to_string(2000 + i));
    }
    FilterBlock first(stored), second;
    runFilters(first, second, 0, [&](HWND d) {
        ClickItem(d, 6431);
        ClickItem(d, 1);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    // Compared as text, so the order must survive too; the second filter is compared as a set,
    // where a failed insert reveals a repeated number.
    EXPECT_EQ(first.text(), stored);
    std::set<std::string> all;
    std::istringstream words(second.text());
    for (std::string word; words >> word;) EXPECT_TRUE(all.insert(word).second) << word << " twice";
    EXPECT_EQ(all, every);
}

TEST_F(EventDialogsTest, Filters_CancelAnswersZero) {
    FilterBlock first("1001"), second;
    EXPECT_EQ(runFilters(first, second, 0, [&](HWND d) { ClickItem(d, 2); }), 0);
    EXPECT_EQ(first.text(), "1001");
}

TEST_F(EventDialogsTest, List_NewEventsGetTheNextNumberAndTheirDescription) {
    runList(0, [&](HWND d) {
        EXPECT_FALSE(IsItemVisible(d, 402));
        EXPECT_FALSE(IsItemVisible(d, 407));
        EXPECT_FALSE(IsItemVisible(d, 404));
        EXPECT_EQ(SendDlgItemMessageA(d, 401, LB_GETCOUNT, 0, 0), 3);
        TypeInto(d, 450, "EXPORT");
        SetDlgItemTextA(d, 260, "Data left the system");
        // Saves the event and closes the dialog with its key; had it stayed open, runList would
        // have cancelled it and the key would be 0.
        ClickItem(d, 407);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const auto stored = events();
    // Has to be fatal, because back() on an empty list is undefined.
    ASSERT_EQ(stored.size(), 4u);
    const auto& added = stored.back();
    EXPECT_EQ(bytes::load_trimmed(added.data(), 5, 36), "EXPORT");
    // One above 1003, the highest number stored so far.
    EXPECT_EQ(bytes::load_i32(added.data(), 41), 1004);
    EXPECT_NE(bytes::load_i32(added.data(), 50), 0);
    EXPECT_EQ(inOut_, bytes::load_i32(added.data(), 1)) << "OK gives the saved event's key";
    // Shown again by its key, with its description.
    runList(inOut_, [&](HWND d) {
        EXPECT_EQ(itemText(d, 450), "EXPORT");
        EXPECT_EQ(itemText(d, 260), "Data left the system");
        // LB_GETCURSEL answers -1 when nothing is selected, so 0 or more means the event's line is
        // marked.
        EXPECT_GE(SendDlgItemMessageA(d, 401, LB_GETCURSEL, 0, 0), 0);
    });
    EXPECT_EQ(inOut_, 0) << "closing gives 0";
}

TEST_F(EventDialogsTest, List_CodesAreUnique_CloseGivesZero) {
    runList(0, [&](HWND d) {
        // Three saves in one dialog: AUDIT is new and stored, LOGIN is taken and brings message 4,
        // and a blank code brings message 2. Only the first adds a record, hence four events.
        TypeInto(d, 450, "AUDIT");
        ClickItem(d, 402);
        TypeInto(d, 450, "LOGIN");
        ClickItem(d, 402);
        TypeInto(d, 450, "  ");
        ClickItem(d, 402);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(4), catalogueText(2)}));
    EXPECT_EQ(events().size(), 4u);
    EXPECT_EQ(inOut_, 0);
}

TEST_F(EventDialogsTest, List_DeleteTakesTheDescriptionAlong) {
    // Answers the confirmation, message 173, that the delete brings up.
    presenter_->answer(IDOK);
    // The text id has to be fetched before the delete, as it goes away with the record.
    int32_t textId = 0;
    for (const auto& e : events())
        if (bytes::load_i32(e.data(), 1) == 81) textId = bytes::load_i32(e.data(), 50);
    ASSERT_NE(textId, 0);
    runList(81, [&](HWND d) { ClickItem(d, 404); });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
    EXPECT_EQ(events().size(), 2u);
    HostServiceClient host;
    host.setHostWindow(host_);
    int32_t length = 0;
    // A null handle shows that the long text was removed together with its event.
    EXPECT_EQ(host.RequestReadLongText(textId, &length, 0), HGLOBAL{0});
}

}  // namespace event_filters_dialog_test
