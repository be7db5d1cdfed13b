// Values: their construction, their text, the conversions between them, and the operators'
// arithmetic and comparison, each as the language defines it.
#include "platform/formkit/script/script_values.h"

#include "platform/formkit/script/script_dates.h"
#include "platform/formkit/script/script_fault.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace formscript {

// Builds script values and gives them their meaning in text, arithmetic, logic and comparison. The
// arithmetic and logical operators first replace an object by its default value, then settle Null,
// then convert the operands, and fail with the script's line when that is impossible. Sums,
// products and whole-number results pass through NumberValue, which widens the subtype when a
// result does not fit. Shared counters then keep track of work done, bytes made and live array
// items, so that a limit can stop a script early.
Value Value::Bool(bool b) {
    Value v;
    v.kind = Kind::boolean;
    v.boolean = b;
    return v;
}
Value Value::Number(double n) {
    Value v;
    v.kind = Kind::number;
    v.numeric = Numeric::double_;
    v.number = n;
    return v;
}
// The number is kept as a double whatever the subtype; a double holds each 32-bit whole number
// exactly, so numeric alone tells an Integer from a Long or a Double.
Value Value::Integer(int16_t n) {
    Value v;
    v.kind = Kind::number;
    v.numeric = Numeric::integer;
    v.number = n;
    return v;
}
Value Value::Long(int32_t n) {
    Value v;
    v.kind = Kind::number;
    v.numeric = Numeric::long_;
    v.number = n;
    return v;
}
Value Value::Date(double serial) {
    Value v;
    v.kind = Kind::date;
    v.number = serial;
    return v;
}
Value Value::Null() {
    Value v;
    v.kind = Kind::null;
    return v;
}
Value Value::Text(std::string s) {
    Value v;
    v.kind = Kind::text;
    v.text = std::move(s);
    return v;
}
Value Value::Of(std::shared_ptr<Object> o) {
    Value v;
    v.kind = Kind::object;
    v.object = std::move(o);
    return v;
}
Value Value::Of(std::shared_ptr<Array> a) {
    Value v;
    v.kind = Kind::array;
    v.array = std::move(a);
    return v;
}

std::string Value::AsText() const {
    switch (kind) {
    case Kind::empty:
    case Kind::null:
    case Kind::object:
    case Kind::array: return "";
    case Kind::boolean: return boolean ? "True" : "False";
    case Kind::number: {
        if (numeric == Numeric::double_) return engine::DoubleText(number);
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%.0f", number);
        return buffer;
    }
    case Kind::date: return engine::GeneralDateText(number);
    case Kind::text: return text;
    }
    return "";
}

}  // namespace formscript

namespace formscript::engine {

using Kind = Value::Kind;
using Numeric = Value::Numeric;
namespace en = error_number;

// Shows at most 15 significant digits, taken from the %e form and laid out again by the exponent.
// The sum of 0.1 and 0.2 therefore prints as 0.3, although the stored double lies slightly above.
std::string DoubleText(double n) {
    if (n == 0) return "0";
    if (!std::isfinite(n)) return n > 0 ? "1.#INF" : n < 0 ? "-1.#INF" : "-1.#IND";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", n);
    const char* p = buffer;
    std::string sign;
    if (*p == '-') {
        sign = "-";
        ++p;
    }
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // From 1E+15 upward the 15 digits no longer reach the units, so the exponent form is used;
    // very small numbers use it below 1E-15.
    if (exponent >= 15 || exponent < -15) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + tail;
    }
    if (exponent >= 0) {
        // 1500 has the digits 15 and exponent 3, so two zeros are added; 12.5 has the digits 125
        // and exponent 1, so the point goes after the second.
        const size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0');
        return sign + digits.substr(0, whole) + "." + digits.substr(whole);
    }
    return sign + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
}

