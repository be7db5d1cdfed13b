/*
 * Compares parsed rows with parsed rows, not text with text, so input that spells the same cells
 * another way still passes.
 */
#include "fuzz/grid_text_harness.h"

#include "fuzz/fuzz_inputs.h"

#include "platform/formgrid/formgrid_text.h"

namespace {

std::string WriteRows(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            // The tab goes before each cell but the first: three cells get two tabs, and a row
            // without cells becomes a bare line end.
            if (c > 0) out += '\t';
            out += GridTextCell(row[c]);
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace

int RunGridTextInput(const uint8_t* data, size_t size) {
    std::vector<std::vector<std::string>> rows;
    if (!ParseGridText(std::string(reinterpret_cast<const char*>(data), size), rows)) return 1;
    std::vector<std::vector<std::string>> back;
    FuzzRequire(ParseGridText(WriteRows(rows), back), "rows written again are read");
    FuzzRequire(back == rows, "rows written again read back the same");
    return 0;
}

std::vector<std::pair<std::string, std::string>> GridTextSeeds() {
    const std::vector<std::vector<std::string>> report = {
        {"Invalid or Duplicated \r\n Task & Process Names", "", ""},
        {"Name", "RN", "Type"},
        {"Say \"hi\"\tthere", "03", "Task"},
    };
    const std::string text = WriteRows(report);
    // The second seed is written by hand because WriteRows ends each row with CR LF.
    return {{"report", text}, {"plain-lines", "Name\tType\nSales\tOrg. Unit\n"}};
}
