// The data fields dialog (code 1) as a user meets it: the empty dialog, read-only organisations, the
// checks of a new field, the workflow and integration names, deleting fields with their references,
// renames and the whole keys of the list.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/base/org_values.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_data_records.h"
#include "shared/records/other_records.h"

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace field = records::data_field_record;

// kNew and kCancel have the values of IDOK and IDCANCEL, while the button that saves and closes is
// kOk, 407. Keep these control ids apart from the IDOK and IDCANCEL that tests queue as answers to
// message boxes.
constexpr int kList = 401, kName = 450, kType = 453, kLength = 222, kArray = 1037, kCount = 260, kInitial = 452,
              kAlias = 451, kDrenn = 458, kManager = 459, kNext = 402, kDelete = 404, kNew = 1, kOk = 407,
              kCancel = 2, kStructure = 1030, kMainField = 997;

// Compared with the whole box text, so the wording, tabs and line breaks here have to equal the
// dialog's character for character.
constexpr const char* kGenerateDrenn =
    "Generate an Drenn Name ?\nDrenn name must be english alphanumeric.\n\tPress Yes:\tKestrelle will generate a "
    "name.\n\tPress No: \tItem will not be added, and you may switch to integration mode to add it.";
// The second question of an add: a name such as "a b" raises this one alone, while a non-ASCII
// name raises the Drenn question first and then this one.
constexpr const char* kGenerateManager =
    "Generate an SM Name ?\nSM name must be english alphanumeric and can't start with numeric value.\n\tPress "
    "Yes:\tKestrelle will generate a name.\n\tPress No: \tItem will not be added, and you may switch to integration "
    "mode to add it.";

// The tests put records straight into the tables, run the dialog with a driver, then compare the
// boxes shown and the records read back through the host. What a test wants to know about a
// control must be copied into a local inside the driver, because the window is gone when run
// returns.
class DataFieldsDialogTest : public FieldsFixture {
protected:
    // One test switches editingMode to 1 and leaves it so. Putting it back here works even when a
    // test ends early at a failed ASSERT, since TearDown still runs then.
    void TearDown() override {
        OrgValues().editingMode = 0;
        FieldsFixture::TearDown();
    }