// Rounds the 15 leading decimal digits, not the binary value. 2.675 to two places keeps the digits
// 267 and meets an exact 5, so it becomes 2.68, although the stored double is slightly below
// 2.675.
double RoundDecimal(double x, int places, bool tiesToEven) {
    if (x == 0 || !std::isfinite(x)) return x;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(x));
    std::string digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // How many leading digits survive. A negative places rounds left of the point: 1234 with -2
    // keeps 2 digits and gives 1200.
    const int keep = exponent + 1 + places;
    if (keep >= static_cast<int>(digits.size())) return x;
    if (keep < 0) return 0;
    std::string kept = digits.substr(0, static_cast<size_t>(keep));
    const int next = digits[static_cast<size_t>(keep)] - '0';
    const bool restNonZero = digits.find_first_not_of('0', static_cast<size_t>(keep) + 1) != std::string::npos;
    bool up = next > 5 || (next == 5 && restNonZero);
    // An exact half goes to the even digit or away from zero. With no digit kept, the kept part
    // counts as an even 0, so 0.5 to no places gives 0 under tiesToEven.
    if (next == 5 && !restNonZero) up = tiesToEven ? (!kept.empty() && (kept.back() - '0') % 2 == 1) : true;
    int scale = exponent + 1 - keep;
    if (up) {
        // The carry runs through nines: 9.96 to one place keeps 99, turns it into 00 and puts a 1
        // in front; 100 at scale -1 is 10.
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
        if (i >= 0) ++kept[static_cast<size_t>(i)];
        else kept.insert(kept.begin(), '1');
    }
    if (kept.empty()) return 0;
    const double magnitude = std::strtod((kept + "e" + std::to_string(scale)).c_str(), nullptr);
    return x < 0 ? -magnitude : magnitude;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// &H and &O numbers: four digits or fewer are a 16-bit value, eight or fewer a 32-bit one.
bool ParseRadix(const std::string& text, size_t i, size_t end, double* out) {
    const int radix = (text[i + 1] == 'h' || text[i + 1] == 'H') ? 16 : 8;
    const size_t first = i + 2;
    if (first >= end || end - first > (radix == 16 ? 8u : 11u)) return false;
    uint64_t value = 0;
    for (size_t k = first; k < end; ++k) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (radix == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0 || digit >= radix) return false;
        value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
    }
    if (value > 0xFFFFFFFFull) return false;
    // Hexadecimal width goes by the digits written, octal width by the value: &HFFFF is -1,
    // &H0FFFF is 65535 and &O177777 is -1.
    const bool narrow = radix == 16 ? end - first <= 4 : value <= 0xFFFF;
    double n = narrow ? static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(value)))
                      : static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
    if (out) *out = n;
    return true;
}

}  // namespace

// Accepts the text only when the whole of it, apart from outer blanks, is one number. On failure
// out is left untouched, and it may be null when only the answer matters.
bool ParseNumber(const std::string& text, double* out) {
    size_t i = 0, end = text.size();
    while (i < end && IsBlank(text[i])) ++i;
    while (end > i && IsBlank(text[end - 1])) --end;
    if (i >= end) return false;
    if (text[i] == '&' && i + 1 < end && std::string("hHoO").find(text[i + 1]) != std::string::npos)
        return ParseRadix(text, i, end, out);
    std::string clean;
    if (text[i] == '+' || text[i] == '-') clean += text[i++];
    // Commas are dropped once a digit has come and until the point; their spacing is not checked,
    // so 1,2,3 reads as 123.
    bool digits = false, point = false;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            clean += c;
            digits = true;
        } else if (c == ',' && digits && !point) {
            continue;  // a thousands separator
        } else if (c == '.' && !point) {
            clean += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    // A d marks an exponent as an e does, but strtod gets an e: 1D3 is 1000.
    if (i < end && std::string("eEdD").find(text[i]) != std::string::npos) {
        clean += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) clean += text[i++];
        bool exponent = false;
        while (i < end && text[i] >= '0' && text[i] <= '9') {
            clean += text[i++];
            exponent = true;
        }
        if (!exponent) return false;
    }
    if (i != end) return false;
    const double n = std::strtod(clean.c_str(), nullptr);
    // A number too large for a double is refused here, so callers treat 1E999 as a text that is no
    // number.
    if (!std::isfinite(n)) return false;
    if (out) *out = n;
    return true;
}

