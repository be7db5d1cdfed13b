#include "workbook_formula.h"

#include "platform/formgrid/workbook.h"

#include <cctype>
#include <cstdlib>

namespace {

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Reads "$AB$12" at `at`; the position after it, or `at` when there is none there.
size_t ReadCellAddress(const std::string& text, size_t at, FormulaReference* out) {
    size_t i = at;
    FormulaReference ref;
    if (i < text.size() && text[i] == '$') { ref.columnFixed = true; ++i; }
    size_t lettersStart = i;
    int64_t column = 0;
    while (i < text.size() && text[i] >= 'A' && text[i] <= 'Z' && i - lettersStart < 3) {
        column = column * 26 + (text[i] - 'A' + 1);
        ++i;
    }
    if (i == lettersStart) return at;
    if (i < text.size() && text[i] == '$') { ref.rowFixed = true; ++i; }
    size_t digitsStart = i;
    int64_t row = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - digitsStart < 8) {
        row = row * 10 + (text[i] - '0');
        ++i;
    }
    if (i == digitsStart) return at;
    // A name that goes on (LOG10, a function's '(') is no reference.
    if (i < text.size() && (IsNameCharacter(text[i]) || text[i] == '(' || text[i] == '!')) return at;
    if (column > kWorkbookMaxColumn || row < 1 || row > kWorkbookMaxRow) return at;
    ref.column = static_cast<int32_t>(column);
    ref.row = static_cast<int32_t>(row);
    *out = ref;
    return i;
}

}  // namespace

std::string ColumnLetters(int32_t column) {
    if (column < 1 || column > kWorkbookMaxColumn) return {};
    std::string letters;
    while (column > 0) {
        int32_t digit = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

std::string WorkbookColumnLetters(int32_t column) { return ColumnLetters(column); }

std::string SpellReference(const FormulaReference& ref) {
    std::string out;
    if (ref.hasSheet) {
        if (ref.quoted) {
            out += '\'';
            for (char c : ref.sheet) {
                out += c;
                if (c == '\'') out += '\'';
            }
            out += '\'';
        } else {
            out += ref.sheet;
        }
        out += '!';
    }
    if (ref.columnFixed) out += '$';
    out += ColumnLetters(ref.column);
    if (ref.rowFixed) out += '$';
    out += std::to_string(ref.row);
    return out;
}

std::vector<FormulaToken> TokeniseFormula(const std::string& text) {
    std::vector<FormulaToken> tokens;
    size_t i = 0;
    while (i < text.size()) {
        FormulaToken token;
        size_t start = i;
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
            token.kind = FormulaTokenKind::Space;
        } else if (c == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            token.kind = FormulaTokenKind::Text;
        } else if (c == '#') {
            ++i;
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '/')) ++i;
            if (i < text.size() && (text[i] == '!' || text[i] == '?')) ++i;
            token.kind = FormulaTokenKind::Error;
        } else if (c == '\'') {
            // A quoted sheet name: 'It''s here'!A1.
            std::string name;
            size_t j = i + 1;
            bool closed = false;
            while (j < text.size()) {
                if (text[j] == '\'') {
                    if (j + 1 < text.size() && text[j + 1] == '\'') { name += '\''; j += 2; continue; }
                    closed = true;
                    ++j;
                    break;
                }
                name += text[j++];
            }
            FormulaReference ref;
            size_t end = closed && j < text.size() && text[j] == '!' ? ReadCellAddress(text, j + 1, &ref) : j + 1;
            if (closed && j < text.size() && text[j] == '!' && end != j + 1) {
                ref.hasSheet = true;
                ref.quoted = true;
                ref.sheet = name;
                token.kind = FormulaTokenKind::Reference;
                token.reference = ref;
                i = end;
            } else {
                token.kind = FormulaTokenKind::Other;
                i = j;
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < text.size() &&
                                                                    std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            const char* begin = text.c_str() + i;
            char* end = nullptr;
            token.number = std::strtod(begin, &end);
            i += static_cast<size_t>(end - begin);
            if (end == begin) ++i;
            token.kind = FormulaTokenKind::Number;
        } else if (c == '$' || std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            FormulaReference ref;
            size_t end = ReadCellAddress(text, i, &ref);
            if (end != i) {
                token.kind = FormulaTokenKind::Reference;
                token.reference = ref;
                i = end;
            } else {
                size_t j = i;
                if (text[j] == '$') ++j;
                while (j < text.size() && IsNameCharacter(text[j])) ++j;
                if (j == i) j = i + 1;
                std::string name = text.substr(i, j - i);
                if (j < text.size() && text[j] == '!' && name.find('$') == std::string::npos) {
                    FormulaReference sheetRef;
                    size_t refEnd = ReadCellAddress(text, j + 1, &sheetRef);
                    if (refEnd != j + 1) {
                        sheetRef.hasSheet = true;
                        sheetRef.sheet = name;
                        token.kind = FormulaTokenKind::Reference;
                        token.reference = sheetRef;
                        i = refEnd;
                        token.spelling = text.substr(start, i - start);
                        tokens.push_back(token);
                        continue;
                    }
                }
                size_t k = j;
                while (k < text.size() && text[k] == ' ') ++k;
                token.kind = k < text.size() && text[k] == '(' ? FormulaTokenKind::Function : FormulaTokenKind::Other;
                i = j;
            }
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '&' || c == '%') {
            token.kind = FormulaTokenKind::Operator;
            ++i;
        } else if (c == '(') {
            token.kind = FormulaTokenKind::Open;
            ++i;
        } else if (c == ')') {
            token.kind = FormulaTokenKind::Close;
            ++i;
        } else if (c == ',' || c == ';') {
            token.kind = FormulaTokenKind::Comma;
            ++i;
        } else if (c == ':') {
            token.kind = FormulaTokenKind::Colon;
            ++i;
        } else {
            token.kind = FormulaTokenKind::Other;
            ++i;
        }
        token.spelling = text.substr(start, i - start);
        tokens.push_back(token);
    }
    return tokens;
}

std::string SpellFormula(const std::vector<FormulaToken>& tokens) {
    std::string out;
    for (const FormulaToken& token : tokens) {
        out += token.kind == FormulaTokenKind::Reference ? SpellReference(token.reference) : token.spelling;
    }
    return out;
}

std::string ShiftFormulaReferences(const std::string& formula, int32_t delta) {
    if (formula.empty() || formula[0] != '=') return formula;
    std::vector<FormulaToken> tokens = TokeniseFormula(formula.substr(1));
    for (FormulaToken& token : tokens) {
        if (token.kind != FormulaTokenKind::Reference || token.reference.rowFixed) continue;
        int64_t row = static_cast<int64_t>(token.reference.row) + delta;
        if (row < 1 || row > kWorkbookMaxRow) {
            token.kind = FormulaTokenKind::Error;
            token.spelling = "#REF!";
        } else {
            token.reference.row = static_cast<int32_t>(row);
        }
    }
    return "=" + SpellFormula(tokens);
}
