#include "app/tables/tests/view_catalogue_fixture.h"

#include "app/documents/view_tables.h"
#include "app/store/repository.h"
#include "platform/testing/beside_program.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

void ViewCatalogueFixture::SetUp() {
    OrganisationFixture::SetUp();
    createOrganisation();
    // A copy in the organisation's folder: what a test writes back never reaches the generated file
    // that every test starts from.
    const std::string copy = orgFile("viewfils.dat");
    ASSERT_TRUE(CopyFileA(BesideTestProgram("viewfils.dat").c_str(), copy.c_str(), FALSE));
    SetViewFilePath(copy);
    ASSERT_EQ(LoadViewTables(), 0);
    ASSERT_EQ(RunRepoRequest(repo_op::LoadTable, 7, 0, 0, nullptr).status, 0);
}

void ViewCatalogueFixture::TearDown() {
    CloseViewTables();
    OrganisationFixture::TearDown();
}

void ViewCatalogueFixture::add(int32_t table, const std::vector<uint8_t>& record) {
    ASSERT_EQ(RunRepoRequest(repo_op::Add, table, 1, 0, record.data()).status, 0) << "table " << table;
}

void ViewCatalogueFixture::catalogueField(const char* table, const char* code, int32_t offset, int32_t length,
                                          uint8_t kind, const char* codeList) {
    std::vector<uint8_t> r(52, 0);
    bytes::store_text(r.data(), 0, 4, table);
    bytes::store_text(r.data(), 4, 4, code);
    bytes::store_i32(r.data(), 8, offset);
    bytes::store_i32(r.data(), 12, length);
    r[16] = kind;
    bytes::store_text(r.data(), 17, 4, codeList);
    add(31, r);
}

void ViewCatalogueFixture::view(const char* number, const char* name, const char* primary, int32_t index,
                                const char* criteria, const char* layoutNumber, std::vector<SortKey> keys,
                                std::vector<Join> joins, uint8_t level, uint8_t chartKind) {
    std::vector<uint8_t> r(261, 0);
    bytes::store_text(r.data(), 0, 4, number);
    bytes::store_text(r.data(), 4, 36, name);
    r[40] = level;
    bytes::store_text(r.data(), 41, 4, primary);
    bytes::store_i32(r.data(), 45, index);
    bytes::store_text(r.data(), 49, 4, criteria);
    for (size_t i = 0; i < keys.size() && i < 3; ++i) {
        bytes::store_text(r.data(), 53 + i * 5, 4, keys[i].code);
        r[53 + i * 5 + 4] = keys[i].descending;
    }
    bytes::store_text(r.data(), 68, 4, layoutNumber);
    r[72] = static_cast<uint8_t>(0x80 | chartKind);  // listed in the view menus
    for (size_t i = 0; i < joins.size(); ++i) {
        bytes::store_text(r.data(), 73 + i * 11, 4, joins[i].table);
        std::memcpy(r.data() + 73 + i * 11 + 4, joins[i].source, 3);
        bytes::store_text(r.data(), 73 + i * 11 + 7, 4, joins[i].code);
    }
    add(33, r);
}

void ViewCatalogueFixture::viewField(const char* viewNumber, const char* code, const char* join,
                                     const char* catalogueCode, uint8_t kind, int32_t length, const char* name) {
    std::vector<uint8_t> r(51, 0);
    bytes::store_text(r.data(), 0, 4, viewNumber);
    bytes::store_text(r.data(), 4, 4, code);
    std::memcpy(r.data() + 8, join, std::min<size_t>(3, std::strlen(join)));
    bytes::store_text(r.data(), 11, 4, catalogueCode);
    r[15] = kind;
    bytes::store_i32(r.data(), 16, length);
    bytes::store_text(r.data(), 20, 31, name);
    add(34, r);
}

