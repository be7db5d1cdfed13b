// The untabbed dialogs of Go To, activity group, multiple-instance and external elements, driven
// through the object dialog launcher over a drawn diagram: codes stored and found by their upper-case
// form, the refusals by catalogue number, failed group writes reported and stray partner processes
// closed. Offsets are literals.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/objectpages/decision/single_dialogs.h"
#include "app/objectpages/element_services.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/process_services.h"
#include "app/base/org_values.h"
#include "app/documents/process_slots.h"
#include "app/repository/list_fillers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> StoredElement(int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(15, 1, key, found) || found.empty()) return {};
    return found.front();
}

std::vector<std::vector<uint8_t>> GoToRecords() {
    std::vector<std::vector<uint8_t>> found;
    FindRecordsLocked(10, 1, 10, found);
    return found;
}

void Click(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void ChooseEntry(HWND dialog, int id, int32_t data) {
    const LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
            SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
        }
    }
}

}  // namespace

class SingleDialogsTest : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        InstallObjectDialogFillers();
    }
    // An element record of the current process with the fields given as {offset, int32}.
    static void addElement(int32_t key, uint8_t kind, const char* name, const char* number,
                           const std::vector<std::pair<int32_t, int32_t>>& ints, const char* code = nullptr) {
        std::vector<uint8_t> r(667, 0);
        bytes::store_i32(r.data(), 4, key);
        bytes::store_padded(r.data(), 12, 36, name);
        bytes::store_text(r.data(), 248, 3, number);
        r[350] = kind;
        for (const auto& [offset, value] : ints) bytes::store_i32(r.data(), static_cast<size_t>(offset), value);
        if (code) std::memcpy(r.data() + 277, code, std::strlen(code));
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
    }
    static void addGoToRecord(int32_t key, const char* code) {
        std::vector<uint8_t> r(384, 0);
        bytes::store_i32(r.data(), 0, key);
        r[4] = 10;
        bytes::store_padded(r.data(), 5, 36, "Jump");
        bytes::store_text(r.data(), 262, 4, code);
        ASSERT_EQ(addOrgRecord(10, r), 0);
    }
    // An activity group (a table-6 record of kind 12); its record.
    std::vector<uint8_t> addGroup(int32_t key, const char* name) {
        std::vector<uint8_t> group(69, 0);
        group[0] = 12;
        bytes::store_i32(group.data(), 1, key);
        bytes::store_padded(group.data(), 5, 36, name);
        EXPECT_EQ(addOrgRecord(6, group), 0);
        return group;
    }
    // The Update/Add question's text lands in `question`, and Cancel answers it.
    void answerRenameQuestionWithCancel(std::string& question) {
        presenter_->onDialog("MESS1", [&question](HWND dialog) {
            char text[400] = "";
            GetDlgItemTextA(dialog, 286, text, sizeof text);
            question = text;
            EndDialog(dialog, IDCANCEL);
        });
    }
    // The external unit "Carrier", key 9.
    int32_t addCarrier() {
        std::vector<uint8_t> carrier(85, 0);
        bytes::store_i32(carrier.data(), 0, 9);
        bytes::store_padded(carrier.data(), 4, 36, "Carrier");
        carrier[56] = 1;
        return addOrgRecord(2, carrier);
    }
    // Opens the element's dialog through the launcher; `drive` fills it, then OK is clicked.
    int32_t open(const char* templateName, uint8_t kind, int32_t* key, int32_t index,
                 const std::function<void(HWND)>& drive) {
        int32_t state = 1, high = 0;
        presenter_->onDialog(templateName, [&](HWND dialog) {
            drive(dialog);
            Click(dialog, IDOK);
            if (IsWindow(dialog)) Click(dialog, IDCANCEL);
        });
        OpenObjectPropertyDialog(0, kind, &state, key, &high, index);
        return state;
    }
};

