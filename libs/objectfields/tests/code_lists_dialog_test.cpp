// The code lists dialog (code 11) as a user meets it: the name checks, the fixed classifications and
// the levels that cannot be deleted, codes still in use, and programs deleted with their paths.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives one dialog through the different kinds of code list and checks both the message boxes and
// the records left behind. The kind passed to run() selects the list, and it is also the first
// byte of a code record, so the kinds share table 6 and are told apart by that byte. Programs also
// own a path in table 44, and skills point at a skill type in table 6. Several tests read the
// tables while the dialog is still open, to see what a failed add leaves before Cancel can tidy
// up.
constexpr int kCodeName = 450, kCodeCategory = 97, kCodePath = 993, kCodeNext = 402, kCodeOk = 407,
              kCodeDelete = 404, kCodeCancel = 2, kCodeSkillType = 611;

class CodeListsDialogTest : public FieldsFixture {
protected:
    // Kind 3 has a template of its own; the handler has to be registered under the name the dialog
    // will open with. Cancel, then EndDialog, closes what the steps left open, so the call can
    // return.
    void run(int32_t listKind, const std::function<void(HWND)>& drive) {
        const char* tpl = listKind == 3 ? "MEDIA" : "CODENEW";
        presenter_->onDialog(tpl, [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kCodeCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(11, listKind);
    }

    // A code record: kind at 0, key at 1, padded name at 5, value at 41, skill type at 55,
    // attachment key at 59.
    void addCode(uint8_t kind, int32_t key, const std::string& name, int32_t value = 0, int32_t skillType = 0,
                 int32_t attachment = 0) {
        // Unset bytes stay 0, so a code without a skill type or attachment carries key 0 there.
        // The key starts at byte 1, right after the kind, so the numbers are unaligned and go
        // through the byte helpers.
        std::vector<uint8_t> r(69);
        r[0] = kind;
        bytes::store_i32(r.data(), 1, key);
        bytes::store_padded(r.data(), 5, 36, name);
        bytes::store_i32(r.data(), 41, value);
        bytes::store_i32(r.data(), 55, skillType);
        bytes::store_i32(r.data(), 59, attachment);
        ASSERT_EQ(addOrgRecord(6, r), 0);
    }
    // The key given here has to equal the attachment key at byte 59 of the program that owns the
    // path.
    void addPath(int32_t key, const std::string& path) {
        std::vector<uint8_t> r(369);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 256, path);
        ASSERT_EQ(addOrgRecord(44, r), 0);
    }

    // The same field goes to the lock, the copy and the release, since it names the index to walk.
    // The lock is held just for the copy, so this can also be called from inside a running dialog.
    std::vector<std::vector<uint8_t>> rows(int32_t table, int32_t field) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, field);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, field, out);
        host.RequestReleaseRepoTable(code, table, field);
        return out;
    }
    // Compares the key without the kind, so a test has to use different keys for codes of
    // different kinds.
    bool codeStored(int32_t key) {
        for (const auto& r : rows(6, 1))
            if (bytes::load_i32(r.data(), 1) == key) return true;
        return false;
    }
    std::vector<std::string> codeNames(uint8_t kind) {
        std::vector<std::string> names;
        for (const auto& r : rows(6, 1))
            if (r[0] == kind) names.push_back(bytes::load_trimmed(r.data(), 5, 36));
        return names;
    }
};