// Looks one level deep: an object without a default value, or whose default is itself an object,
// comes back as it is for the caller to deal with.
Value Plain(const Value& v, int) {
    if (v.kind == Kind::object && v.object) {
        Value inner;
        if (v.object->DefaultValue(inner) && inner.kind != Kind::object) return inner;
    }
    return v;
}

namespace {

// Plain without a copy: the value itself, or the object's default value kept in `held`.
const Value& PlainRef(const Value& v, Value& held, int line) {
    // The result may refer to held, so held must live as long as the reference; this is why the
    // callers declare it beside the operand.
    if (v.kind != Kind::object || !v.object) return v;
    held = Plain(v, line);
    return held;
}

}  // namespace

namespace {

[[noreturn]] void NotANumber(const Value& v, int line) {
    if (v.kind == Kind::text) FailWith(line, en::kTypeMismatch, "Type mismatch: \"" + v.text + "\" is not a number");
    if (v.kind == Kind::array) FailWith(line, en::kTypeMismatch, "Type mismatch: an array is not a number");
    if (v.kind == Kind::null) Fail(line, en::kNullUse);
    FailWith(line, en::kTypeMismatch, "Type mismatch: an object is not a number");
}

}  // namespace

double ToDouble(const Value& given, int line) {
    Value held;
    const Value& v = PlainRef(given, held, line);
    switch (v.kind) {
    case Kind::empty: return 0;
    // True counts as -1, the value with every bit set, which lets Boolean and bitwise logic agree.
    case Kind::boolean: return v.boolean ? -1 : 0;
    case Kind::number:
    case Kind::date: return v.number;
    case Kind::text: {
        double n = 0;
        if (ParseNumber(v.text, &n)) return n;
        break;
    }
    default: break;
    }
    NotANumber(v, line);
}

int32_t ToLong(const Value& v, int line) {
    const double n = std::nearbyint(ToDouble(v, line));
    // Tested as a double before the cast, which is undefined out of range. The negated form also
    // catches a NaN, for which both comparisons are false.
    if (!(n >= -2147483648.0 && n <= 2147483647.0)) Fail(line, en::kOverflow);
    return static_cast<int32_t>(n);
}

int16_t ToInteger(const Value& v, int line) {
    const double n = std::nearbyint(ToDouble(v, line));
    if (!(n >= -32768.0 && n <= 32767.0)) Fail(line, en::kOverflow);
    return static_cast<int16_t>(n);
}

bool ToBool(const Value& given, int line) {
    Value held;
    const Value& v = PlainRef(given, held, line);
    switch (v.kind) {
    case Kind::empty: return false;
    case Kind::boolean: return v.boolean;
    case Kind::number:
    case Kind::date: return v.number != 0;
    case Kind::text: {
        std::string t = v.text;
        t.erase(0, t.find_first_not_of(" \t"));
        t.erase(t.find_last_not_of(" \t") + 1);
        if (SameText(t, "true")) return true;
        if (SameText(t, "false")) return false;
        double n = 0;
        if (ParseNumber(t, &n)) return n != 0;
        FailWith(line, en::kTypeMismatch, "Type mismatch: \"" + v.text + "\" is not a Boolean");
    }
    default: break;
    }
    NotANumber(v, line);
}

std::string ToText(const Value& given, int line) {
    Value held;
    const Value& v = PlainRef(given, held, line);
    if (v.kind == Kind::null) Fail(line, en::kNullUse);
    if (v.kind == Kind::array) FailWith(line, en::kTypeMismatch, "Type mismatch: an array is not a text");
    if (v.kind == Kind::object) FailWith(line, en::kTypeMismatch, "Type mismatch: an object is not a text");
    return v.AsText();
}

double CheckedDate(double serial, int line) {
    if (!InDateRange(serial)) Fail(line, en::kOverflow, "not a date of the years 100 to 9999");
    return serial;
}

