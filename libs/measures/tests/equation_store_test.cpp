// The equation store and the rebuilding of equation texts through the main program's host-services
// window over a new organisation.
#include "libs/measures/equation_store.h"
#include "libs/measures/measures.h"
#include "libs/tests/host_window_fixture.h"

#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace measures;

// Metrics, bare equations and nodes are written as raw records, so a test can set up a table state
// without the equation code; Store and Rebuilt are the two helpers that go through that code.
class EquationStore : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        // The entries keep the host window they are given; this one asks for a text it cannot find.
        char none[500] = {};
        _Get_Measure_Syntax(0, host_, 0, none);
    }

    // The name field is 35 bytes from offset 17, filled with spaces and then overwritten without a
    // terminator. The copy has no length check, so keep names to 35 characters.
    void AddMetric(int32_t key, const char* name, uint8_t type) {
        uint8_t record[128] = {};
        bytes::store_i32(record, 0, key);
        std::memset(record + 17, ' ', 35);
        std::memcpy(record + 17, name, std::strlen(name));
        record[55] = type;
        ASSERT_EQ(WriteRepoRecordLocked(1, 100, record), 0);
    }
    void AddEquation(int32_t key) {
        uint8_t record[172] = {};
        bytes::store_i32(record, 0, key);
        ASSERT_EQ(WriteRepoRecordLocked(1, 102, record), 0);
    }
    // The text starts at offset 73 (59 + 14) and the level sits at 109, so text and terminator
    // must fit in 36 bytes. The level is stored last and would overwrite part of anything longer.
    void AddNode(int32_t equation, int32_t number, int16_t level, const char* text) {
        uint8_t record[182] = {};
        bytes::store_i32(record, 0, equation);
        bytes::store_i32(record, 4, number);
        record[8] = 0xFF;
        record[59] = 0;
        record[60] = 1;
        std::strcpy(reinterpret_cast<char*>(record + 59 + 14), text);
        bytes::store_i16(record, 109, level);
        ASSERT_EQ(WriteRepoRecordLocked(1, 103, record), 0);
    }
    // Stores the text as a new equation and answers its key.
    int32_t Store(const std::string& text) {
        uint8_t record[172] = {};
        bytes::store_i32(record, 40, -1);
        std::memcpy(record + 4, "E", 1);
        // Both start at -1, so the zeros expected below prove that the call really filled them in.
        int32_t code = -1, status = -1;
        const int32_t key = StoreEquationFromText(kStoreAdd, record, text.c_str(), &code, &status);
        EXPECT_EQ(code, 0) << text;
        EXPECT_EQ(status, 0) << text;
        return key;
    }
    std::string Rebuilt(int32_t key) {
        char text[500] = {};
        EXPECT_EQ(BuildEquationText(key, text), 1);
        return text;
    }
};

TEST_F(EquationStore, NextKeyFollowsTheHighestKey) {
    EXPECT_EQ(NextEquationKey(), 1);
    AddEquation(3);
    AddEquation(9);
    AddEquation(4);
    // The keys go in as 3, 9, 4, so 10 can come only from the highest key; the last one added
    // would give 5 and the record count 4.
    EXPECT_EQ(NextEquationKey(), 10);
}

TEST_F(EquationStore, AnOperandAloneComesBackAsItselfAndChecks) {
    AddMetric(1, "a", 1);
    const int32_t key = Store("a");
    ASSERT_GT(key, 0);
    EXPECT_EQ(Rebuilt(key), "a");
    EXPECT_EQ(ValidateStoredEquation(key), 0);
    EXPECT_EQ(_Validate_Equation_Syntax(0, host_, key), 0);
    EXPECT_EQ(EquationType(key), 1);
}