    // Runs the dialog with the driver; the dialog is closed afterwards if the driver left it open.
    void run(const std::function<void(HWND)>& drive, int32_t kind = 1, int32_t id = -1) {
        // The handler has to be in place before callFields, which brings the dialog up. It holds
        // drive by reference, so it may only run while this function is still active.
        presenter_->onDialog("FIELDSADD", [&](HWND dialog) {
            dialog_ = dialog;
            drive(dialog);
            // A driver may already have closed the dialog, as the kOk test does, so the window is
            // checked before each step. Cancel is tried first, and EndDialog is the fallback for a
            // dialog that stays open after it.
            if (IsWindow(dialog)) ClickItem(dialog, kCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        // callFields takes the id before the kind, the reverse of this function's own parameters.
        callFields(1, id, kind);
    }

    // Writes to table 58 directly, so none of the dialog's name or type checks apply and the
    // caller picks the key. The type is the position in the dialog's type box: 1 is Int, 2 Float,
    // 3 Bool and 4 Struct.
    void addField(int32_t key, const std::string& name, uint8_t type, int32_t mainField = 0, int32_t textId = 0) {
        records::RecordBuffer r(field::size);
        r.set(field::key, key);
        r.set(field::name, name);
        r.set(field::data_type, type);
        r.set(field::main_field, mainField);
        r.set(field::long_text, textId);
        addRecord(58, r);
    }

    // The records of a table as the host reads them (it loads the table and its index for the lock).
    std::vector<std::vector<uint8_t>> records(int32_t table) {
        // The copy is made between lock and release, and the release gets the code that the lock
        // answered. The result owns its bytes, so it stays usable after the table is given back.
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    // Looks for the key at offset 0 and answers a copy, or nullopt when no record has it. Each
    // call reads the table again, so a call made after the dialog sees the new state. A pointer
    // taken from the temporary result is good only until the end of that statement.
    std::optional<std::vector<uint8_t>> storedField(int32_t key) {
        for (auto& r : records(58))
            if (bytes::load_i32(r.data(), 0) == key) return r;
        return std::nullopt;
    }
    // The name takes 36 bytes from offset 4. It is compared trimmed, so padding in the stored
    // record does not matter; of several equal names the first in index order is returned.
    std::optional<std::vector<uint8_t>> storedFieldNamed(const std::string& name) {
        for (auto& r : records(58))
            if (bytes::load_trimmed(r.data(), 4, 36) == name) return r;
        return std::nullopt;
    }
    int32_t countOf(int32_t table) { return static_cast<int32_t>(records(table).size()); }

    // A new field typed in and added with Next: the boxes shown.
    std::vector<std::string> addThroughDialog(const std::function<void(HWND)>& fill) {
        // Does not clear the presenter, so a test that adds several fields clears it before each
        // one to get only that add's boxes.
        run([&](HWND d) {
            fill(d);
            ClickItem(d, kNext);
        });
        return boxTexts();
    }

    HWND dialog_ = 0;
};

TEST_F(DataFieldsDialogTest, Open_EmptyTable_AddModeWithDisabledButtons) {
    std::string caption, addLabel, lengthText;
    // These start as the opposite of what is expected, and the count as -1, so the test fails if
    // the driver is not run at all.
    bool deleteEnabled = true, nextEnabled = true, nextAfterKey = false, lengthShown = false, structureShown = true;
    std::vector<std::string> types;
    int listCount = -1;
    run([&](HWND d) {
        char text[64] = {};
        GetWindowTextA(d, text, sizeof text);
        caption = text;
        addLabel = ItemTextOf(d, kNext);
        deleteEnabled = IsItemEnabled(d, kDelete);
        nextEnabled = IsItemEnabled(d, kNext);
        listCount = static_cast<int>(SendDlgItemMessageA(d, kList, LB_GETCOUNT, 0, 0));
        // The order matters as much as the texts, because the position in this box is what gets
        // stored as the field's type. CB_GETLBTEXT is given no buffer size; the longest expected
        // entry, "Variable Bool", needs 14 of the 32 bytes.
        for (int i = 0; i < SendDlgItemMessageA(d, kType, CB_GETCOUNT, 0, 0); ++i) {
            char t[32] = {};
            SendDlgItemMessageA(d, kType, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
            types.push_back(t);
        }
        lengthShown = IsItemVisible(d, kLength);
        lengthText = ItemTextOf(d, kLength);
        structureShown = IsItemVisible(d, kStructure);
        // Comes after the other readings because a single typed letter is enough to enable Next.
        TypeInto(d, kName, "A");
        nextAfterKey = IsItemEnabled(d, kNext);
    });
    EXPECT_EQ(caption, "Repository : Data Fields");
    EXPECT_EQ(addLabel, "&Add");
    EXPECT_FALSE(deleteEnabled);
    EXPECT_FALSE(nextEnabled);
    EXPECT_TRUE(nextAfterKey);
    EXPECT_EQ(listCount, 0);
    EXPECT_EQ(types, (std::vector<std::string>{"Char", "Int", "Float", "Bool", "Struct", "Time", "Date&Time", "Long",
                                               "Variable Bool", "Date", "Cost"}));
    EXPECT_TRUE(lengthShown);
    EXPECT_EQ(lengthText, "1");
    EXPECT_FALSE(structureShown);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(DataFieldsDialogTest, Open_ReadOnlyOrganisation_OnlyBrowses) {
    addField(1, "Amount", 2);
    // Set after the record is added and before the dialog opens, then taken back before the
    // comparison so that the flag does not reach later tests.
    Organisation().readOnly = true;
    std::vector<bool> visible;
    run([&](HWND d) {
        // With a field selected there is something to change or delete, so the hidden buttons are
        // due to the read-only organisation and not to an empty list.
        SelectListEntry(d, "Amount");
        for (int id : {kNext, kDelete, kNew, kOk, kCancel}) visible.push_back(IsItemVisible(d, id));
    });
    Organisation().readOnly = false;
    EXPECT_EQ(visible, (std::vector<bool>{false, false, false, false, true}));
}

TEST_F(DataFieldsDialogTest, Add_NameChecks) {
    addField(1, "Amount", 2);
    struct Case {
        std::string name;
        int32_t message;  // 0: added
    };
    // The longest accepted name has 35 characters, one fewer than the 36 bytes of the record's
    // name; 36 characters give message 211. Hyphen, dot and a name of blanks give 2, and the name
    // already in the table gives 4. Accepted names stay in the table for the following cases, so
    // they have to differ.
    const Case cases[] = {
        {std::string(35, 'n'), 0}, {std::string(36, 'm'), 211}, {"a-b", 2}, {"a.b", 2},
        {"   ", 2},                {"Amount", 4},               {"a b", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        presenter_->answer(IDYES);  // a name with a blank gets a generated system-manager name
        const int32_t before = countOf(58);
        run([&](HWND d) {
            TypeInto(d, kName, c.name);
            ClickItem(d, kNext);
        });
        const std::vector<std::string> texts = boxTexts();
        if (c.message == 0) {
            EXPECT_EQ(countOf(58), before + 1);
            ASSERT_TRUE(storedFieldNamed(c.name).has_value());
            // An accepted name may pass without any box, as the 35 letters do. If one appears it
            // must be the manager question, so a blank inside a name may not raise the Drenn
            // question.
            for (const std::string& t : texts) EXPECT_TRUE(t == kGenerateManager) << t;
        } else {
            EXPECT_EQ(countOf(58), before);
            EXPECT_EQ(texts, (std::vector<std::string>{catalogueText(c.message)}));
        }
    }
}

// With an entry selected, Next changes that record instead of adding one. The duplicate check must
// therefore leave out the record being edited, or "Amount" would be refused with message 4 because
// of itself. The count of 1 shows that no second record was made.
TEST_F(DataFieldsDialogTest, Update_KeepingItsOwnName_IsAccepted) {
    addField(1, "Amount", 2);
    run([&](HWND d) {
        SelectListEntry(d, "Amount");
        TypeInto(d, kAlias, "amt");
        ClickItem(d, kNext);
    });
    EXPECT_TRUE(presenter_->boxes().empty());
    ASSERT_TRUE(storedField(1).has_value());
    EXPECT_EQ(bytes::load_trimmed(storedField(1)->data(), 41, 36), "amt");
    EXPECT_EQ(countOf(58), 1);
}

TEST_F(DataFieldsDialogTest, Add_FieldChecks) {
    // A message of 0 means the field is stored. The two stored values default to 0, so just the
    // cases that expect another number spell them out.
    struct Case {
        const char* what;
        int type;
        const char* length;
        bool array;
        const char* count;
        const char* initial;
        int32_t message;
        int32_t storedCount = 0;
        int32_t storedLength = 0;
    };
    // The same "abc" in the length box is refused with 305 for a Char and ignored for an Int,
    // which is stored with length 0. The trailing numbers are count and length: "array of 4" ends
    // in 0, 4 and expects count 4, while "char of 12" ends in 0, 0, 12 and expects length 12.
    const Case cases[] = {
        {"char with a length of letters", 0, "abc", false, "", "", 305},
        {"bool initial value 2", 3, "", false, "", "2", 59},
        {"bool initial value 1", 3, "", false, "", "1", 0},
        {"array without count", 1, "", true, "", "", 119},
        {"array of letters", 1, "", true, "x", "", 119},
        {"array of 4", 1, "", true, "4", "", 0, 4},
        {"int ignores the length box", 1, "abc", false, "", "", 0},
        {"char of 12", 0, "12", false, "", "", 0, 0, 12},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        // A fresh name per case keeps the duplicate check out of the way, since accepted fields
        // remain in the table.
        const std::string name = "Field" + std::to_string(++n);
        const std::vector<std::string> texts = addThroughDialog([&](HWND d) {
            TypeInto(d, kName, name);
            ChooseComboEntry(d, kType, c.type);
            TypeInto(d, kLength, c.length);
            if (c.array) {
                // CheckDlgButton sets the mark without notifying the dialog, so the click after it
                // is needed for the dialog to react to the array option.
                CheckDlgButton(d, kArray, BST_CHECKED);
                ClickItem(d, kArray);
            }
            TypeInto(d, kCount, c.count);
            TypeInto(d, kInitial, c.initial);
        });
        // For a refused field the expected text must be the single box shown, and the name must
        // not be found in the table.
        if (c.message != 0) {
            EXPECT_EQ(texts, (std::vector<std::string>{catalogueText(c.message)}));
            EXPECT_FALSE(storedFieldNamed(name).has_value());
            continue;
        }
        EXPECT_TRUE(texts.empty());
        const auto stored = storedFieldNamed(name);
        ASSERT_TRUE(stored.has_value());
        // Byte 40 is the type, the integers at 113 and 122 are the array count and the length, and
        // the 36 bytes from 77 are the initial value as text.
        EXPECT_EQ((*stored)[40], c.type);
        EXPECT_EQ(bytes::load_i32(stored->data(), 113), c.storedCount);
        EXPECT_EQ(bytes::load_i32(stored->data(), 122), c.storedLength);
        EXPECT_EQ(bytes::load_text(stored->data(), 77, 36), c.initial);
    }
}

// Letters and an underscore are acceptable to both names, so no question is asked and the field
// name is copied unchanged to offset 126 (36 bytes) and offset 166 (100 bytes).
TEST_F(DataFieldsDialogTest, Add_DerivesTheServerNamesFromTheFieldName) {
    presenter_->clear();
    const std::vector<std::string> texts = addThroughDialog([](HWND d) { TypeInto(d, kName, "Order_Total"); });
    EXPECT_TRUE(texts.empty());
    const auto stored = storedFieldNamed("Order_Total");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(bytes::load_text(stored->data(), 126, 36), "Order_Total");
    EXPECT_EQ(bytes::load_trimmed(stored->data(), 166, 100), "Order_Total");
}

TEST_F(DataFieldsDialogTest, DrennName_NonAsciiInAdvancedMode_YesGeneratesFromTheNextKey) {
    // The existing key 6 makes the new field's key 7, and both generated names end in that number:
    // "Drenn_7" and "SM_7".
    addField(6, "Amount", 2);
    // Two answers are queued because the add asks twice, first for the Drenn name and then for the
    // manager name.
    presenter_->answer(IDYES);
    presenter_->answer(IDYES);
    const std::vector<std::string> texts = addThroughDialog([](HWND d) { TypeInto(d, kName, "Caf\xE9"); });
    EXPECT_EQ(texts, (std::vector<std::string>{kGenerateDrenn, kGenerateManager}));
    const auto stored = storedFieldNamed("Caf\xE9");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(bytes::load_i32(stored->data(), 0), 7);
    EXPECT_EQ(bytes::load_text(stored->data(), 126, 36), "Drenn_7");
    EXPECT_EQ(bytes::load_text(stored->data(), 166, 100), "SM_7");
}

TEST_F(DataFieldsDialogTest, DrennName_NonAsciiInFluxtenMode_OnlyTheBox) {
    // With editingMode 1 a non-ASCII name is refused outright with one error box, where mode 0
    // offers to generate a name. The mode also hides the alias and changes the label of control
    // 1017, and it must be set before the dialog is built.
    OrgValues().editingMode = 1;
    presenter_->clear();
    bool aliasShown = true;
    std::string drennLabel;
    const std::vector<std::string> texts = addThroughDialog([&](HWND d) {
        aliasShown = IsItemVisible(d, kAlias);
        drennLabel = ItemTextOf(d, 1017);
        TypeInto(d, kName, "Caf\xE9");
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"Drenn name must be english alphanumeric"}));
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
    EXPECT_FALSE(storedFieldNamed("Caf\xE9").has_value());
    EXPECT_FALSE(aliasShown);
    EXPECT_EQ(drennLabel, "Fluxten Name");
}

TEST_F(DataFieldsDialogTest, DrennName_NoToTheGenerationBox_AddsNothing) {
    // One answer is enough: No to the Drenn question ends the add, so the manager question is not
    // reached and table 58 stays empty.
    presenter_->answer(IDNO);
    const std::vector<std::string> texts = addThroughDialog([](HWND d) { TypeInto(d, kName, "Caf\xE9"); });
    EXPECT_EQ(texts, (std::vector<std::string>{kGenerateDrenn}));
    EXPECT_EQ(countOf(58), 0);
}

// ---- Delete ----

class DataFieldDeleteTest : public DataFieldsDialogTest {
protected:
    // Deletes the field named in the list, confirming the question; the boxes shown.
    std::vector<std::string> deleteThroughDialog(const std::string& name) {
        // Old boxes are cleared first, then OK is queued for the confirmation, message 173. A
        // refused delete shows its own message instead, so the returned texts tell which way it
        // went.
        presenter_->clear();
        presenter_->answer(IDOK);
        run([&](HWND d) {
            SelectListEntry(d, name);
            ClickItem(d, kDelete);
        });
        return boxTexts();
    }
};

// Four fields are each held by a different kind of reference, and each kind has its own message.
// "Has Main" and "Holder" exist just to refer to fields 2 and 4 and are not deleted here.
TEST_F(DataFieldDeleteTest, Delete_RefusedWhileReferred) {
    addField(1, "Used By Resource", 1);
    addField(2, "Main Of Another", 1);
    addField(3, "Has Main", 1, 2);
    addField(4, "Member", 1);
    addField(5, "On Phi", 1);
    addField(9, "Holder", 4);
    // Table 60 ties field 1 to a resource, which gives message 25.
    records::RecordBuffer link(records::resource_data_field_table::size);
    link.set(records::resource_data_field_table::key, 1);
    link.set(records::resource_data_field_table::resource, small_org::mail);
    link.set(records::resource_data_field_table::data_field, 1);
    addRecord(60, link);
    // Table 59 lists field 4 as a member of structure 9, which gives message 21.
    records::RecordBuffer member(records::data_structure_table::size);
    member.set(records::data_structure_table::key, 1);
    member.set(records::data_structure_table::structure, 9);
    member.set(records::data_structure_table::member_field, 4);
    addRecord(59, member);
    // Table 65 ties field 5 to a phi, which gives message 182.
    records::RecordBuffer phi(records::phi_data_field_table::size);
    phi.set(records::phi_data_field_table::key, 1);
    phi.set(records::phi_data_field_table::phi, 1);
    phi.set(records::phi_data_field_table::data_field, 5);
    addRecord(65, phi);
    struct Case {
        const char* name;
        int32_t key;
        int32_t message;
    };
    const Case cases[] = {{"Used By Resource", 1, 25}, {"Main Of Another", 2, 1119}, {"Member", 4, 21}, {"On Phi", 5, 182}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal has to be the single box: the reference is found before the user is asked to
        // confirm.
        EXPECT_EQ(deleteThroughDialog(c.name), (std::vector<std::string>{catalogueText(c.message)}));
        EXPECT_TRUE(storedField(c.key).has_value());
    }
}

TEST_F(DataFieldDeleteTest, Delete_UsedInAProcess_189NamesTheProcess) {
    addField(1, "Amount", 2);
    const int32_t process = newProcess("Order Entry");
    ASSERT_NE(process, 0);
    // AppendProcessChange is not told which process to change, so the right one must be made
    // current first.
    ASSERT_EQ(SelectCurrentProcess(process), 0);
    AppendProcessChange(21, 1);  // the new process uses the field
    // Message 189 is built with the process key, so the comparison covers the process named in the
    // text as well.
    EXPECT_EQ(deleteThroughDialog("Amount"), (std::vector<std::string>{catalogueText(189, process)}));
    EXPECT_TRUE(storedField(1).has_value());
}

// Records the process names a scan's progress window is given (message 1124) and, when armed,
// presses its Cancel (control 106) after the first, as a click would.
class ProcessScanWatcher {
public:
    // The hook procedure can be called as soon as it is installed, so active_ is set first. A
    // second watcher alive at the same time would take over active_, so there may be just one at a
    // time.
    explicit ProcessScanWatcher(bool cancel) : cancel_(cancel) {
        active_ = this;
        hook_ = SetWindowsHookEx(WH_CALLWNDPROC, Hook, GetModuleHandle(nullptr), GetCurrentThreadId());
    }
    // Unhooks before clearing active_, the reverse of the constructor. The destructor is also the
    // reason copying is deleted: a copy would remove the same hook twice.
    ~ProcessScanWatcher() {
        UnhookWindowsHookEx(hook_);
        active_ = nullptr;
    }
    ProcessScanWatcher(const ProcessScanWatcher&) = delete;
    ProcessScanWatcher& operator=(const ProcessScanWatcher&) = delete;
    const std::vector<std::string>& names() const { return names_; }

private:
    // A WH_CALLWNDPROC hook sees messages sent to windows of this thread before their procedures
    // do. The hook's lParam is the CWPSTRUCT, and the message's own lParam inside it points to the
    // process name. The name is copied at once, as the pointer need not outlive the message.
    static LRESULT Hook(int code, WPARAM wParam, LPARAM lParam) {
        ProcessScanWatcher* self = active_;
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == 0 && self && call->message == 1124) {
            self->names_.push_back(reinterpret_cast<const char*>(call->lParam));
            // Posted, not sent, so that the Cancel is handled when the thread next takes messages
            // from its queue and not in the middle of this delivery. The size check makes it a
            // single click.
            if (self->cancel_ && self->names_.size() == 1) PostMessageA(call->hwnd, WM_COMMAND, 106, 0);
        }
        // Passed on in every case, also when no watcher is active, so that other hooks still get
        // the message.
        return CallNextHookEx(self ? self->hook_ : 0, code, wParam, lParam);
    }
    // A hook procedure receives no user pointer, so this static is its way to the watcher.
    static ProcessScanWatcher* active_;
    bool cancel_;
    HHOOK hook_ = 0;
    std::vector<std::string> names_;
};
ProcessScanWatcher* ProcessScanWatcher::active_ = nullptr;

// The scan over the saved processes runs before the question; cancelling it ends the delete
// silently. Run to its end over the same process, it lets the delete go on.
TEST_F(DataFieldDeleteTest, Delete_ProcessScanCancelled_DeletesNothingAndSaysNothing) {
    const int32_t process = newProcess("Order Handling");  // saved and closed, uses nothing of the fields
    ASSERT_NE(process, 0);
    // The element is added while the process is open, then the process is saved and closed. The
    // scan therefore has to open the saved process itself, and the slot check at the end of each
    // case shows that it closed it again.
    ASSERT_EQ(addElement(1, "Take order", 1), 0);
    ASSERT_EQ(SaveProcess(process, true), 0);
    ASSERT_EQ(CloseProcess(process), 0);
    HostServiceClient host;
    host.setHostWindow(host_);
    struct Case {
        const char* label;
        int32_t key;
        bool cancel;
        std::vector<std::string> boxes;
        bool kept;
    };
    // Both cases meet the same process. Cancelling ends the delete before question 173, so no box
    // is expected and the field stays; the full scan leads to the question and the field goes.
    const Case cases[] = {{"Cancelled", 1, true, {}, true}, {"ToTheEnd", 2, false, {catalogueText(173)}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const char* note = "field note";
        // GHND gives zeroed memory, so the extra byte ends the text although memcpy copies no
        // terminator. The test keeps ownership of the block and frees it after the request.
        HGLOBAL block = GlobalAlloc(GHND, std::strlen(note) + 1);
        std::memcpy(GlobalLock(block), note, std::strlen(note));
        GlobalUnlock(block);
        const int32_t textId = host.RequestStoreNewLongText(block, static_cast<int32_t>(std::strlen(note)), 0);
        GlobalFree(block);
        ASSERT_NE(textId, 0);
        const std::string name = std::string("Amount ") + c.label;
        addField(c.key, name, 2, 0, textId);
        // A verb in table 117 goes with its field when the delete happens, so it shows whether
        // anything was removed. It takes the field's key as its own key, which keeps the two cases
        // apart.
        records::RecordBuffer verb(records::data_field_verb_table::size);
        verb.set(records::data_field_verb_table::key, c.key);
        verb.set(records::data_field_verb_table::data_field, c.key);
        addRecord(117, verb);

        std::vector<std::string> boxes, scanned;
        {
            // The watcher lives just for the delete, so the hook is gone before the checks below.
            // Its names are copied out before it is destroyed.
            ProcessScanWatcher watcher(c.cancel);
            boxes = deleteThroughDialog(name);
            scanned = watcher.names();
        }
        EXPECT_EQ(scanned, (std::vector<std::string>{"Order Handling"}));
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(storedField(c.key).has_value(), c.kept);
        int32_t verbs = 0;
        // Counts the verbs of this field alone, because the cancelled case leaves its verb in the
        // table for the second case to find.
        for (const auto& r : records(117))
            if (bytes::load_i32(r.data(), records::data_field_verb_table::data_field.offset) == c.key) ++verbs;
        EXPECT_EQ(verbs, c.kept ? 1 : 0);
        if (c.kept) {
            int32_t length = 0;
            // The read hands over a block that the caller frees, and its length comes separately.
            // The note is searched for within that length, so neither a terminator nor an exact
            // match is needed.
            HGLOBAL text = host.RequestReadLongText(textId, &length, 0);
            ASSERT_NE(text, 0u);
            EXPECT_NE(std::string(static_cast<const char*>(GlobalLock(text)), length).find(note), std::string::npos);
            GlobalUnlock(text);
            GlobalFree(text);
        }
        EXPECT_EQ(GetProcessSlotState(process), ' ') << "the process the scan opened is closed again";
    }
}

TEST_F(DataFieldDeleteTest, Delete_NothingSelected_20) {
    presenter_->clear();
    // Delete is disabled while the list is empty, as the opening test shows, yet the command
    // itself must still be answered with message 20.
    run([](HWND d) { ClickItem(d, kDelete); });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(20)}));
}

TEST_F(DataFieldDeleteTest, Delete_Cancelled_KeepsTheField) {
    addField(1, "Amount", 2);
    // Queued by hand because deleteThroughDialog would answer OK. Box 173 must still appear, which
    // shows that the delete got as far as the question.
    presenter_->answer(IDCANCEL);
    run([](HWND d) {
        SelectListEntry(d, "Amount");
        ClickItem(d, kDelete);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
    EXPECT_TRUE(storedField(1).has_value());
}

TEST_F(DataFieldDeleteTest, Delete_StructField_GoesWithItsMembersTheirTextsAndVerbs) {
    HostServiceClient host;
    host.setHostWindow(host_);
    // Stores a text with the host and returns its key, 0 standing for a failed store. The block is
    // freed here after the host has taken the text.
    auto newText = [&](const char* text) {
        HGLOBAL block = GlobalAlloc(GHND, std::strlen(text) + 1);
        std::memcpy(GlobalLock(block), text, std::strlen(text));
        GlobalUnlock(block);
        const int32_t key = host.RequestStoreNewLongText(block, static_cast<int32_t>(std::strlen(text)), 0);
        GlobalFree(block);
        return key;
    };
    const int32_t memberText = newText("member note");
    ASSERT_NE(memberText, 0);
    addField(1, "Order", 4);
    addField(2, "Quantity", 1);
    addField(3, "Kept", 4);
    // Members 1 and 2 belong to structure 1, member 3 to structure 3, and all name field 2; just
    // member 1 carries a text. Deleting "Order" must then remove two of the three members and that
    // text, but not field 2, which is merely referred to.
    for (int32_t k = 1; k <= 3; ++k) {
        records::RecordBuffer m(records::data_structure_table::size);
        m.set(records::data_structure_table::key, k);
        m.set(records::data_structure_table::structure, k == 3 ? 3 : 1);
        m.set(records::data_structure_table::member_field, 2);
        m.set(records::data_structure_table::long_text, k == 1 ? memberText : 0);
        addRecord(59, m);
    }
    records::RecordBuffer verb(records::data_field_verb_table::size);
    verb.set(records::data_field_verb_table::key, 1);
    verb.set(records::data_field_verb_table::data_field, 1);
    addRecord(117, verb);

    EXPECT_TRUE(deleteThroughDialog("Order") == (std::vector<std::string>{catalogueText(173)}));
    EXPECT_FALSE(storedField(1).has_value());
    EXPECT_TRUE(storedField(2).has_value());
    EXPECT_EQ(countOf(59), 1);  // the member of "Kept" stays
    EXPECT_EQ(countOf(117), 0);
    int32_t length = 0;
    // A deleted text reads back with length 0. A block may still be returned, so it is freed when
    // there is one.
    HGLOBAL text = host.RequestReadLongText(memberText, &length, 0);
    EXPECT_EQ(length, 0);
    if (text) GlobalFree(text);
}

// ---- Whole keys, renames, the structure editor ----

TEST_F(DataFieldsDialogTest, Select_KeyAbove65535_LoadsItsOwnRecord) {
    addField(70000, "Far", 1);
    // 70000 - 65536 is 4464, which has the same low 16 bits as 70000. If a key were cut to 16 bits
    // on its way through the list, choosing "Far" would load "Near" and show type 3 instead of 1.
    addField(70000 - 65536, "Near", 3);
    std::string name;
    int type = -1;
    run([&](HWND d) {
        SelectListEntry(d, "Far");
        name = ItemTextOf(d, kName);
        type = static_cast<int>(SendDlgItemMessageA(d, kType, CB_GETCURSEL, 0, 0));
    });
    // Cuts the blanks after the name. For a text of blanks alone find_last_not_of answers npos,
    // and adding 1 wraps to 0, giving an empty string.
    EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), "Far");
    EXPECT_EQ(type, 1);
}

TEST_F(DataFieldsDialogTest, Select_ShowsTheMainFieldAndKeepsTheType) {
    addField(1, "Base", 1);
    // The last argument makes field 1 the main field. Selecting the derived field must show "Base"
    // and lock the type box; just the first four characters are compared, so padding does not
    // count.
    addField(2, "Derived", 1, 1);
    std::string main;
    bool mainShown = false, typeEnabled = true;
    run([&](HWND d) {
        SelectListEntry(d, "Derived");
        mainShown = IsItemVisible(d, kMainField);
        main = ItemTextOf(d, kMainField);
        typeEnabled = IsItemEnabled(d, kType);
    });
    EXPECT_TRUE(mainShown);
    EXPECT_EQ(main.substr(0, 4), "Base");
    EXPECT_FALSE(typeEnabled);
}

TEST_F(DataFieldsDialogTest, Structure_WithoutAFieldShown_38) {
    // The structure button is hidden when no field is shown, but its command still has to answer
    // with message 38.
    run([](HWND d) { ClickItem(d, kStructure); });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(38)}));
}

TEST_F(DataFieldsDialogTest, Close_AfterAdd_WritesTheTableBack) {
    run([](HWND d) {
        TypeInto(d, kName, "Total");
        // kOk is clicked without Next, so closing has to store the typed field by itself.
        ClickItem(d, kOk);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_TRUE(storedFieldNamed("Total").has_value());
    // The table was given back at close: what the host reads now comes from the organisation file.
    EXPECT_NE(RunRepoRequest(repo_op::Close, 58, 0, 0, nullptr).status, 0);
    EXPECT_TRUE(storedFieldNamed("Total").has_value());
}

}  // namespace
