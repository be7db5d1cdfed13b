#include "outside/reportane/tests/reportane_fixture.h"

#include "app/store/repository.h"
#include "shared/records/process_records.h"
#include "shared/rtfwriter/rtf_writer.h"

#include <fstream>
#include <sstream>

namespace el = records::element_record;

std::vector<std::string>& ReportaneFixture::opened() {
    static std::vector<std::string> paths;
    return paths;
}

void ReportaneFixture::SetUp() {
    HostWindowFixture::SetUp();
    opened().clear();
    SetRtfDocumentOpener([](const std::string& path, bool) { opened().push_back(path); });
}

void ReportaneFixture::TearDown() {
    SetRtfDocumentOpener(nullptr);
    HostWindowFixture::TearDown();
}

void ReportaneFixture::addProcessRecord(int32_t table, int32_t field, const records::RecordBuffer& record) {
    ASSERT_EQ(RunRepoRequest(repo_op::Add, table, 1, field, record.data()).status, 0) << table;
}

void ReportaneFixture::addOrgTableRecord(int32_t table, const records::RecordBuffer& record) {
    ASSERT_EQ(addOrgRecord(table, std::vector<uint8_t>(record.data(), record.data() + record.size())), 0) << table;
}

records::RecordBuffer ReportaneFixture::element(int32_t key, const std::string& name, uint8_t kind, int32_t role,
                                                int32_t unit, float elapsed, float working) {
    records::RecordBuffer e(el::size);
    e.set(el::key, key);
    e.set(el::name, name);
    e.set(el::kind, kind);
    e.set(el::role, role);
    e.set(el::unit, unit);
    e.set(el::elapsed_duration, elapsed);
    e.set(el::elapsed_unit, 2);
    e.set(el::working_duration, working);
    e.set(el::working_unit, 2);
    return e;
}

std::string ReportaneFixture::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ReportaneFixture::escaped(const std::string& text) {
    static const char kHexDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += "\\'";
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 15];
    }
    return out;
}
