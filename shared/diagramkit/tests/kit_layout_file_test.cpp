// The layout exchange file: what a grid writes (counts, node records by position, decisions as 99,
// links without their self-links), and the grid built from a file the auto-arrange program rewrote
// (rows and columns taken from the records that name a node, links joined again with their bend).
#include "kit_grid_fixture.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/testing/temp_folder.h"
#include "shared/diagramkit/kit_layout_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DecisionElement : public TestElement {
public:
    DecisionElement(CKitOwner* owner, const char* name) : TestElement(owner, name, nullptr, 5) {}
    bool IsDecision() override { return true; }
};

class KitLayoutFileTest : public KitGridTestBase {
protected:
    std::string path() const { return folder_.file("process.lYT"); }

    // Writes the grid and returns the file's bytes.
    std::string written(HWND notify = 0x1234) {
        HFILE file = _lcreat(path().c_str(), 0);
        EXPECT_NE(file, HFILE_ERROR);
        EXPECT_EQ(WriteLayoutFile(&grid(), file, notify), 0);
        _lclose(file);
        return folder_.read("process.lYT");
    }
    static int32_t At(const std::string& bytes, size_t offset) { return bytes::load_i32(bytes.data(), offset); }
    static void Put(std::string& bytes, size_t offset, int32_t value) { bytes::store_i32(bytes.data(), offset, value); }

    // The new grid built from the file's bytes over the old grid.
    std::unique_ptr<CKitGrid> readBack(const std::string& bytes) {
        folder_.write("process.lYT", bytes);
        auto fresh = std::make_unique<CKitGrid>(grid());
        HFILE file = _lopen(path().c_str(), 0);
        EXPECT_EQ(ReadLayoutFile(fresh.get(), file, &grid()), 0);
        _lclose(file);
        return fresh;
    }

    TempFolder folder_;
};

TEST_F(KitLayoutFileTest, Write_NodesByPositionAndOnlyTheLinksBetweenTwoNodes) {
    CKitCell* a = fx().node(2, 4, "A", 1);
    CKitCell* b = fx().node(3, 5, "B", 1);
    fx().elements.push_back(std::make_unique<DecisionElement>(&fx().owner, "D"));
    CKitCell* d = grid().AddCell(4, 6, fx().elements.back().get());
    fx().link(a, a);     // to itself: left out
    fx().link(a, b, 2);
    fx().link(b, d);
    const std::string file = written();

    ASSERT_EQ(file.size(), 12u + 3 * 16 + 2 * 20);
    EXPECT_EQ(At(file, 0), 3);
    EXPECT_EQ(At(file, 4), 2);  // rewritten with the links written
    EXPECT_EQ(At(file, 8), 0x1234);
    // Element value, column, row, kind.
    const int32_t nodes[3][4] = {{1, 4, 2, 1}, {2, 5, 3, 1}, {3, 6, 4, 99}};
    for (size_t i = 0; i < 3; ++i)
        for (size_t f = 0; f < 4; ++f) EXPECT_EQ(At(file, 12 + 16 * i + 4 * f), nodes[i][f]) << i << "," << f;
    const size_t links = 12 + 3 * 16;
    EXPECT_EQ(At(file, links + 0), 0);
    EXPECT_EQ(At(file, links + 4), 1);
    EXPECT_EQ(At(file, links + 8), 2);  // its place in the link list, plus one
    EXPECT_EQ(At(file, links + 16), 2);
    EXPECT_EQ(At(file, links + 20), 1);
    EXPECT_EQ(At(file, links + 24), 2);
    EXPECT_EQ(fx().owner.steps, (std::vector<int32_t>{3, 3, 3}));
}

TEST_F(KitLayoutFileTest, Write_AnElementWithoutTypeIsNamedInABoxAndWrittenAllTheSame) {
    fx().node(0, 0, "Nameless", 0);
    const std::string file = written();
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Zero type");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Nameless");
    EXPECT_EQ(At(file, 0), 1);
    EXPECT_EQ(At(file, 12 + 12), 0);
}

TEST_F(KitLayoutFileTest, ReadBack_RowsAndColumnsOfTheRecordsThatNameANode) {
    CKitCell* a = fx().node(2, 4, "A", 1);
    CKitCell* b = fx().node(3, 5, "B", 1);
    CKitCell* c = fx().node(4, 6, "C", 1);
    fx().link(a, b, 2);
    fx().link(b, c);
    std::string file = written();
    // The program places C first (column 1, row 1), then A at column 1, row 6; B's record names no
    // node (0) and a fourth value names none either.
    Put(file, 12 + 0, 3);
    Put(file, 12 + 4, 1);
    Put(file, 12 + 8, 1);
    Put(file, 12 + 16, 1);
    Put(file, 12 + 20, 1);
    Put(file, 12 + 24, 6);
    Put(file, 12 + 32, 0);
    std::string extra = file.substr(0, 12 + 3 * 16);
    Put(extra, 0, 4);
    extra += std::string(16, '\0');
    Put(extra, 12 + 48, 9);
    const auto fresh = readBack(extra);

    ASSERT_EQ(fresh->nodes()->count(), 2);
    CKitCell* newA = fresh->FindCellByElement(a->element);
    CKitCell* newC = fresh->FindCellByElement(c->element);
    ASSERT_NE(newA, nullptr);
    ASSERT_NE(newC, nullptr);
    EXPECT_EQ(newA->row, 6);
    EXPECT_EQ(newA->column, 1);
    EXPECT_EQ(newC->row, 1);
    EXPECT_EQ(newC->column, 1);
    EXPECT_EQ(fresh->FindCellByElement(b->element), nullptr);
    EXPECT_EQ(fresh->links()->count(), 0);  // B has no node: neither of its links is joined
}

TEST_F(KitLayoutFileTest, ReadBack_LinksBendNextToTheSourceForType2AndNextToTheTargetOtherwise) {
    CKitCell* a = fx().node(0, 0, "A", 1);
    CKitCell* b = fx().node(1, 0, "B", 1);
    CKitCell* c = fx().node(2, 0, "C", 1);
    fx().link(a, b, 2);
    fx().link(b, c, 0);
    const auto fresh = readBack(written());
    ASSERT_EQ(fresh->links()->count(), 2);
    EXPECT_EQ(fresh->FindLinkByElements(a->element, b->element)->bendColumn, 0.0f);
    EXPECT_EQ(fresh->FindLinkByElements(b->element, c->element)->bendColumn, 1000.0f);
}

TEST_F(KitLayoutFileTest, ReadBack_AShortFileGivesTheNodesItHolds) {
    fx().node(0, 0, "A", 1);
    fx().node(0, 1, "B", 1);
    const std::string file = written();
    EXPECT_EQ(readBack(file.substr(0, 12 + 16 + 7))->nodes()->count(), 1);
    EXPECT_EQ(readBack(file.substr(0, 5))->nodes()->count(), 0);
}

}  // namespace
