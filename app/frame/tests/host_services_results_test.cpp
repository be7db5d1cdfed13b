// What services answer for work they do not do in this version, and the length that 1340 takes;
// the engine validation (4215) answers the export check of the current process. Renaming a data name in
// every process (2184), carrying a change into every process (2111) or into the open processes
// (2118) answers 0 in the block and touches nothing beyond it. Blocks are built at the protocol's offsets, stated
// here as numbers.
#include "app/frame/tests/host_services_fixture.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kBeyondTheBlock = 0xA5;

class HostServiceResultsTest : public HostServicesTest {
protected:
    void SetUp() override {
        HostServicesTest::SetUp();
        small_ = createSmallOrganisation();
        presenter_->clear();
    }
    void open(const SmallProcess& p, bool locked = false) {
        ASSERT_EQ(OpenProcess(p.id, nullptr, true, false), 0);
        std::vector<uint8_t> record(734, 0);
        ASSERT_EQ(ReadOpenProcessRecord(p.id, record.data()), 0);
        record[564] = locked ? 1 : 0;
        ASSERT_EQ(WriteOpenProcessRecord(p.id, record.data()), 0);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& box : presenter_->boxes()) out.push_back(box.text);
        return out;
    }
    SmallOrganisation small_;
};

TEST_F(HostServiceResultsTest, EngineValidation4215_AnswersTheExportCheckOfTheCurrentProcess) {
    open(small_.processes[0]);
    EXPECT_EQ(send(4215, 3, 0), 0);
    EXPECT_TRUE(texts().empty());
    // A Prexil server (table 91, type 4) without a queue: engine errors, -1; of a newer release, -3.
    std::vector<uint8_t> server(280, 0);
    bytes::store_i32(server.data(), 0, 1);
    server[14] = 4;
    server[250] = 6;
    ASSERT_EQ(addOrgRecord(91, server), 0);
    EXPECT_EQ(send(4215, 6, 0), -1);
    EXPECT_EQ(send(4215, 3, 0), -3);
    EXPECT_TRUE(texts().empty());
}

// 2111: +0 h32 owner; +4 in/out i32 object kind, then the result; +8 i32 object key.
TEST_F(HostServiceResultsTest, ChangeIntoEveryProcess2111_AnswersDoneInTheBlock) {
    std::vector<uint8_t> bytes(12 + 8, kBeyondTheBlock);
    bytes::store_u32(bytes.data(), 0, static_cast<uint32_t>(frame_));
    bytes::store_i32(bytes.data(), 4, 2);
    bytes::store_i32(bytes.data(), 8, 7);
    EXPECT_EQ(send(2111, bytes), 0);
    const int32_t result = bytes::load_i32(bytes.data(), 4);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bytes::load_i32(bytes.data(), 8), 7);
    EXPECT_TRUE(texts().empty());
    for (size_t i = 12; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], kBeyondTheBlock) << "byte " << i;
}

// 2184: +0 h32 owner; +5 p32 old name; +9 p32 new name; +13 out i32.
TEST_F(HostServiceResultsTest, RenameInEveryProcess2184_AnswersZeroAndTouchesNothingBeyond) {
    char oldName[] = "Amount";
    char newName[] = "Total";
    const DWORD oldToken = MakeAddressToken(oldName);
    const DWORD newToken = MakeAddressToken(newName);
    std::vector<uint8_t> bytes(17 + 8, kBeyondTheBlock);
    bytes::store_u32(bytes.data(), 0, static_cast<uint32_t>(frame_));
    bytes::store_u32(bytes.data(), 5, oldToken);
    bytes::store_u32(bytes.data(), 9, newToken);
    bytes::store_i32(bytes.data(), 13, 0);
    EXPECT_EQ(send(2184, bytes), 0);
    EXPECT_EQ(bytes::load_i32(bytes.data(), 13), 0);
    EXPECT_TRUE(texts().empty());
    EXPECT_STREQ(oldName, "Amount");
    for (size_t i = 17; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], kBeyondTheBlock) << "byte " << i;
    ReleaseAddressToken(oldToken);
    ReleaseAddressToken(newToken);
}

// 2118: +4 in/out i32 object kind, then the result; +8 i32 object key. Always 0.
TEST_F(HostServiceResultsTest, ChangeIntoOpenProcesses2118_AnswersZeroAndKeepsTheCallersProcess) {
    struct Case {
        const char* label;
        int open;       // how many of the two processes are open
        bool locked;    // the open ones take no changes (byte 564 of their record)
        int32_t result;
    };
    const Case cases[] = {
        {"no process open", 0, false, 0},
        {"an open process takes changes", 1, false, 0},
        {"every open process is locked", 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (int i = 0; i < c.open; ++i) open(small_.processes[static_cast<size_t>(i)], c.locked);
        if (c.open > 0) {
            ASSERT_EQ(SelectCurrentProcess(small_.processes[0].id), 0);
        }
        std::vector<uint8_t> bytes(12, 0);
        bytes::store_i32(bytes.data(), 4, 2);
        bytes::store_i32(bytes.data(), 8, 7);
        EXPECT_EQ(send(2118, bytes), 0);
        EXPECT_EQ(bytes::load_i32(bytes.data(), 4), c.result);
        if (c.open > 0) {
            EXPECT_EQ(CurrentProcessId(), small_.processes[0].id) << "the caller's process stays current";
        }
        EXPECT_TRUE(presenter_->boxes().empty());
        for (int i = 0; i < c.open; ++i) ASSERT_EQ(CloseProcess(small_.processes[static_cast<size_t>(i)].id), 0);
    }
}

// 1340: w the length passed whole; +0 t[36] in/out name, +36 text suffix.
TEST_F(HostServiceResultsTest, QualifiedIdentifier1340_TakesTheLengthWhole) {
    struct Case {
        int64_t length;
        const char* qualified;
    };
    const Case cases[] = {
        {5, "Appro_01"},
        {64, "Approval_01"},           // not taken modulo 64
        {100000, "Approval_01"},       // kept within the work area
        {-5, "_01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> bytes(72 + 8, kBeyondTheBlock);
        std::fill(bytes.begin(), bytes.begin() + 72, 0);
        std::memcpy(bytes.data(), "Approval", 8);
        std::memcpy(bytes.data() + 36, "01", 2);
        send(1340, bytes, static_cast<WPARAM>(c.length));
        EXPECT_EQ(bytes::load_text(bytes.data(), 0, 36), c.qualified);
        EXPECT_EQ(bytes::load_text(bytes.data(), 36, 36), "01");
        for (size_t i = 72; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], kBeyondTheBlock) << "byte " << i;
    }
}

}  // namespace
