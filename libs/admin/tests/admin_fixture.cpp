#include "admin_fixture.h"

#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_lock.h"

#include <cstring>

std::vector<uint8_t> AdminFixture::Named(size_t size, int32_t key, size_t nameAt, const std::string& name) {
    std::vector<uint8_t> r(size, 0);
    bytes::store_i32(r.data(), 0, key);
    std::memset(r.data() + nameAt, ' ', 36);
    std::memcpy(r.data() + nameAt, name.data(), name.size());
    return r;
}

void AdminFixture::addRecord(int32_t table, std::vector<uint8_t> record) {
    ASSERT_EQ(addOrgRecord(table, record), 0) << "table " << table;
    ASSERT_EQ(RunRepoRequest(repo_op::WriteBack, table, 0, 0, nullptr).status, 0);
}

std::vector<std::vector<uint8_t>> AdminFixture::records(int32_t table, size_t size) {
    return HostTableLock(client_, table, 0).records(static_cast<uint32_t>(size));
}

namespace {

// An element record of table 15 (667 bytes) with its shape in the element array.
void AddElement(int32_t key, const std::string& name, uint8_t kind, const std::vector<std::pair<size_t, int32_t>>& fields,
                const std::vector<std::pair<size_t, uint8_t>>& flags = {}) {
    std::vector<uint8_t> e(667, 0);
    bytes::store_i32(e.data(), 4, key);
    std::memset(e.data() + 12, ' ', 236);
    std::memcpy(e.data() + 12, name.data(), name.size());
    e[350] = kind;
    for (const auto& [at, value] : fields) bytes::store_i32(e.data(), at, value);
    for (const auto& [at, value] : flags) e[at] = value;
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
    std::vector<uint8_t> shape(53, 0);
    bytes::store_i32(shape.data(), 0, 100 * (key % 50));
    bytes::store_i32(shape.data(), 4, 20);
    bytes::store_i32(shape.data(), 8, 100 * (key % 50) + 60);
    bytes::store_i32(shape.data(), 12, 60);
    shape[20] = kind;
    bytes::store_i32(shape.data(), 27, 1000 + key);  // the element identifier
    bytes::store_u16(shape.data(), 31, static_cast<uint16_t>(key));
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, shape.data()).status, 0);
}

}  // namespace

void AdminFixture::SetUp() {
    HostWindowFixture::SetUp();
    client_.setHostWindow(host_);
    // Roles and an application (table 3: type byte 40).
    for (auto [key, name, type] : {std::tuple{kClerk, "Clerk", 2}, std::tuple{kSpare, "Spare", 2},
                                   std::tuple{kIdle, "Idle", 2}, std::tuple{kLedger, "Ledger", 3}}) {
        std::vector<uint8_t> r = Named(218, key, 4, name);
        r[40] = static_cast<uint8_t>(type);
        addRecord(3, r);
    }
    // Organisation units (table 2: kind byte 56).
    addRecord(2, Named(85, kSales, 4, "Sales"));
    addRecord(2, Named(85, kUnused, 4, "Unused"));
    addRecord(12, Named(122, kInvoice, 4, "Invoice"));  // a phi (table 12: kind byte 106 is 0)
    // Two skills of the role: codes of one code type (byte 0) with their own keys at byte 1, tied to
    // the role by code links (table 72: role at 4, link kind 0 at 8, code at 9).
    for (auto [key, name] : {std::pair{31, "Typing"}, std::pair{32, "Filing"}}) {
        std::vector<uint8_t> code(69, 0);
        code[0] = 3;
        bytes::store_i32(code.data(), 1, key);
        std::memset(code.data() + 5, ' ', 36);
        std::memcpy(code.data() + 5, name, std::strlen(name));
        addRecord(6, code);
        std::vector<uint8_t> link(33, 0);
        bytes::store_i32(link.data(), 0, key + 100);
        bytes::store_i32(link.data(), 4, kClerk);
        bytes::store_i32(link.data(), 9, key);
        addRecord(72, link);
    }
    // Three tasks of the role (table 10: kind byte 4, role at 245).
    for (auto [key, name] : {std::pair{21, "Check order"}, std::pair{22, "Pack goods"}, std::pair{23, "Send bill"}}) {
        std::vector<uint8_t> r(384, 0);
        bytes::store_i32(r.data(), 0, key);
        r[4] = 1;
        std::memset(r.data() + 5, ' ', 36);
        std::memcpy(r.data() + 5, name, std::strlen(name));
        bytes::store_i32(r.data(), 245, kClerk);
        addRecord(10, r);
    }
    // "Order Handling": element 5 of the role (field 6, byte 255) and element 6, an SM task of the
    // application (field 42, byte 412; byte 650 = 1); the unit in process fields 31 and 33.
    orderHandling_ = newProcess("Order Handling");
    ASSERT_NE(orderHandling_, 0);
    AddElement(5, "Check order", 1, {{255, kClerk}});
    AddElement(6, "Book invoice", 1, {{412, kLedger}}, {{650, 1}});
    AddElement(4464, "Far element", 1, {});  // its object id is 70000's low 16 bits
    std::vector<uint8_t> process(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(orderHandling_, process.data()), 0);
    bytes::store_i32(process.data(), 456, kSales);
    bytes::store_i32(process.data(), 464, kSales);
    ASSERT_EQ(WriteOpenProcessRecord(orderHandling_, process.data()), 0);
    ASSERT_EQ(SaveProcess(orderHandling_, true), 0);
    ASSERT_EQ(CloseProcess(orderHandling_), 0);
    invoiceRun_ = newProcess("Invoice Run");
    ASSERT_NE(invoiceRun_, 0);
    AddElement(1, "Send invoices", 1, {});
    // Three uses of the phi (table 16: phi at 4, name at 8, number text at 44).
    for (auto [key, number] : {std::pair{41, "01"}, std::pair{42, "02"}, std::pair{43, "03"}}) {
        std::vector<uint8_t> use = Named(126, key, 8, "Invoice");
        bytes::store_i32(use.data(), 4, kInvoice);
        std::memcpy(use.data() + 44, number, 3);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 1, use.data()).status, 0);
    }
    ASSERT_EQ(SaveProcess(invoiceRun_, true), 0);
    ASSERT_EQ(CloseProcess(invoiceRun_), 0);
}
