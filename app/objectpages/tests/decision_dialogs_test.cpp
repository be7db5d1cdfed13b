// The decision and choice dialogs driven as the diagram opens them, and the storage of decision and
// choice elements: styles by connectors, percentages, Complex counts, the exit condition, the Yes
// and No choices of a new binary decision with their links, followed decisions, twins of a choice
// and duplicate branches. Numbers and texts are stated as literals.
#include "app/diagram/model/decision_links.h"
#include "app/objectpages/choice_services.h"
#include "app/objectpages/decision/decision_dialogs.h"
#include "app/objectpages/element_services.h"

#include "app/base/org_values.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_slots.h"
#include "app/repository/list_fillers.h"
#include "app/repository/process_scans.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Record = std::vector<uint8_t>;

std::string Text(HWND dialog, int id) {
    char text[300] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

bool Visible(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Command(HWND dialog, int id, int code) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), static_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void Select(HWND dialog, int id, int index) {
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Command(dialog, id, CBN_SELCHANGE);
}

// OK, then Cancel when a refusal kept the dialog open.
void PressOk(HWND dialog) {
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    if (IsWindow(dialog)) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

RepoServerEntryFn g_decisionServer = nullptr;
void RefuseChoiceAdds(const RepoRequest& request, RepoReply& reply) {
    if (request.operation == repo_op::Add && request.table == 47) {
        reply = RepoReply{};
        reply.status = 14;
        return;
    }
    g_decisionServer(request, reply);
}

class DecisionDialogsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createSmallOrganisation();
        InstallObjectDialogFillers();
        ASSERT_NE(newProcess("Decisions"), 0);
        presenter_->clear();
    }
    void TearDown() override {
        ResetDecisionWorking();
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }

    static int32_t addDecision(int32_t key, const char* name, uint8_t style, uint8_t type = 0) {
        Record r(56, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[48] = style;
        r[49] = type;
        EXPECT_EQ(addOrgRecord(39, r), 0);
        return key;
    }
    static int32_t addChoice(int32_t key, int32_t decision, const char* name, uint8_t outcome, float percent) {
        Record r(78, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        bytes::store_i32(r.data(), 40, decision);
        bytes::store_f32(r.data(), 45, percent);
        r[49] = outcome;
        EXPECT_EQ(addOrgRecord(47, r), 0);
        return key;
    }
    // A table-15 record of the current process.
    static Record element(int32_t key, uint8_t kind, int32_t definition, const char* name, const char* number = "01") {
        Record e(667, 0);
        bytes::store_i32(e.data(), 4, key);
        bytes::store_i32(e.data(), 8, definition);
        bytes::store_padded(e.data(), 12, 236, name);
        bytes::store_text(e.data(), 248, 3, number);
        e[350] = kind;
        return e;
    }
    static void add(const Record& e) { ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 15, e.data()), 0); }
    static Record stored(int32_t key) {
        std::vector<Record> found;
        if (!FindRecordsLocked(15, 1, key, found) || found.empty()) return {};
        return found[0];
    }
    static std::vector<Record> links(int32_t elementKey) {
        std::vector<Record> found;
        FindRecordsLocked(41, 3, elementKey, found);
        return found;
    }
    static std::vector<Record> choicesOf(int32_t decision) {
        std::vector<Record> found;
        FindRecordsLocked(47, 2, decision, found);
        return found;
    }
    // A diagram element: shapes span y1..y2, connectors run from (x1, y1) to (x2, y2).
    static void shape(uint8_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t object) {
        namespace de = diagram_element;
        Record e(de::kBytes, 0);
        bytes::store_i32(e.data(), de::kLeft, x1);
        bytes::store_i32(e.data(), de::kTop, y1);
        bytes::store_i32(e.data(), de::kRight, x2);
        bytes::store_i32(e.data(), de::kBottom, y2);
        e[de::kKind] = kind;
        bytes::store_i32(e.data(), de::kObjectId, object);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, kDiagramTable, 1, 0, e.data()).status, 0);
    }
    static int32_t diagramCount() { return FindRepoTable(kDiagramTable)->liveCount; }

    // Opens the decision dialog on the element (0: a new one) with the style the connectors ask for.
    int32_t openDecision(int32_t key, int32_t style, const std::function<void(HWND)>& drive, int32_t index = -1) {
        presenter_->onDialog("DECISION", drive);
        OpenDecisionDialog(0, 8, &key, style, index);
        return key;
    }
    // The text of the Update/Add question while the drive runs, answered Cancel ("" when not asked).
    std::string renameQuestion(const std::function<void()>& drive) {
        std::string question;
        presenter_->onDialog("MESS1", [&question](HWND dialog) {
            question = Text(dialog, 286);
            EndDialog(dialog, IDCANCEL);
        });
        drive();
        return question;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : presenter_->boxes()) texts.push_back(b.text);
        return texts;
    }
};

