// Data fields found or added by name and type (namesakes of other types numbered "~n"), data
// structures made from a library's description, and the containment walk, which ends on cyclic
// member records.
#include "app/repository/data_structures.h"
#include "app/store/record_walks.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> DataField(const std::string& name, uint8_t type) {
    std::vector<uint8_t> r(348, 0);
    std::memcpy(r.data() + 4, name.data(), name.size());
    r[40] = type;
    return r;
}

// The 44-byte description with a new block of 80-byte member entries {name, type, nested, value}.
struct MemberEntry {
    std::string name;
    int32_t type;
    std::string nested;
    int32_t value;
};

std::vector<uint8_t> Description(const std::string& name, const std::vector<MemberEntry>& members) {
    std::vector<uint8_t> d(44, 0);
    std::memcpy(d.data(), name.data(), name.size());
    bytes::store_i32(d.data(), 36, static_cast<int32_t>(members.size()));
    HGLOBAL block = GlobalAlloc(GHND, members.size() * 80 + 1);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    for (size_t i = 0; i < members.size(); ++i) {
        uint8_t* e = p + i * 80;
        std::memcpy(e, members[i].name.data(), members[i].name.size());
        bytes::store_i32(e, 36, members[i].type);
        std::memcpy(e + 40, members[i].nested.data(), members[i].nested.size());
        bytes::store_i32(e, 76, members[i].value);
    }
    GlobalUnlock(block);
    bytes::store_u32(d.data(), 40, block);
    return d;
}

class DataStructuresTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    static std::vector<std::vector<uint8_t>> records(int32_t table) {
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        return out;
    }
    static std::string nameOf(int32_t key) {
        for (const auto& r : records(58)) {
            if (bytes::load_i32(r.data(), 0) == key) return bytes::load_trimmed(r.data(), 4, 36);
        }
        return "<none>";
    }
    static std::vector<std::vector<uint8_t>> membersOf(int32_t structure) {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& r : records(59)) {
            if (bytes::load_i32(r.data(), 4) == structure) out.push_back(r);
        }
        return out;
    }
    static int32_t addMember(int32_t structure, int32_t field) {
        std::vector<uint8_t> m(222, 0);
        bytes::store_i32(m.data(), 0, NextRepoKey(59));
        bytes::store_i32(m.data(), 4, structure);
        bytes::store_i32(m.data(), 8, field);
        return addOrgRecord(59, m);
    }
};

TEST_F(DataStructuresTest, FindOrAddDataField_NamesakesOfOtherTypesAreNumbered) {
    auto add = [](const std::string& name, uint8_t type) {
        std::vector<uint8_t> r = DataField(name, type);
        return FindOrAddDataField(r.data());
    };
    const size_t before = records(58).size();
    const int32_t plain = add("Order", 1);
    ASSERT_NE(plain, 0);
    EXPECT_EQ(nameOf(plain), "Order");
    EXPECT_EQ(add("Order", 1), plain);           // the same name and type: found
    const int32_t structure = add("Order", 4);   // one namesake of another type
    EXPECT_NE(structure, plain);
    EXPECT_EQ(nameOf(structure), "Order~1");
    EXPECT_EQ(add("Order", 4), structure);       // found through its numbered name
    const int32_t text = add("Order", 0);        // "Order~1" is taken by another type too
    EXPECT_EQ(nameOf(text), "Order~2");
    std::vector<uint8_t> r = DataField("Order", 4);
    FindOrAddDataField(r.data());
    EXPECT_EQ(bytes::load_trimmed(r.data(), 4, 36), "Order");  // a found field leaves the record's name
    EXPECT_EQ(records(58).size(), before + 3);
}

TEST_F(DataStructuresTest, CreateDataStructure_MembersOnceAndNeverItself) {
    std::vector<uint8_t> d = Description("Customer", {{"Name", 0, "", 40}, {"Address", 4, "Postal", 0}});
    EXPECT_EQ(CreateDataStructure(d.data()), 0);
    int32_t customer = 0, name = 0, postal = 0;
    for (const auto& r : records(58)) {
        const std::string n = bytes::load_trimmed(r.data(), 4, 36);
        const int32_t key = bytes::load_i32(r.data(), 0);
        if (n == "Customer") customer = key;
        if (n == "Name") {
            name = key;
            EXPECT_EQ(bytes::load_i32(r.data(), 113), 40);
        }
        if (n == "Postal") {
            postal = key;
            EXPECT_EQ(r[40], 4);
        }
    }
    ASSERT_NE(customer, 0);
    const auto members = membersOf(customer);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(bytes::load_i32(members[0].data(), 8), name);
    EXPECT_EQ(bytes::load_i32(members[0].data(), 12), 0);
    EXPECT_EQ(bytes::load_text(members[0].data(), 17, 36), "Name");
    EXPECT_EQ(bytes::load_i32(members[1].data(), 8), postal);
    EXPECT_EQ(bytes::load_i32(members[1].data(), 12), 1);

    // A structure that has members keeps them.
    std::vector<uint8_t> again = Description("Customer", {{"Phone", 0, "", 0}});
    EXPECT_EQ(CreateDataStructure(again.data()), 0);
    EXPECT_EQ(membersOf(customer).size(), 2u);

    // Postal already holds Invoice, so Invoice's member of type Postal would make it contain itself.
    std::vector<uint8_t> invoiceField = DataField("Invoice", 4);
    const int32_t invoice = FindOrAddDataField(invoiceField.data());
    ASSERT_EQ(addMember(postal, invoice), 0);
    std::vector<uint8_t> cyclic = Description("Invoice", {{"Where", 4, "Postal", 0}});
    EXPECT_EQ(CreateDataStructure(cyclic.data()), 0);
    EXPECT_TRUE(membersOf(invoice).empty());

    std::vector<uint8_t> none = Description("Empty", {});
    GlobalFree(bytes::load_u32(none.data(), 40));
    EXPECT_EQ(CreateDataStructure(none.data()), 0);
}

TEST_F(DataStructuresTest, IsStructureContainedIn_EndsOnCyclicRecords) {
    // 1 holds 2, 2 holds 3, 3 holds 1: imported data can be cyclic.
    ASSERT_EQ(addMember(1, 2), 0);
    ASSERT_EQ(addMember(2, 3), 0);
    ASSERT_EQ(addMember(3, 1), 0);
    ASSERT_EQ(addMember(5, 5), 0);  // a structure named as its own member
    EXPECT_EQ(IsStructureContainedIn(2, 1), 1);
    EXPECT_EQ(IsStructureContainedIn(3, 1), 1);  // through 2
    EXPECT_EQ(IsStructureContainedIn(2, 4), 0);  // the walk goes round the cycle and ends
    EXPECT_EQ(IsStructureContainedIn(5, 1), 0);
    EXPECT_EQ(IsStructureContainedIn(9, 1), 0);
}

}  // namespace
