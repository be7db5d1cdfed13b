// The round trip: the export's fixture in each release (file A) imported into a new organisation,
// opened in the main program and exported again in the same release (file B); A and B agree
// statement by statement, layout lines (XPOS, YPOS, bends, WINDOW) and the banner aside, and the one
// condition that names no member of any structure.
#include "libs/wfexport/tests/export_test_support.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Name -> number of the process list (table 45) of an organisation file.
std::map<std::string, int32_t> ProcessList(const std::string& org) {
    std::map<std::string, int32_t> list;
    for (int32_t i = 0; i < bytes::load_i32(org.data(), 8); ++i) {
        const char* e = org.data() + 36 + 20 * i;
        if (bytes::load_i32(e, 0) != 45) continue;
        for (int32_t r = 0; r < bytes::load_i32(e, 8); ++r) {
            const char* record = org.data() + bytes::load_i32(e, 16) + bytes::load_i32(e, 4) * r;
            std::string name = bytes::load_text(record, 141, 235);
            name.erase(name.find_last_not_of(' ') + 1);
            list[name] = bytes::load_i32(record, 0);
        }
    }
    return list;
}

// The statements that must survive: from the code-page line on, without layout lines.
std::vector<std::string> Statements(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    bool started = false;
    for (const std::string& l : lines) {
        started = started || l.rfind("CODEPAGE", 0) == 0;
        if (!started) continue;
        if (l.find("XPOS") != std::string::npos || l.find("YPOS") != std::string::npos ||
            l.find("WINDOW") != std::string::npos)
            continue;
        kept.push_back(l);
    }
    return kept;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

class KvlRoundTripTest : public KvlExportFixture {
protected:
    TempFolder imports_;
};

TEST_F(KvlRoundTripTest, EveryReleaseOfTheFixture_ExportImportExportKeepsEveryStatement) {
    struct Release {
        int32_t target;
        uint8_t choice;
        int32_t code;
    } const releases[] = {{18, 0, 20300}, {12, 9, 30102}, {13, 1, 30200}, {13, 2, 30300},
                          {13, 3, 30302}, {13, 5, 30400}, {13, 6, 30500}};
    for (const Release& r : releases) {
        SCOPED_TRACE(r.code);
        const std::string a = Whole(fs::path(PROCYRA_KVL_SEED_DIR) / ("organisation_" + std::to_string(r.code) + ".kvl"));
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(a, tree);
        ASSERT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        ImportModel model;
        model.WalkDefinitions(result.root);
        const std::string name = "Trip" + std::to_string(r.code);
        ASSERT_EQ(BuildOrganisation(model, imports_.file(name + ".org"), {}), BuildResult::Written);

        ASSERT_EQ(CloseOrganization(), 0);
        const std::string folder = imports_.file(name) + "/";
        ASSERT_EQ(OpenOrganization(folder, name + ".org", true), 0);
        const auto processes = ProcessList(Whole(fs::path(folder) / (name + ".org")));
        ASSERT_EQ(processes.count("Order"), 1u);
        ASSERT_EQ(OpenProcess(processes.at("Order"), nullptr, true, false), 0);

        options = {1, 1, r.choice, 1};
        CKvlExportView* view = openExport(r.target);
        ASSERT_NE(view, nullptr);
        SendMessageA(view->window, 1224, 18, 0);
        ASSERT_EQ(view->releaseCode, r.code);
        std::string written;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".KVL") written = entry.path().string();
        ASSERT_FALSE(written.empty());
        std::vector<std::string> before = Statements(Lines(a));
        // The fixture's one condition names "Amount", a member of no structure of the file: the
        // organisation's condition rows cannot hold it, and the import names it in its summary.
        const auto unconvertible = std::find(before.begin(), before.end(), "\t WHEN \"(Amount > 100)\"");
        ASSERT_NE(unconvertible, before.end());
        before.erase(unconvertible);
        const std::vector<std::string> after = Statements(KvlFileLines(written));
        if (const char* keep = std::getenv("PROCYRA_ROUND_TRIP")) fs::copy_file(written, std::string(keep) + "/B_" + std::to_string(r.code) + ".kvl", fs::copy_options::overwrite_existing);
        size_t i = 0;
        for (; i < before.size() && i < after.size(); ++i)
            if (before[i] != after[i]) break;
        EXPECT_EQ(i, before.size()) << "first difference at statement " << i << ": A \""
                                    << (i < before.size() ? before[i] : "") << "\", B \""
                                    << (i < after.size() ? after[i] : "") << "\"";
        EXPECT_EQ(before.size(), after.size());
        SendMessageA(view->window, 1224, 19, 0);
        pump();
        fs::remove(written);
    }
}

}  // namespace