TEST_F(DecisionDialogsTest, ConnectorsOfTheShapeChooseTheStyleRadios) {
    struct Case {
        int32_t style;
        bool multipleShown, binaryShown, binaryChecked, percentsShown;
    };
    const Case cases[] = {
        {10, true, true, true, true},  // no outgoing connector: binary, either may be chosen
        {2, false, true, true, true},  // the first connector leads elsewhere than to a choice
        {0, true, false, false, false},  // it leads to a choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        bool seen = false;
        openDecision(0, c.style, [&](HWND d) {
            seen = true;
            EXPECT_EQ(Visible(d, 642), c.multipleShown);
            EXPECT_EQ(Visible(d, 643), c.binaryShown);
            EXPECT_EQ(IsDlgButtonChecked(d, 643) == BST_CHECKED, c.binaryChecked);
            EXPECT_EQ(Visible(d, 223), c.percentsShown);
            EXPECT_EQ(Visible(d, 94), !c.percentsShown);  // the Type group of a multiple decision
            EXPECT_EQ(Text(d, 1002), "00");
            SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_TRUE(seen);
    }
    // A binary element under a shape that leads to choices is refused before any dialog.
    addDecision(5, "Approved", 2);
    add(element(40, 8, 5, "Approved"));
    presenter_->clear();
    const size_t dialogs = presenter_->dialogsShown().size();
    EXPECT_EQ(openDecision(40, 0, [](HWND d) { SendMessageA(d, WM_COMMAND, IDCANCEL, 0); }), 40);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"This decision's connectors do not fit the decision it holds. Change its "
                                                    "connectors to match, then open it again."}));
    EXPECT_EQ(presenter_->dialogsShown().size(), dialogs);
}