TEST_F(SingleDialogsTest, GoToCodesAreStoredInUpperCaseAndFoundWhateverTheirCase) {
    addGoToRecord(7, "AB ");
    struct Case {
        const char* typed;
        std::vector<std::string> boxes;
        int32_t goToKey;      // byte 8 of the stored element, -1 none stored
        const char* stored;   // bytes 277-284
        size_t goToRecords;   // records of kind 10 afterwards
    };
    const Case cases[] = {
        {"ab", {}, 7, "AB \0\0\0\0\0", 1},
        {"abcd", {catalogueText(320)}, -1, "", 1},
        {"  ", {catalogueText(91)}, -1, "", 1},
        {"xy", {}, 8, "XY \0\0\0\0\0", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        int32_t key = 0;
        open("NODE", 10, &key, -1, [&](HWND dialog) {
            SetDlgItemTextA(dialog, 1013, c.typed);
            SetDlgItemTextA(dialog, 450, "Back to start");
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(GoToRecords().size(), c.goToRecords);
        if (c.goToKey < 0) {
            EXPECT_EQ(key, 0);
            continue;
        }
        const std::vector<uint8_t> e = StoredElement(key);
        ASSERT_EQ(e.size(), 667u);
        EXPECT_EQ(bytes::load_i32(e.data(), 8), c.goToKey);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.data()) + 277, 8), std::string(c.stored, 8));
        EXPECT_EQ(bytes::load_text(e.data(), 12, 236), bytes::pad_text("Back to start", 35));
        EXPECT_EQ(e[350], 10);
    }
}

// The dialog asks for a code, not a name: its label and its refusal of a longer text say so (the
// catalogue's texts count in bytes). The list offers the codes of the process's Go To elements,
// each once.
TEST_F(SingleDialogsTest, GoToDialogAsksForACodeOfAtMostThreeCharacters) {
    addGoToRecord(7, "AB ");
    addElement(1, 10, "Jump", "00", {{8, 7}}, "AB ");
    addElement(2, 10, "Jump", "01", {{8, 7}}, "AB ");
    std::vector<std::string> labels, listed;
    int32_t key = 0;
    open("NODE", 10, &key, -1, [&](HWND dialog) {
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char kind[32] = {}, text[64] = {};
            GetClassNameA(c, kind, sizeof kind);
            GetWindowTextA(c, text, sizeof text);
            if (std::strcmp(kind, "Static") == 0) labels.push_back(text);
        }
        const LRESULT count = SendDlgItemMessageA(dialog, 1013, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[64] = {};
            SendDlgItemMessageA(dialog, 1013, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            listed.push_back(text);
        }
        SetDlgItemTextA(dialog, 1013, "Versand");
    });
    EXPECT_EQ(labels, (std::vector<std::string>{"Go To code", "Description"}));
    EXPECT_EQ(listed, std::vector<std::string>{"AB "});
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"A Go To code can have at most 3 bytes."});
    EXPECT_EQ(key, 0);
}

