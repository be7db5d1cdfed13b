// Display texts of elements and phis, and the display-field codes of shapes.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/element_display_texts.h"
#include "app/store/repository.h"
#include "shared/records/process_records.h"

#include <cstring>
#include <string>

namespace {

namespace er = records::element_record;
namespace pu = records::phi_use_record;

// Stores element and phi-use records through the repository, then compares the strings the display
// functions build from them. Some functions take a record key and read the stored record directly.
// The shape and status functions start from a drawn element, whose object id leads to the record,
// so those cases add the records and draw before asking for text. What a choice or a first link
// shows also depends on which connectors touch the shape, so the coordinates of the drawn shapes
// are part of the test data. The process and its diagram come from the fixture.
int32_t AddTimedElement(int32_t key, uint8_t kind, float first, uint8_t firstUnit, float second, uint8_t secondUnit) {
    records::RecordBuffer r(er::size);
    r.set(er::key, key);
    r.set(er::kind, kind);
    r.set(er::name, "Ship goods");
    r.set(er::number_text, "00");
    r.set(er::elapsed_duration, first);
    r.set(er::elapsed_unit, firstUnit);
    r.set(er::working_duration, second);
    r.set(er::working_unit, secondUnit);
    return RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status;
}

// The class is stored as the raw byte of the character, so '0' and '\0' are different inputs: the
// phi cases expect different texts for them. The result is the repository status, 0 when the
// record was added.
int32_t AddPhiUse(int32_t key, const char* name, const char* suffix, char cls, const char* abbreviation) {
    records::RecordBuffer r(pu::size);
    r.set(pu::key, key);
    r.set(pu::name, name);
    r.set(pu::number_text, suffix);
    r.set(pu::state, static_cast<uint8_t>(cls));
    r.set(pu::access_code, abbreviation);
    return RunRepoRequest(repo_op::Add, 16, 1, 0, r.data()).status;
}

}  // namespace

TEST_F(DiagramFixture, GetElementNameText_SuffixShownUnlessZeroZero) {
    ASSERT_EQ(addElementRecord(1, 1, 0, "Check order", "00"), 0);
    ASSERT_EQ(addElementRecord(2, 1, 0, "Check order", "02"), 0);
    ASSERT_EQ(addElementRecord(3, 5, 0, "Customer", "02"), 0);
    // Number "00" adds nothing to the name and "02" is appended after a blank. Key 3 has a name
    // but is of kind 5, which gives an empty text, while key 77 has no record and gives a single
    // blank, so the two results must stay distinct.
    struct Case {
        int32_t key;
        const char* text;
    } const cases[] = {{1, "Check order"}, {2, "Check order 02"}, {3, ""}, {77, " "}};
    for (const Case& c : cases) EXPECT_STREQ(GetElementNameText(c.key), c.text) << c.key;
    EXPECT_STREQ(GetElementAbbreviation(77), "                                   ");  // 35 blanks
}

TEST_F(DiagramFixture, GetPhiNameText_AppendsSuffixAndClass) {
    ASSERT_EQ(AddPhiUse(1, "Order", "00", '3', "ORD"), 0);
    ASSERT_EQ(AddPhiUse(2, "Order", "04", '0', ""), 0);
    ASSERT_EQ(AddPhiUse(3, "Invoice", "02", '\0', "INV"), 0);
    // Key 1 drops its "00" suffix and gains " C3" from class '3'. Key 2 keeps "04" and shows no
    // class for '0'. Key 3 has a zero byte as class: the name leaves the class out, but the
    // abbreviation still ends in " C" with nothing after it. Key 9 has no record and gives one
    // blank for both texts.
    struct Case {
        int32_t key;
        const char* name;
        const char* abbreviation;
    } const cases[] = {
        {1, "Order C3", "ORD C3"},
        {2, "Order 04", ""},  // a blank abbreviation shows nothing, suffix or not
        {3, "Invoice 02", "INV 02 C"},
        {9, " ", " "},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GetPhiNameText(c.key), c.name) << c.key;
        EXPECT_STREQ(GetPhiAbbreviationText(c.key), c.abbreviation) << c.key;
    }
}

