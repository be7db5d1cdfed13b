// The argument-block cases: a service reads exactly the fields of its block (a key of one byte is
// read as one byte, sign-extended where the block says so, whatever follows it), writes only its
// result fields, and returns 0. The blocks are built and read at the protocol's offsets, stated
// here as numbers, not through the shared layouts that the services use themselves, so a wrong
// offset there fails.
#include "app/frame/tests/host_services_fixture.h"

#include "app/diagram/diagram_services.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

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
        // The primary flag (byte 15) marks the level; byte 140 is set on the others only.
        r.set(w::primary, mark);
        r.set(records::ByteField{140}, static_cast<uint8_t>(mark == 0 ? 1 : 0));
        add(w::table.number, r);
    };
    level(31, kKey200, 0);
    level(32, kKey200, 1);
    level(33, 2, 1);
}

using Block = std::vector<uint8_t>;

struct BlockCase {
    const char* name;
    UINT message;
    uint32_t size;  // the extent of the block's fields
    std::function<void(const AddRecord&)> setup;
    std::function<void(Block&, HWND dialog)> fill;
    // The combo's texts after the call, when the service fills one.
    std::vector<std::string> texts;
    std::function<void(const Block&)> check;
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
    Block bytes(c.size + 8, 0);
    std::fill(bytes.begin() + c.size, bytes.end(), kGarbage);
    c.fill(bytes, frame_);
    EXPECT_EQ(send(c.message, bytes), 0);
    for (size_t i = c.size; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], kGarbage) << "byte " << i;
    if (!c.texts.empty()) {
        std::vector<std::string> texts;
        for (const std::string& t : comboTexts(combo)) texts.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
        EXPECT_EQ(texts, c.texts);
    }
    if (c.check) c.check(bytes);
}

// 2079, 2091, 2117: +0 h32 dialog; +4 i32 combo-box id; +8 i32 extras; +12 b8 key, followed by
// bytes that must not be read as part of it.
void ComboBlock(Block& b, HWND dialog) {
    bytes::store_u32(b.data(), 0, static_cast<uint32_t>(dialog));
    bytes::store_i32(b.data(), 4, kCombo);
    bytes::store_i32(b.data(), 8, 0);
    bytes::store_u8(b.data(), 12, kKey200);
}

const BlockCase kCases[] = {
    // 1934: l points to an i32 out.
    {"1934 with no element selected leaves the caller's value", 1934, 4, nullptr,
     [](Block& b, HWND) { bytes::store_i32(b.data(), 0, 0x12345678); }, {},
     [](const Block& b) { EXPECT_EQ(bytes::load_i32(b.data(), 0), 0x12345678); }},
    {"2079 units whose signed byte 56 is the key byte -56", 2079, 13, AddUnits, ComboBlock, {"Harbour"}, nullptr},
    {"2091 classification entries of kind 200", 2091, 13, AddClassifications, ComboBlock, {"Coded"}, nullptr},
    {"2117 classification values of the sign-extended group -56", 2117, 13, AddClassifications, ComboBlock,
     {"Signed group"}, nullptr},
    // 2160: +0 out i32; +4 b8 key.
    {"2160 the marked level of the key byte at +4", 2160, 5, AddLevels,
     [](Block& b, HWND) { bytes::store_u8(b.data(), 4, kKey200); }, {},
     [](const Block& b) { EXPECT_EQ(bytes::load_i32(b.data(), 0), 32); }},
    {"2160 with a key no level has answers 0", 2160, 5, AddLevels,
     [](Block& b, HWND) {
         bytes::store_i32(b.data(), 0, 77);
         bytes::store_u8(b.data(), 4, 5);
     },
     {}, [](const Block& b) { EXPECT_EQ(bytes::load_i32(b.data(), 0), 0); }},
    // 2067: +0 i32 index; +4 out i32.
    {"2067 setting 9, the reserved element records", 2067, 8, nullptr,
     [](Block& b, HWND) { bytes::store_i32(b.data(), 0, 9); }, {},
     [](const Block& b) { EXPECT_EQ(bytes::load_i32(b.data(), 4), 35); }},
    // 2041: +0 i32 string id; +4 out t[31].
    {"2041 string 863 into +4", 2041, 35, nullptr, [](Block& b, HWND) { bytes::store_i32(b.data(), 0, 863); }, {},
     [](const Block& b) { EXPECT_EQ(bytes::load_text(b.data(), 4, 31), "Resource"); }},
    // 2048: +0 out h32.
    {"2048 the host's module instance", 2048, 4, nullptr, [](Block&, HWND) {}, {},
     [](const Block& b) { EXPECT_NE(bytes::load_u32(b.data(), 0), 0u); }},
    // 2075: +0 i32 table; +4 out i32.
    {"2075 the next key of table 2 after keys 1 and 2", 2075, 8, nullptr,
     [](Block& b, HWND) {
         bytes::store_i32(b.data(), 0, 2);
         bytes::store_i32(b.data(), 4, -7);
     },
     {}, [](const Block& b) { EXPECT_EQ(bytes::load_i32(b.data(), 4), 3); }},
};

INSTANTIATE_TEST_SUITE_P(HostBlocks, BlockCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BlockCase>& info) {
                             std::string name = std::to_string(info.param.message) + "_" + std::to_string(info.index);
                             return name;
                         });