double ToDate(const Value& given, int line) {
    Value held;
    const Value& v = PlainRef(given, held, line);
    switch (v.kind) {
    case Kind::empty: return 0;
    case Kind::date: return v.number;
    case Kind::boolean:
    case Kind::number: return CheckedDate(ToDouble(v, line), line);
    case Kind::text: {
        double serial = 0;
        if (ParseDateText(v.text, &serial)) return serial;
        FailWith(line, en::kTypeMismatch, "Type mismatch: \"" + v.text + "\" is not a date");
    }
    default: break;
    }
    NotANumber(v, line);
}

// Widens on overflow: 32767 + 1 as Integers gives the Long 32768, and a Long sum beyond 32 bits
// becomes a Double. It never narrows below the subtype asked for. For the two whole subtypes n
// must be whole, because the cast drops a fraction.
Value NumberValue(double n, Numeric numeric) {
    if (numeric == Numeric::integer && n >= -32768.0 && n <= 32767.0) return Value::Integer(static_cast<int16_t>(n));
    if (numeric != Numeric::double_ && n >= -2147483648.0 && n <= 2147483647.0) return Value::Long(static_cast<int32_t>(n));
    return Value::Number(n);
}

namespace {

std::string Joined(const std::string& x, const std::string& y, int line) {
    if (x.size() + y.size() > kLongestText) Fail(line, en::kOutOfMemory, "a text longer than 16,777,216 characters");
    AddMade(0, x.size() + y.size(), line);
    return x + y;
}

// What an operand of + - * stands for: its number, its subtype, and whether it is a date.
struct Operand {
    double n = 0;
    Numeric numeric = Numeric::integer;
    bool date = false;
};

// Empty and Booleans count as Integers, so True + True is the Integer -2. A numeric text counts as
// a Double, so "2" * 3 is a Double.
Operand OperandOf(const Value& v, int line) {
    switch (v.kind) {
    case Kind::empty: return Operand{0, Numeric::integer, false};
    case Kind::boolean: return Operand{v.boolean ? -1.0 : 0.0, Numeric::integer, false};
    case Kind::number: return Operand{v.number, v.numeric, false};
    case Kind::date: return Operand{v.number, Numeric::double_, true};
    case Kind::text: {
        double n = 0;
        if (ParseNumber(v.text, &n)) return Operand{n, Numeric::double_, false};
        break;
    }
    default: break;
    }
    NotANumber(v, line);
}

// Relies on Numeric listing its subtypes from narrow to wide.
Numeric Wider(Numeric a, Numeric b) { return std::max(a, b); }

// Power can produce a NaN, as a negative base with a fractional exponent does; that is an invalid
// argument, while an infinity is an overflow.
double Finite(double n, int line) {
    if (std::isnan(n)) Fail(line, en::kInvalidArgument);
    if (!std::isfinite(n)) Fail(line, en::kOverflow);
    return n;
}

// The result of + - *: a date when one side is one, else the wider subtype.
Value Arithmetic(double r, const Operand& x, const Operand& y, bool dateResult, int line) {
    r = Finite(r, line);
    if (dateResult) return Value::Date(CheckedDate(r, line));
    return NumberValue(r, Wider(x.numeric, y.numeric));
}

bool IntegerLike(const Value& v) {
    return v.kind == Kind::empty || v.kind == Kind::boolean || (v.kind == Kind::number && v.numeric == Numeric::integer);
}

}  // namespace

Value Add(const Value& given1, const Value& given2, int line) {
    Value held1, held2;
    const Value& a = PlainRef(given1, held1, line);
    const Value& b = PlainRef(given2, held2, line);
    if (a.kind == Kind::null || b.kind == Kind::null) return Value::Null();
    // Two texts are joined and not added: "1" + "2" is "12", while "1" + 2 is 3. The tests for
    // Empty let an unset variable join a text without becoming 0.
    if (a.kind == Kind::text && b.kind == Kind::text) return Value::Text(Joined(a.text, b.text, line));
    if (a.kind == Kind::text && b.kind == Kind::empty) return a;
    if (a.kind == Kind::empty && b.kind == Kind::text) return b;
    const Operand x = OperandOf(a, line), y = OperandOf(b, line);
    return Arithmetic(x.n + y.n, x, y, x.date || y.date, line);
}