// Switching between Binary and Multiple refills the name list with the other style's decisions, but
// a name the user typed before the switch stays in the field.
TEST_F(DecisionDialogsTest, ANameTypedBeforeTheStyleIsSwitched_StaysTyped) {
    addDecision(5, "Approved", 2);
    addDecision(6, "Route", 0);
    std::string afterMultiple, afterBinary;
    LRESULT listedAfterMultiple = -1;
    openDecision(0, 10, [&](HWND d) {
        SetDlgItemTextA(d, 739, "Gabelstapler");
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(642, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(d, 642)));
        afterMultiple = Text(d, 739);
        listedAfterMultiple = SendDlgItemMessageA(d, 739, CB_GETCOUNT, 0, 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(643, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(d, 643)));
        afterBinary = Text(d, 739);
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(afterMultiple, "Gabelstapler");
    EXPECT_EQ(listedAfterMultiple, 1) << "the multiple decisions only";
    EXPECT_EQ(afterBinary, "Gabelstapler");
}

// 4471 is 70007's low 16 bits: another decision, never the one the element names.
TEST_F(DecisionDialogsTest, ADecisionKeyAbove16BitsIsTheOneShown) {
    addDecision(4471, "Short", 0);
    addDecision(70007, "Wide", 0);
    add(element(40, 8, 70007, "Wide"));
    std::string selected;
    openDecision(40, 10, [&](HWND d) {
        const LRESULT at = SendDlgItemMessageA(d, 739, CB_GETCURSEL, 0, 0);
        char text[300] = {};
        if (at >= 0) SendDlgItemMessageA(d, 739, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        selected = text;
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(selected.substr(0, 4), "Wide");
}

TEST_F(DecisionDialogsTest, PercentagesBalanceOnLeavingAndMustMakeOneHundred) {
    openDecision(0, 10, [&](HWND d) {
        SetDlgItemTextA(d, 739, "Credit Ok");
        SetDlgItemTextA(d, 223, "30");
        Command(d, 223, EN_KILLFOCUS);
        EXPECT_EQ(Text(d, 224), "70.00");
        SetDlgItemTextA(d, 224, "60");  // typed without leaving the edit
        PressOk(d);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"The True and False percentages of a binary decision must add up to 100."});
    EXPECT_TRUE(choicesOf(1).empty());
}

TEST_F(DecisionDialogsTest, ComplexNumberIsAWholeCountFromTwoTo65534) {
    struct Case {
        const char* number;
        std::vector<std::string> boxes;
        int32_t stored;
    };
    const Case cases[] = {
        {"1", {"Please give the number of instances as a whole number greater than zero."}, 0},
        {"", {"Please give the number of instances as a whole number greater than zero."}, 0},
        {"70000", {"Value must be positive integer with maximum limit 65534"}, 0},
        {"3", {}, 3},
    };
    int next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        presenter_->clear();
        const std::string name = "Route " + std::to_string(++next);
        const int32_t key = openDecision(0, 0, [&](HWND d) {
            SetDlgItemTextA(d, 739, name.c_str());
            Select(d, 94, 2);  // Complex
            EXPECT_TRUE(Visible(d, 222));
            EXPECT_EQ(Text(d, 222), "2");
            SetDlgItemTextA(d, 222, c.number);
            PressOk(d);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        if (c.stored == 0) continue;
        const Record e = stored(key);
        ASSERT_EQ(e.size(), 667u);
        EXPECT_EQ(bytes::load_i32(e.data(), 497), 3);
        EXPECT_EQ(e[510], 2);
        EXPECT_EQ(bytes::load_i32(e.data(), 259), 0);
    }
}

TEST_F(DecisionDialogsTest, ASecondExitConditionIsRefused) {
    Record exit = element(30, 8, 0, "Done");
    exit[458] = 1;
    add(exit);
    openDecision(0, 10, [&](HWND d) {
        SetDlgItemTextA(d, 739, "Finished");
        CheckDlgButton(d, 1031, BST_CHECKED);
        PressOk(d);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Another element of the process is already its exit condition."});
    // Alone with the flag, the element itself is no other exit condition.
    EXPECT_FALSE(HasOtherExitCondition(30));
    EXPECT_TRUE(HasOtherExitCondition(31));
}

TEST_F(DecisionDialogsTest, ANewBinaryDecisionGetsYesAndNoWithTheirLinks) {
    struct Case {
        bool follow;
        const char* yes;
        const char* no;
        float yesStored, noStored;
    };
    const Case cases[] = {{false, "30", "70", 30.0f, 70.0f}, {true, "", "", 50.0f, 50.0f}};
    int next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.follow);
        presenter_->clear();
        const std::string name = "Approved " + std::to_string(++next);
        const int32_t key = openDecision(0, 10, [&](HWND d) {
            SetDlgItemTextA(d, 739, name.c_str());
            SetDlgItemTextA(d, 223, c.yes);
            SetDlgItemTextA(d, 224, c.no);
            if (c.follow) {
                CheckDlgButton(d, 1038, BST_CHECKED);
                Command(d, 1038, BN_CLICKED);
            }
            PressOk(d);
        });
        EXPECT_TRUE(boxTexts().empty());
        const Record e = stored(key);
        ASSERT_EQ(e.size(), 667u);
        const int32_t decision = bytes::load_i32(e.data(), 8);
        EXPECT_EQ(bytes::load_i32(e.data(), 259), 2);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.data() + 248), 2), "00");
        const std::vector<Record> choices = choicesOf(decision);
        ASSERT_EQ(choices.size(), 2u);
        int32_t yesKey = 0, noKey = 0;
        for (const Record& r : choices) {
            const std::string choiceName(reinterpret_cast<const char*>(r.data() + 4), 35);
            if (r[49] == 1) {
                EXPECT_EQ(choiceName, "Yes" + std::string(32, ' '));
                EXPECT_EQ(bytes::load_f32(r.data(), 45), c.yesStored);
                yesKey = bytes::load_i32(r.data(), 0);
            } else {
                EXPECT_EQ(r[49], 0);
                EXPECT_EQ(choiceName, "No" + std::string(33, ' '));
                EXPECT_EQ(bytes::load_f32(r.data(), 45), c.noStored);
                noKey = bytes::load_i32(r.data(), 0);
            }
        }
        const std::vector<Record> l = links(key);
        ASSERT_EQ(l.size(), 2u);
        for (const Record& r : l) {
            EXPECT_EQ(bytes::load_i32(r.data(), 4), decision);
            EXPECT_EQ(bytes::load_i32(r.data(), 8), 0);
            EXPECT_EQ(bytes::load_i32(r.data(), 12), key);
            const int32_t choice = bytes::load_i32(r.data(), 0);
            EXPECT_TRUE(choice == yesKey || choice == noKey);
            EXPECT_EQ(bytes::load_f32(r.data(), 16), c.follow ? 0.0f : (choice == yesKey ? 30.0f : 70.0f));
        }
    }
}

TEST_F(DecisionDialogsTest, DeletingAFollowedDecisionAsksFirst) {
    addDecision(9, "Checked", 2);
    addChoice(1, 9, "Yes", 1, 80.0f);
    addChoice(2, 9, "No", 0, 20.0f);
    add(element(120, 8, 9, "Checked", "01"));
    Record follower = element(121, 8, 9, "Checked", "02");
    follower[353] = 1;
    bytes::store_i32(follower.data(), 384, 120);
    add(follower);
    Record first = stored(120);

    presenter_->answer(IDCANCEL);
    EXPECT_EQ(StoreDecisionElement(0, first.data(), 3), 1);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], "Another decision element follows this one. It will no longer follow and takes its own percentages. Continue?");
    EXPECT_EQ(stored(120).size(), 667u);
    EXPECT_EQ(stored(121)[353], 1);

    presenter_->clear();
    presenter_->answer(IDOK);
    EXPECT_EQ(StoreDecisionElement(0, first.data(), 3), 0);
    EXPECT_TRUE(stored(120).empty());
    const Record after = stored(121);
    ASSERT_EQ(after.size(), 667u);
    EXPECT_EQ(after[353], 0);
    EXPECT_EQ(bytes::load_i32(after.data(), 384), 0);
    EXPECT_EQ(bytes::load_f32(after.data(), 263), 80.0f);
    EXPECT_EQ(bytes::load_f32(after.data(), 360), 20.0f);
}

