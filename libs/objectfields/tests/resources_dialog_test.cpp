// The resources dialog (code 10) and the resource allocation dialog (code 25) as a user meets them:
// resources by kind with their rates and platform, and the quantities of resources in each unit.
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
#include "shared/records/org_structure_records.h"

#include <functional>
#include <string>
#include <vector>

namespace resources_dialog_test {

// Entries of the type combo: Equipment, Consumable, Facility, Machine, Tool, General service,
// Comm. service, All.
constexpr int kEquipment = 0, kConsumable = 1, kMachine = 3, kTool = 4, kAll = 7;

// The entries of list 401, each followed by a line break.
std::string ListEntries(HWND d) {
    std::string out;
    const LRESULT n = SendDlgItemMessageA(d, 401, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[128] = {};
        SendDlgItemMessageA(d, 401, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out += bytes::load_trimmed(text, 0, sizeof text) + "\n";
    }
    return out;
}

class ResourceDialogsTest : public FieldsFixture {
protected:
    void runResources(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("RESNEWPL", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, 2);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(10);
    }
    void runAllocations(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("RESORGU", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, 2);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(25);
    }
    std::vector<std::vector<uint8_t>> records(int32_t table, int32_t field = 0) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, field);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, field, out);
        host.RequestReleaseRepoTable(code, table, field);
        return out;
    }
    // The stored resources with the name: {kind, ...}.
    std::vector<std::vector<uint8_t>> resourcesNamed(const std::string& name) {
        std::vector<std::vector<uint8_t>> out;
        for (auto& r : records(3))
            if (bytes::load_trimmed(r.data(), 4, 36) == name) out.push_back(r);
        return out;
    }
    void addResource(int32_t key, const std::string& name, uint8_t kind) {
        namespace res = records::resource_table;
        records::RecordBuffer r(res::size);
        r.set(res::key, key);
        r.set(res::name, name);
        r.set(res::kind, kind);
        r.set(res::currency, 1);
        addRecord(3, r);
    }
    // A new resource of the type entry with the name, currency and calendar chosen.
    static void newResource(HWND d, int type, const std::string& name) {
        ChooseComboEntry(d, 221, type);
        TypeInto(d, 450, name);
        if (SendDlgItemMessageA(d, 631, CB_GETCURSEL, 0, 0) < 0) ChooseComboEntry(d, 631, 0);
        if (IsItemVisible(d, 1010) && SendDlgItemMessageA(d, 1010, CB_GETCURSEL, 0, 0) < 0) ChooseComboEntry(d, 1010, 0);
    }
};