Value Subtract(const Value& given1, const Value& given2, int line) {
    Value held1, held2;
    const Value& a = PlainRef(given1, held1, line);
    const Value& b = PlainRef(given2, held2, line);
    if (a.kind == Kind::null || b.kind == Kind::null) return Value::Null();
    const Operand x = OperandOf(a, line), y = OperandOf(b, line);
    // The difference of two dates is a plain number of days; with one date the result is a date.
    return Arithmetic(x.n - y.n, x, y, x.date != y.date, line);
}

Value Multiply(const Value& given1, const Value& given2, int line) {
    Value held1, held2;
    const Value& a = PlainRef(given1, held1, line);
    const Value& b = PlainRef(given2, held2, line);
    if (a.kind == Kind::null || b.kind == Kind::null) return Value::Null();
    const Operand x = OperandOf(a, line), y = OperandOf(b, line);
    return Arithmetic(x.n * y.n, x, y, false, line);
}

Value Divide(const Value& given1, const Value& given2, int line) {
    Value held1, held2;
    const Value& a = PlainRef(given1, held1, line);
    const Value& b = PlainRef(given2, held2, line);
    if (a.kind == Kind::null || b.kind == Kind::null) return Value::Null();
    const double x = OperandOf(a, line).n, y = OperandOf(b, line).n;
    if (y == 0) Fail(line, en::kDivisionByZero);
    return Value::Number(Finite(x / y, line));
}

namespace {

Value Whole(const Value& given1, const Value& given2, int line, bool remainder) {
    Value held1, held2;
    const Value& a = PlainRef(given1, held1, line);
    const Value& b = PlainRef(given2, held2, line);
    if (a.kind == Kind::null || b.kind == Kind::null) return Value::Null();
    const int64_t x = ToLong(a, line), y = ToLong(b, line);
    if (y == 0) Fail(line, en::kDivisionByZero);
    const int64_t r = remainder ? x % y : x / y;
    return NumberValue(static_cast<double>(r), IntegerLike(a) && IntegerLike(b) ? Numeric::integer : Numeric::long_);
}

}  // namespace

Value IntegerDivide(const Value& a, const Value& b, int line) { return Whole(a, b, line, false); }
Value Modulo(const Value& a, const Value& b, int line) { return Whole(a, b, line, true); }

Value Power(const Value& given1, const Value& given2, int line) {
    Value held1, held2;
    const Value& a = PlainRef(given1, held1, line);
    const Value& b = PlainRef(given2, held2, line);
    if (a.kind == Kind::null || b.kind == Kind::null) return Value::Null();
    const double x = OperandOf(a, line).n, y = OperandOf(b, line).n;
    // pow gives an infinity here, which Finite would report as an overflow.
    if (x == 0 && y < 0) Fail(line, en::kDivisionByZero);
    return Value::Number(Finite(std::pow(x, y), line));
}

Value Negate(const Value& given, int line) {
    Value held;
    const Value& a = PlainRef(given, held, line);
    if (a.kind == Kind::null) return a;
    if (a.kind == Kind::date) return Value::Date(CheckedDate(-a.number, line));
    const Operand x = OperandOf(a, line);
    return NumberValue(-x.n, x.numeric);
}

Value Concatenate(const Value& a, const Value& b, int line) {
    // Null swallows the result only when both sides are Null; a single Null joins as an empty
    // text.
    if (a.kind == Kind::null && b.kind == Kind::null) return Value::Null();
    // Texts join as they are; other values are turned into texts first.
    std::string xText, yText;
    const std::string& x = a.kind == Kind::text ? a.text : (a.kind == Kind::null ? xText : (xText = ToText(a, line)));
    const std::string& y = b.kind == Kind::text ? b.text : (b.kind == Kind::null ? yText : (yText = ToText(b, line)));
    return Value::Text(Joined(x, y, line));
}

