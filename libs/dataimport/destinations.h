// The fixed description of the twenty import destinations: which repository table each fills, with
// which scope, and every column it describes (name, kind, flags, default, list or reference).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Kinds of destination field.
enum DestinationKind : int32_t {
    kDestText = 0,
    kDestInteger = 1,
    kDestDecimal = 2,
    kDestTwoValueList = 3,
    kDestReference = 4,
    kDestHostUnitByte = 5,
    kDestHostValueB = 6,
    kDestHostValueA = 7,
    kDestDuration = 8,
    kDestDecisionType = 9,
    kDestListOf11 = 10,
    kDestListOf8 = 11,
};

enum DestinationFlag : uint8_t {
    kMustMap = 1,
    kUnique = 2,
    kNotBlank = 4,
    kKindColumn = 8,
};

// Roles of the "Choices" fields.
enum ChoiceRole : int32_t { kNoRole = -1, kRoleDecisionName = 0, kRoleType = 2, kRolePercent = 3, kRoleChoiceName = 4 };

struct DestinationField {
    int32_t table = 0;
    int32_t column = 0;
    // "*" for the record key; empty for a column only written with its default.
    const char* name = "";
    int32_t kind = kDestText;
    uint8_t flags = 0;
    // Highest value of number kinds (-1 none), first entry of list kinds, referenced table.
    int32_t parameter = -1;
    // The default: a text (text, decimal and duration kinds) or a number stored as raw bytes.
    const char* defaultText = "";
    int32_t defaultNumber = 0;
    bool blankFill = true;
    int32_t refKeyColumn = 0;
    int32_t refNameColumn = 1;
    int32_t refKindColumn = -1;
    int32_t refKindCode = 0;
    int32_t role = kNoRole;

    bool offered() const { return name[0] != '\0' && name[0] != '*'; }
    bool isKey() const { return name[0] == '*'; }
};

struct DestinationTable {
    const char* name;
    int32_t table;
    int32_t described;
    int32_t firstEntry;
    int32_t recordColumns;
    // Scope: the kind column and its value, a second column and its value (-1: none).
    int32_t kindColumn;
    int32_t kindValue;
    int32_t secondColumn;
    int32_t secondValue;
};

constexpr int32_t kDestinationCount = 20;
constexpr int32_t kDestinationFieldCount = 205;
constexpr int32_t kChoiceTextCount = 68;
constexpr int32_t kVariablesDestination = 13;
constexpr int32_t kChoicesDestination = 10;
constexpr int32_t kResourcesDestination = 7;
constexpr int32_t kPhisDestination = 8;

const DestinationTable& Destination(int32_t number);
const DestinationField& DestinationFieldAt(int32_t entry);
// The destination's described fields in column order.
std::vector<const DestinationField*> DescribedFields(int32_t destination);
// The fields offered for mapping, in the order the pick list shows them.
std::vector<const DestinationField*> OfferedFields(int32_t destination);
// Entry `i` of the list texts ("" outside the table).
const char* ChoiceText(int32_t i);
// The type number a destination kind is compared with the source type by.
int32_t DestinationTypeNumber(int32_t kind);