TEST_F(SingleDialogsTest, TwoGoToShapesOfOneCodeMayNotBothSendConnectors) {
    addGoToRecord(7, "AB ");
    addElement(1, 10, "Jump", "00", {{8, 7}}, "AB ");
    addElement(2, 10, "Jump", "00", {{8, 7}}, "AB ");
    const std::vector<int32_t> at = draw({{7, 130, 115, 200, 115}, {7, 330, 115, 400, 115}},
                                         {{10, 100, 100, 130, 130, 1, 1}, {10, 300, 100, 330, 130, 2, 2}});
    struct Case {
        const char* what;
        std::function<void(HWND)> drive;
    };
    const Case cases[] = {
        {"the code picked", [](HWND dialog) { ChooseEntry(dialog, 1013, 7); }},
        {"the code typed in lower case", [](HWND dialog) { SetDlgItemTextA(dialog, 1013, "ab"); }},
    };
    // A typed code differs from the one picked before: the Update/Add question is answered Add.
    presenter_->onDialog("MESS1", [](HWND dialog) { EndDialog(dialog, 7); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        int32_t key = 1;
        open("NODE", 10, &key, at[2], c.drive);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(589)});
    }
    // Without the other shape's connector the same code is accepted, and the description reaches
    // the other element of the code.
    presenter_->clear();
    setInt(at[1], diagram_element::kLeft, 2000);
    setInt(at[1], diagram_element::kRight, 2100);
    int32_t key = 1;
    open("NODE", 10, &key, at[2], [](HWND dialog) {
        ChooseEntry(dialog, 1013, 7);
        SetDlgItemTextA(dialog, 450, "Rework loop");
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_EQ(bytes::load_text(StoredElement(2).data(), 12, 236), bytes::pad_text("Rework loop", 35));
}

TEST_F(SingleDialogsTest, AnEndElementClosesOneStartThatNoOtherEndCloses) {
    addElement(1, 16, "Fan out", "00", {{505, 4}});
    addElement(2, 16, "Fan out", "00", {{501, 1}, {505, 4}, {514, 0}});
    addElement(3, 16, "Review", "00", {{505, 2}});
    {
        std::vector<uint8_t> end = StoredElement(2);
        end[514] = 1;
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 15, end.data()), 0);
    }
    EXPECT_TRUE(IsElementReferenced(1));
    EXPECT_FALSE(IsElementReferenced(3));
    struct Case {
        const char* what;
        int32_t key;
        int32_t start;
        int32_t code;
        int32_t state;
    };
    const Case cases[] = {
        {"End on a start already closed", 1, 3, 734, -1},
        {"a start closed by another end", 0, 1, 733, -1},
        {"nothing chosen", 0, 0, 20, -1},
        {"a free start", 0, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        int32_t key = c.key;
        const int32_t state = open("MULTINST", 16, &key, -1, [&](HWND dialog) {
            CheckDlgButton(dialog, 1234, BST_CHECKED);
            Click(dialog, 1234);
            if (c.start) ChooseEntry(dialog, 1013, c.start);
        });
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(boxTexts(), c.code ? std::vector<std::string>{catalogueText(c.code)} : std::vector<std::string>{});
        if (c.code == 0) {
            const std::vector<uint8_t> e = StoredElement(key);
            ASSERT_EQ(e.size(), 667u);
            EXPECT_EQ(bytes::load_i32(e.data(), 501), 3);
            EXPECT_EQ(bytes::load_i32(e.data(), 505), 2);
            EXPECT_EQ(e[514], 1);
            EXPECT_EQ(bytes::load_text(e.data(), 12, 236), bytes::pad_text("Review", 35));
        }
    }
}

TEST_F(SingleDialogsTest, AStartElementChecksItsNumberNameAndCountAndRenamesItsEnd) {
    addElement(1, 16, "Fan out", "00", {{505, 4}});
    addElement(2, 16, "Fan out", "00", {{501, 1}, {505, 4}});
    addElement(3, 16, "Split", "00", {{505, 4}});
    {
        std::vector<uint8_t> end = StoredElement(2);
        end[514] = 1;
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 15, end.data()), 0);
    }
    struct Case {
        const char* name;
        const char* number;
        const char* count;
        std::string box;
    };
    const Case cases[] = {
        {"", "", "3", catalogueText(2)},
        {"A name of thirty-six characters ....", "", "3", catalogueText(3)},
        {"Split", "100", "3", catalogueText(90)},
        {"Split", "", "70000", "Value must be positive integer with maximum limit 65534"},
        {"Split", "", "many", catalogueText(732)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        int32_t key = 1;
        EXPECT_EQ(open("MULTINST", 16, &key, -1, [&](HWND dialog) {
                      SetDlgItemTextA(dialog, 450, c.name);
                      SetDlgItemTextA(dialog, 1002, c.number);
                      SetDlgItemTextA(dialog, 222, c.count);
                  }),
                  -1);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{c.box});
    }
    // "Split" 00 exists: the renamed start takes the next number, and its end element follows.
    presenter_->clear();
    int32_t key = 1;
    EXPECT_EQ(open("MULTINST", 16, &key, -1, [](HWND dialog) {
                  SetDlgItemTextA(dialog, 450, " Split ");
                  SetDlgItemTextA(dialog, 222, "");
              }),
              0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    for (int32_t k : {1, 2}) {
        SCOPED_TRACE(k);
        const std::vector<uint8_t> e = StoredElement(k);
        EXPECT_EQ(bytes::load_text(e.data(), 12, 236), bytes::pad_text("Split", 35));
        EXPECT_EQ(bytes::load_text(e.data(), 248, 3), "01");
        EXPECT_EQ(bytes::load_i32(e.data(), 505), 0);
    }
}