Value Logical(Logic op, const Value& given1, const Value& given2, int line) {
    Value held1, held2;
    const Value& a = PlainRef(given1, held1, line);
    const Value& b = PlainRef(given2, held2, line);
    if (a.kind == Kind::null || b.kind == Kind::null) {
        // With one Null the other side may still decide. A 0 settles And and a -1 settles Or
        // whatever the unknown bits are; 5 And Null stays Null. Xor can never be settled.
        const Value& other = a.kind == Kind::null ? b : a;
        if (other.kind == Kind::null || op == Logic::xor_) return Value::Null();
        const bool isBool = other.kind == Kind::boolean;
        const int32_t n = isBool ? (other.boolean ? -1 : 0) : ToLong(other, line);
        if (op == Logic::and_ && n == 0) return isBool ? Value::Bool(false) : NumberValue(0, Numeric::integer);
        if (op == Logic::or_ && n == -1) return isBool ? Value::Bool(true) : NumberValue(-1, Numeric::integer);
        return Value::Null();
    }
    // Two Booleans stay Boolean. A mixed pair is combined bit by bit, so True And 6 is -1 And 6,
    // which is 6.
    if (a.kind == Kind::boolean && b.kind == Kind::boolean) {
        switch (op) {
        case Logic::and_: return Value::Bool(a.boolean && b.boolean);
        case Logic::or_: return Value::Bool(a.boolean || b.boolean);
        case Logic::xor_: return Value::Bool(a.boolean != b.boolean);
        }
    }
    const int32_t x = ToLong(a, line), y = ToLong(b, line);
    const int32_t r = op == Logic::and_ ? (x & y) : op == Logic::or_ ? (x | y) : (x ^ y);
    return NumberValue(r, IntegerLike(a) && IntegerLike(b) ? Numeric::integer : Numeric::long_);
}

Value LogicalNot(const Value& given, int line) {
    Value held;
    const Value& a = PlainRef(given, held, line);
    if (a.kind == Kind::null) return a;
    if (a.kind == Kind::boolean) return Value::Bool(!a.boolean);
    return NumberValue(~ToLong(a, line), IntegerLike(a) ? Numeric::integer : Numeric::long_);
}

