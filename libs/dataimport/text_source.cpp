// Reading a delimited text file row by row for the import.
#include "libs/dataimport/text_source.h"

#include "platform/win32/bytes.h"
#include "shared/hostclient/code_page_line.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The longest field name, and the longest value of the first data row, in bytes before trimming.
constexpr size_t kMaxFieldText = 300;

// Strips blanks but not tabs: in a tab-delimited row a trailing tab marks an empty last field that
// must survive.
std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool IsDigits(const std::string& text, size_t from, size_t to) {
    // An empty range is no number, which is what rejects an exponent without digits such as "1e".
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// A decimal number written plainly: [blanks][sign]digits[.digits][e[sign]digits], no names such
// as "inf" and no hexadecimal form.
bool ReadsAsNumber(const std::string& text, bool& integer) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digitsFrom = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    size_t digits = i - digitsFrom;
    // True when nothing follows the digits: "-12" is an integer, while "12." and "1e3" go on below
    // and come out as decimals.
    integer = digits > 0 && i == text.size();
    if (integer) return true;
    if (i < text.size() && text[i] == '.') {
        const size_t from = ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        digits += i - from;
    }
    // Digits before and after the point count together, so "5." and ".5" pass and "." does not.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        if (!IsDigits(text, from, i)) return false;
    }
    return i == text.size();
}

