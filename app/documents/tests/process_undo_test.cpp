// The action log and table snapshot of an open process: menu refreshes on the first action and on
// emptying, actions produced by an undo's replay not recorded, and the snapshot put back.
#include "app/base/menu_state_hook.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "app/documents/tests/file_bytes.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

namespace {

std::array<uint8_t, kActionBytes> Action(int32_t code) {
    std::array<uint8_t, kActionBytes> a{};
    bytes::store_i32(a.data(), 0, code);
    return a;
}

// A replay that, like the diagram editor's, produces an action of its own.
void ReplayRecordingAnAction(int32_t processId, const uint8_t*, int32_t) {
    auto a = Action(5);
    RecordProcessAction(processId, a.data());
}

class ProcessUndoTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        id_ = newProcess("Undo");
        CreateProcessActionLog(1, id_);
        SetMenuStateUpdater(RecordMenuState);
        RecordedMenuStates().clear();
    }
    int32_t id_ = 0;
};

TEST_F(ProcessUndoTest, FirstActionRefreshesTheMenus_SecondDoesNot_EmptyingDoesAgain) {
    auto a = Action(5);
    RecordProcessAction(id_, a.data());
    EXPECT_EQ(RecordedMenuStates(), (std::vector<int32_t>{301}));
    RecordProcessAction(id_, a.data());
    EXPECT_EQ(RecordedMenuStates().size(), 1u);
    EXPECT_EQ(CountProcessActions(id_), 2);
    UndoProcessAction(id_, 0);
    EXPECT_EQ(RecordedMenuStates().size(), 1u);
    UndoProcessAction(id_, 0);
    EXPECT_EQ(RecordedMenuStates(), (std::vector<int32_t>{301, 301}));
    EXPECT_EQ(CountProcessActions(id_), 0);
}

TEST_F(ProcessUndoTest, ActionsProducedWhileAnUndoReplays_AreNotRecorded) {
    SetActionReplay(ReplayRecordingAnAction);
    auto a = Action(5);
    RecordProcessAction(id_, a.data());
    RecordProcessAction(id_, a.data());
    UndoProcessAction(id_, 0);
    EXPECT_EQ(CountProcessActions(id_), 1);
    // Outside an undo the same action is recorded.
    ReplayRecordingAnAction(id_, nullptr, 0);
    EXPECT_EQ(CountProcessActions(id_), 2);
}

TEST_F(ProcessUndoTest, ActionAbove100_TakesASnapshotThatTheUndoPutsBack) {
    ASSERT_EQ(addElement(1, "Before", 1), 0);
    const std::vector<std::string> elements = LiveRecords(15);
    const std::vector<std::string> diagram = LiveRecords(14);
    auto big = Action(150);
    RecordProcessAction(id_, big.data());
    ASSERT_EQ(addElement(2, "After", 1), 0);
    ASSERT_EQ(LiveRecords(15).size(), 2u);

    UndoProcessAction(id_, 0);
    EXPECT_EQ(LiveRecords(15), elements);
    EXPECT_EQ(LiveRecords(14), diagram);
    // The indexes follow the records put back: element 2 is gone from the key index.
    int32_t key = 2;
    EXPECT_EQ(call(repo_op::FindFirst, 15, 1, &key).status, 23);
    key = 1;
    EXPECT_EQ(call(repo_op::FindFirst, 15, 1, &key).status, 0);
}

TEST_F(ProcessUndoTest, SavingEmptiesTheLog_NoLogAnswersMinusOne) {
    auto a = Action(5);
    RecordProcessAction(id_, a.data());
    ASSERT_EQ(SaveProcess(id_, true), 0);
    EXPECT_EQ(CountProcessActions(id_), 0);
    EXPECT_EQ(ResetProcessActionLog(id_), 1);
    DestroyProcessActionLog(id_);
    EXPECT_EQ(CountProcessActions(id_), -1);
    EXPECT_EQ(ResetProcessActionLog(id_), -1);
}

}  // namespace