namespace {

bool NumberLike(const Value& v) {
    return v.kind == Kind::empty || v.kind == Kind::boolean || v.kind == Kind::number || v.kind == Kind::date;
}

int Order(double x, double y) { return x < y ? -1 : x > y ? 1 : 0; }

int TextOrder(const std::string& x, const std::string& y, bool textCompare) {
    AddWork(0, std::min(x.size(), y.size()));
    // Without folding bytes decide, so "a" comes after "B"; with it "a" comes first. The sign is
    // reduced to -1, 0 or 1 because StrComp passes it on to scripts.
    const int c = textCompare ? Lower(x).compare(Lower(y)) : x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// A number (or Boolean or date) against a text; `numberLiteral` and `textLiteral` say which side
// the script wrote as a literal.
int NumberAgainstText(const Value& number, bool numberLiteral, const std::string& text, bool textLiteral, int line) {
    // A literal on either side makes the text be read as a value of the number's kind. Between two
    // variables no conversion is tried, so the number 10 comes before the text "9".
    if (numberLiteral || textLiteral) {
        std::string t = text;
        t.erase(0, t.find_first_not_of(" \t"));
        t.erase(t.find_last_not_of(" \t") + 1);
        if (number.kind == Kind::boolean && (SameText(t, "true") || SameText(t, "false")))
            return Order(number.boolean ? -1 : 0, SameText(t, "true") ? -1 : 0);
        double serial = 0;
        if (number.kind == Kind::date && ParseDateText(t, &serial)) return Order(number.number, serial);
        double n = 0;
        if (ParseNumber(t, &n)) return Order(ToDouble(number, line), n);
        if (numberLiteral) FailWith(line, en::kTypeMismatch, "Type mismatch: \"" + text + "\" is not a number");
    }
    return -1;  // a number is less than any text
}

}  // namespace

int CompareValues(const Value& given1, bool aLiteral, const Value& given2, bool bLiteral, int line, bool textCompare) {
    Value held1, held2;
    const Value& a = PlainRef(given1, held1, line);
    const Value& b = PlainRef(given2, held2, line);
    // Null has no order, so callers must test for this result before they use the sign.
    if (a.kind == Kind::null || b.kind == Kind::null) return kCompareNull;
    if (a.kind == Kind::object || b.kind == Kind::object)
        FailWith(line, en::kTypeMismatch, "Type mismatch: objects cannot be compared");
    if (a.kind == Kind::array || b.kind == Kind::array)
        FailWith(line, en::kTypeMismatch, "Type mismatch: arrays cannot be compared");
    if (a.kind == Kind::text && b.kind == Kind::text) return TextOrder(a.text, b.text, textCompare);
    // Empty acts as an empty text against a text, but as 0 against a number, so this has to come
    // before the number tests.
    if (a.kind == Kind::empty && b.kind == Kind::text) return TextOrder("", b.text, textCompare);
    if (a.kind == Kind::text && b.kind == Kind::empty) return TextOrder(a.text, "", textCompare);
    if (NumberLike(a) && NumberLike(b)) return Order(ToDouble(a, line), ToDouble(b, line));
    if (NumberLike(a)) return NumberAgainstText(a, aLiteral, b.text, bLiteral, line);
    return -NumberAgainstText(b, bLiteral, a.text, aLiteral, line);
}

std::string TypeNameOf(const Value& v) {
    switch (v.kind) {
    case Kind::empty: return "Empty";
    case Kind::null: return "Null";
    case Kind::boolean: return "Boolean";
    case Kind::number: return v.numeric == Numeric::integer ? "Integer" : v.numeric == Numeric::long_ ? "Long" : "Double";
    case Kind::date: return "Date";
    case Kind::text: return "String";
    case Kind::object: return v.object ? "Object" : "Nothing";
    case Kind::array: return "Variant()";
    }
    return "Empty";
}

namespace {

struct Work {
    size_t items = 0;
    size_t characters = 0;
};
Work& PendingWork() {
    static Work work;
    return work;
}

}  // namespace

void AddWork(size_t items, size_t characters) {
    Work& work = PendingWork();
    work.items += items;
    work.characters += characters;
}

long TakeWorkSteps() {
    Work& work = PendingWork();
    // Sixteen items or 1024 characters make a step, and the remainders wait for the next call, so
    // many small operations still add up. 40 items and 1500 characters give 2 + 1 steps and leave
    // 8 and 476.
    const long steps = static_cast<long>(work.items / 16 + work.characters / 1024);
    work.items %= 16;
    work.characters %= 1024;
    return steps;
}

namespace {

// The bytes made: all so far, those of the statements under way, and the innermost one's share.
struct Made {
    // all only grows. open is the sum for the statements still running and is what the bound
    // applies to; statement is the part that the innermost one gives back at its end.
    size_t all = 0;
    size_t open = 0;
    size_t statement = 0;
    size_t most = kMostHeldBytes;
};
// Constant-initialised: no guard on each statement's way.
constinit Made g_made;
Made& MadeBytes() { return g_made; }

}  // namespace

void AddMade(size_t items, size_t characters, int line) {
    AddWork(items, characters);
    Made& made = MadeBytes();
    const size_t bytes = items * sizeof(Value) + characters;
    // Counted before the test, so the bytes of a failing request are in the statement's share too
    // and leave open again when StatementBytes is destroyed.
    made.all += bytes;
    made.statement += bytes;
    made.open += bytes;
    if (made.open > made.most) FailWith(line, en::kOutOfMemory, HeldBytesMessage(made.most));
}

size_t BytesMade() { return MadeBytes().all; }

std::string HeldBytesMessage(size_t most) {
    std::string digits = std::to_string(most);
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return DescriptionOf(en::kOutOfMemory) + ": the script's values hold more than " + digits + " bytes";
}

// Holds for the life of the object and puts the former bound back on every way out, exceptions
// included. Nested bounds must end in reverse order, as objects on the stack do.
HeldBytesBound::HeldBytesBound(size_t most) : outer_(MadeBytes().most) { MadeBytes().most = most; }

HeldBytesBound::~HeldBytesBound() { MadeBytes().most = outer_; }

// Each statement starts its own share at zero and keeps the outer one aside. If the outer
// statement made 100 bytes and the inner 50, open falls from 150 to 100 when the inner ends, and
// statement is 100 again.
StatementBytes::StatementBytes() : outer_(MadeBytes().statement) { MadeBytes().statement = 0; }

StatementBytes::~StatementBytes() {
    Made& made = MadeBytes();
    made.open -= made.statement;
    made.statement = outer_;
}

// Counts the value itself, then what hangs on it. Items of an array go through AddHeld alone,
// since the array's capacity already covers their own size.
void HeldBytes::Add(const Value& v) {
    bytes_ += sizeof(Value);
    ++values_;
    AddHeld(v);
}

void HeldBytes::AddText(const std::string& text) {
    // A short text lives inside its string; a longer one on the heap, with its terminator.
    if (text.capacity() > std::string().capacity()) bytes_ += text.capacity() + 1;
}

void HeldBytes::AddHeld(const Value& v) {
    AddText(v.text);
    // An array held in several places is counted once, and one that contains itself does not
    // recurse for ever.
    if (!v.array || !seen_.insert(v.array.get()).second) return;
    const Array& array = *v.array;
    bytes_ += sizeof(Array) + array.upper.capacity() * sizeof(int32_t) + array.items.capacity() * sizeof(Value);
    values_ += array.items.size();
    for (const Value& item : array.items) AddHeld(item);
}

namespace {

size_t& LiveArrayItems() {
    static size_t live = 0;
    return live;
}

}  // namespace

namespace {

void CountItems(size_t before, size_t after, int line) {
    size_t& live = LiveArrayItems();
    if (after > kMostArrayItems) Fail(line, en::kOutOfMemory, "more than 1,048,576 items in one array");
    if (after > before && live + (after - before) > kMostLiveArrayItems)
        Fail(line, en::kOutOfMemory, "more than 4,194,304 items in all arrays");
    live = live + after - before;
}

}  // namespace

std::shared_ptr<Array> NewItems(size_t count, int line) {
    // Made first: a fault there leaves the count of live items as it was.
    AddMade(count, 0, line);
    // Counted before the allocation, and given back by the deleter from the size the array has
    // when it dies. Items must therefore change in number only through ResizeItems.
    CountItems(0, count, line);
    try {
        std::shared_ptr<Array> array(new Array, [](Array* gone) {
            LiveArrayItems() -= gone->items.size();
            delete gone;
        });
        array->items.resize(count);
        return array;
    } catch (const std::bad_alloc&) {
        LiveArrayItems() -= count;  // the array's deleter, if it was made, took none of them
        throw;
    }
}

void ResizeItems(Array& array, size_t count, int line) {
    // Only growth makes bytes; the items already there were charged when they were made.
    if (count > array.items.size()) AddMade(count - array.items.size(), 0, line);
    const size_t before = array.items.size();
    CountItems(before, count, line);
    try {
        array.items.resize(count);
    } catch (const std::bad_alloc&) {
        LiveArrayItems() -= count - before;  // only growing allocates
        throw;
    }
}

std::shared_ptr<Array> CopyArray(const Array& array, int line) {
    auto copy = NewItems(array.items.size(), line);
    copy->upper = array.upper;
    for (size_t i = 0; i < array.items.size(); ++i) {
        AddMade(0, array.items[i].text.size(), line);
        copy->items[i] = array.items[i];
        Value& item = copy->items[i];
        // Copying the item shares the inner array, so it is replaced by a copy of its own. Objects
        // stay shared.
        if (item.kind == Kind::array && item.array) item.array = CopyArray(*item.array, line);
    }
    return copy;
}

Value Copied(const Value& v, int line) {
    AddMade(0, v.text.size(), line);
    return v;
}

Value Owned(Value v, int line) {
    // A sole holder hands its array over without copying. Any other reference, or a fixed array,
    // forces a deep copy, so that later changes do not show through elsewhere. Callers have to
    // move their value in, or their own reference raises the count.
    if (v.kind == Kind::array && v.array && (v.array.use_count() > 1 || v.array->fixed)) v.array = CopyArray(*v.array, line);
    return v;
}

}  // namespace formscript::engine
