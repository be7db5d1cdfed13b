// The tokens of a formula body (the text after '='), kept with their spelling so that a formula can
// be written back with only its cell references changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FormulaReference {
    bool hasSheet = false;
    std::string sheet;       // unquoted name
    bool quoted = false;     // the sheet name was written in apostrophes
    int32_t column = 0;
    bool columnFixed = false;
    int32_t row = 0;
    bool rowFixed = false;
};

enum class FormulaTokenKind { Space, Number, Reference, Function, Operator, Open, Close, Comma, Colon, Text, Error, Other };

struct FormulaToken {
    FormulaTokenKind kind = FormulaTokenKind::Other;
    std::string spelling;
    double number = 0;
    FormulaReference reference;
};

std::vector<FormulaToken> TokeniseFormula(const std::string& body);
// The tokens spelled again; references from their fields, everything else as it was written.
std::string SpellFormula(const std::vector<FormulaToken>& tokens);
std::string SpellReference(const FormulaReference& reference);
// "A" for 1, "AA" for 27; "" outside 1..16384.
std::string ColumnLetters(int32_t column);
