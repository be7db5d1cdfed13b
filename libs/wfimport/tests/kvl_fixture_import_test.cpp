// The KVL export's fixture organisation, exported in each of the seven releases, imported: every
// file is read whole and every process is written as its process file with its diagram.
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"
#include "libs/wfimport/process_file_writer.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadExport(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The record count of a table in a "V32" container.
int32_t TableRecords(const std::string& file, int32_t table) {
    if (file.size() < 36) return -1;
    for (int32_t i = 0; i < bytes::load_i32(file.data(), 8); ++i)
        if (bytes::load_i32(file.data(), 36 + 20 * i) == table) return bytes::load_i32(file.data(), 36 + 20 * i + 8);
    return -1;
}

class KvlFixtureImportTest : public PlatformTest {
protected:
    TempFolder folder_;
};

TEST_F(KvlFixtureImportTest, EveryReleaseImports_EachProcessWithItsElementsLinksAndDiagram) {
    int files = 0;
    for (const int release : {20300, 30102, 30200, 30300, 30302, 30400, 30500}) {
        SCOPED_TRACE(release);
        const fs::path source = fs::path(PROCYRA_KVL_SEED_DIR) / ("organisation_" + std::to_string(release) + ".kvl");
        const std::string text = ReadExport(source);
        ASSERT_FALSE(text.empty());
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(text, tree);
        ASSERT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        ImportModel model;
        model.WalkDefinitions(result.root);
        const std::string name = "Org" + std::to_string(release);
        ASSERT_EQ(BuildOrganisation(model, folder_.file(name + ".org"), {}), BuildResult::Written);
        // Order with its sub-process Ship, each defined once.
        ASSERT_EQ(model.processes().size(), 2u);
        EXPECT_EQ(model.processes()[0]->name, "Order");
        EXPECT_EQ(model.processes()[1]->name, "Ship");
        const fs::path folder = fs::path(folder_.file(name));
        const std::string order = ReadExport(folder / "PPDAA001.prc");
        EXPECT_EQ(TableRecords(order, 15), 5);  // Take, Ship, Reject and two decisions
        EXPECT_EQ(TableRecords(order, 17), 4);  // two links per decision; the data connector runs beside one
        EXPECT_GT(TableRecords(order, 14), 0);
        // "(Amount > 100)" names no member of the fixture's structures (Order holds Approver and Days):
        // only OTHERWISE's row, and the left-out condition named in the one summary.
        EXPECT_EQ(TableRecords(order, 69), 1);
        const std::string ship = ReadExport(folder / "PPDAA002.prc");
        EXPECT_EQ(TableRecords(ship, 15), 1);
        EXPECT_GT(TableRecords(ship, 14), 0);
        ++files;
    }
    EXPECT_EQ(files, 7);
    // One summary per import, naming the condition left out.
    ASSERT_EQ(presenter_->boxes().size(), 7u);
    EXPECT_NE(presenter_->boxes()[0].text.find("In process \"Order\", the condition of the connector \"Take -> Ship\" names data "
                                               "that no structure of the file holds: Amount > 100\n"),
              std::string::npos)
        << presenter_->boxes()[0].text;
}

}  // namespace