void ViewCatalogueFixture::layout(const char* number, const char* viewNumber, const char* name,
                                  const std::vector<std::string>& columns) {
    std::vector<uint8_t> r(61, 0);
    bytes::store_text(r.data(), 0, 4, number);
    bytes::store_text(r.data(), 4, 4, viewNumber);
    bytes::store_padded(r.data(), 8, 36, name);
    add(35, r);
    for (size_t i = 0; i < columns.size(); ++i) {
        std::vector<uint8_t> c(69, 0);
        bytes::store_text(c.data(), 0, 4, number);
        char position[8];
        std::snprintf(position, sizeof position, "%02d", static_cast<int>(i + 1));
        std::memcpy(c.data() + 4, position, 3);
        bytes::store_text(c.data(), 7, 38, columns[i]);  // title: the code
        bytes::store_text(c.data(), 45, 4, columns[i]);
        add(36, c);
    }
}

void ViewCatalogueFixture::criteriaSet(const char* viewNumber, const char* set, int32_t style, const std::vector<Item>& items) {
    std::vector<uint8_t> h(94, 0);
    bytes::store_text(h.data(), 0, 4, viewNumber);
    bytes::store_text(h.data(), 4, 4, set);
    bytes::store_text(h.data(), 8, 4, "HHH");
    bytes::store_text(h.data(), 12, 36, std::string("Set ") + set);
    bytes::store_i32(h.data(), 48, static_cast<int32_t>(items.size()));
    bytes::store_i32(h.data(), 52, style);
    add(38, h);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        std::vector<uint8_t> r(94, 0);
        bytes::store_text(r.data(), 0, 4, viewNumber);
        bytes::store_text(r.data(), 4, 4, set);
        char number[8];
        std::snprintf(number, sizeof number, "%03d", static_cast<int>(i));
        bytes::store_text(r.data(), 8, 4, number);
        bytes::store_text(r.data(), 12, 4, it.field);
        r[16] = it.op;
        r[17] = it.firstKind;
        std::memcpy(r.data() + 18, it.first.data(), std::min<size_t>(36, it.first.size()));
        r[54] = 2;
        std::memcpy(r.data() + 55, it.second.data(), std::min<size_t>(36, it.second.size()));
        r[91] = it.connector;
        add(38, r);
    }
}

void ViewCatalogueFixture::account(int32_t key, const char* name, float amount, int32_t whole, uint8_t code) {
    std::vector<uint8_t> r(79, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_padded(r.data(), 20, 36, name);
    bytes::store_f32(r.data(), 60, amount);
    bytes::store_i32(r.data(), 64, whole);
    r[68] = code;
    add(7, r);
}

void ViewCatalogueFixture::standardView(const char* criteria, std::vector<SortKey> keys, uint8_t level, uint8_t chartKind) {
    catalogueField("007", "HHH", 79, 0, 0);
    catalogueField("007", "000", 0, 4, 1);
    catalogueField("007", "002", 20, 36, 0);
    catalogueField("007", "003", 60, 4, 2);
    catalogueField("007", "004", 64, 4, 1);
    catalogueField("007", "005", 68, 1, 99, "001");
    view("010", "Accounts", "007", 0, criteria, "010", std::move(keys), {}, level, chartKind);
    viewField("010", "001", "000", "002", 0, 36, "Name");
    viewField("010", "002", "000", "003", 2, 4, "Amount");
    viewField("010", "003", "000", "004", 1, 4, "Whole");
    viewField("010", "004", "000", "005", 99, 1, "Code");
    viewField("010", "005", "000", "000", 1, 4, "Key");
    layout("010", "010", "Accounts Layout", {"005", "001", "002", "003"});
}

std::vector<uint8_t> ViewCatalogueFixture::F32(float v) {
    std::vector<uint8_t> b(4);
    bytes::store_f32(b.data(), 0, v);
    return b;
}

std::vector<uint8_t> ViewCatalogueFixture::I32(int32_t v) {
    std::vector<uint8_t> b(4);
    bytes::store_i32(b.data(), 0, v);
    return b;
}