TEST_F(DecisionDialogsTest, AnElementBoundToAnotherDecisionTakesItsChoicesAndListsTheOldOne) {
    addDecision(5, "Paid", 2);
    addChoice(11, 5, "Yes", 1, 60.0f);
    addChoice(12, 5, "No", 0, 40.0f);
    addDecision(6, "Shipped", 2);
    addChoice(13, 6, "Yes", 1, 90.0f);
    addChoice(14, 6, "No", 0, 10.0f);
    Record e = element(40, 8, 5, "Paid");
    bytes::store_i32(e.data(), 259, 2);
    bytes::store_f32(e.data(), 263, 60.0f);
    bytes::store_f32(e.data(), 360, 40.0f);
    add(e);
    ASSERT_EQ(AddDecisionLink(e.data(), 0), 0);
    bytes::store_i32(e.data(), 8, 6);
    bytes::store_f32(e.data(), 263, 90.0f);
    bytes::store_f32(e.data(), 360, 10.0f);
    ASSERT_EQ(StoreDecisionElement(0, e.data(), 0), 0);
    EXPECT_EQ(bytes::load_i32(stored(40).data(), 8), 6);
    std::vector<int32_t> choices;
    for (const Record& l : links(40)) {
        EXPECT_EQ(bytes::load_i32(l.data(), 4), 6);
        choices.push_back(bytes::load_i32(l.data(), 0));
        EXPECT_EQ(bytes::load_f32(l.data(), 16), choices.back() == 13 ? 90.0f : 10.0f);
    }
    EXPECT_EQ(choices.size(), 2u);
    EXPECT_EQ(IsInProcessChangeList(8, 5), 2);
    // An element that cannot be read back is refused.
    Record missing = element(41, 8, 5, "Paid");
    EXPECT_EQ(StoreDecisionElement(0, missing.data(), 0), 1);
}