TEST_F(SingleDialogsTest, AnActivityGroupIsPickedOrTypedAndAFailedGroupWriteIsReported) {
    std::vector<uint8_t> group = addGroup(5, "Packing");
    // A new name adds a group of kind 12 with the next key.
    int32_t key = 0;
    open("ACTIVITYGROUP", 15, &key, -1, [](HWND dialog) {
        SetDlgItemTextA(dialog, 1013, "Shipping");
        CheckDlgButton(dialog, 1234, BST_CHECKED);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    std::vector<uint8_t> e = StoredElement(key);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(bytes::load_i32(e.data(), 470), 6);
    EXPECT_EQ(e[509], 1);
    EXPECT_EQ(e[350], 15);
    EXPECT_EQ(bytes::load_text(e.data(), 12, 236), bytes::pad_text("Shipping", 35));
    std::vector<std::vector<uint8_t>> groups;
    FindRecordsLocked(6, 1, 6, groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0][0], 12);
    // The picked group vanishes before OK: its update fails and says so; nothing counts as stored.
    key = 0;
    open("ACTIVITYGROUP", 15, &key, -1, [&](HWND dialog) {
        ChooseEntry(dialog, 1013, 5);
        ASSERT_EQ(DeleteRepoRecord(6, group.data(), 1), 0);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(0, 23)});
    EXPECT_EQ(key, 0);
}

TEST_F(SingleDialogsTest, AnExternalEntityIsAnExternalUnitAndAllIsReserved) {
    ASSERT_EQ(addCarrier(), 0);
    struct Case {
        const char* typed;
        std::vector<std::string> boxes;
        int32_t unit;  // byte 251 of the stored element; -1 nothing stored
    };
    const Case cases[] = {
        {"ALL", {catalogueText(339)}, -1},
        {"all", {catalogueText(339)}, -1},
        {"", {catalogueText(91)}, -1},
        {"carrier", {}, 9},
        {"Customs", {}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        int32_t key = 0;
        open("EXTERNNEW", 5, &key, -1, [&](HWND dialog) {
            EXPECT_EQ(IsDlgButtonChecked(dialog, 642), BST_CHECKED);
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 1013)));
            SetDlgItemTextA(dialog, 470, c.typed);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        if (c.unit < 0) {
            EXPECT_EQ(key, 0);
            continue;
        }
        const std::vector<uint8_t> e = StoredElement(key);
        ASSERT_EQ(e.size(), 667u);
        EXPECT_EQ(e[350], 5);
        EXPECT_EQ(bytes::load_i32(e.data(), 251), c.unit);
        EXPECT_EQ(bytes::load_i32(e.data(), 8), 0);
        EXPECT_EQ(bytes::load_text(e.data(), 248, 3), "00");
        EXPECT_EQ(e[267], ' ');
        std::vector<std::vector<uint8_t>> units;
        FindRecordsLocked(2, 0, c.unit, units);
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0][56], 1);
    }
}

