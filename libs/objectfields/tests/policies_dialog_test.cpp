// The policies dialog (code 18 for business rules and functions) as a user meets it: the checks of
// name, number and version; a function's organisation unit created, renamed, coloured and kept from
// deletion while something uses it; the description kept as the object's note; the key handed back.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/documents/long_texts.h"
#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_model_records.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Opens the "POLICYLIST" dialog with callFields(18, id, kind), where kind 1 is a business rule and
// kind 2 a function, and checks the rows left in table 78, the organisation units in table 2 and
// the notes. Tests seed rows with addObject and addUnit, let run() drive the dialog and read the
// tables back afterwards. Two tests also put PolicyHookedHostProc in front of the host window to
// make a request fail. Its state is one static shared by the process, so TearDown has to restore
// the window and empty the state before the next test.
constexpr int kPolName = 450, kPolNumber = 451, kPolDescription = 260, kPolVersion = 455, kPolColour = 1320,
              kPolNext = 402, kPolOk = 407, kPolDelete = 404, kPolCancel = 2;
constexpr COLORREF kPolWhite = 0xFFFFFF;

// A hook on the host window: sees every host message first; answering true keeps it from the host.
using PolicyHostHook = std::function<bool(UINT message, uint8_t* block)>;
// previous is the window procedure that was replaced. It is null while no hook is installed, and
// TearDown relies on that.
struct PolicyHookState {
    WNDPROC previous = nullptr;
    PolicyHostHook hook;
};
// A window procedure is a plain function that can capture nothing, so it finds the test's hook
// through this static. That allows one hooked window at a time.
PolicyHookState& PolicyHook() {
    static PolicyHookState state;
    return state;
}
LRESULT PolicyHookedHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = PolicyHook();
    // lParam is read as a block pointer only for messages 2000 to 2999 and only when it is not
    // null. Ordinary window messages carry other things there and go straight to the previous
    // procedure.
    if (s.hook && lParam != 0 && message >= 2000 && message < 3000 && s.hook(message, reinterpret_cast<uint8_t*>(lParam)))
        return 0;
    return CallWindowProcA(s.previous, window, message, wParam, lParam);
}

