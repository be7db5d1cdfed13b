#include "platform/formgrid/workbook.h"

#include "platform/win32/locale.h"
#include "workbook_formula.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

namespace {

std::string LowerText(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

char UserDecimalSeparator() {
    char buffer[8] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) > 0) {
        for (char c : buffer) {
            if (c != ' ' && c != '\0') return c;
        }
    }
    return '.';
}

}  // namespace

bool ReadWorkbookEntryNumber(const std::string& entry, double* value) {
    if (entry.empty()) return false;
    const char userPoint = UserDecimalSeparator();
    std::string plain;
    size_t i = 0;
    if (entry[i] == '-' || entry[i] == '+') plain += entry[i++];
    bool digits = false;
    bool point = false;
    for (; i < entry.size(); ++i) {
        char c = entry[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            plain += c;
            digits = true;
        } else if ((c == '.' || c == userPoint) && !point) {
            plain += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < entry.size() && (entry[i] == 'e' || entry[i] == 'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < entry.size() && (entry[j] == '-' || entry[j] == '+')) exponent += entry[j++];
        size_t expDigits = j;
        while (j < entry.size() && std::isdigit(static_cast<unsigned char>(entry[j]))) exponent += entry[j++];
        if (j == expDigits) return false;
        plain += exponent;
        i = j;
    }
    if (i != entry.size()) return false;
    double parsed = std::strtod(plain.c_str(), nullptr);
    if (!std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

// The errors a formula computes, spelled as a cell shows them and the file stores them.
enum class FormulaError : int8_t { None, Value, DivideByZero, Reference, Name, Number };

const char* FormulaErrorText(FormulaError error) {
    switch (error) {
    case FormulaError::None: return "";
    case FormulaError::Value: return "#VALUE!";
    case FormulaError::DivideByZero: return "#DIV/0!";
    case FormulaError::Reference: return "#REF!";
    case FormulaError::Name: return "#NAME?";
    case FormulaError::Number: return "#NUM!";
    }
    return "#VALUE!";
}

// An error token as written ("#REF!"); one not known is taken for #VALUE!.
FormulaError FormulaErrorOf(const std::string& spelling) {
    for (FormulaError e : {FormulaError::DivideByZero, FormulaError::Reference, FormulaError::Name, FormulaError::Number}) {
        if (spelling == FormulaErrorText(e)) return e;
    }
    return FormulaError::Value;
}

// The first of two operands' errors.
FormulaError EitherFormulaError(FormulaError a, FormulaError b) { return a != FormulaError::None ? a : b; }

// A computed value: a number, or an error.
struct FormulaValue {
    double number = 0;
    FormulaError error = FormulaError::None;
};

std::string WorkbookNumberText(double value) {
    if (!std::isfinite(value)) return "#NUM!";
    if (value == 0) return "0";
    // A whole number under 10^15 is written by %.15g as its digits alone: made without the
    // formatter, which a sheet of many whole numbers otherwise spends much of its read in.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) return std::to_string(static_cast<int64_t>(value));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    double magnitude = std::fabs(value);
    if (text.find('e') != std::string::npos && magnitude >= 1e-9 && magnitude < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.12f", value);
        text = buffer;
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

// Computes formulas on demand, remembering values until the workbook changes.
class WorkbookEvaluator {
public:
    explicit WorkbookEvaluator(const Workbook& book) : book_(book) {}

    FormulaValue cellValue(int32_t sheetIndex, int32_t row, int32_t column) {
        if (generation_ != book_.generation_) {
            memo_.clear();
            generation_ = book_.generation_;
        }
        const auto& sheet = book_.sheets_[static_cast<size_t>(sheetIndex)];
        auto rowIt = sheet.rows.find(row);
        if (rowIt == sheet.rows.end()) return {};
        auto cellIt = rowIt->second.find(column);
        if (cellIt == rowIt->second.end()) return {};
        const WorkbookCell& cell = cellIt->second;
        if (cell.entry.empty() || cell.entry[0] != '=') return FormulaValue{cell.isNumber ? cell.number : 0, FormulaError::None};
        auto key = std::make_tuple(sheetIndex, row, column);
        auto known = memo_.find(key);
        if (known != memo_.end()) return known->second;
        if (!busy_.insert(key).second) return FormulaValue{0, FormulaError::Value};  // a circle of references
        tokens_.push_back(TokeniseFormula(cell.entry.substr(1)));
        sheetStack_.push_back(sheetIndex);
        size_t saved = at_;
        at_ = 0;
        FormulaValue result = expression();
        skipSpaces();
        if (at_ != tokens_.back().size()) result.error = EitherFormulaError(result.error, FormulaError::Value);
        at_ = saved;
        tokens_.pop_back();
        sheetStack_.pop_back();
        busy_.erase(key);
        memo_[key] = result;
        return result;
    }

private:
    const std::vector<FormulaToken>& tokens() const { return tokens_.back(); }
    void skipSpaces() {
        while (at_ < tokens().size() && tokens()[at_].kind == FormulaTokenKind::Space) ++at_;
    }
    const FormulaToken* peek() {
        skipSpaces();
        return at_ < tokens().size() ? &tokens()[at_] : nullptr;
    }
    bool takeOperator(char op) {
        const FormulaToken* token = peek();
        if (token && token->kind == FormulaTokenKind::Operator && token->spelling[0] == op) {
            ++at_;
            return true;
        }
        return false;
    }

    FormulaValue expression() {
        FormulaValue left = term();
        for (;;) {
            if (takeOperator('+')) {
                FormulaValue right = term();
                left = FormulaValue{left.number + right.number, EitherFormulaError(left.error, right.error)};
            } else if (takeOperator('-')) {
                FormulaValue right = term();
                left = FormulaValue{left.number - right.number, EitherFormulaError(left.error, right.error)};
            } else {
                return left;
            }
        }
    }
    FormulaValue term() {
        FormulaValue left = unary();
        for (;;) {
            if (takeOperator('*')) {
                FormulaValue right = unary();
                left = FormulaValue{left.number * right.number, EitherFormulaError(left.error, right.error)};
            } else if (takeOperator('/')) {
                FormulaValue right = unary();
                FormulaError error = EitherFormulaError(left.error, right.error);
                if (error == FormulaError::None && right.number == 0) error = FormulaError::DivideByZero;
                left = FormulaValue{error != FormulaError::None ? 0 : left.number / right.number, error};
            } else {
                return left;
            }
        }
    }
    FormulaValue unary() {
        if (takeOperator('-')) {
            FormulaValue inner = unary();
            return FormulaValue{-inner.number, inner.error};
        }
        if (takeOperator('+')) return unary();
        return primary();
    }
    int32_t sheetOf(const FormulaReference& ref) {
        if (!ref.hasSheet) return sheetStack_.back();
        std::string wanted = LowerText(ref.sheet);
        for (size_t s = 0; s < book_.sheets_.size(); ++s) {
            if (LowerText(book_.sheets_[s].name) == wanted) return static_cast<int32_t>(s);
        }
        return -1;
    }
    // A reference or a range, its numbers gathered into `numbers` (texts and empty cells left out).
    bool reference(std::vector<double>* numbers, FormulaValue* single, FormulaError* error) {
        const FormulaToken* token = peek();
        if (!token || token->kind != FormulaTokenKind::Reference) return false;
        FormulaReference first = token->reference;
        ++at_;
        FormulaReference last = first;
        bool range = false;
        const FormulaToken* next = peek();
        if (next && next->kind == FormulaTokenKind::Colon) {
            ++at_;
            const FormulaToken* second = peek();
            if (!second || second->kind != FormulaTokenKind::Reference) {
                *error = EitherFormulaError(*error, FormulaError::Value);
                return true;
            }
            last = second->reference;
            ++at_;
            range = true;
        }
        int32_t sheetIndex = sheetOf(first);
        if (sheetIndex < 0) {
            *error = EitherFormulaError(*error, FormulaError::Reference);
            return true;
        }
        if (!range) {
            *single = cellValue(sheetIndex, first.row, first.column);
            if (numbers) {
                const auto& sheet = book_.sheets_[static_cast<size_t>(sheetIndex)];
                auto rowIt = sheet.rows.find(first.row);
                if (rowIt != sheet.rows.end()) {
                    auto cellIt = rowIt->second.find(first.column);
                    if (cellIt != rowIt->second.end() && (cellIt->second.isNumber || (!cellIt->second.entry.empty() &&
                                                                                     cellIt->second.entry[0] == '='))) {
                        numbers->push_back(single->number);
                    }
                }
            }
            *error = EitherFormulaError(*error, single->error);
            return true;
        }
        int32_t row1 = std::min(first.row, last.row), row2 = std::max(first.row, last.row);
        int32_t col1 = std::min(first.column, last.column), col2 = std::max(first.column, last.column);
        const auto& sheet = book_.sheets_[static_cast<size_t>(sheetIndex)];
        for (auto rowIt = sheet.rows.lower_bound(row1); rowIt != sheet.rows.end() && rowIt->first <= row2; ++rowIt) {
            for (auto cellIt = rowIt->second.lower_bound(col1); cellIt != rowIt->second.end() && cellIt->first <= col2;
                 ++cellIt) {
                const WorkbookCell& cell = cellIt->second;
                bool formula = !cell.entry.empty() && cell.entry[0] == '=';
                if (!cell.isNumber && !formula) continue;
                FormulaValue v = cellValue(sheetIndex, rowIt->first, cellIt->first);
                *error = EitherFormulaError(*error, v.error);
                if (numbers) numbers->push_back(v.number);
            }
        }
        if (!numbers) *error = EitherFormulaError(*error, FormulaError::Value);  // a range outside a function
        return true;
    }
    FormulaValue function(const std::string& rawName) {
        std::string name = LowerText(rawName);
        ++at_;  // the name
        if (!peek() || peek()->kind != FormulaTokenKind::Open) return FormulaValue{0, FormulaError::Name};
        ++at_;
        std::vector<double> numbers;
        FormulaError error = FormulaError::None;
        const FormulaToken* token = peek();
        if (token && token->kind == FormulaTokenKind::Close) {
            ++at_;
        } else {
            for (;;) {
                FormulaValue single;
                size_t before = at_;
                size_t gathered = numbers.size();
                FormulaError referenceError = FormulaError::None;
                if (reference(&numbers, &single, &referenceError)) {
                    const FormulaToken* after = peek();
                    if (after && after->kind != FormulaTokenKind::Comma && after->kind != FormulaTokenKind::Close) {
                        // The reference starts an expression: compute it whole.
                        at_ = before;
                        numbers.resize(gathered);
                        FormulaValue v = expression();
                        error = EitherFormulaError(error, v.error);
                        numbers.push_back(v.number);
                    } else {
                        error = EitherFormulaError(error, referenceError);
                    }
                } else {
                    FormulaValue v = expression();
                    error = EitherFormulaError(error, v.error);
                    numbers.push_back(v.number);
                }
                const FormulaToken* separator = peek();
                if (separator && separator->kind == FormulaTokenKind::Comma) {
                    ++at_;
                    continue;
                }
                if (separator && separator->kind == FormulaTokenKind::Close) {
                    ++at_;
                    break;
                }
                return FormulaValue{0, FormulaError::Value};
            }
        }
        if (error != FormulaError::None) return FormulaValue{0, error};
        double sum = 0;
        for (double n : numbers) sum += n;
        if (name == "sum") return FormulaValue{sum, FormulaError::None};
        if (name == "average") {
            if (numbers.empty()) return FormulaValue{0, FormulaError::DivideByZero};
            return FormulaValue{sum / static_cast<double>(numbers.size()), FormulaError::None};
        }
        if (name == "count") return FormulaValue{static_cast<double>(numbers.size()), FormulaError::None};
        if (name == "min" || name == "max") {
            if (numbers.empty()) return FormulaValue{0, FormulaError::None};
            auto pick = name == "min" ? std::min_element(numbers.begin(), numbers.end())
                                      : std::max_element(numbers.begin(), numbers.end());
            return FormulaValue{*pick, FormulaError::None};
        }
        if (name == "log10") {
            if (numbers.size() != 1) return FormulaValue{0, FormulaError::Value};
            if (numbers[0] <= 0) return FormulaValue{0, FormulaError::Number};
            return FormulaValue{std::log10(numbers[0]), FormulaError::None};
        }
        return FormulaValue{0, FormulaError::Name};
    }
    FormulaValue primary() {
        const FormulaToken* token = peek();
        if (!token) return FormulaValue{0, FormulaError::Value};
        switch (token->kind) {
        case FormulaTokenKind::Number:
            ++at_;
            return FormulaValue{token->number, FormulaError::None};
        case FormulaTokenKind::Reference: {
            FormulaValue single;
            FormulaError error = FormulaError::None;
            reference(nullptr, &single, &error);
            return FormulaValue{single.number, error};
        }
        case FormulaTokenKind::Function:
            return function(token->spelling);
        case FormulaTokenKind::Open: {
            ++at_;
            FormulaValue inner = expression();
            const FormulaToken* close = peek();
            if (!close || close->kind != FormulaTokenKind::Close) return FormulaValue{0, FormulaError::Value};
            ++at_;
            return inner;
        }
        case FormulaTokenKind::Error:
            ++at_;
            return FormulaValue{0, FormulaErrorOf(token->spelling)};
        default:
            ++at_;
            return FormulaValue{0, FormulaError::Value};
        }
    }

    const Workbook& book_;
    uint64_t generation_ = ~uint64_t{0};
    std::map<std::tuple<int32_t, int32_t, int32_t>, FormulaValue> memo_;
    std::set<std::tuple<int32_t, int32_t, int32_t>> busy_;
    std::vector<std::vector<FormulaToken>> tokens_;
    std::vector<int32_t> sheetStack_;
    size_t at_ = 0;
};

Workbook::Workbook() { clear(); }
namespace {
Workbook::Sheet NamedSheet(std::string name) {
    Workbook::Sheet sheet;
    sheet.name = std::move(name);
    return sheet;
}
}  // namespace

Workbook::~Workbook() = default;

Workbook::Workbook(Workbook&& other) noexcept
    : sheets_(std::move(other.sheets_)), current_(other.current_), generation_(other.generation_ + 1) {
    other.clear();
}

void Workbook::clear() {
    sheets_.assign(1, NamedSheet("Sheet1"));
    current_ = 1;
    changed();
}

int32_t Workbook::sheetCount() const { return static_cast<int32_t>(sheets_.size()); }

void Workbook::setSheetCount(int32_t count) {
    count = std::max<int32_t>(1, std::min<int32_t>(count, 255));
    while (static_cast<int32_t>(sheets_.size()) < count) {
        sheets_.push_back(NamedSheet("Sheet" + std::to_string(sheets_.size() + 1)));
    }
    sheets_.resize(static_cast<size_t>(count));
    if (current_ > count) current_ = count;
    changed();
}

bool Workbook::setCurrentSheet(int32_t sheet) {
    if (sheet < 1 || sheet > sheetCount()) return false;
    current_ = sheet;
    return true;
}

std::string Workbook::sheetName(int32_t sheet) const {
    if (sheet < 1 || sheet > sheetCount()) return {};
    return sheets_[static_cast<size_t>(sheet - 1)].name;
}

bool Workbook::setSheetName(int32_t sheet, const std::string& name) {
    if (sheet < 1 || sheet > sheetCount()) return false;
    sheets_[static_cast<size_t>(sheet - 1)].name = name;
    changed();
    return true;
}

const WorkbookCell* Workbook::find(int32_t row, int32_t column) const {
    const Sheet& s = sheet();
    auto rowIt = s.rows.find(row);
    if (rowIt == s.rows.end()) return nullptr;
    auto cellIt = rowIt->second.find(column);
    return cellIt == rowIt->second.end() ? nullptr : &cellIt->second;
}

static bool InSheet(int32_t row, int32_t column) {
    return row >= 1 && row <= kWorkbookMaxRow && column >= 1 && column <= kWorkbookMaxColumn;
}

bool Workbook::setEntry(int32_t row, int32_t column, const std::string& entry) {
    if (!InSheet(row, column)) return false;
    Sheet& s = sheet();
    changed();
    if (entry.empty()) {
        auto rowIt = s.rows.find(row);
        if (rowIt == s.rows.end()) return true;
        auto cellIt = rowIt->second.find(column);
        if (cellIt == rowIt->second.end()) return true;
        if (cellIt->second.format.empty()) {
            rowIt->second.erase(cellIt);
            if (rowIt->second.empty()) s.rows.erase(rowIt);
        } else {
            cellIt->second.entry.clear();
            cellIt->second.isNumber = false;
            cellIt->second.number = 0;
        }
        return true;
    }
    WorkbookCell& cell = s.rows[row][column];
    cell.entry = entry;
    cell.number = 0;
    cell.isNumber = entry[0] != '=' && ReadWorkbookEntryNumber(entry, &cell.number);
    return true;
}

double Workbook::value(const WorkbookCell& cell, int32_t sheetIndex, int32_t row, int32_t column) const {
    if (cell.entry.empty() || cell.entry[0] != '=') return cell.isNumber ? cell.number : 0;
    if (!evaluator_) evaluator_ = std::make_unique<WorkbookEvaluator>(*this);
    FormulaValue v = evaluator_->cellValue(sheetIndex, row, column);
    return v.error != FormulaError::None ? std::nan("") : v.number;
}

std::string Workbook::errorAt(int32_t sheetIndex, int32_t row, int32_t column) const {
    if (!evaluator_) evaluator_ = std::make_unique<WorkbookEvaluator>(*this);
    return FormulaErrorText(evaluator_->cellValue(sheetIndex, row, column).error);
}

std::string Workbook::error(int32_t row, int32_t column) const {
    const WorkbookCell* cell = find(row, column);
    if (!cell || cell->entry.empty() || cell->entry[0] != '=') return {};
    return errorAt(current_ - 1, row, column);
}

std::string Workbook::text(int32_t row, int32_t column) const {
    const WorkbookCell* cell = find(row, column);
    if (!cell) return {};
    if (cell->entry.empty() || cell->entry[0] != '=') return cell->entry;
    double v = value(*cell, current_ - 1, row, column);
    return std::isnan(v) ? error(row, column) : WorkbookNumberText(v);
}

std::string Workbook::entry(int32_t row, int32_t column) const {
    const WorkbookCell* cell = find(row, column);
    return cell ? cell->entry : std::string();
}

double Workbook::number(int32_t row, int32_t column) const {
    const WorkbookCell* cell = find(row, column);
    if (!cell) return 0;
    double v = value(*cell, current_ - 1, row, column);
    return std::isnan(v) ? 0 : v;
}

bool Workbook::isEmpty(int32_t row, int32_t column) const {
    const WorkbookCell* cell = find(row, column);
    return !cell || cell->entry.empty();
}

bool Workbook::setFormat(int32_t row, int32_t column, const std::string& format) {
    if (!InSheet(row, column)) return false;
    sheet().rows[row][column].format = format;
    changed();
    return true;
}

std::string Workbook::format(int32_t row, int32_t column) const {
    const WorkbookCell* cell = find(row, column);
    return cell ? cell->format : std::string();
}

int32_t Workbook::lastRow() const {
    const Sheet& s = sheet();
    for (auto it = s.rows.rbegin(); it != s.rows.rend(); ++it) {
        for (const auto& cell : it->second) {
            if (!cell.second.entry.empty()) return it->first;
        }
    }
    return 0;
}

int32_t Workbook::lastColumn() const {
    int32_t last = 0;
    for (const auto& row : sheet().rows) {
        for (auto it = row.second.rbegin(); it != row.second.rend(); ++it) {
            if (!it->second.entry.empty()) {
                last = std::max(last, it->first);
                break;
            }
        }
    }
    return last;
}

void Workbook::recalculate() const {
    for (size_t s = 0; s < sheets_.size(); ++s) {
        for (const auto& row : sheets_[s].rows) {
            for (const auto& cell : row.second) {
                if (cell.second.entry.empty() || cell.second.entry[0] != '=') continue;
                double v = value(cell.second, static_cast<int32_t>(s), row.first, cell.first);
                const_cast<WorkbookCell&>(cell.second).number = v;
            }
        }
    }
}

// Makes the formulas of every sheet follow cells of sheet `sheetIndex`, columns column1..column2,
// that moved: delta > 0 inserted delta rows before firstRow; delta < 0 deleted rows
// firstRow..lastRow (delta = -(count)).
void Workbook::adjustReferences(int32_t sheetIndex, int32_t firstRow, int32_t lastRowDeleted, int32_t column1,
                                int32_t column2, int32_t delta) {
    const std::string movedName = LowerText(sheets_[static_cast<size_t>(sheetIndex)].name);
    for (size_t s = 0; s < sheets_.size(); ++s) {
        for (auto& row : sheets_[s].rows) {
            for (auto& cellPair : row.second) {
                WorkbookCell& cell = cellPair.second;
                if (cell.entry.size() < 2 || cell.entry[0] != '=') continue;
                std::vector<FormulaToken> tokens = TokeniseFormula(cell.entry.substr(1));
                bool touched = false;
                for (size_t t = 0; t < tokens.size(); ++t) {
                    FormulaToken& token = tokens[t];
                    if (token.kind != FormulaTokenKind::Reference) continue;
                    const FormulaReference& ref = token.reference;
                    bool sameSheet = ref.hasSheet ? LowerText(ref.sheet) == movedName
                                                  : static_cast<int32_t>(s) == sheetIndex;
                    if (!sameSheet || ref.column < column1 || ref.column > column2) continue;
                    // Where the token stands in a range: the start (followed by ':') or the end.
                    bool rangeStart = t + 1 < tokens.size() && tokens[t + 1].kind == FormulaTokenKind::Colon;
                    bool rangeEnd = t >= 1 && tokens[t - 1].kind == FormulaTokenKind::Colon;
                    int32_t r = ref.row;
                    if (delta > 0) {
                        if (r >= firstRow) {
                            token.reference.row = std::min<int32_t>(r + delta, kWorkbookMaxRow);
                            touched = true;
                        }
                    } else if (r > lastRowDeleted) {
                        token.reference.row = r + delta;
                        touched = true;
                    } else if (r >= firstRow) {
                        touched = true;
                        if (rangeStart) {
                            token.reference.row = firstRow;
                        } else if (rangeEnd && firstRow > 1) {
                            token.reference.row = firstRow - 1;
                        } else {
                            token.kind = FormulaTokenKind::Error;
                            token.spelling = "#REF!";
                        }
                    }
                }
                if (!touched) continue;
                // A range whose end came before its start lost all its rows.
                for (size_t t = 0; t + 2 < tokens.size(); ++t) {
                    if (tokens[t].kind == FormulaTokenKind::Reference && tokens[t + 1].kind == FormulaTokenKind::Colon &&
                        tokens[t + 2].kind == FormulaTokenKind::Reference &&
                        tokens[t + 2].reference.row < tokens[t].reference.row && delta < 0) {
                        tokens[t].kind = FormulaTokenKind::Error;
                        tokens[t].spelling = "#REF!";
                        tokens[t + 1].spelling.clear();
                        tokens[t + 2].kind = FormulaTokenKind::Other;
                        tokens[t + 2].spelling.clear();
                    }
                }
                cell.entry = "=" + SpellFormula(tokens);
            }
        }
    }
}

bool Workbook::insertCells(int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t mode) {
    if (row1 < 1 || row2 < row1 || row2 > kWorkbookMaxRow) return false;
    int32_t count = row2 - row1 + 1;
    Sheet& s = sheet();
    if (mode == workbook_shift::WholeRows) {
        std::map<int32_t, std::map<int32_t, WorkbookCell>> moved;
        for (auto& row : s.rows) {
            int64_t target = row.first >= row1 ? int64_t{row.first} + count : row.first;
            if (target <= kWorkbookMaxRow) moved[static_cast<int32_t>(target)] = std::move(row.second);
        }
        s.rows = std::move(moved);
        adjustReferences(current_ - 1, row1, row2, 1, kWorkbookMaxColumn, count);
    } else if (mode == workbook_shift::Columns) {
        if (column1 < 1 || column2 < column1 || column2 > kWorkbookMaxColumn) return false;
        std::vector<std::pair<int32_t, std::pair<int32_t, WorkbookCell>>> lifted;
        for (auto rowIt = s.rows.lower_bound(row1); rowIt != s.rows.end(); ++rowIt) {
            auto& cells = rowIt->second;
            for (auto it = cells.lower_bound(column1); it != cells.end() && it->first <= column2;) {
                lifted.push_back({rowIt->first, {it->first, std::move(it->second)}});
                it = cells.erase(it);
            }
        }
        for (auto& item : lifted) {
            int64_t target = int64_t{item.first} + count;
            if (target <= kWorkbookMaxRow) s.rows[static_cast<int32_t>(target)][item.second.first] = std::move(item.second.second);
        }
        for (auto it = s.rows.begin(); it != s.rows.end();) it = it->second.empty() ? s.rows.erase(it) : std::next(it);
        adjustReferences(current_ - 1, row1, row2, column1, column2, count);
    } else {
        return false;
    }
    changed();
    return true;
}

bool Workbook::deleteCells(int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t mode) {
    Sheet& s = sheet();
    if (mode == workbook_shift::WholeRows && row1 < 1) {
        s.rows.clear();  // every row
        changed();
        return true;
    }
    if (row1 < 1 || row2 < row1 || row2 > kWorkbookMaxRow) return false;
    int32_t count = row2 - row1 + 1;
    if (mode == workbook_shift::WholeRows) {
        std::map<int32_t, std::map<int32_t, WorkbookCell>> kept;
        for (auto& row : s.rows) {
            if (row.first >= row1 && row.first <= row2) continue;
            kept[row.first > row2 ? row.first - count : row.first] = std::move(row.second);
        }
        s.rows = std::move(kept);
        adjustReferences(current_ - 1, row1, row2, 1, kWorkbookMaxColumn, -count);
    } else if (mode == workbook_shift::Columns) {
        if (column1 < 1 || column2 < column1 || column2 > kWorkbookMaxColumn) return false;
        std::vector<std::pair<int32_t, std::pair<int32_t, WorkbookCell>>> lifted;
        for (auto rowIt = s.rows.lower_bound(row1); rowIt != s.rows.end(); ++rowIt) {
            auto& cells = rowIt->second;
            for (auto it = cells.lower_bound(column1); it != cells.end() && it->first <= column2;) {
                if (rowIt->first > row2) lifted.push_back({rowIt->first, {it->first, std::move(it->second)}});
                it = cells.erase(it);
            }
        }
        for (auto& item : lifted) s.rows[item.first - count][item.second.first] = std::move(item.second.second);
        for (auto it = s.rows.begin(); it != s.rows.end();) it = it->second.empty() ? s.rows.erase(it) : std::next(it);
        adjustReferences(current_ - 1, row1, row2, column1, column2, -count);
    } else {
        return false;
    }
    changed();
    return true;
}

bool Workbook::copyRange(const Workbook& from, int32_t row1, int32_t column1, int32_t row2, int32_t column2,
                         int32_t row, int32_t column) {
    if (!InSheet(row1, column1) || !InSheet(row2, column2) || row2 < row1 || column2 < column1) return false;
    if (!InSheet(row + (row2 - row1), column + (column2 - column1)) || !InSheet(row, column)) return false;
    std::vector<std::tuple<int32_t, int32_t, WorkbookCell>> copied;
    const Sheet& source = from.sheet();
    for (auto rowIt = source.rows.lower_bound(row1); rowIt != source.rows.end() && rowIt->first <= row2; ++rowIt) {
        for (auto it = rowIt->second.lower_bound(column1); it != rowIt->second.end() && it->first <= column2; ++it) {
            copied.emplace_back(rowIt->first - row1 + row, it->first - column1 + column, it->second);
        }
    }
    Sheet& target = sheet();
    for (auto rowIt = target.rows.lower_bound(row); rowIt != target.rows.end() && rowIt->first <= row + (row2 - row1);) {
        for (auto it = rowIt->second.lower_bound(column); it != rowIt->second.end() && it->first <= column + (column2 - column1);) {
            it = rowIt->second.erase(it);
        }
        rowIt = rowIt->second.empty() ? target.rows.erase(rowIt) : std::next(rowIt);
    }
    for (auto& item : copied) target.rows[std::get<0>(item)][std::get<1>(item)] = std::move(std::get<2>(item));
    changed();
    return true;
}
