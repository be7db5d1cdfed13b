// The element array of the current diagram: connector look-ups by geometry, connector lists,
// selection, highlighting, the deletion mark, compaction, element deletion with its records,
// zooming and sub-process names.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "app/store/repository.h"
#include "shared/records/process_records.h"

namespace de = diagram_element;

namespace {

struct EndCase {
    const char* what;
    Shape connector;
    Shape shape;
    bool isSource;
    bool isTarget;
};

}  // namespace

TEST_F(DiagramFixture, ConnectorEnds_FollowTheGeometryRules) {
    const EndCase cases[] = {
        {"start inside, end outside", {7, 150, 120, 400, 120}, {1, 100, 100, 168, 140}, true, false},
        {"start on the left edge is not outgoing", {7, 100, 120, 400, 120}, {1, 100, 100, 168, 140}, false, false},
        {"start on the right edge is outgoing", {7, 168, 120, 400, 120}, {1, 100, 100, 168, 140}, true, false},
        {"end two pixels left of the shape is incoming", {7, 10, 120, 98, 120}, {1, 100, 100, 168, 140}, false, true},
        {"end on the right edge is not incoming", {7, 10, 120, 168, 120}, {1, 100, 100, 168, 140}, false, false},
        {"another level never answers", {7, 150, 120, 400, 120, 0, 0, 5}, {1, 100, 100, 168, 140}, false, false},
        {"an activity group never answers", {7, 150, 120, 400, 120}, {15, 100, 100, 168, 140}, false, false},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(newProcess(c.what), 0);  // a fresh, current diagram per case
        auto at = draw({c.connector}, {c.shape});
        EXPECT_EQ(FindConnectorSource(at[0]), c.isSource ? at[1] : 0);
        EXPECT_EQ(FindConnectorTarget(at[0]), c.isTarget ? at[1] : 0);
    }
}

TEST_F(DiagramFixture, FindConnectorSource_OverlappingShapes_AnswersTheLaterOne) {
    auto at = draw({{7, 150, 120, 400, 120}}, {{1, 100, 100, 168, 140}, {1, 120, 100, 200, 140}});
    EXPECT_EQ(FindConnectorSource(at[0]), at[2]);
}

TEST_F(DiagramFixture, ListIncomingConnectors_ModesFilterObjectsAndDuplicates) {
    auto at = draw({{7, 10, 120, 100, 120, 5}, {7, 10, 120, 100, 120, 0}, {7, 10, 110, 100, 110, 6}},
                   {{1, 100, 100, 168, 140, 1}});
    const std::vector<uint8_t> shape = element(at[3]);
    int32_t slots[kMaxShapeConnectors];
    EXPECT_EQ(ListIncomingConnectors(shape.data(), slots, kMaxShapeConnectors, 0), 2);
    EXPECT_EQ(ListIncomingConnectors(shape.data(), slots, kMaxShapeConnectors, 1), 3);
    EXPECT_EQ(ListIncomingConnectors(shape.data(), slots, kMaxShapeConnectors, 2), 2);
    EXPECT_EQ(slots[0], at[0]);
    EXPECT_EQ(slots[1], at[2]);
}

TEST_F(DiagramFixture, SelectedElementRef_NothingSelected_GivesZeros) {
    draw({}, {{1, 100, 100, 168, 140, 0x00070009}});
    int32_t id = -1, kind = -1;
    GetSelectedElementRef(&id, &kind);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(kind, 0);
    SetSelectedElementIndex(35);
    GetSelectedElementRef(&id, &kind);
    EXPECT_EQ(id, 9);  // the low 16 bits: the element's own object
    EXPECT_EQ(kind, 1);
}

TEST_F(DiagramFixture, SetCurrentElementObjectId_ZeroReadsWithoutChange) {
    auto at = draw({}, {{1, 100, 100, 168, 140, 3}});
    CurrentDiagram().level.editIndex = at[0];
    EXPECT_EQ(SetCurrentElementObjectId(0), 0);
    EXPECT_EQ(SetCurrentElementObjectId(0x00020011), 0x00020011);
    EXPECT_EQ(field(at[0], de::kObjectId), 0x00020011);
    EXPECT_EQ(SetCurrentElementObjectId(0), 0x00020011);
}