TEST_F(CodeListsDialogTest, NewCode_NameChecks) {
    struct Case {
        const char* label;
        int32_t kind;
        std::string name;
        // An empty box text marks the rows that are expected to store a code.
        std::string box;  // empty: stored
    } const cases[] = {
        {"36-character category", 0, std::string(36, 'c'), "Sorry,you can not enter more than 35 bytes"},
        {"33-character level", 7, std::string(33, 'l'), "Sorry,you can not enter more than 35 bytes"},
        {"blank name", 0, "   ", catalogueText(2)},
        {"name of another category", 0, "Urgent", catalogueText(4)},
        {"the same name in another kind", 5, "Urgent", ""},
        {"35-character category", 0, std::string(35, 'c'), ""},
    };
    addCode(0, 1, "Urgent");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        // Counted anew for each row because accepted codes stay in the store. The last row, for
        // example, takes kind 0 from one code to two.
        const auto before = codeNames(static_cast<uint8_t>(c.kind)).size();
        run(c.kind, [&](HWND d) {
            TypeInto(d, kCodeName, c.name);
            // A level is added with OK, since the dialog hides the Next button for kind 7.
            ClickItem(d, c.kind == 7 ? kCodeOk : kCodeNext);
        });
        if (c.box.empty()) {
            EXPECT_TRUE(boxTexts().empty());
            EXPECT_EQ(codeNames(static_cast<uint8_t>(c.kind)).size(), before + 1);
        } else {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{c.box}));
            EXPECT_EQ(codeNames(static_cast<uint8_t>(c.kind)).size(), before);
        }
    }
}

TEST_F(CodeListsDialogTest, Levels_NoDeleteAndNoAddButtonInAddMode) {
    // Both start as true, so the test fails if the dialog never opens.
    bool deleteShown = true, nextShown = true;
    run(7, [&](HWND d) {
        deleteShown = IsItemVisible(d, kCodeDelete);
        nextShown = IsItemVisible(d, kCodeNext);
    });
    EXPECT_FALSE(deleteShown);
    EXPECT_FALSE(nextShown);
}

TEST_F(CodeListsDialogTest, Classifications_FirstKeyPicksCategory4_FixedOnesCannotBeDeleted) {
    // The last argument is the value at byte 41. It matches combo entry 1, the category picked
    // below before the name is looked up in the list.
    addCode(2, 1, "Real Value Added", 1);
    int before = -1, after = -1;
    bool nameShown = true;
    run(2, [&](HWND d) {
        // The selection is read on both sides of the first typed character: it has to move from
        // entry 0 to entry 4 by itself.
        before = static_cast<int>(SendDlgItemMessageA(d, kCodeCategory, CB_GETCURSEL, 0, 0));
        TypeInto(d, kCodeName, "A");
        after = static_cast<int>(SendDlgItemMessageA(d, kCodeCategory, CB_GETCURSEL, 0, 0));
        // Typing moved the category to 4, so entry 1 has to be chosen before the stored
        // classification can be selected.
        ChooseComboEntry(d, kCodeCategory, 1);
        SelectListEntry(d, "Real Value Added");
        nameShown = IsItemVisible(d, kCodeName);
        ClickItem(d, kCodeDelete);
    });
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 4);
    EXPECT_FALSE(nameShown);
    // The delete is refused with text 41 alone, with no question before it, and the record stays.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(41)}));
    EXPECT_TRUE(codeStored(1));
}

TEST_F(CodeListsDialogTest, Delete_SkillTypeUsedByASkill_1070) {
    addCode(9, 1, "Languages");
    // The final 1 is the skill type key, which makes French use Languages. That reference is what
    // blocks the delete.
    addCode(10, 2, "French", 0, 1);
    presenter_->clear();
    run(9, [&](HWND d) {
        SelectListEntry(d, "Languages");
        ClickItem(d, kCodeDelete);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(1070)}));
    EXPECT_TRUE(codeStored(1));
}