TEST_F(ResourceDialogsTest, Resources_ChecksOfANewResource) {
    struct Case {
        const char* what;
        int type;
        std::string name, percentage, standardRate;
        bool chooseUnit;
        int32_t message;  // 0: stored
    };
    const Case cases[] = {
        {"machine installed at 100", kMachine, "Lathe", "100", "", false, 0},
        {"machine installed at 101", kMachine, "Press", "101", "", false, 52},
        {"four characters", kMachine, "Drill", "1000", "", false, 52},
        {"not a number", kMachine, "Saw", "ab", "", false, 52},
        {"a rate without a unit", kTool, "Hammer", "", "12.5", false, 72},
        {"a rate with a unit", kTool, "Wrench", "", "12.5", true, 0},
        {"saved under All", kAll, "Anything", "", "", false, 61},
        {"no name", kEquipment, "", "", "", false, 2},
        {"name too long", kEquipment, std::string(36, 'x'), "", "", false, 3},
        {"name of a role, other kind", kEquipment, "Clerk", "", "", false, 0},
        {"same name, same kind", kEquipment, "Forklift", "", "", false, 4},
        {"same name, other kind", kTool, "Forklift", "", "", false, 0},
        {"a consumable without calendar", kConsumable, "Paper", "", "", false, 0},
    };
    addResource(50, "Forklift", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        const size_t before = c.name.empty() ? 0 : resourcesNamed(c.name).size();
        runResources([&](HWND d) {
            newResource(d, c.type, c.name);
            if (!c.percentage.empty()) {
                SendDlgItemMessageA(d, 1031, BM_SETCHECK, BST_CHECKED, 0);
                TypeInto(d, 457, c.percentage);
            }
            if (!c.standardRate.empty()) {
                TypeInto(d, 225, c.standardRate);
                if (c.chooseUnit)
                    ChooseComboEntry(d, 227, 4);  // "Hour"
                else
                    SendDlgItemMessageA(d, 227, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            }
            ClickItem(d, 402);
        });
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            if (!c.name.empty()) {
                EXPECT_EQ(resourcesNamed(c.name).size(), before);
            }
            continue;
        }
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        ASSERT_EQ(resourcesNamed(c.name).size(), before + 1);
    }
    const auto lathe = resourcesNamed("Lathe");
    ASSERT_EQ(lathe.size(), 1u);
    EXPECT_EQ(lathe[0][40], 5);
    EXPECT_EQ(lathe[0][150], 1);
    EXPECT_EQ(bytes::load_i32(lathe[0].data(), 151), 100);
    EXPECT_EQ(lathe[0][45], ' ');  // no rate: a blank unit
    EXPECT_EQ(bytes::load_i32(lathe[0].data(), 141), 0xFFFFFF);
    const auto wrench = resourcesNamed("Wrench");
    ASSERT_EQ(wrench.size(), 1u);
    EXPECT_FLOAT_EQ(bytes::load_f32(wrench[0].data(), 41), 12.5f);
    EXPECT_EQ(wrench[0][45], 2);  // hours
    EXPECT_EQ(wrench[0][40], 6);
    const auto paper = resourcesNamed("Paper");
    ASSERT_EQ(paper.size(), 1u);
    EXPECT_EQ(bytes::load_i32(paper[0].data(), 59), 0);
}