TEST_F(DiagramFixture, GetElementDurationText_NumberAndUnitWord) {
    // The unit bytes pick the words: 0 is Wks, 1 Days, 2 Hrs and 4 Sec, with two decimals before
    // them. So 2.5 with unit 1 becomes "2.50 Days" and 3.0 with unit 2 becomes "3.00 Hrs".
    ASSERT_EQ(AddTimedElement(1, 1, 2.5f, 1, 3.0f, 2), 0);
    ASSERT_EQ(AddTimedElement(2, 1, 1.0f, 0, 4.0f, 4), 0);
    ASSERT_EQ(AddTimedElement(3, 5, 1.0f, 3, 1.0f, 3), 0);
    // A decision at 70/30 and a choice at 70 keep their percentages there; a stop and an annotation.
    ASSERT_EQ(AddTimedElement(4, 8, 70.0f, 0, 30.0f, 0), 0);
    ASSERT_EQ(AddTimedElement(5, 12, 70.0f, 0, 0.0f, 0), 0);
    ASSERT_EQ(AddTimedElement(6, 11, 0.0f, 0, 0.0f, 0), 0);
    ASSERT_EQ(AddTimedElement(7, 13, 0.0f, 0, 0.0f, 0), 0);
    struct Case {
        int32_t key;
        const char* first;
        const char* second;
    } const cases[] = {
        {1, "2.50 Days", "3.00 Hrs"},
        {2, "1.00 Wks", "4.00 Sec"},
        {3, "", ""},  // an external entity has no duration
        {4, "0.00 Wks", "0.00 Wks"},  // a decision takes no time (it showed "70.00 Wks")
        {5, "0.00 Wks", "0.00 Wks"},
        {6, "0.00 Wks", "0.00 Wks"},  // a stop: the durations it stores
        {7, "", ""},                  // an annotation has none
        {9, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GetElementDurationText(c.key), c.first) << c.key;
        EXPECT_STREQ(GetElementSecondDurationText(c.key), c.second) << c.key;
    }
}

TEST_F(DiagramFixture, GetShapeDisplayText_CodesByKind) {
    ASSERT_EQ(AddTimedElement(1, 1, 2.5f, 1, 30.0f, 3), 0);
    ASSERT_EQ(AddPhiUse(2, "Order", "02", '3', "ORD"), 0);
    // The sixth value of a shape is its object id, here the key of the element or phi record added
    // above. Without that match the texts would have no record to come from.
    const std::vector<int32_t> at = draw({}, {{1, 100, 100, 168, 140, 1}, {6, 300, 100, 328, 128, 2}});
    const std::vector<uint8_t> task = element(at[0]), phi = element(at[1]);
    struct Case {
        const std::vector<uint8_t>* element;
        int32_t index, code;
        const char* text;
    } const cases[] = {
        {&task, at[0], 5, "E  2.50 Days\n W  30.00 Min"},
        {&task, at[0], 1, "Ship goods"},
        {&task, at[0], 9, " "},
        {&phi, at[1], 1, "Order 02 C3"},
        {&phi, at[1], 2, "ORD 02 C3"},
    };
    // The function fills two buffers and returns 10 for these rows, including code 9, which has
    // only a blank to show. The second buffer must come back as an empty string.
    for (const Case& c : cases) {
        char t1[300], t2[300];
        EXPECT_EQ(GetShapeDisplayText(c.element->data(), 1, c.code, c.index, t1, t2), 10);
        EXPECT_STREQ(t1, c.text) << c.code;
        EXPECT_STREQ(t2, "");
    }
    // The status field puts both durations on one line with a slash and single blanks, where the
    // shape text uses a line break and padding. Code 0 gives an empty string.
    char status[300];
    GetStatusFieldText(task.data(), 5, at[0], status);
    EXPECT_STREQ(status, "E 2.50 Days/W 30.00 Min");
    GetStatusFieldText(task.data(), 0, at[0], status);
    EXPECT_STREQ(status, "");
}

