// Table layouts: numbers and names, the grid's cells, writing rows as columns, updates that keep the
// number and replace the style, deleting, and the colour swatch.
#include "app/tables/table_layouts.h"

#include "app/store/repository.h"
#include "app/tables/tests/view_catalogue_fixture.h"
#include "app/tables/view_catalogue.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TableLayoutsTest : public ViewCatalogueFixture {
protected:
    void SetUp() override {
        ViewCatalogueFixture::SetUp();
        standardView();
        fields_ = ReadLayoutFieldList("010");
    }
    void TearDown() override {
        SetRepoServerEntry(nullptr);
        ViewCatalogueFixture::TearDown();
    }
    std::vector<LayoutRow> rowsWith(std::vector<std::pair<int, const char*>> filled) {
        std::vector<LayoutRow> rows(200);
        for (auto& [at, name] : filled) {
            EXPECT_EQ(CommitLayoutCell(fields_, rows[static_cast<size_t>(at)], 0, name), 0);
            rows[static_cast<size_t>(at)].title = std::string(name) + " title";
        }
        return rows;
    }
    static std::vector<std::vector<uint8_t>> find(int32_t table, int32_t field, const char* key) {
        std::vector<std::vector<uint8_t>> out;
        const std::vector<char> k = ViewTextKey({key});
        FindViewTableRecords(table, field, k.data(), 4, out);
        return out;
    }
    std::vector<LayoutField> fields_;
};

TEST_F(TableLayoutsTest, NumbersCountOverEveryView) {
    // With no layout at all the first is "001".
    ASSERT_EQ(RunRepoRequest(repo_op::Empty, 35, 0, 0, nullptr).status, 0);
    EXPECT_EQ(NextLayoutNumber(), "001");
    std::string name;
    auto rows = rowsWith({{0, "Name"}});
    ASSERT_EQ(ValidateLayout(true, "First", "", "", rows, name), 0);
    ASSERT_EQ(WriteLayout(NextLayoutNumber(), "010", name, rows, {}), 0);
    view("020", "Other", "007", 0, "", "");
    EXPECT_EQ(NextLayoutNumber(), "002");
    // One name is never used twice, in whichever view.
    EXPECT_EQ(ValidateLayout(true, "First  ", "", "", rows, name), 2);
    EXPECT_EQ(ValidateLayout(true, "   ", "", "", rows, name), 1);
    EXPECT_EQ(ValidateLayout(false, "First", "", "", rows, name), 1);  // update without a current layout
    EXPECT_EQ(ValidateLayout(false, "First", bytes::pad_text("First", 35), "001", rows, name), 0);
    EXPECT_EQ(ValidateLayout(true, "Second", "", "", std::vector<LayoutRow>(200), name), 3);
    EXPECT_EQ(name, bytes::pad_text("Second", 35));
}

TEST_F(TableLayoutsTest, RowsTwoAndFour_BecomeColumnsOneAndTwo) {
    std::string name;
    auto rows = rowsWith({{1, "Amount"}, {3, "key"}});
    EXPECT_EQ(CommitLayoutCell(fields_, rows[3], 2, "Right"), 0);
    EXPECT_EQ(CommitLayoutCell(fields_, rows[3], 2, "right"), 434);
    EXPECT_EQ(CommitLayoutCell(fields_, rows[5], 0, "Nothing"), 433);
    ASSERT_EQ(ValidateLayout(true, "Money", "", "", rows, name), 0);
    ASSERT_EQ(WriteLayout("050", "010", name, rows, {}), 0);
    const auto columns = find(36, 0, "050");
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(bytes::load_text(columns[0].data(), 4, 3), "01");
    EXPECT_EQ(bytes::load_text(columns[0].data(), 45, 4), "002");
    EXPECT_EQ(bytes::load_text(columns[1].data(), 4, 3), "02");
    EXPECT_EQ(bytes::load_text(columns[1].data(), 45, 4), "005");
    EXPECT_EQ(bytes::load_i32(columns[1].data(), 65), 2);
    EXPECT_GT(bytes::load_i32(columns[1].data(), 61), 0);
    const auto layouts = find(35, 0, "050");
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(bytes::load_text(layouts[0].data(), 8, 36), bytes::pad_text("Money", 35));
    EXPECT_EQ(bytes::load_text(layouts[0].data(), 44, 4), "000");
    EXPECT_EQ(bytes::load_u32(layouts[0].data(), 53), 0xFFFFFFu);
    // A heading font never chosen still gets its style record.
    FontStyle style;
    EXPECT_TRUE(ReadFontStyle(bytes::load_i32(layouts[0].data(), 49), style));
}