TEST_F(DiagramFixture, HighlightElementsById_MarksOnlyMatchingElements) {
    auto at = draw({}, {{1, 0, 0, 10, 10, 1, 7}, {1, 20, 0, 30, 10, 2, 8}, {1, 40, 0, 50, 10, 3, 7}});
    HighlightElementsById(7);
    EXPECT_EQ(element(at[0])[de::kHighlight], 1);
    EXPECT_EQ(element(at[1])[de::kHighlight], 0);
    EXPECT_EQ(element(at[2])[de::kHighlight], 1);
}

TEST_F(DiagramFixture, MarkElementDeleted_ClearsGeometryAndIdsButKeepsKindAndLevel) {
    auto at = draw({}, {{4, 10, 20, 30, 40, 9, 5, 2}});
    MarkElementDeleted(at[0]);
    const std::vector<uint8_t> e = element(at[0]);
    EXPECT_EQ(e[de::kState], de::kDeletedMark);
    EXPECT_EQ(e[de::kKind], 4);
    EXPECT_EQ(bytes::load_i32(e.data(), de::kLevelId), 2);
    for (int32_t offset : {de::kLeft, de::kTop, de::kRight, de::kBottom, de::kElementId, de::kObjectId})
        EXPECT_EQ(bytes::load_i32(e.data(), offset), 0) << offset;
    EXPECT_EQ(elementCount(), 36);  // the array keeps its size until compacted
}

TEST_F(DiagramFixture, CompactDiagramElements_RemovesConsecutiveDeletedAndLowersLastConnector) {
    auto at = draw({{7, 0, 0, 5, 5, 1}, {7, 0, 0, 6, 6, 2}, {7, 0, 0, 7, 7, 3}},
                   {{1, 0, 0, 10, 10, 11, 1}, {1, 0, 0, 10, 10, 12, 2}, {1, 0, 0, 10, 10, 13, 3}});
    MarkElementDeleted(at[0]);
    MarkElementDeleted(at[1]);
    MarkElementDeleted(at[3]);
    MarkElementDeleted(at[4]);
    CompactDiagramElements();
    EXPECT_EQ(elementCount(), 37);
    EXPECT_EQ(lastConnector(), 35);
    EXPECT_EQ(field(35, de::kObjectId), 3);
    EXPECT_EQ(field(36, de::kObjectId), 13);
}

TEST_F(DiagramFixture, CompactDiagramElements_EmptyDiagram_ChangesNothing) {
    EXPECT_EQ(elementCount(), 35);
    CompactDiagramElements();
    EXPECT_EQ(elementCount(), 35);
    EXPECT_EQ(lastConnector(), 34);
}