// Stops at the first byte that is not a digit, so "12)" gives 12 and a text without digits gives
// 0. strtoll itself stops at the ends of long long, so even longer digit runs are clamped to the
// right side.
int32_t ReadInteger(const char* text) {
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

std::string Lower(std::string text) {
    // The cast matters for bytes above 127: tolower is undefined for negative values other than
    // EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// The code page is asked through a replaceable function; another one must be set before opening to
// take effect there.
CTextSource::CTextSource() : organisationCodePage(HostOrganisationCodePage) {}

CTextSource::~CTextSource() {
    if (file_) std::fclose(file_);
}

std::vector<std::pair<std::string, std::string>> CTextSource::FileFilters() const {
    return {{"Text (Tab delimited)", "*.txt"},
            {"CSV (Comma delimited)", "*.csv"},
            {"Formatted Text (Space delimited)", "*.prn"},
            {"Other Files (Custom delimited)", "*.*"}};
}

// The full path with both dialogs. The kind must be taken from the chosen filter before
// ChooseFormat, whose dialog enables the custom delimiter by it. The error is cleared after Close,
// so a failure to close the old file does not stay pending.
int32_t CTextSource::Open() {
    if (file_) Close();
    error_ = kNoSourceError;
    if (!SelectFile()) return 0;
    delimiterKind_ = filterIndex_;
    if (!ChooseFormat()) return 0;
    return OpenChosenFile();
}

// Opens the file already set, with the options as they stand. The delimiter is worked out here, so
// a change of kind or custom delimiter counts from the next opening.
int32_t CTextSource::OpenChosenFile() {
    if (file_) Close();
    switch (delimiterKind_) {
        case kTabDelimited: delimiter_ = '\t'; break;
        case kCommaDelimited: delimiter_ = ','; break;
        case kBlankDelimited: delimiter_ = ' '; break;
        default: delimiter_ = customDelimiter_; break;
    }
    rowSplit_ = false;
    // Binary mode hands over carriage returns and control bytes unchanged, which ReadLine relies
    // on.
    file_ = std::fopen(FullPath().c_str(), "rb");
    if (!file_) return Fail(kOpenFileError);
    if (!CheckCodePage()) return 0;
    return ReadStructure();
}

bool CTextSource::ReadByte(uint8_t& byte) {
    const int c = std::fgetc(file_);
    if (c == EOF) return false;
    byte = static_cast<uint8_t>(c);
    return true;
}

// Leaves the file at the line the data starts with: behind an accepted code-page line, or at the
// very start if there is none. FirstRecord depends on this as well as opening.
int32_t CTextSource::CheckCodePage() {
    std::string line;
    bool ended = false;
    uint8_t byte = 0;
    // The line feed must be read within the limit; a first line of kCodePageLineLimit bytes or
    // more stops the loop with `ended` still false and counts as data.
    while (line.size() < kCodePageLineLimit && ReadByte(byte)) {
        if (byte == '\n') {
            ended = true;
            break;
        }
        line.push_back(static_cast<char>(byte));
    }
    const std::optional<int32_t> codePage = ended ? CodePageOfLine(line) : std::nullopt;
    if (!codePage) {
        // The bytes read belong to the header or first row, so they must be read again.
        if (std::fseek(file_, 0, SEEK_SET) != 0) return Fail(kFileAccessError);
        return 1;
    }
    if (CodePageAccepted(*codePage, organisationCodePage())) return 1;
    std::fclose(file_);
    file_ = nullptr;
    opened_ = false;
    return Fail(kOtherCodePage);
}

// Reads the next line that is not blank into row_. On failure row_ keeps the previous row.
int32_t CTextSource::ReadLine() {
    if (!file_) return Fail(kTableNotOpened);
    for (;;) {
        std::string line;
        bool ended = false;
        uint8_t byte = 0;
        while (ReadByte(byte)) {
            if (byte == '\n') {
                ended = true;
                break;
            }
            if (byte == '\r') {
                // A carriage return ends the line with the byte after it (its line feed); a last
                // carriage return of the file ends the last line.
                uint8_t next = 0;
                // A byte other than a line feed opens the next line and is put back: "a\rb" gives
                // the lines "a" and "b".
                if (ReadByte(next) && next != '\n') std::ungetc(next, file_);
                ended = true;
                break;
            }
            // The byte is unsigned, so characters above 127 pass as text.
            if (byte == '\t' || byte >= 31) {
                line.push_back(static_cast<char>(byte));
                continue;
            }
            return Fail(kBinaryFile);
        }
        // No bytes and no line break means the end of the file; a last line without a break is
        // still delivered.
        if (!ended && line.empty()) return Fail(kFileAccessError);
        line = TrimRight(std::move(line));
        // Blank lines are counted too.
        ++lineCount_;
        if (line.empty()) {
            // Trailing blanks at the end of the file are no row, and nothing follows them.
            if (!ended) return Fail(kFileAccessError);
            continue;
        }
        row_ = std::move(line);
        // Makes RowParts split the new row instead of returning the parts of the old one.
        rowSplit_ = false;
        return 1;
    }
}

// Counts a delimiter when a byte other than a delimiter follows it, so a run counts once and a
// trailing one not at all. SplitRow counts differently, and ReadStructure compares the two.
int32_t CTextSource::CountHeaderFields(const std::string& row, char delimiter, uint8_t qualifier) {
    int32_t count = 1;
    bool quoted = false;
    for (size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (qualifier != kNoQualifier && static_cast<uint8_t>(c) == qualifier) quoted = !quoted;
        if (quoted || c != delimiter) continue;
        if (i + 1 < row.size() && row[i + 1] != delimiter) ++count;
    }
    return count;
}

// Splits the current row on first use and keeps the parts for the other fields. The returned
// reference shows the parts of a later row once that one is split.
const std::vector<std::string>& CTextSource::RowParts() {
    if (!rowSplit_) {
        rowParts_ = SplitRow(row_, delimiter_, qualifier_);
        rowSplit_ = true;
    }
    return rowParts_;
}

// Gives one part more than there are delimiters outside quotes: "a,,b" has three, an empty row
// one. The qualifiers stay in the parts, because GetFieldValue checks for them.
std::vector<std::string> CTextSource::SplitRow(const std::string& row, char delimiter, uint8_t qualifier) {
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (const char c : row) {
        if (qualifier != kNoQualifier && static_cast<uint8_t>(c) == qualifier) quoted = !quoted;
        if (!quoted && c == delimiter) {
            parts.emplace_back();
            continue;
        }
        parts.back().push_back(c);
    }
    return parts;
}

int32_t CTextSource::GuessType(const std::string& part) {
    if (part.empty()) return kSourceText;
    bool integer = false;
    if (part[0] == '(') {
        const std::string inner = part.substr(1);
        const size_t close = inner.find(')');
        // Needs something between the brackets: "()" is a text. What follows the closing bracket
        // is not looked at, so "(2)x" is a decimal too.
        if (close != std::string::npos && close > 0 && ReadsAsNumber(inner.substr(0, close), integer))
            return kSourceDecimal;
        return kSourceText;
    }
    // Numbers are tried before the yes/no words, so "1" and "0" are integers.
    if (ReadsAsNumber(part, integer)) return integer ? kSourceInteger : kSourceDecimal;
    const std::string lower = Lower(part);
    if (lower == "true" || lower == "false" || lower == "yes" || lower == "no" || lower == "f" || lower == "n" ||
        lower == "t" || lower == "y")
        return kSourceYesNo;
    return kSourceText;
}

// Finds the names and types of the fields and ends with the first data row in row_. opened_ is set
// last, so after a failure on the way the record calls report a table that is not open.
int32_t CTextSource::ReadStructure() {
    opened_ = false;
    fields_.clear();
    if (!ReadLine()) return 0;
    const int32_t count = CountHeaderFields(row_, delimiter_, qualifier_);
    fields_.resize(static_cast<size_t>(count));
    if (headerRow_) {
        const std::vector<std::string>& names = RowParts();
        for (int32_t i = 0; i < count; ++i) {
            std::string name = static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)] : std::string();
            // Checked before trimming, so trailing blanks count toward the limit.
            if (name.size() > kMaxFieldText) return Fail(kFieldNameTooLong);
            name = TrimRight(std::move(name));
            // A quoted name is shown without its quotes.
            if (qualifier_ != kNoQualifier && name.size() >= 2 && static_cast<uint8_t>(name.front()) == qualifier_ &&
                static_cast<uint8_t>(name.back()) == qualifier_)
                name = name.substr(1, name.size() - 2);
            fields_[static_cast<size_t>(i)].name = name;
        }
        // Replaces the header in row_ with the first data row; the parts taken from here on belong
        // to that row.
        if (!ReadLine()) return 0;
        if (static_cast<int32_t>(RowParts().size()) != count) return Fail(kCorruptHeader);
    } else {
        for (int32_t i = 0; i < count; ++i) fields_[static_cast<size_t>(i)].name = "Field " + std::to_string(i + 1);
    }
    const std::vector<std::string>& parts = RowParts();
    for (int32_t i = 0; i < count; ++i) {
        const std::string part = static_cast<size_t>(i) < parts.size() ? parts[static_cast<size_t>(i)] : std::string();
        if (part.size() > kMaxFieldText) return Fail(kFieldNameTooLong);
        // This one row decides for the whole file: in a column that starts with "5", a later "1.5"
        // reads as 1 and "abc" as 0.
        fields_[static_cast<size_t>(i)].type = GuessType(part);
    }
    opened_ = true;
    return 1;
}