TEST_F(DecisionDialogsTest, ANameTypedOverTheBoundDecisionNamesBothInTheQuestion) {
    addDecision(5, "Paid", 2);
    Record e = element(40, 8, 5, "Paid");
    bytes::store_i32(e.data(), 259, 2);
    add(e);
    const std::string question = renameQuestion([&] {
        openDecision(40, 10, [](HWND d) {
            SetDlgItemTextA(d, 739, "Settled");
            PressOk(d);
        });
    });
    EXPECT_EQ(question, "The name \"Settled\" differs from the decision \"Paid\" chosen before. Update renames \"Paid\"; "
                        "Add makes or takes a decision named \"Settled\".");
    EXPECT_EQ(bytes::load_i32(stored(40).data(), 8), 5);
}

TEST_F(DecisionDialogsTest, FollowLinksResolveToTheDecisionThatFollowsNothing) {
    add(element(60, 8, 9, "Chain", "01"));
    for (int32_t key : {61, 62}) {
        Record e = element(key, 8, 9, "Chain", key == 61 ? "02" : "03");
        e[353] = 1;
        bytes::store_i32(e.data(), 384, key - 1);
        add(e);
    }
    EXPECT_EQ(ResolveFollowedDecision(62), 60);
    EXPECT_EQ(ResolveFollowedDecision(60), 60);
    EXPECT_EQ(ResolveFollowedDecision(99), 0);
    char number[12] = {};
    EXPECT_EQ(ReadElementNumberText(61, number), 1);
    EXPECT_EQ(std::string(number), "02");
    EXPECT_EQ(ReadElementNumberText(99, number), 0);
    // A task is no decision: no link.
    EXPECT_EQ(AddDecisionLink(element(70, 1, 0, "Task").data(), 0), 0);
    EXPECT_TRUE(links(70).empty());
}

TEST_F(DecisionDialogsTest, AChoicePercentReachesItsTwinsUnderOneDecisionElement) {
    addDecision(9, "Route", 0);
    addChoice(3, 9, "Fast", 2, 10.0f);
    addChoice(4, 9, "Slow", 2, 90.0f);
    add(element(50, 8, 9, "Route"));
    add(element(51, 8, 9, "Route", "02"));
    struct Twin {
        int32_t key, choice, decisionElement;
        float expected;
    };
    const Twin twins[] = {
        {80, 3, 50, 40.0f},  // the one stored
        {81, 3, 50, 40.0f},  // its twin
        {82, 4, 50, 90.0f},  // another choice
        {83, 3, 51, 10.0f},  // the same choice under another decision element
    };
    for (const Twin& t : twins) {
        Record e = element(t.key, 12, t.choice, t.choice == 3 ? "Fast" : "Slow");
        bytes::store_i32(e.data(), 259, 9);
        bytes::store_i32(e.data(), 384, t.decisionElement);
        bytes::store_f32(e.data(), 263, t.choice == 3 ? 10.0f : 90.0f);
        add(e);
        ASSERT_EQ(AddDecisionLink(e.data(), 1), 0);
    }
    Record first = stored(80);
    bytes::store_f32(first.data(), 263, 40.0f);
    ASSERT_EQ(StoreChoiceElement(first.data(), 0), 0);
    for (const Twin& t : twins) {
        SCOPED_TRACE(t.key);
        EXPECT_EQ(bytes::load_f32(stored(t.key).data(), 263), t.expected);
        const std::vector<Record> l = links(t.key);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(bytes::load_f32(l[0].data(), 16), t.expected);
        EXPECT_EQ(bytes::load_i32(l[0].data(), 8), t.decisionElement);
    }
}