namespace {
// The repository's element deletion as far as these tests need it: the record by its key.
int32_t DeleteElementRecordByKey(int32_t elementId, int32_t, int32_t) {
    RepoReply found = RunRepoRequest(repo_op::FindAll, 15, 0, 1, &elementId);
    if (found.status != 0) return found.status;
    int32_t status = 0;
    if (auto* copy = static_cast<const uint8_t*>(GlobalLock(found.block))) {
        status = WriteRepoRecord(repo_write::Delete, 15, copy);
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    return status;
}
}  // namespace

TEST_F(DiagramFixture, DeleteDiagramElement_RemovesRecordsConnectorsAndCompacts) {
    SetElementRecordDeleter(DeleteElementRecordByKey);
    ASSERT_EQ(addElementRecord(1, 1), 0);
    ASSERT_EQ(addElementRecord(2, 1), 0);
    ASSERT_EQ(addLinkRecord(40, 1, 2), 0);
    draw({{7, 168, 120, 300, 120, 40}}, {{1, 100, 100, 168, 140, 1, 1}, {1, 300, 100, 368, 140, 2, 2}});
    HRGN region = 0;
    EXPECT_EQ(DeleteDiagramElement(36, &region, 1, 1), 0);
    EXPECT_FALSE(recordExists(15, 1, 1));
    EXPECT_FALSE(recordExists(17, 0, 40));
    EXPECT_TRUE(recordExists(15, 1, 2));
    EXPECT_EQ(elementCount(), 36);
    EXPECT_EQ(lastConnector(), 34);
    EXPECT_EQ(field(35, de::kObjectId), 2);
    EXPECT_NE(region, 0u);
    DeleteObject(region);
    SetElementRecordDeleter(nullptr);
}

TEST_F(DiagramFixture, DeleteDiagramElement_RecordDeleteRefused_ChangesNothing) {
    SetElementRecordDeleter([](int32_t, int32_t, int32_t) { return 1; });
    draw({}, {{1, 100, 100, 168, 140, 77, 1}});
    EXPECT_EQ(DeleteDiagramElement(35, nullptr, 1, 1), 1);
    EXPECT_EQ(elementCount(), 36);
    EXPECT_EQ(element(35)[de::kState], 0);
    SetElementRecordDeleter(nullptr);
}

TEST_F(DiagramFixture, GetSubprocessName_OpenProcessByName_StoredProcessWithSuffixUnlessZero) {
    const int32_t other = newProcess("Invoice Run");
    ASSERT_NE(other, 0);
    ASSERT_EQ(SelectCurrentProcess(processId_), 0);
    ASSERT_EQ(addElementRecord(1, 4, other, "Own Text", "02"), 0);
    ASSERT_EQ(addElementRecord(2, 4, other, "Own Text", "00"), 0);
    ASSERT_EQ(addElementRecord(3, 4, 999, "Own Text", "02"), 0);
    char text[100];
    GetSubprocessName(1, text);
    EXPECT_STREQ(text, "Invoice Run");  // open: the open copy's name, no suffix
    ASSERT_EQ(SaveProcess(other, true), 0);
    ASSERT_EQ(CloseProcess(other), 0);
    ASSERT_EQ(SelectCurrentProcess(processId_), 0);
    GetSubprocessName(1, text);
    EXPECT_STREQ(text, "Invoice Run 02");
    GetSubprocessName(2, text);
    EXPECT_STREQ(text, "Invoice Run");
    GetSubprocessName(3, text);
    EXPECT_STREQ(text, "Own Text");
    GetSubprocessName(44, text);
    EXPECT_STREQ(text, " ");
}

TEST_F(DiagramFixture, CheckDrawingConsistency_BrokenBounds_SummedUpOnSaveToldInteractively) {
    draw({}, {{1, 200, 100, 100, 140, 1}});
    EXPECT_EQ(CheckDrawingConsistency(0, 1), 1);
    ASSERT_GE(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Some inconsistency is found , you can run Zelt Server Validation to correct it");
    presenter_->clear();
    EXPECT_EQ(CheckDrawingConsistency(0, 0), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Error in Drawing");
}

TEST_F(DiagramFixture, CheckDiagramBounds_UpwardConnectorIsFineButFarShapeIsNot) {
    draw({{7, 10, 200, 50, 100}}, {{1, 0, 0, 10, 10}});
    EXPECT_EQ(CheckDiagramBounds(), 0);
    draw({}, {{1, 70000, 0, 70010, 10}});
    EXPECT_EQ(CheckDiagramBounds(), 1);
}

TEST_F(DiagramFixture, Services_WithoutCurrentProcess_DoNothing) {
    ASSERT_EQ(CloseProcess(processId_), 0);
    int32_t ids[kMaxShapeConnectors];
    EXPECT_EQ(ListOutputPhiIds(35, ids), 0);
    EXPECT_EQ(FindConnectorSource(35), 0);
    EXPECT_EQ(NewDiagramStyleBlock(), 0u);
    ZoomDiagram(1);
    CompactDiagramElements();
    EXPECT_EQ(DeleteDiagramElement(35, nullptr, 1, 1), 1);
}