TEST_F(TableLayoutsTest, Update_KeepsTheNumberAndTakesANewStyle) {
    std::string name;
    auto rows = rowsWith({{0, "Name"}, {1, "Amount"}});
    ASSERT_EQ(ValidateLayout(true, "Money", "", "", rows, name), 0);
    ASSERT_EQ(WriteLayout("050", "010", name, rows, {}), 0);
    const int32_t oldStyle = bytes::load_i32(find(35, 0, "050")[0].data(), 49);
    rows[1] = LayoutRow{};
    LayoutLook look;
    look.headingBackground = RGB(1, 2, 3);
    ASSERT_EQ(UpdateLayout("050", "010", name, rows, look), 0);
    const auto layouts = find(35, 0, "050");
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_NE(bytes::load_i32(layouts[0].data(), 49), oldStyle);
    EXPECT_EQ(bytes::load_u32(layouts[0].data(), 53), RGB(1, 2, 3));
    FontStyle style;
    EXPECT_FALSE(ReadFontStyle(oldStyle, style));
    EXPECT_EQ(find(36, 0, "050").size(), 1u);
    // Loaded back by name.
    std::vector<LayoutRow> loaded;
    LayoutLook loadedLook;
    EXPECT_EQ(LoadLayout(fields_, name, loaded, loadedLook), "050");
    EXPECT_EQ(loaded[0].code, "001");
    EXPECT_EQ(loaded[0].title, "Name title");
    EXPECT_FALSE(loaded[1].hasField());
    EXPECT_EQ(loadedLook.headingBackground, RGB(1, 2, 3));
}

int g_failAfter = 0;
void FailingLayoutAdds(const RepoRequest& request, RepoReply& reply) {
    if (request.operation == repo_op::Add && request.table == 35 && --g_failAfter == 0) {
        reply = RepoReply{};
        reply.status = repo_status::NoMemory;
        return;
    }
    DispatchRepoRequest(request, reply);
}

TEST_F(TableLayoutsTest, FailedUpdate_KeepsTheOldLayout) {
    const auto before36 = find(36, 0, "010");
    const auto before35 = find(35, 0, "010");
    g_failAfter = 1;
    SetRepoServerEntry(FailingLayoutAdds);
    EXPECT_EQ(UpdateLayout("010", "010", bytes::pad_text("Accounts Layout", 35), rowsWith({{0, "Name"}}), {}), 1);
    SetRepoServerEntry(nullptr);
    EXPECT_EQ(find(36, 0, "010"), before36);
    EXPECT_EQ(find(35, 0, "010"), before35);
}

TEST_F(TableLayoutsTest, Delete_RefusesTheViewsOwnLayout) {
    EXPECT_EQ(DeleteLayout("010", "010"), 432);
    EXPECT_EQ(find(36, 0, "010").size(), 4u);
    layout("011", "010", "Second", {"001"});
    EXPECT_EQ(DeleteLayout("010", "011"), 0);
    EXPECT_TRUE(find(35, 0, "011").empty());
    EXPECT_TRUE(find(36, 0, "011").empty());
}

TEST(LayoutSwatch, BlackShowsAsWhite) {
    EXPECT_EQ(SwatchColour(0), RGB(255, 255, 255));
    EXPECT_EQ(SwatchColour(RGB(0, 0, 1)), RGB(0, 0, 1));
}

}  // namespace