// A decision shape D with two choice shapes that both lead to the task T.
class ChoiceBranchesTest : public DecisionDialogsTest {
protected:
    void SetUp() override {
        DecisionDialogsTest::SetUp();
        addDecision(9, "Route", 0, 1);  // Inclusive
        addChoice(3, 9, "Fast", 2, 25.0f);
        addChoice(4, 9, "Slow", 2, 75.0f);
        Record d = element(50, 8, 9, "Route");
        d[510] = 1;
        add(d);
        Record c = element(80, 12, 3, "Fast");
        bytes::store_i32(c.data(), 259, 9);
        bytes::store_i32(c.data(), 384, 50);
        bytes::store_f32(c.data(), 263, 35.0f);
        add(c);
        add(element(40, 1, 0, "Ship"));
        shape(7, 160, 120, 200, 120, 0);
        shape(7, 160, 220, 200, 220, 0);
        shape(7, 240, 120, 300, 120, 0);
        shape(7, 240, 220, 300, 220, 0);
        ProcessSlots().currentDiagram.lastConnector = diagramCount() - 1;
        shape(8, 100, 100, 160, 300, 50);
        first_ = diagramCount();
        shape(12, 200, 100, 240, 140, 80);
        second_ = diagramCount();
        shape(12, 200, 200, 240, 240, 0);
        shape(1, 300, 100, 340, 300, 40);
        ProcessSlots().currentDiagram.elementCount = diagramCount();
    }
    int32_t openChoice(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("DECISIONOPTION", drive);
        int32_t key = 0;
        OpenDecisionDialog(0, 12, &key, 50, second_);
        return key;
    }
    int32_t first_ = 0;
    int32_t second_ = 0;
};

TEST_F(ChoiceBranchesTest, TwoShapesOfOneChoiceToOneTargetAreRefused) {
    std::string shown;
    openChoice([&](HWND d) {
        EXPECT_EQ(Text(d, 1017), "Choice");
        EXPECT_TRUE(Visible(d, 1037));   // None under an Inclusive decision
        EXPECT_FALSE(Visible(d, 1038));  // Finish only under a Complex one
        ASSERT_EQ(SendDlgItemMessageA(d, 1013, CB_GETCOUNT, 0, 0), 2);
        Select(d, 1013, static_cast<int>(SendDlgItemMessageA(d, 1013, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                               reinterpret_cast<LPARAM>("Fast")) ));
        shown = Text(d, 223);  // the twin's percentage
        PressOk(d);
    });
    EXPECT_EQ(shown, "35.00");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"This choice of the decision is already connected to this element."});
}

TEST_F(ChoiceBranchesTest, ANewChoiceIsStoredUnderItsDecisionElement) {
    const int32_t key = openChoice([&](HWND d) {
        SetDlgItemTextA(d, 1013, "Express");
        SetDlgItemTextA(d, 223, "15");
        CheckDlgButton(d, 1037, BST_CHECKED);
        PressOk(d);
    });
    EXPECT_TRUE(boxTexts().empty());
    const Record e = stored(key);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(e[350], 12);
    EXPECT_EQ(bytes::load_i32(e.data(), 384), 50);
    EXPECT_EQ(bytes::load_i32(e.data(), 259), 9);
    EXPECT_EQ(e[513], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.data() + 248), 2), "01");
    const std::vector<Record> choices = choicesOf(9);
    ASSERT_EQ(choices.size(), 3u);
    const Record& added = choices.back();
    EXPECT_EQ(bytes::load_i32(added.data(), 0), bytes::load_i32(e.data(), 8));
    EXPECT_EQ(added[49], 2);
    EXPECT_EQ(bytes::load_f32(added.data(), 45), 15.0f);
    const std::vector<Record> l = links(key);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(bytes::load_f32(l[0].data(), 16), 15.0f);
    // The new shape now names its element.
    ElementArray array;
    EXPECT_EQ(ElementObjectId(array.at(second_)), key);
}

TEST_F(ChoiceBranchesTest, ANameTypedOverTheBoundChoiceNamesBothInTheQuestion) {
    const std::string question = renameQuestion([&] {
        presenter_->onDialog("DECISIONOPTION", [](HWND d) {
            SetDlgItemTextA(d, 1013, "Quick");
            PressOk(d);
        });
        int32_t key = 80;
        OpenDecisionDialog(0, 12, &key, 50, first_);
    });
    EXPECT_EQ(question, "The name \"Quick\" differs from the choice \"Fast\" chosen before. Update renames \"Fast\"; "
                        "Add makes or takes a choice named \"Quick\".");
    EXPECT_EQ(bytes::load_i32(stored(80).data(), 8), 3);
}