TEST_F(DiagramFixture, GetShapeDisplayText_ChoiceValueWholeOrFraction) {
    ASSERT_EQ(addElementRecord(10, 8, 0, "Approve"), 0);
    // Both texts come from the same stored float but are formatted differently: 12.5 stays "12.5"
    // on the shape and becomes "12" in the status field, while 25.0 shows as "25" in both.
    struct Case {
        int32_t key;
        float value;
        const char* shape;
        const char* status;
    } const cases[] = {{20, 25.0f, "25", "25"}, {21, 12.5f, "12.5", "12"}, {22, 7.0f, "", ""}};
    for (const Case& c : cases) {
        records::RecordBuffer r(er::size);
        r.set(er::key, c.key);
        r.set(er::kind, static_cast<uint8_t>(12));
        r.set(er::elapsed_duration, c.value);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
    }
    // Two choices hang on the decision; the third has no incoming connector and shows no value.
    const std::vector<int32_t> at = draw({{7, 148, 125, 302, 122}, {7, 148, 140, 302, 222}},
                                         {{8, 100, 100, 150, 150, 10},
                                          {12, 300, 110, 325, 135, 20},
                                          {12, 300, 210, 325, 235, 21},
                                          {12, 600, 600, 625, 625, 22}});
    // The returned indexes list the two connectors first, then the decision at position 2, so the
    // choices are at positions 3 to 5. The first connector starts at (148, 125) inside the
    // decision and ends at (302, 122) inside the first choice; nothing ends near the third.
    for (size_t k = 0; k < 3; ++k) {
        const Case& c = cases[k];
        const int32_t index = at[3 + k];
        const std::vector<uint8_t> choice = element(index);
        char t1[300], t2[300];
        GetShapeDisplayText(choice.data(), 2, 2, index, t1, t2);
        EXPECT_STREQ(t1, c.shape) << c.value;
        GetStatusFieldText(choice.data(), 2, index, t1);
        EXPECT_STREQ(t1, c.status) << c.value;
    }
}

// The first link of a shape is looked for among all its connectors: an imported task whose first
// 60 outgoing connectors carry no link gives the 61st's; without any outgoing link, the first of its
// incoming connectors beyond the 60th.
TEST_F(DiagramFixture, GetShapeFirstLinkId_SeesAShapesConnectorsPastTheSixtieth) {
    // The start heights 101 + k % 39 run from 101 to 139, which keeps the ends on the edge of the
    // task between its top 100 and bottom 140. That makes 61 outgoing and 61 incoming connectors,
    // 122 in total, so the two tasks are at positions 122 and 123.
    std::vector<Shape> connectors;
    for (int32_t k = 0; k < 60; ++k) connectors.push_back({7, 168, 101 + k % 39, 400, 120});
    connectors.push_back({7, 168, 139, 400, 130, 77});
    for (int32_t k = 0; k < 60; ++k) connectors.push_back({7, 10 + k, 120, 100, 101 + k % 39});
    connectors.push_back({7, 80, 120, 100, 139, 88});
    const auto at = draw(connectors, {{1, 100, 100, 168, 140}, {1, 400, 100, 468, 140}});
    // The first task also has an incoming connector with link 88, so 77 shows that outgoing
    // connectors are preferred.
    EXPECT_EQ(GetShapeFirstLinkId(at[122]), 77);
    EXPECT_EQ(GetShapeFirstLinkId(at[123]), 77) << "its incoming connector with a link";
    std::vector<Shape> onlyIncoming;
    for (int32_t k = 0; k < 60; ++k) onlyIncoming.push_back({7, 10 + k, 120, 100, 101 + k % 39});
    onlyIncoming.push_back({7, 80, 120, 100, 139, 88});
    // Clearing the records from 35 on leaves just the header records, so the second drawing has no
    // outgoing connector that could supply a link. Its 61 connectors put the task at position 61.
    for (int32_t i = 35; i < elementCount(); ++i) MarkElementDeleted(i);
    CompactDiagramElements();
    const auto again = draw(onlyIncoming, {{1, 100, 100, 168, 140}});
    EXPECT_EQ(GetShapeFirstLinkId(again[61]), 88);
}
