/*
 * Builds data field and member records as raw bytes and appends them to the fake repository's
 * tables 58 and 59. A member row ties a structure to a field by their keys, so nesting is a member
 * whose field is itself a structure. PutStructureFixture uses this to make Line shared by Order
 * and Invoice, and Empty a structure without members.
 */
#include "structure_fixture.h"

#include "fake_repository_host.h"

void PutDataField(int32_t key, const std::string& name, uint8_t type, const std::string& smName, uint8_t category,
                  int32_t length) {
    std::vector<uint8_t> record = MakeRecord(348);
    PutInt(record, 0, key);
    PutText(record, 4, name);
    record[40] = type;
    record[121] = category;
    PutInt(record, 122, length);
    PutText(record, 126, name);
    PutText(record, 166, smName);
    Repository().tables[58].push_back(record);
}

void PutMember(int32_t key, int32_t structure, int32_t member, int32_t position, const std::string& name) {
    std::vector<uint8_t> record = MakeRecord(222);
    PutInt(record, 0, key);
    PutInt(record, 4, structure);
    PutInt(record, 8, member);
    PutInt(record, 12, position);
    PutText(record, 17, name);
    PutText(record, 61, name);
    Repository().tables[59].push_back(record);
}

void PutStructureFixture() {
    using namespace fixture;
    PutDataField(kOrder, "Order", 4, "OrderBO");
    PutDataField(kLine, "Line", 4, "LineBO");
    PutDataField(kEmpty, "Empty", 4, "EmptyBO");
    // Category 3 sets this one apart; the dialog tests list no row for it.
    PutDataField(kSystem, "Sys", 4, "SysBO", 3);
    PutDataField(kInvoice, "Invoice", 4, "InvoiceBO");
    PutDataField(kA, "A", 0, "A", 0, 40);
    PutDataField(kQty, "Qty", 1, "Qty");
    PutMember(100, kOrder, kA, 1, "A");
    PutMember(101, kOrder, kLine, 2, "Line");
    PutMember(102, kLine, kQty, 1, "Qty");
    // The second use of Line, which lets tests check that a shared structure is exported once.
    PutMember(103, kInvoice, kLine, 1, "Line");
}
