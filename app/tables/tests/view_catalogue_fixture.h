// A fixture catalogue for the views: the generated view file loaded into an organisation, and
// helpers that write catalogue entries, views, view fields, layouts, criteria sets, formula steps
// and rows of the chart-of-accounts table (7), which the fixture views read as their primary table.
#pragma once

#include "app/testing/organisation_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

class ViewCatalogueFixture : public OrganisationFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a record to a loaded view or organisation table (asserts success).
    static void add(int32_t table, const std::vector<uint8_t>& record);
    // Table 31: a field of a table, or its "HHH" line with the record size.
    static void catalogueField(const char* table, const char* code, int32_t offset, int32_t length, uint8_t kind,
                               const char* codeList = "");
    // Table 33: a view on a primary table and index, with its criteria set and layout numbers, sort keys
    // ({code, descending}) and join entries ({table, source position, join code}).
    struct SortKey {
        const char* code;
        uint8_t descending;
    };
    struct Join {
        const char* table;
        const char* source;
        const char* code;
    };
    // The chart kind 0x7F shows no chart pane; 0 to 2 a Gantt chart.
    static void view(const char* number, const char* name, const char* primary, int32_t index, const char* criteria,
                     const char* layout, std::vector<SortKey> keys = {}, std::vector<Join> joins = {}, uint8_t level = 0,
                     uint8_t chartKind = 0x7F);
    // Table 34: a view field.
    static void viewField(const char* view, const char* code, const char* join, const char* catalogueCode, uint8_t kind,
                          int32_t length, const char* name);
    // Table 35 and 36: a layout of a view and its columns in order.
    static void layout(const char* number, const char* view, const char* name, const std::vector<std::string>& columns);
    // Table 38: a set's header and its items.
    struct Item {
        const char* field;
        uint8_t op;
        std::vector<uint8_t> first;
        std::vector<uint8_t> second;
        uint8_t connector;
        uint8_t firstKind = 2;
    };
    static void criteriaSet(const char* view, const char* set, int32_t style, const std::vector<Item>& items);

    // The fixture's primary rows: key, number text, name, float, whole number, code byte.
    static void account(int32_t key, const char* name, float amount, int32_t whole, uint8_t code = 0);
    // The standard view "010" over table 7 with fields 001 name (text 36), 002 amount (kind 2),
    // 003 whole (kind 1), 004 code (kind 99, list "001"), 005 key (kind 1); layout "010" shows
    // 005, 001, 002, 003.
    static void standardView(const char* criteria = "", std::vector<SortKey> keys = {}, uint8_t level = 0,
                             uint8_t chartKind = 0x7F);

    static std::vector<uint8_t> F32(float v);
    static std::vector<uint8_t> I32(int32_t v);
};