TEST_F(ChoiceBranchesTest, AChoiceRecordThatCannotBeWrittenIsSaid) {
    g_decisionServer = SetRepoServerEntry(RefuseChoiceAdds);
    int32_t shownAfter = 0;
    openChoice([&](HWND d) {
        SetDlgItemTextA(d, 1013, "Express");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        shownAfter = IsWindow(d) ? 1 : 0;
        if (IsWindow(d)) SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    SetRepoServerEntry(g_decisionServer);
    EXPECT_EQ(shownAfter, 1);  // the dialog stays open
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("14"), std::string::npos);
    EXPECT_EQ(boxTexts()[0].rfind("The data server could not complete the request.", 0), 0u);
}

TEST_F(ChoiceBranchesTest, KeysAboveTheShapesRangeFindNoShape) {
    EXPECT_EQ(FindDecisionShape(80, 12), first_);
    EXPECT_EQ(FindDecisionShape(80 + 0x10000, 12), -1);
    EXPECT_EQ(FindDecisionShape(50 + 0x10000, 8), -1);
    int32_t count = 0;
    EXPECT_EQ(GetUpstreamTasksById(50 + 0x10000, 8, &count), static_cast<HGLOBAL>(0));
    EXPECT_EQ(count, 0);
}

// The tasks upstream of a shape, for the expression editor, hold every task that feeds it, however
// many (an imported shape may carry more connectors than a drawn one): the task joined last comes
// with its field at byte 404 after 0, 59, 60 and 79 others.
TEST_F(DecisionDialogsTest, UpstreamTasks_OfAShapeFedByManyTasks_ListEveryTask) {
    Record last = element(40, 1, 0, "Order Entry");
    bytes::store_i32(last.data(), 404, 801);
    add(last);
    int32_t dy = 1000;
    for (const int tasks : {1, 60, 61, 80}) {
        SCOPED_TRACE(std::to_string(tasks) + " tasks");
        {
            ElementArray array;
            for (int32_t i = 35; i < array.count(); ++i) array.at(i)[diagram_element::kKind] = 100;
        }
        const auto top = [&](int k) { return 200 + dy + 30 * k; };
        for (int k = 0; k < tasks - 1; ++k) shape(7, 168, top(k) + 10, 300, 100 + dy + k % 40, 5000 + k);
        shape(7, 168, 120 + dy, 300, 120 + dy, 51);
        ProcessSlots().currentDiagram.lastConnector = diagramCount() - 1;
        for (int k = 0; k < tasks - 1; ++k) shape(1, 100, top(k), 168, top(k) + 20, 3000 + k);
        shape(1, 100, 100 + dy, 168, 140 + dy, 40);
        const int32_t target = diagramCount();
        shape(1, 300, 100 + dy, 368, 140 + dy, 41);
        ProcessSlots().currentDiagram.elementCount = diagramCount();
        dy += 30 * tasks + 400;

        std::vector<std::vector<int32_t>> want;
        for (int k = 0; k < tasks - 1; ++k) want.push_back({3000 + k, 0});
        want.push_back({40, 801});
        for (const bool byId : {false, true}) {
            int32_t count = -1;
            HGLOBAL block = byId ? GetUpstreamTasksById(41, 1, &count) : ListUpstreamTasks(target, &count);
            std::vector<std::vector<int32_t>> pairs;
            if (const auto* p = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr) {
                EXPECT_EQ(GlobalSize(block), static_cast<size_t>(count) * 8);
                for (int32_t i = 0; i < count; ++i)
                    pairs.push_back({bytes::load_i32(p, static_cast<size_t>(i) * 8), bytes::load_i32(p, static_cast<size_t>(i) * 8 + 4)});
                GlobalUnlock(block);
            }
            if (block) GlobalFree(block);
            EXPECT_EQ(count, tasks) << (byId ? "by id" : "by shape");
            EXPECT_EQ(pairs, want) << (byId ? "by id" : "by shape");
        }
    }
}

}  // namespace
