// Paste of the copied block: drawing only (Stops keep objects), connectors already drawn at the same
// place left out, the refusals that keep paste mode on, the grid scaling, and the Roles a paste
// outside a design flow removes (only its own).
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/diagram_state.h"
#include "app/documents/process_slots.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"

#include <string>
#include <vector>

namespace {

class DiagramPasteFixture : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        setInt(0, 16, 20);  // grid step
    }
    void TearDown() override {
        ReleaseClipboardProcess();
        DiagramFixture::TearDown();
    }
    // A Task (element 1) joined to a Stop (element 2), copied.
    void copyTaskAndStop() {
        addElementRecord(1, 1, 0, "Pack", "01");
        addElementRecord(2, 11, 0, "End", "01");
        addLinkRecord(11, 1, 2);
        draw({{7, 168, 120, 300, 120, 11, 3}}, {{1, 100, 100, 168, 140, 1, 1}, {11, 300, 100, 340, 140, 2, 2}});
        CopyDiagramSelection({50, 50, 400, 200});
        ASSERT_EQ(BeginPasteMode(0), 0);
    }
    static int32_t paste(int32_t x, int32_t y, int16_t depth = 1) {
        LevelState level;
        level.levelDepth = depth;
        return PasteDiagramSelection(0, x, y, level);
    }
    // Indexes of the elements whose top-left corner is at the point.
    static std::vector<int32_t> at(int32_t x, int32_t y) {
        std::vector<int32_t> found;
        for (int32_t i = 35; i < elementCount(); ++i)
            if (field(i, 0) == x && field(i, 4) == y) found.push_back(i);
        return found;
    }
};

}  // namespace

TEST_F(DiagramPasteFixture, Paste_PlacesTheDrawingWithObjectsOnlyOnStops) {
    copyTaskAndStop();
    const int32_t before = elementCount();
    EXPECT_EQ(paste(410, 405), 0);
    EXPECT_EQ(elementCount(), before + 3);
    EXPECT_FALSE(DiagramEditor().pasteMode);
    const std::vector<int32_t> task = at(400, 400), stop = at(600, 400), connector = at(468, 420);
    ASSERT_EQ(task.size(), 1u);
    ASSERT_EQ(stop.size(), 1u);
    ASSERT_EQ(connector.size(), 1u);
    EXPECT_EQ(field(task[0], 8), 468);
    EXPECT_EQ(field(task[0], 31), 0);
    EXPECT_EQ(field(connector[0], 31), 0);
    EXPECT_EQ(field(stop[0], 31) & 0xFFFF, 3);  // a new Stop record
    EXPECT_TRUE(recordExists(15, 1, 3));
    EXPECT_GT(field(task[0], 27), 3);
    EXPECT_NE(field(task[0], 27), field(stop[0], 27));
}

TEST_F(DiagramPasteFixture, Paste_LeavesOutAConnectorAlreadyDrawnAtTheSamePlace) {
    copyTaskAndStop();
    // A loose connector exactly where the pasted one would go.
    {
        std::vector<uint8_t> e(53, 0);
        bytes::store_i32(e.data(), 0, 468);
        bytes::store_i32(e.data(), 4, 420);
        bytes::store_i32(e.data(), 8, 600);
        bytes::store_i32(e.data(), 12, 420);
        e[20] = 7;
        ASSERT_GE(AppendDiagramElement(e.data()), 0);
    }
    const int32_t before = elementCount();
    EXPECT_EQ(paste(400, 400), 0);
    EXPECT_EQ(elementCount(), before + 2);
    EXPECT_EQ(at(468, 420).size(), 1u);
}

TEST_F(DiagramPasteFixture, Refusals_ShowTheirMessageAndKeepPasteModeOn) {
    struct Case {
        const char* what;
        int32_t x, y;
        int16_t depth;
        const char* text;
    };
    const Case cases[] = {
        // Message 174, whose catalogue text another part of the program shares.
        {"inner level", 400, 400, 2, "The alias is longer than 35"},
        {"over the task", 80, 80, 1, "There is no room for the copied drawing at this place."},
        {"past the drawing", 2980, 400, 1, "There is no room for the copied drawing at this place."},
    };
    copyTaskAndStop();
    const int32_t before = elementCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        EXPECT_EQ(paste(c.x, c.y, c.depth), 1);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_NE(presenter_->boxes()[0].text.find(c.text), std::string::npos) << presenter_->boxes()[0].text;
        EXPECT_TRUE(DiagramEditor().pasteMode);
        EXPECT_EQ(elementCount(), before);
    }
}

TEST_F(DiagramPasteFixture, OtherKindOfProcess_IsRefused) {
    copyTaskAndStop();
    const int32_t scenario = newProcess("Scenario", 5);
    ASSERT_EQ(SelectCurrentProcess(scenario), 0);
    const int32_t before = elementCount();
    EXPECT_EQ(paste(400, 400), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("cannot be pasted into this kind of process"), std::string::npos);
    EXPECT_EQ(elementCount(), before);
}

TEST_F(DiagramPasteFixture, TwiceTheGrid_DrawsTheBlockTwiceAsLargeAndKeepsThatSize) {
    copyTaskAndStop();
    const int32_t second = newProcess("Second");
    ASSERT_EQ(SelectCurrentProcess(second), 0);
    setInt(0, 16, 40);
    EXPECT_EQ(paste(400, 400), 0);
    ASSERT_EQ(at(400, 400).size(), 1u);
    EXPECT_EQ(field(at(400, 400)[0], 8), 536);
    ASSERT_EQ(BeginPasteMode(0), 0);
    EXPECT_EQ(paste(400, 1200), 0);
    ASSERT_EQ(at(400, 1200).size(), 1u);
    EXPECT_EQ(field(at(400, 1200)[0], 8), 536);
}

TEST_F(DiagramPasteFixture, PastedRoles_AreRemovedButTheDestinationsOwnStay) {
    draw({}, {{14, 100, 100, 140, 140, 0, 1}, {14, 100, 1000, 140, 1040, 0, 2}});
    CopyDiagramSelection({50, 50, 400, 200});
    ASSERT_EQ(BeginPasteMode(0), 0);
    const int32_t before = elementCount();
    EXPECT_EQ(paste(600, 600), 0);
    EXPECT_EQ(elementCount(), before);
    EXPECT_EQ(at(100, 100).size(), 1u);
    EXPECT_EQ(at(100, 1000).size(), 1u);
}