TEST_F(CodeListsDialogTest, Program_AddedWithItsPath_DeletedWithIt) {
    // Attachment key 5 ties the program to the path record added next.
    addCode(11, 1, "Editor", 0, 0, 5);
    addPath(5, "/usr/bin/editor");
    std::string shownPath;
    presenter_->answer(IDOK);
    run(11, [&](HWND d) {
        SelectListEntry(d, "Editor");
        // Read before the delete, while the program is still selected.
        shownPath = ItemTextOf(d, kCodePath);
        ClickItem(d, kCodeDelete);
    });
    EXPECT_EQ(shownPath, "/usr/bin/editor");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
    EXPECT_FALSE(codeStored(1));
    EXPECT_TRUE(rows(44, 0).empty());

    // Drops the box from the first half, so the comparison below sees the second dialog's boxes
    // alone.
    presenter_->clear();
    run(11, [&](HWND d) {
        TypeInto(d, kCodeName, "Viewer");
        // A program without a path is refused with text 2, the same text as for a blank name. The
        // second attempt supplies both fields and is stored without another box.
        ClickItem(d, kCodeNext);
        TypeInto(d, kCodeName, "Viewer");
        TypeInto(d, kCodePath, "/usr/bin/viewer");
        ClickItem(d, kCodeNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(2)}));
    const auto paths = rows(44, 0);
    // One path means the refused attempt left none behind.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(bytes::load_trimmed(paths[0].data(), 4, 256), "/usr/bin/viewer");
    std::vector<std::vector<uint8_t>> programs;
    for (const auto& r : rows(6, 1))
        if (r[0] == 11) programs.push_back(r);
    ASSERT_EQ(programs.size(), 1u);
    // The program has to carry the key of the new path record, whatever number that record was
    // given.
    EXPECT_EQ(bytes::load_i32(programs[0].data(), 59), bytes::load_i32(paths[0].data(), 0));
}

// A program whose code record cannot be added leaves no path record behind.
TEST_F(CodeListsDialogTest, Program_CodeAddFails_ItsPathIsTakenBack) {
    bool stillOpen = false;
    // 99 cannot be mistaken for the expected 0 if the steps never run.
    size_t pathsLeft = 99;
    run(11, [&](HWND d) {
        TypeInto(d, kCodeName, "Viewer");
        TypeInto(d, kCodePath, "/usr/bin/viewer");
        // The code table is closed under the dialog: the code's add fails after its path was added.
        HostServiceClient host;
        host.setHostWindow(host_);
        host.RequestReleaseRepoTable(1, 6, 0);
        ClickItem(d, kCodeNext);
        stillOpen = IsWindow(d);
        // Counted while the dialog is still open, so the path must be gone as part of the failed
        // add and not through Cancel. The count after run() then shows that closing brings nothing
        // back.
        pathsLeft = rows(44, 0).size();
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_GE(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("Data Server Error No:"), std::string::npos) << boxTexts()[0];
    EXPECT_EQ(pathsLeft, 0u);
    EXPECT_TRUE(codeNames(11).empty());
    EXPECT_TRUE(rows(44, 0).empty());
}

// A note typed for a code whose add fails is taken back with it: Cancel leaves no note text.
TEST_F(CodeListsDialogTest, CodeAddFailsWithANote_NoNoteTextIsLeft) {
    // The note dialog opens from within the code dialog, so its handler is set first. It fills in
    // the text and sends the OK command itself; 450 and 407 are controls of NOTES here.
    presenter_->onDialog("NOTES", [](HWND dialog) {
        SetDlgItemTextA(dialog, 450, "Only for the night shift");
        SendMessageA(dialog, WM_COMMAND, 407, 0);
    });
    size_t textsAfterTheFailedAdd = 99;
    run(11, [&](HWND d) {
        TypeInto(d, kCodeName, "Viewer");
        TypeInto(d, kCodePath, "/usr/bin/viewer");
        ClickItem(d, 991);
        HostServiceClient host;
        host.setHostWindow(host_);
        host.RequestReleaseRepoTable(1, 6, 0);
        ClickItem(d, kCodeNext);
        // Table 57 is read before Cancel, so the note has to disappear with the failed add itself.
        textsAfterTheFailedAdd = rows(57, 0).size();
    });
    EXPECT_TRUE(codeNames(11).empty());
    EXPECT_EQ(textsAfterTheFailedAdd, 0u);
    EXPECT_TRUE(rows(57, 0).empty());
}

TEST_F(CodeListsDialogTest, Skill_NeedsASkillType) {
    addCode(9, 1, "Languages");
    run(10, [&](HWND d) {
        TypeInto(d, kCodeName, "German");
        // The first Next is refused because no skill type is chosen. The name is not typed again,
        // so German has to survive the refusal to be stored by the second Next.
        ClickItem(d, kCodeNext);
        ChooseComboEntry(d, kCodeSkillType, 0);
        ClickItem(d, kCodeNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(30)}));
    EXPECT_EQ(codeNames(10), (std::vector<std::string>{"German"}));
}

}  // namespace