TEST_F(EquationStore, ChunkedTextsComeBackWhole) {
    // With its quotes this is 42 characters, more than the 36 bytes a node has for text, so it
    // cannot come back whole from a single node.
    const std::string quoted = "\"" + std::string(40, 'q') + "\"";
    const int32_t textKey = Store(quoted);
    ASSERT_GT(textKey, 0);
    EXPECT_EQ(Rebuilt(textKey), quoted);
    EXPECT_EQ(ValidateStoredEquation(textKey), 0);

    const std::string call = "IsValid(\"" + std::string(69, 'w') + "\")";
    ASSERT_EQ(call.size(), 80u);
    const int32_t callKey = Store(call);
    ASSERT_GT(callKey, 0);
    // A rebuilt call gets a space on each side, while the quoted text above comes back exactly as
    // typed.
    EXPECT_EQ(Rebuilt(callKey), " " + call + " ");
    EXPECT_EQ(ValidateStoredEquation(callKey), 0);
}

TEST_F(EquationStore, ExpressionsComeBackInTheirGrouping) {
    AddMetric(1, "a", 1);
    AddMetric(2, "b", 1);
    const int32_t key = Store("(a + b) * 2");
    ASSERT_GT(key, 0);
    // The typed spacing is not kept: the blanks around the plus sign go, and the constant gets one
    // on each side. Only the grouping has to survive.
    EXPECT_EQ(Rebuilt(key), "(a+b)* 2 ");
    EXPECT_EQ(ValidateStoredEquation(key), 0);
}

TEST_F(EquationStore, ReadingKeepsTopLevelNodesInNumberOrder) {
    // Node 256 goes in first on purpose: compared as little-endian bytes it would sort before 1,
    // so the order 0, 1, 256 shows that numbers are compared. Node 2 has level 1 and is left out,
    // which makes the count 3.
    AddNode(5, 256, 0, "256");
    AddNode(5, 1, 0, "1");
    AddNode(5, 2, 1, "argument");
    AddNode(5, 0, 0, "0");
    NodeBlock nodes;
    ASSERT_EQ(ReadEquationNodes(5, nodes), 3);
    EXPECT_EQ(bytes::load_i32(nodes.data(), 4), 0);
    // Nodes lie back to back at 182 bytes each, so the second starts at 182 and the third at 364.
    EXPECT_EQ(bytes::load_i32(nodes.data() + 182, 4), 1);
    EXPECT_EQ(bytes::load_i32(nodes.data() + 364, 4), 256);
}

TEST_F(EquationStore, UpdateAndDeleteReplaceTheNodes) {
    AddMetric(1, "a", 1);
    uint8_t record[172] = {};
    bytes::store_i32(record, 40, -1);
    ASSERT_GT(StoreEquationFromText(kStoreAdd, record, "a + 1"), 0);
    // The add writes the new key into the caller's record, and the update finds its equation by
    // passing that same record again.
    const int32_t key = bytes::load_i32(record, 0);
    ASSERT_EQ(StoreEquationFromText(kStoreUpdate, record, "a"), key);
    EXPECT_EQ(Rebuilt(key), "a");
    EXPECT_EQ(WriteEquationRecord(kStoreDelete, record), 0);
    // The nodes are removed by key in a call of their own, next to the one for the equation
    // record.
    EXPECT_EQ(WriteEquationNodes(kStoreDelete, {}, 0, key), 0);
    char text[500] = "untouched";
    EXPECT_EQ(BuildEquationText(key, text), 0);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(EquationType(key), -1);
}

TEST_F(EquationStore, AFailedWriteGivesNoKey) {
    _Get_Measure_Syntax(0, 0, 0, nullptr);  // no host window: every request fails
    uint8_t record[172] = {};
    bytes::store_i32(record, 40, -1);
    // The starting values are the opposite of what is expected, so both outputs must have been
    // written: the text itself is accepted, and only the status reports the failed write.
    int32_t code = -1, status = 0;
    EXPECT_EQ(StoreEquationFromText(kStoreAdd, record, "5", &code, &status), 0);
    EXPECT_EQ(code, 0);
    EXPECT_NE(status, 0);
    // An empty table answers 1, so 0 tells a failed read apart from a store with no equations.
    EXPECT_EQ(NextEquationKey(), 0);
}

}  // namespace