// The services a library's client routines call, each block built at the protocol's offsets.
class ProtocolOffsetsTest : public HostServicesTest {
protected:
    void SetUp() override {
        HostServicesTest::SetUp();
        small_ = createSmallOrganisation();
        presenter_->clear();
    }
    SmallOrganisation small_;
};

// 2036, 2098, 2059: +0 h32 owner; +4 i32 message number; +8 i32 argument; 2059: +16 out i32 button.
TEST_F(ProtocolOffsetsTest, CatalogueBoxes_OwnerMessageAndArgument_ButtonAt16) {
    // Message 0 (a repository failure) shows its argument, the status, after its text.
    Block b(20 + 8, kGarbage);
    bytes::store_u32(b.data(), 0, static_cast<uint32_t>(frame_));
    bytes::store_i32(b.data(), 4, 0);
    bytes::store_i32(b.data(), 8, 23);
    bytes::store_i32(b.data(), 12, 0);
    bytes::store_i32(b.data(), 16, 0);
    EXPECT_EQ(send(2036, b), 0);
    EXPECT_EQ(send(2098, b), 0);
    presenter_->answer(IDCANCEL);
    EXPECT_EQ(send(2059, b), 0);
    EXPECT_EQ(bytes::load_i32(b.data(), 16), IDCANCEL);
    const auto& boxes = presenter_->boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Norvik Velmora Kestrelle Error ");
    EXPECT_EQ(boxes[1].caption, "Norvik Velmora Kestrelle Warning ");
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, catalogueText(0, 23));
        EXPECT_EQ(box.owner, frame_);
    }
    for (size_t i = 20; i < b.size(); ++i) EXPECT_EQ(b[i], kGarbage) << "byte " << i;
}

// 2068: +0 i32 index; +4 i32 value. 2067: +0 i32 index; +4 out i32.
TEST_F(ProtocolOffsetsTest, HostSettings_IndexAt0_ValueAt4) {
    Block set(8, 0);
    bytes::store_i32(set.data(), 0, 18384);
    bytes::store_i32(set.data(), 4, 2);
    EXPECT_EQ(send(2068, set), 0);
    Block get(8, 0);
    bytes::store_i32(get.data(), 0, 18384);
    EXPECT_EQ(send(2067, get), 0);
    EXPECT_EQ(bytes::load_i32(get.data(), 4), 2);
}

// 2077: +0 i32 operation; +4 i32 table; +8 out i32 status; +12 p32 record. 2076: +0 i32 table;
// +4 out i32 status.
TEST_F(ProtocolOffsetsTest, RecordWrites_OperationTableStatusAndRecordAtTheirOffsets) {
    std::vector<uint8_t> currency(69, 0);
    bytes::store_i32(currency.data(), 0, 40);
    std::memcpy(currency.data() + 4, "Euro", 4);
    const DWORD token = MakeAddressToken(currency.data());
    ASSERT_EQ(RunRepoRequest(repo_op::LoadAndIndex, 5, 0, 0, nullptr).status, 0);
    Block write(16, 0);
    bytes::store_i32(write.data(), 0, 1);
    bytes::store_i32(write.data(), 4, 5);
    bytes::store_i32(write.data(), 8, -1);
    bytes::store_u32(write.data(), 12, token);
    EXPECT_EQ(send(2077, write), 0);
    EXPECT_EQ(bytes::load_i32(write.data(), 8), 0);
    int32_t key = 40;
    RepoReply found = RunRepoRequest(repo_op::FindAll, 5, 0, 0, &key);
    EXPECT_EQ(found.status, 0);
    GlobalFree(found.block);
    Block back(8, 0);
    bytes::store_i32(back.data(), 0, 5);
    bytes::store_i32(back.data(), 4, -1);
    EXPECT_EQ(send(2076, back), 0);
    EXPECT_EQ(bytes::load_i32(back.data(), 4), 0);
    ReleaseAddressToken(token);
}

// 1335 (w: 2, no dialog): +0 h32 owner; +4 i32 case count; +8 t[260] out first path; +268 t[260]
// out second path.
TEST_F(ProtocolOffsetsTest, WorkFilePaths_CountAt4_PathsAt8And268) {
    const SmallProcess& p = small_.processes[0];
    ASSERT_EQ(OpenProcess(p.id, nullptr, true, false), 0);
    ASSERT_EQ(SelectCurrentProcess(p.id), 0);
    Block b(528 + 8, kGarbage);
    std::fill(b.begin(), b.begin() + 528, 0);
    bytes::store_u32(b.data(), 0, static_cast<uint32_t>(frame_));
    bytes::store_i32(b.data(), 4, 12);
    EXPECT_EQ(send(1335, b, 2), 0);
    EXPECT_EQ(bytes::load_i32(b.data(), 4), 12);
    EXPECT_EQ(bytes::load_text(b.data(), 8, 260), Organisation().folder + "CS1" + p.fileName.substr(3));
    EXPECT_EQ(bytes::load_text(b.data(), 268, 260), Organisation().folder + "CS2" + p.fileName.substr(3));
    for (size_t i = 528; i < b.size(); ++i) EXPECT_EQ(b[i], kGarbage) << "byte " << i;
}

}  // namespace