TEST_F(SingleDialogsTest, AnExternalProcessIsADefinitionOfKind3UnderItsEntity) {
    ASSERT_EQ(addCarrier(), 0);
    int32_t key = 0;
    open("EXTERNNEW", 3, &key, -1, [](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, 6421), BST_CHECKED);
        ChooseEntry(dialog, 470, 9);
        SetDlgItemTextA(dialog, 1013, "Customs clearance");
        SetDlgItemTextA(dialog, 451, "CC");
        SetDlgItemTextA(dialog, 1008, "3");
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const std::vector<uint8_t> e = StoredElement(key);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(e[350], 3);
    EXPECT_EQ(bytes::load_i32(e.data(), 251), 9);
    EXPECT_EQ(bytes::load_i32(e.data(), 273), 0);
    std::vector<std::vector<uint8_t>> definitions;
    FindRecordsLocked(10, 0, bytes::load_i32(e.data(), 8), definitions);
    ASSERT_EQ(definitions.size(), 1u);
    const uint8_t* d = definitions[0].data();
    EXPECT_EQ(d[4], 3);
    EXPECT_EQ(bytes::load_trimmed(d, 5, 36), "Customs clearance");
    EXPECT_EQ(bytes::load_i32(d, 241), 9);
    EXPECT_EQ(bytes::load_trimmed(d, 262, 9), "CC");
    EXPECT_EQ(bytes::load_f32(d, 257), 3.0f);
}