class PoliciesDialogTest : public FieldsFixture {
protected:
    void TearDown() override {
        if (PolicyHook().previous) {
            SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PolicyHook().previous));
            // Also drops the hook function, whose captured references point to locals of a test
            // body that has already ended.
            PolicyHook() = PolicyHookState{};
        }
        FieldsFixture::TearDown();
    }
    void hookHost(PolicyHostHook hook) {
        // The function is set before the window procedure is exchanged, so it is ready for the
        // first message. Call this once per test: a second call would save the hook procedure as
        // its own predecessor, and forwarding would then never end.
        PolicyHook().hook = std::move(hook);
        PolicyHook().previous =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PolicyHookedHostProc)));
    }

    // Runs the dialog of the kind; a dialog the driver left open is cancelled. True when it opened.
    bool run(int32_t kind, const std::function<void(HWND)>& drive, int32_t id = 0) {
        // Stays false when callFields returns without showing the dialog, which is how the test
        // for kind 3 notices that nothing opened.
        bool opened = false;
        presenter_->onDialog("POLICYLIST", [&](HWND dialog) {
            opened = true;
            drive(dialog);
            // A driver that clicked OK may have closed the window already, so each way of closing
            // first asks whether it still exists.
            if (IsWindow(dialog)) ClickItem(dialog, kPolCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(18, id, kind);
        return opened;
    }

    // A procedure-table object: key 0, name 4, kind 40, number 41, note 60, unit 72, colour 76.
    void addObject(int32_t key, const std::string& name, uint8_t kind, int32_t unit = 0, int32_t note = 0) {
        // The vector starts as zeros, so fields not set here, such as the number and the version,
        // are empty.
        std::vector<uint8_t> r(102);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        bytes::store_i32(r.data(), 60, note);
        bytes::store_i32(r.data(), 72, unit);
        // A failed ASSERT leaves only this helper. The calling test is marked as failed but
        // carries on.
        ASSERT_EQ(addOrgRecord(78, r), 0);
    }
    // An organisation unit: key 0, name 4, kind 56, colour 57.
    void addUnit(int32_t key, const std::string& name, uint8_t kind, COLORREF colour) {
        std::vector<uint8_t> r(85);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[56] = kind;
        bytes::store_u32(r.data(), 57, colour);
        ASSERT_EQ(addOrgRecord(2, r), 0);
    }

    // Returns copies in index order, so the rows stay usable after the lock has been given back.
    std::vector<std::vector<uint8_t>> rows(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    // Returns the first match whatever its kind. Table 78 may hold a rule and a function of the
    // same name, and a caller to whom that matters has to check byte 40 in rows() instead.
    std::optional<std::vector<uint8_t>> named(int32_t table, const std::string& name) {
        for (auto& r : rows(table))
            if (bytes::load_trimmed(r.data(), 4, 36) == name) return r;
        return std::nullopt;
    }
    static std::string noteText(int32_t key) {
        int32_t length = 0;
        // The handle belongs to this function, which copies the text out and frees it. No handle
        // gives an empty string, and that is how a deleted note shows.
        HGLOBAL text = ReadLongText(key, &length, 0);
        if (!text) return "";
        std::string out = static_cast<const char*>(GlobalLock(text));
        GlobalUnlock(text);
        GlobalFree(text);
        return out;
    }
};

TEST_F(PoliciesDialogTest, BusinessRule_ChecksInOrder) {
    struct Case {
        const char* label;
        std::string name, number, version;
        int32_t message;  // 0: stored
    };
    // The values lie on either side of the limits: 36 characters are too many for a name, 15 for a
    // number and 6 for a version, while 14 and 5 are accepted. Refused cases store nothing, so
    // "Discount" can be used again and again.
    const Case cases[] = {
        {"no name", "", "", "", 2},
        {"36-character name", std::string(36, 'n'), "", "", 3},
        {"name of another rule", "Credit Check", "", "", 4},
        {"letter in the number", "Discount", "1a", "", 1130},
        {"blank inside the number", "Discount", "1 2", "", 1130},
        {"15-character number", "Discount", "123456789012345", "", 1126},
        {"6-character version", "Discount", "1.2", "1.0.10", 1135},
        {"name of a function, 14-character number, 5-character version", "Sales", "1.2.3.4.5.6.78", "2.1.3", 0},
    };
    // One rule and one function. The name of the rule is refused for a new rule, while that of the
    // function is free, so names are unique only within a kind.
    addObject(5, "Credit Check", 1);
    addObject(6, "Sales", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        // Both flags start with the opposite of the expected value, so the checks also fail if the
        // driver never ran.
        bool versionShown = false, colourShown = true;
        std::string label;
        run(1, [&](HWND d) {
            versionShown = IsItemVisible(d, kPolVersion);
            colourShown = IsItemVisible(d, kPolColour);
            label = ItemTextOf(d, 286);
            TypeInto(d, kPolName, c.name);
            TypeInto(d, kPolNumber, c.number);
            TypeInto(d, kPolVersion, c.version);
            ClickItem(d, kPolNext);
        });
        EXPECT_TRUE(versionShown);
        EXPECT_FALSE(colourShown);
        EXPECT_EQ(label, "Business Rules Lis&t");
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            EXPECT_EQ(rows(78).size(), 2u);
            continue;
        }
        EXPECT_TRUE(boxTexts().empty());
        std::optional<std::vector<uint8_t>> stored;
        // named() could return the seeded function "Sales", so the search here asks for kind 1 as
        // well.
        for (auto& r : rows(78))
            if (r[40] == 1 && bytes::load_trimmed(r.data(), 4, 36) == "Sales") stored = r;
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(bytes::load_text(stored->data(), 41, 15), "1.2.3.4.5.6.78");
        EXPECT_EQ(bytes::load_text(stored->data(), 80, 6), "2.1.3");
        // Names are filled with blanks to 35 characters, here the five letters of "Sales" and 30
        // blanks.
        EXPECT_EQ(bytes::load_text(stored->data(), 4, 36), "Sales" + std::string(30, ' '));
    }
}

TEST_F(PoliciesDialogTest, Function_AddsItsUnitAndRenamesIt) {
    constexpr COLORREF green = 0x00FF00;
    bool versionShown = true;
    // The colour has to be ready before run(), because the click on kPolColour asks for it in the
    // middle of the driver.
    presenter_->answerColor(green);
    run(2, [&](HWND d) {
        versionShown = IsItemVisible(d, kPolVersion);
        TypeInto(d, kPolName, "Purchasing");
        ClickItem(d, kPolColour);
        ClickItem(d, kPolOk);
    });
    EXPECT_FALSE(versionShown);
    EXPECT_TRUE(boxTexts().empty());
    const auto function = named(78, "Purchasing");
    const auto unit = named(2, "Purchasing");
    ASSERT_TRUE(function.has_value());
    ASSERT_TRUE(unit.has_value());
    EXPECT_EQ((*function)[40], 2);
    EXPECT_EQ((*unit)[56], 2);
    EXPECT_EQ(bytes::load_u32(unit->data(), 57), green);
    EXPECT_EQ(bytes::load_u32(function->data(), 76), green);
    // The function refers to its unit by key: offset 72 of the function holds what offset 0 of the
    // unit holds.
    EXPECT_EQ(bytes::load_i32(function->data(), 72), bytes::load_i32(unit->data(), 0));
    EXPECT_EQ(inOut_, bytes::load_i32(function->data(), 0)) << "OK hands the saved key back";

    // Renames through the function only. The unit has to follow with its colour intact, and no
    // second unit may appear. kPolNext saves but leaves the dialog open, so run() closes it with
    // Cancel.
    run(2, [&](HWND d) {
        SelectListEntry(d, "Purchasing");
        TypeInto(d, kPolName, "Procurement");
        ClickItem(d, kPolNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(inOut_, 0) << "closing without OK hands 0 back";
    EXPECT_FALSE(named(2, "Purchasing").has_value());
    ASSERT_TRUE(named(2, "Procurement").has_value());
    EXPECT_EQ(bytes::load_u32(named(2, "Procurement")->data(), 57), green);
    EXPECT_EQ(rows(2).size(), 2u) << "the head office and the function's one unit";
}

TEST_F(PoliciesDialogTest, Function_FailedAddLeavesNoUnit_SecondTryAddsBoth) {
    int failures = 1;
    hookHost([&](UINT message, uint8_t* block) {
        // Catches the first message 2077 whose block begins with 1 and 78, writes 7 at offset 8 as
        // the reply and keeps it from the host. failures is then 0, so the second attempt gets
        // through. The expected box carries the same 7.
        if (message == 2077 && bytes::load_i32(block, 0) == 1 && bytes::load_i32(block, 4) == 78 && failures > 0) {
            --failures;
            bytes::store_i32(block, 8, 7);
            return true;
        }
        return false;
    });
    run(2, [&](HWND d) {
        TypeInto(d, kPolName, "Purchasing");
        // The second click types nothing again, so it succeeds only if the entry is still there
        // after the failure.
        ClickItem(d, kPolNext);
        ClickItem(d, kPolNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 7)}));
    ASSERT_TRUE(named(78, "Purchasing").has_value());
    // Units are counted because named() would return one of them and hide another left over from
    // the failed attempt.
    size_t units = 0;
    for (const auto& r : rows(2))
        if (bytes::load_trimmed(r.data(), 4, 36) == "Purchasing") ++units;
    EXPECT_EQ(units, 1u);
    EXPECT_EQ(bytes::load_i32(named(78, "Purchasing")->data(), 72), bytes::load_i32(named(2, "Purchasing")->data(), 0));
}

TEST_F(PoliciesDialogTest, Function_ColourOfAnotherFunctionAsks169) {
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is red and the 0x00FFFF of "Red Office"
    // is yellow.
    constexpr COLORREF red = 0x0000FF;
    addUnit(7, "Sales", 2, red);
    addObject(6, "Sales", 2, 7);
    // A unit of kind 0 that no function refers to. Choosing its colour must not bring up the
    // question.
    addUnit(8, "Red Office", 0, 0x00FFFF);
    struct Case {
        const char* label;
        COLORREF chosen;
        int answer;
        bool asked, stored;
    };
    const Case cases[] = {
        {"a unit's colour, not a function's", 0x00FFFF, IDOK, false, true},
        {"another function's colour, Cancel", red, IDCANCEL, true, false},
        {"another function's colour, OK", red, IDOK, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own name, "Function 1" to "Function 3", because accepted cases leave
        // their function in the store.
        const std::string name = "Function " + std::to_string(++n);
        presenter_->clear();
        presenter_->answerColor(c.chosen);
        // An answer is set even for the case that should not ask. A question raised there would
        // still show up in boxTexts().
        presenter_->answer(c.answer);
        std::string nameAfter;
        run(2, [&](HWND d) {
            TypeInto(d, kPolName, name);
            ClickItem(d, kPolColour);
            ClickItem(d, kPolNext);
            // Read inside the driver, since run() closes the dialog before it returns.
            nameAfter = ItemTextOf(d, kPolName);
        });
        EXPECT_EQ(boxTexts(), c.asked ? std::vector<std::string>{catalogueText(169)} : std::vector<std::string>{});
        EXPECT_EQ(named(78, name).has_value(), c.stored);
        if (c.stored) {
            EXPECT_EQ(bytes::load_u32(named(2, name)->data(), 57), c.chosen);
        } else {
            EXPECT_FALSE(named(2, name).has_value());
            EXPECT_EQ(bytes::load_trimmed(reinterpret_cast<const uint8_t*>(nameAfter.c_str()), 0, 36), name)
                << "Cancel keeps the entry";
        }
    }
}

TEST_F(PoliciesDialogTest, Function_UsedUnitIsKept_FreeOneGoesWithItsUnit) {
    namespace task = records::task_table;
    // Three functions, each with its own unit: 7 is used by a task, 9 by a row of table 67, and 11
    // by nothing but its function.
    addUnit(7, "Sales", 2, kPolWhite);
    addObject(6, "Sales", 2, 7);
    addUnit(9, "Billing", 2, kPolWhite);
    addObject(8, "Billing", 2, 9);
    addUnit(11, "Audit", 2, kPolWhite);
    addObject(10, "Audit", 2, 11);
    records::RecordBuffer job(task::size);
    job.set(task::key, 4);
    job.set(task::name, "Pack");
    // The task refers to the unit, key 7, and not to the function object, key 6.
    job.set(task::function, 7);
    addRecord(10, job);
    std::vector<uint8_t> pair(25);
    bytes::store_i32(pair.data(), 0, 1);
    // Offset 8 holds 9, the unit of "Billing", and that is enough to keep it from being deleted.
    bytes::store_i32(pair.data(), 8, 9);
    ASSERT_EQ(addOrgRecord(67, pair), 0);

    struct Case {
        const char* name;
        std::vector<std::string> boxes;
        bool kept;
    };
    const Case cases[] = {
        {"Sales", {catalogueText(40)}, true},
        {"Billing", {catalogueText(1064)}, true},
        {"Audit", {catalogueText(173)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        // Any question is answered with OK, so a function that stays was kept because it is in use
        // and not because the deletion was cancelled.
        presenter_->answer(IDOK);
        run(2, [&](HWND d) {
            SelectListEntry(d, c.name);
            ClickItem(d, kPolDelete);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(named(78, c.name).has_value(), c.kept);
        EXPECT_EQ(named(2, c.name).has_value(), c.kept);
    }
}

TEST_F(PoliciesDialogTest, Description_IsTheNoteAndGoesWithTheRule) {
    run(1, [&](HWND d) {
        TypeInto(d, kPolName, "Discount");
        TypeInto(d, kPolDescription, "Ten <percent> off");
        ClickItem(d, kPolNext);
    });
    ASSERT_TRUE(named(78, "Discount").has_value());
    // The key of the note is taken while the rule exists. After the deletion nothing in table 78
    // leads to it any more, and the last check needs it.
    const int32_t note = bytes::load_i32(named(78, "Discount")->data(), 60);
    ASSERT_NE(note, 0);
    // The note is stored inside tags with its angle brackets escaped. The dialog has to undo both,
    // so the second run expects the text exactly as it was typed.
    EXPECT_EQ(noteText(note), "<Notes><Note-1>Ten &lt;percent&gt; off</Note-1></Notes>");

    std::string shown, shownAfterNew;
    presenter_->answer(IDOK);
    run(1, [&](HWND d) {
        SelectListEntry(d, "Discount");
        shown = ItemTextOf(d, kPolDescription);
        // Item 1 starts a new entry and must empty the description. The rule is then selected
        // again, because the deletion works on the entry shown.
        ClickItem(d, 1);
        shownAfterNew = ItemTextOf(d, kPolDescription);
        SelectListEntry(d, "Discount");
        ClickItem(d, kPolDelete);
    });
    EXPECT_EQ(shown, "Ten <percent> off");
    EXPECT_EQ(shownAfterNew, "");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
    EXPECT_FALSE(named(78, "Discount").has_value());
    EXPECT_EQ(noteText(note), "");
}

TEST_F(PoliciesDialogTest, OpenOnTheCallersObject_ProceduresNeverOpen) {
    addObject(5, "Credit Check", 1);
    addObject(6, "Discount", 1);
    // The key to open on goes in through inOut_, with 1 as the id. Object 6 is the second by key
    // and by name, so a dialog that merely selected its first entry would fail.
    inOut_ = 6;
    std::string name, selected;
    run(1, [&](HWND d) {
        name = ItemTextOf(d, kPolName);
        const LRESULT at = SendDlgItemMessageA(d, 401, LB_GETCURSEL, 0, 0);
        char text[64] = {};
        // LB_GETCURSEL gives a negative value when nothing is selected. The text then stays empty
        // and the comparison below fails.
        if (at >= 0) SendDlgItemMessageA(d, 401, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        selected = text;
        TypeInto(d, kPolNumber, "7");
        ClickItem(d, kPolOk);
    }, 1);
    EXPECT_EQ(bytes::load_trimmed(reinterpret_cast<const uint8_t*>(name.c_str()), 0, 36), "Discount");
    EXPECT_EQ(bytes::load_trimmed(reinterpret_cast<const uint8_t*>(selected.c_str()), 0, 36), "Discount");
    EXPECT_EQ(inOut_, 6);
    EXPECT_EQ(bytes::load_trimmed(named(78, "Discount")->data(), 41, 15), "7");
    EXPECT_EQ(rows(78).size(), 2u) << "the object was updated, not added";

    inOut_ = 6;
    // -1 is a value the call is not expected to give, so the 0 checked below must have been set by
    // it.
    result_ = -1;
    EXPECT_FALSE(run(3, [](HWND) {}));
    EXPECT_EQ(result_, 0);
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(PoliciesDialogTest, RefusedLockAtOpen_EndsTheList) {
    std::vector<std::pair<int32_t, int32_t>> released;
    int lockCalls = 0;
    hookHost([&](UINT message, uint8_t* block) {
        // Lets two lock requests through and refuses the third by writing -1 at offset 8. Releases
        // are noted but still reach the host.
        if (message == 2061 && ++lockCalls == 3) {
            bytes::store_i32(block, 8, -1);
            return true;
        }
        if (message == 2062) released.emplace_back(bytes::load_i32(block, 0), bytes::load_i32(block, 4));
        return false;
    });
    // Does not go through run(), because the refused lock should end the dialog and there is
    // nothing to click. EndDialog serves only a window that is still open.
    presenter_->onDialog("POLICYLIST", [&](HWND dialog) {
        if (IsWindow(dialog)) EndDialog(dialog, 1);
    });
    callFields(18, 0, 2);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 1)}));
    EXPECT_EQ(lockCalls, 3);
    EXPECT_EQ(released, (std::vector<std::pair<int32_t, int32_t>>{{78, 0}, {78, 1}})) << "the two locks taken are given back";
}

}  // namespace
