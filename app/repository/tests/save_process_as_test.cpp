// Save Process As (command 1103): the current process saved under a new name into a new file of
// its kind, its window following the (for an opened process new) id: title, window longs and the
// entry of the window list. A cancelled name or a read-only organisation saves nothing.
#include "app/frame/tests/organisation_command_fixture.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/repository/process_commands.h"
#include "app/repository/process_name_dialog.h"
#include "app/repository/process_windows.h"
#include "platform/win32/dialog.h"
#include "shared/records/org_model_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

namespace {

namespace pr = records::process_record;
using testing::ElementsAre;
using ListCall = std::pair<int32_t, int32_t>;

constexpr WORD kSaveProcessAs = 1103;

std::vector<ListCall> g_listCalls;
int32_t RecordListCall(int32_t code, int32_t id) {
    g_listCalls.emplace_back(code, id);
    return 1;
}

class SaveProcessAsTest : public OrganisationCommandFixture {
protected:
    void SetUp() override {
        OrganisationCommandFixture::SetUp();
        createOrganisation();
        SetProcessWindowListUpdater(RecordListCall);
    }
    HWND show(int32_t id) {
        SetWindowProcessId(id);
        HWND window = CreateProcessWindow("");
        EXPECT_TRUE(window);
        EXPECT_EQ(CreateProcessView(), 1);
        g_listCalls.clear();
        presenter_->clear();
        return window;
    }
    // A process saved as "Orders" (file DECWFaa.aaa), opened again and shown.
    HWND openedOrders() {
        orders_ = newProcess("Orders");
        EXPECT_EQ(SaveProcess(orders_, true), 0);
        EXPECT_EQ(CloseProcess(orders_), 0);
        EXPECT_EQ(OpenProcess(orders_, nullptr, true, false), 0);
        return show(orders_);
    }
    void nameIt(const std::string& name) {
        presenter_->onDialog(kProcessNameTemplate, [name](HWND dialog) {
            SetDlgItemText(dialog, kProcessNameEdit, name.c_str());
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    }
    static std::string stored(int32_t id, const char* what) {
        std::vector<uint8_t> record(pr::size.bytes);
        if (ReadProcessRecord(id, record.data()) != 0) return "<none>";
        records::RecordView r(record.data(), pr::size);
        return std::string(what) == "file" ? r.get(pr::file_name) : r.get(pr::name);
    }
    int32_t orders_ = 0;
};

TEST_F(SaveProcessAsTest, OpenedProcess_BecomesACopyWithANewIdFileAndWindowEntry) {
    HWND window = openedOrders();
    const std::string original = FileBytes(orgFile("DECWFaa.aaa"));
    nameIt("Orders 2024");
    command(kSaveProcessAs);
    const int32_t copy = CurrentProcessId();
    ASSERT_NE(copy, orders_);
    EXPECT_EQ(stored(copy, "file"), "DECWFaa.aab");
    EXPECT_EQ(stored(copy, "name"), "Orders 2024");
    EXPECT_TRUE(Exists(orgFile("DECWFaa.aab")));
    EXPECT_EQ(stored(orders_, "name"), "Orders") << "the original stays listed";
    EXPECT_EQ(FileBytes(orgFile("DECWFaa.aaa")), original) << "and its file untouched";

    EXPECT_EQ(WindowText(window), "Standard Process : Orders 2024");
    EXPECT_EQ(GetWindowLong(window, process_window_long::ProcessId), copy);
    EXPECT_EQ(GetWindowLong(GetProcessViewWindow(copy), 0), copy);
    EXPECT_EQ(GetProcessWindow(copy), window);
    EXPECT_THAT(g_listCalls, ElementsAre(ListCall{window_list::Remove, orders_}, ListCall{window_list::Add, copy},
                                         ListCall{window_list::Rename, copy}));
    EXPECT_TRUE(presenter_->boxes().empty());

    // Closing the window closes the copy: the window follows the new id.
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_LT(FindProcessSlot(copy), 0);
    EXPECT_EQ(ProcessSlots().openCount, 0);
}

TEST_F(SaveProcessAsTest, NewProcess_KeepsItsIdAndGetsItsFirstFile) {
    const int32_t id = newProcess("Untitled");
    HWND window = show(id);
    nameIt("Shipping");
    EXPECT_EQ(ProcessFileManagerCommand(2), 1);
    EXPECT_EQ(CurrentProcessId(), id);
    EXPECT_EQ(GetProcessSlotState(id), slot_state::Opened);
    EXPECT_EQ(stored(id, "file"), "DECWFaa.aaa");
    EXPECT_EQ(stored(id, "name"), "Shipping");
    EXPECT_EQ(WindowText(window), "Standard Process : Shipping");
    EXPECT_THAT(g_listCalls, ElementsAre(ListCall{window_list::Rename, id}));
}

TEST_F(SaveProcessAsTest, FileNameFollowsTheKind) {
    const int32_t id = newProcess("Scenario", 5);
    show(id);
    nameIt("Scenario A");
    EXPECT_EQ(ProcessFileManagerCommand(2), 1);
    EXPECT_EQ(stored(id, "file"), "MIRWFaa.aaa");
}

TEST_F(SaveProcessAsTest, NameCancelledOrTaken_NothingChanges) {
    HWND window = openedOrders();
    struct Case {
        const char* label;
        bool cancel;
        std::vector<std::string> boxes;
    } cases[] = {{"cancelled", true, {}}, {"the name of another process", false, {catalogueText(4)}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        g_listCalls.clear();
        presenter_->onDialog(kProcessNameTemplate, [&](HWND dialog) {
            if (!c.cancel) {
                SetDlgItemText(dialog, kProcessNameEdit, "Orders");
                SendMessage(dialog, WM_COMMAND, IDOK, 0);
            }
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(ProcessFileManagerCommand(2), 0);
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(CurrentProcessId(), orders_);
        EXPECT_FALSE(Exists(orgFile("DECWFaa.aab")));
        EXPECT_EQ(WindowText(window), "Standard Process : Orders");
        EXPECT_TRUE(g_listCalls.empty());
    }
}

TEST_F(SaveProcessAsTest, ReadOnlyOrganisation_RefusedBeforeAnyQuestion) {
    orders_ = newProcess("Orders");
    ASSERT_EQ(SaveProcess(orders_, true), 0);
    ASSERT_EQ(CloseProcess(orders_), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", false), 0);
    ASSERT_EQ(OpenProcess(orders_, nullptr, false, false), 0);
    show(orders_);
    EXPECT_EQ(ProcessFileManagerCommand(2), 0);
    EXPECT_THAT(boxTexts(), ElementsAre("Cannot save process"));
    EXPECT_TRUE(presenter_->dialogsShown().empty());
    EXPECT_FALSE(Exists(orgFile("DECWFaa.aab")));
}

TEST_F(SaveProcessAsTest, WithoutACurrentProcess_NothingIsAsked) {
    EXPECT_EQ(ProcessFileManagerCommand(2), 0);
    EXPECT_TRUE(presenter_->dialogsShown().empty());
    EXPECT_TRUE(presenter_->boxes().empty());
}

}  // namespace