// Starts over from the beginning of the file, past the code-page line and the header, since
// opening has already consumed the first data row.
int32_t CTextSource::FirstRecord() {
    if (!file_ || !opened_) return Fail(kTableNotOpened);
    if (std::fseek(file_, 0, SEEK_SET) != 0) return Fail(kFileAccessError);
    if (!CheckCodePage()) return 0;
    if (!ReadLine()) return 0;
    if (headerRow_ && !ReadLine()) return 0;
    return 1;
}

// Forgets the current row even when no file is open, in which case it fails. The fields are kept.
int32_t CTextSource::Close() {
    row_.clear();
    rowSplit_ = false;
    opened_ = false;
    if (!file_) return Fail(kTableNotOpened);
    const int closed = std::fclose(file_);
    // The stream is gone even if fclose reports an error, so the pointer is dropped before the
    // result is checked.
    file_ = nullptr;
    if (closed != 0) return Fail(kCloseError);
    return 1;
}

// Converts a part of the current row by the type of its column. An unset result does not always
// leave an error: an index out of range and an empty quoted-column text return quietly.
std::optional<std::vector<uint8_t>> CTextSource::GetFieldValue(int32_t field) {
    if (!opened_) {
        Fail(kTableNotOpened);
        return std::nullopt;
    }
    if (field < 0 || field >= FieldCount()) return std::nullopt;
    const std::vector<std::string>& parts = RowParts();
    const std::string& part = static_cast<size_t>(field) < parts.size() ? parts[static_cast<size_t>(field)] : std::string();
    std::vector<uint8_t> value;
    switch (fields_[static_cast<size_t>(field)].type) {
        case kSourceText: {
            std::string text = part;
            // Unquoted, an empty field is an empty text; quoted fields leave an empty one unset.
            if (qualifier_ != kNoQualifier && text.empty()) return std::nullopt;
            if (qualifier_ != kNoQualifier) {
                if (static_cast<uint8_t>(text.front()) != qualifier_ || static_cast<uint8_t>(text.back()) != qualifier_) {
                    Fail(kFieldValueError);
                    return std::nullopt;
                }
                // A lone qualifier is both first and last byte and passes the check above; without
                // this line size() - 2 would wrap around.
                if (text.size() == 1) return std::nullopt;
                text = text.substr(1, text.size() - 2);
            }
            value.assign(text.begin(), text.end());
            value.push_back(0);
            return value;
        }
        case kSourceInteger: {
            const bool negated = !part.empty() && part[0] == '(';
            int32_t number = ReadInteger(part.c_str() + (negated ? 1 : 0));
            // "(-2147483648)" has no positive counterpart in 32 bits, so it becomes the largest
            // integer.
            if (negated) number = number == INT32_MIN ? INT32_MAX : -number;
            value.resize(4);
            bytes::store_i32(value.data(), 0, number);
            return value;
        }
        case kSourceDecimal: {
            const bool negated = !part.empty() && part[0] == '(';
            double number = std::strtod(part.c_str() + (negated ? 1 : 0), nullptr);
            if (negated) number = -number;
            // False for NaN alone, which strtod yields for a later row holding "nan" and which
            // clamp would let through.
            if (!(number == number)) number = 0;
            // Converting a double beyond the float range is undefined, so 1e300 becomes FLT_MAX
            // first.
            number = std::clamp(number, static_cast<double>(-FLT_MAX), static_cast<double>(FLT_MAX));
            value.resize(4);
            bytes::store_f32(value.data(), 0, static_cast<float>(number));
            return value;
        }
        case kSourceYesNo: {
            const std::string lower = Lower(part);
            // The first letter decides, in either case: "T" and "yes" give 1, and so would
            // "today"; an empty part gives 0.
            const bool yes = lower == "true" || lower == "yes" || (!lower.empty() && (lower[0] == 't' || lower[0] == 'y'));
            value.push_back(yes ? 1 : 0);
            return value;
        }
        default:
            value.assign(part.begin(), part.end());
            value.push_back(0);
            return value;
    }
}