// The launcher hands the dialog's answer back through the caller's state value: 1 when the shape
// ended as an external entity, 0 as an external process, which the diagram then marks as one.
TEST_F(SingleDialogsTest, TheExternalDialogSaysThroughTheStateWhetherAnEntityOrAProcessWasStored) {
    ASSERT_EQ(addCarrier(), 0);
    struct Case {
        const char* what;
        uint8_t kind;
        int radio;
        int control;
        const char* typed;
        uint8_t storedKind;
        int32_t state;
    };
    const Case cases[] = {
        {"an entity", 5, 642, 470, "Customs", 5, 1},
        {"a process", 5, 6421, 1013, "Customs clearance", 3, 0},
        {"a process opened as one", 3, 6421, 1013, "Export clearance", 3, 0},
        {"a process made an entity", 3, 642, 470, "Harbour", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t key = 0;
        const int32_t state = open("EXTERNNEW", c.kind, &key, -1, [&](HWND dialog) {
            Click(dialog, c.radio);
            if (c.control == 1013) ChooseEntry(dialog, 470, 9);
            SetDlgItemTextA(dialog, c.control, c.typed);
        });
        const std::vector<uint8_t> e = StoredElement(key);
        ASSERT_EQ(e.size(), 667u);
        EXPECT_EQ(e[350], c.storedKind);
        EXPECT_EQ(state, c.state);
    }
}

// An external process stored without an entity opens with no entity chosen: OK without a change
// keeps it so and asks nothing (the first entity stood chosen, hid the definition and asked whether
// to rename it to its own name).
TEST_F(SingleDialogsTest, AnExternalProcessWithoutAnEntity_OpensWithNoneChosenAndOkAsksNothing) {
    ASSERT_EQ(addCarrier(), 0);
    std::vector<uint8_t> courier(384, 0);
    bytes::store_i32(courier.data(), 0, 22);
    courier[4] = 3;
    bytes::store_padded(courier.data(), 5, 236, "Courier");
    ASSERT_EQ(addOrgRecord(10, courier), 0);
    addElement(31, 3, "Courier", "01", {{8, 22}});
    std::string question;
    answerRenameQuestionWithCancel(question);
    std::string entityShown;
    int32_t key = 31;
    open("EXTERNNEW", 3, &key, -1, [&](HWND dialog) {
        char text[64] = {};
        GetDlgItemTextA(dialog, 470, text, sizeof text);
        entityShown = text;
    });
    EXPECT_EQ(entityShown.find_first_not_of(' '), std::string::npos) << entityShown;
    EXPECT_EQ(question, "");
    const std::vector<uint8_t> e = StoredElement(31);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(bytes::load_i32(e.data(), 8), 22);
    EXPECT_EQ(bytes::load_i32(e.data(), 251), 0);
}

TEST_F(SingleDialogsTest, ANameTypedOverTheExternalsEntityOrProcessNamesBothInTheQuestion) {
    ASSERT_EQ(addCarrier(), 0);
    std::vector<uint8_t> clearance(384, 0);
    bytes::store_i32(clearance.data(), 0, 21);
    clearance[4] = 3;
    bytes::store_padded(clearance.data(), 5, 236, "Customs clearance");
    bytes::store_i32(clearance.data(), 241, 9);
    ASSERT_EQ(addOrgRecord(10, clearance), 0);
    addElement(30, 3, "Customs clearance", "01", {{8, 21}, {251, 9}});
    struct Case {
        int control;
        const char* typed;
        const char* question;
    };
    const Case cases[] = {
        {470, "Customs", "The name \"Customs\" differs from the external entity \"Carrier\" chosen before. Update renames "
                         "\"Carrier\"; Add makes or takes an external entity named \"Customs\"."},
        {1013, "Export clearance", "The name \"Export clearance\" differs from the external process \"Customs clearance\" "
                                   "chosen before. Update renames \"Customs clearance\"; Add makes or takes an external "
                                   "process named \"Export clearance\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string question;
        answerRenameQuestionWithCancel(question);
        int32_t key = 30;
        open("EXTERNNEW", 3, &key, -1, [&](HWND dialog) { SetDlgItemTextA(dialog, c.control, c.typed); });
        EXPECT_EQ(question, c.question);
        const std::vector<uint8_t> e = StoredElement(30);
        ASSERT_EQ(e.size(), 667u);
        EXPECT_EQ(bytes::load_i32(e.data(), 8), 21);
        EXPECT_EQ(bytes::load_i32(e.data(), 251), 9);
    }
}

// A name typed over the activity group chosen before: the question names both (it said "item").
TEST_F(SingleDialogsTest, ANameTypedOverTheGroupChosenBeforeNamesBothInTheQuestion) {
    addGroup(5, "Packing");
    addElement(30, 15, "Packing", "01", {{470, 5}});
    std::string question;
    answerRenameQuestionWithCancel(question);
    int32_t key = 30;
    open("ACTIVITYGROUP", 15, &key, -1, [](HWND dialog) { SetDlgItemTextA(dialog, 1013, "Shipping"); });
    EXPECT_EQ(question, "The name \"Shipping\" differs from the activity group \"Packing\" chosen before. Update renames "
                        "\"Packing\"; Add makes or takes an activity group named \"Shipping\".");
    const std::vector<uint8_t> e = StoredElement(30);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(bytes::load_i32(e.data(), 470), 5) << "Cancel keeps the group chosen before";
}

TEST_F(SingleDialogsTest, APartnerProcessMadeByAFailedAttemptIsClosedBeforeTheNextAndOnCancel) {
    ASSERT_EQ(addCarrier(), 0);
    OrgValues().editingMode = 4;
    const int32_t flow = CurrentProcessId();
    const int32_t openBefore = ProcessSlots().openCount;
    int32_t state = 1, key = 0, high = 0;
    presenter_->onDialog("EXTROSETTA", [&](HWND dialog) {
        ChooseEntry(dialog, 470, 9);
        SetDlgItemTextA(dialog, 1013, "Shipping run");
        SetDlgItemTextA(dialog, 1008, "soon");
        // Each attempt makes the process and then fails on the duration; the one before is closed.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            Click(dialog, IDOK);
            EXPECT_NE(PartnerProcessCreatedByDialog(), 0);
            EXPECT_EQ(ProcessSlots().openCount, openBefore + 1);
            EXPECT_EQ(CurrentProcessId(), flow);
        }
        Click(dialog, IDCANCEL);
    });
    OpenObjectPropertyDialog(0, 3, &state, &key, &high, -1);
    EXPECT_EQ(presenter_->dialogsShown(), std::vector<std::string>{"EXTROSETTA"});
    EXPECT_EQ(boxTexts().size(), 2u);
    EXPECT_EQ(PartnerProcessCreatedByDialog(), 0);
    EXPECT_EQ(ProcessSlots().openCount, openBefore);
    EXPECT_EQ(CurrentProcessId(), flow);
    EXPECT_EQ(key, 0);
}