// A note typed for a new resource whose add fails is not stored for nothing: Cancel leaves no note
// text behind, and the typed note is still there for the next try.
TEST_F(ResourceDialogsTest, Resources_AddFailsWithANote_NoNoteIsLeftAndTheNoteIsKept) {
    std::string noteShownAgain;
    int notesShown = 0;
    presenter_->onDialog("NOTES", [&](HWND dialog) {
        if (++notesShown == 1) {
            SetDlgItemTextA(dialog, 450, "Serviced every spring");
        } else {
            char text[100] = {};
            GetDlgItemTextA(dialog, 450, text, sizeof text);
            noteShownAgain = text;
        }
        SendMessageA(dialog, WM_COMMAND, 407, 0);
    });
    bool stillOpen = false;
    size_t textsAfterTheFailedAdd = 99;
    runResources([&](HWND d) {
        newResource(d, kEquipment, "Forklift");
        ClickItem(d, 991);
        // The resource table is closed under the dialog: the add fails after the note was saved.
        HostServiceClient host;
        host.setHostWindow(host_);
        host.RequestReleaseRepoTable(1, 3, 0);
        ClickItem(d, 402);
        stillOpen = IsWindow(d);
        textsAfterTheFailedAdd = records(57).size();
        ClickItem(d, 991);
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_GE(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("Data Server Error No:"), std::string::npos) << boxTexts()[0];
    EXPECT_TRUE(resourcesNamed("Forklift").empty());
    EXPECT_EQ(textsAfterTheFailedAdd, 0u);
    EXPECT_TRUE(records(57).empty()) << "no note text without its resource";
    EXPECT_EQ(notesShown, 2);
    EXPECT_EQ(noteShownAgain, "Serviced every spring");
}

// After Add the detail is empty again and OK, Add and Clear are greyed until the user types, as when
// the dialog opened: OK on the emptied detail refused with "name missing".
TEST_F(ResourceDialogsTest, Resources_AfterAddTheButtonsWaitForTyping) {
    std::vector<std::pair<int, bool>> states;
    runResources([&](HWND d) {
        newResource(d, kEquipment, "Scanner");
        ClickItem(d, 402);
        for (int id : {407, 402, 1}) states.emplace_back(id, IsWindowEnabled(GetDlgItem(d, id)) != FALSE);
        TypeInto(d, 450, "Printer");
        for (int id : {407, 402}) states.emplace_back(id, IsWindowEnabled(GetDlgItem(d, id)) != FALSE);
    });
    EXPECT_EQ(states, (std::vector<std::pair<int, bool>>{{407, false}, {402, false}, {1, false}, {407, true}, {402, true}}));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_EQ(resourcesNamed("Scanner").size(), 1u);
}

TEST_F(ResourceDialogsTest, Resources_ListByKindWithoutRolesOrApplications_PlatformForMachines) {
    addResource(50, "Forklift", 0);
    addResource(51, "Lathe", 5);
    std::string equipment, all;
    bool platformForEquipment = true, platformForMachine = false, ratesForConsumable = true;
    runResources([&](HWND d) {
        equipment = ListEntries(d);
        platformForEquipment = IsItemVisible(d, 261);
        ChooseComboEntry(d, 221, kAll);
        all = ListEntries(d);
        ChooseComboEntry(d, 221, kMachine);
        platformForMachine = IsItemVisible(d, 261);
        ChooseComboEntry(d, 221, kConsumable);
        ratesForConsumable = IsItemVisible(d, 225);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_NE(equipment.find("Forklift"), std::string::npos);
    EXPECT_EQ(equipment.find("Lathe"), std::string::npos);
    EXPECT_NE(all.find("Lathe"), std::string::npos);
    EXPECT_NE(all.find("Forklift"), std::string::npos);
    EXPECT_EQ(all.find("Clerk"), std::string::npos);  // the fixture's role
    EXPECT_FALSE(platformForEquipment);
    EXPECT_TRUE(platformForMachine);
    EXPECT_FALSE(ratesForConsumable);
}

TEST_F(ResourceDialogsTest, Resources_UpdateKeepsTheKey_DeleteRefusedWhileAllocated) {
    addResource(50, "Forklift", 0);
    addResource(51, "Crane", 0);
    namespace al = records::resource_allocation_table;
    records::RecordBuffer allocation(al::size);
    allocation.set(al::unit, small_org::head_office);
    allocation.set(al::key, 1);
    allocation.set(al::resource, 50);
    addRecord(4, allocation);

    presenter_->answer(IDOK);
    runResources([&](HWND d) {
        SelectListEntry(d, "Forklift");
        TypeInto(d, 451, "FL");
        ChooseComboEntry(d, 1010, 0);
        ClickItem(d, 402);
        SelectListEntry(d, "Forklift");
        ClickItem(d, 404);
        SelectListEntry(d, "Crane");
        ClickItem(d, 404);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(196), catalogueText(173)}));
    const auto forklift = resourcesNamed("Forklift");
    ASSERT_EQ(forklift.size(), 1u);
    EXPECT_EQ(bytes::load_i32(forklift[0].data(), 0), 50);
    EXPECT_EQ(bytes::load_text(forklift[0].data(), 130, 11), "FL        ");
    EXPECT_TRUE(resourcesNamed("Crane").empty());
}

TEST_F(ResourceDialogsTest, Allocations_Quantities) {
    struct Case {
        std::string quantity;
        int32_t message;  // 0: stored
        float stored;
    };
    const Case cases[] = {
        {"2.5", 64, 0}, {"10000001", 62, 0}, {"abc", 64, 0}, {"9999999", 0, 9999999.0f},
    };
    std::string shownWhenNew;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        presenter_->clear();
        runAllocations([&](HWND d) {
            char text[32] = {};
            GetDlgItemTextA(d, 222, text, sizeof text);
            shownWhenNew = text;
            ChooseComboEntry(d, 301, 0);
            TypeInto(d, 222, c.quantity);
            ClickItem(d, 402);
        });
        EXPECT_EQ(shownWhenNew, "1");
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            EXPECT_TRUE(records(4, 1).empty());
            continue;
        }
        EXPECT_TRUE(boxTexts().empty());
        const auto stored = records(4, 1);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(bytes::load_i32(stored[0].data(), 0), small_org::head_office);
        EXPECT_NE(bytes::load_i32(stored[0].data(), 8), 0);
        EXPECT_FLOAT_EQ(bytes::load_f32(stored[0].data(), 17), c.stored);
    }
}

TEST_F(ResourceDialogsTest, Allocations_OneResourceOncePerUnit_ListedByName_Deleted) {
    std::string listed;
    runAllocations([&](HWND d) {
        ChooseComboEntry(d, 301, 0);
        ClickItem(d, 402);
        ChooseComboEntry(d, 301, 0);
        ClickItem(d, 402);
        listed = ListEntries(d);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(4)}));
    ASSERT_EQ(records(4, 1).size(), 1u);
    EXPECT_FALSE(listed.empty());

    presenter_->clear();
    presenter_->answer(IDOK);
    runAllocations([&](HWND d) {
        SendDlgItemMessageA(d, 401, LB_SETCURSEL, 0, 0);
        ClickItem(d, 401, LBN_SELCHANGE);
        ClickItem(d, 404);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
    EXPECT_TRUE(records(4, 1).empty());
}

TEST_F(ResourceDialogsTest, Allocations_ResourcesButton_NewResourceOffered_SelectionKept) {
    std::string before, after, kept, typeText;
    presenter_->onDialog("RESNEWPL", [&](HWND d) {
        newResource(d, kEquipment, "Forklift");
        ClickItem(d, 407);
        if (IsWindow(d)) EndDialog(d, 1);
    });
    presenter_->onDialog("RESORGU", [&](HWND d) {
        const auto entries = [&] {
            std::string out;
            const LRESULT n = SendDlgItemMessageA(d, 301, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; ++i) {
                char text[128] = {};
                SendDlgItemMessageA(d, 301, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                out += bytes::load_trimmed(text, 0, sizeof text) + ";";
            }
            return out;
        };
        ChooseComboEntry(d, 301, 0);
        char text[128] = {};
        SendDlgItemMessageA(d, 301, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        before = entries();
        ClickItem(d, 8251);
        after = entries();
        char selected[128] = {};
        GetDlgItemTextA(d, 301, selected, sizeof selected);
        kept = bytes::load_trimmed(selected, 0, sizeof selected) == bytes::load_trimmed(text, 0, sizeof text) ? "kept" : selected;
        GetDlgItemTextA(d, 241, text, sizeof text);
        typeText = text;
        ClickItem(d, 2);
        if (IsWindow(d)) EndDialog(d, 1);
    });
    callFields(25);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(before.find("Forklift"), std::string::npos);
    EXPECT_NE(after.find("Forklift"), std::string::npos);
    EXPECT_EQ(kept, "kept");
    EXPECT_FALSE(typeText.empty());
}

// The go-to buttons run their editors over the dialog; the Applications button the application sheet.
TEST_F(ResourceDialogsTest, Allocations_GoToButtonsRunTheirEditors) {
    std::vector<std::string> opened;
    for (const char* editor : {"ORGUSAMPLE", "HUMRESSAMPLE", "RESSAMPLE"})
        presenter_->onDialog(editor, [&opened, editor](HWND dialog) {
            opened.push_back(editor);
            EndDialog(dialog, IDCANCEL);
        });
    presenter_->onDialog("RESORGU", [&](HWND d) {
        for (int button : {824, 825, 8252}) ClickItem(d, button);
        ClickItem(d, 2);
        if (IsWindow(d)) EndDialog(d, 1);
    });
    callFields(25);
    EXPECT_EQ(opened, (std::vector<std::string>{"ORGUSAMPLE", "HUMRESSAMPLE", "RESSAMPLE"}));
    EXPECT_TRUE(boxTexts().empty());
}

}  // namespace resources_dialog_test
