// The argument-block cases: a service reads exactly the fields of its block (a key of one byte is
// read as one byte, sign-extended where the block says so, whatever follows it), writes only its
// result fields, and returns 0.
#include "app/frame/tests/host_services_fixture.h"

#include "app/diagram/diagram_services.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_structure_records.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace host_block;

constexpr int kCombo = 705;
constexpr uint8_t kKey200 = 200;  // arrives as -56 where the byte is sign-extended
constexpr uint8_t kGarbage = 0xA5;

using AddRecord = std::function<void(int32_t table, const records::RecordBuffer& record)>;

void AddUnits(const AddRecord& add) {
    namespace u = records::org_unit_table;
    auto unit = [&](int32_t key, const char* name, uint8_t kind) {
        records::RecordBuffer r(u::size);
        r.set(u::key, key);
        r.set(u::name, name);
        r.set(u::kind, kind);
        add(u::table.number, r);
    };
    unit(11, "Harbour", kKey200);
    unit(12, "Depot", 0);
}

void AddClassifications(const AddRecord& add) {
    namespace c = records::classification_record;
    auto entry = [&](uint8_t kind, int32_t key, const char* name, int32_t group) {
        records::RecordBuffer r(c::size);
        r.set(c::kind, kind);
        r.set(c::key, key);
        r.set(c::name, name);
        r.set(c::group, group);
        add(c::table.number, r);
    };
    entry(kKey200, 21, "Coded", 0);
    entry(2, 22, "Signed group", -56);
    entry(2, 23, "Unsigned group", 200);
}

void AddLevels(const AddRecord& add) {
    namespace w = records::workflow_level_record;
    auto level = [&](int32_t key, uint8_t levelByte, uint8_t mark) {
        records::RecordBuffer r(w::size);
        r.set(w::key, key);
        r.set(w::level, levelByte);
        r.set(w::default_mark, mark);
        add(w::table.number, r);
    };
    level(31, kKey200, 0);
    level(32, kKey200, 1);
    level(33, 2, 1);
}

struct BlockCase {
    const char* name;
    UINT message;
    Size size;
    std::function<void(const AddRecord&)> setup;
    std::function<void(HostBlock&, HWND dialog)> fill;
    // The combo's texts after the call, when the service fills one.
    std::vector<std::string> texts;
    std::function<void(HostBlock&)> check;
};

// Keeps the test list readable: the case's own name instead of a byte dump.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class BlockCaseTest : public HostServicesTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockCaseTest, ReadsItsFieldsAndWritesItsResults) {
    const BlockCase& c = GetParam();
    createSmallOrganisation();
    AddRecord add = [](int32_t table, const records::RecordBuffer& r) { ASSERT_EQ(addOrgRecord(table, r.bytes()), 0); };
    if (c.setup) c.setup(add);
    HWND combo = addControl(kCombo);
    std::vector<uint8_t> bytes = block(c.size, 8);
    std::fill(bytes.begin() + c.size.bytes, bytes.end(), kGarbage);
    HostBlock b = view(bytes, c.size);
    c.fill(b, frame_);
    EXPECT_EQ(send(c.message, bytes), 0);
    for (size_t i = c.size.bytes; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], kGarbage) << "byte " << i;
    if (!c.texts.empty()) {
        std::vector<std::string> texts;
        for (const std::string& t : comboTexts(combo)) texts.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
        EXPECT_EQ(texts, c.texts);
    }
    if (c.check) c.check(b);
}

// Key byte at +12 followed by bytes that must not be read as part of it.
void ComboBlock(HostBlock& b, HWND dialog) {
    b.set(keyed_combo::dialog, dialog);
    b.set(keyed_combo::control_id, kCombo);
    b.set(keyed_combo::extras, 0);
    b.set(keyed_combo::key, static_cast<int8_t>(kKey200));
}

const BlockCase kCases[] = {
    {"1934 with no element selected leaves the caller's value", host_msg::SelectedElement, selected_element::size,
     nullptr, [](HostBlock& b, HWND) { b.set(selected_element::ref, 0x12345678); }, {},
     [](HostBlock& b) { EXPECT_EQ(b.get(selected_element::ref), 0x12345678); }},
    {"2079 units whose signed byte 56 is the key byte -56", 2079, keyed_combo::size, AddUnits, ComboBlock,
     {"Harbour"}, nullptr},
    {"2091 classification entries of kind 200", 2091, keyed_combo::size, AddClassifications, ComboBlock, {"Coded"},
     nullptr},
    {"2117 classification values of the sign-extended group -56", 2117, keyed_combo::size, AddClassifications,
     ComboBlock, {"Signed group"}, nullptr},
    {"2160 the marked level of the key byte at +4", 2160, marked_level::size, AddLevels,
     [](HostBlock& b, HWND) { b.set(marked_level::key, static_cast<int8_t>(kKey200)); }, {},
     [](HostBlock& b) { EXPECT_EQ(b.get(marked_level::result), 32); }},
    {"2160 with a key no level has answers 0", 2160, marked_level::size, AddLevels,
     [](HostBlock& b, HWND) {
         b.set(marked_level::result, 77);
         b.set(marked_level::key, 5);
     },
     {}, [](HostBlock& b) { EXPECT_EQ(b.get(marked_level::result), 0); }},
};

INSTANTIATE_TEST_SUITE_P(HostBlocks, BlockCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BlockCase>& info) {
                             std::string name = std::to_string(info.param.message) + "_" + std::to_string(info.index);
                             return name;
                         });

}  // namespace
