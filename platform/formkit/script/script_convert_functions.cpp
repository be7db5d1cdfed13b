// The conversion, number, test and array functions: CStr to CDate, Int, Fix, Abs, Round,
// FormatNumber and RGB; IsNumeric to TypeName; Array, UBound and LBound.
#include "platform/formkit/script/script_builtins.h"

#include "platform/formkit/script/script_dates.h"
#include "platform/formkit/script/script_fault.h"
#include "platform/formkit/script/script_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace formscript::engine {
namespace {

using Kind = Value::Kind;
using Numeric = Value::Numeric;

// Each of these conversions reads args[0] without asking Has, so it depends on its table row
// demanding exactly one argument.
Value CStr(BuiltinCall& c) { return Value::Text(ToText(c.args[0], c.line)); }
Value CInt(BuiltinCall& c) { return Value::Integer(ToInteger(c.args[0], c.line)); }
Value CLng(BuiltinCall& c) { return Value::Long(ToLong(c.args[0], c.line)); }
Value CDbl(BuiltinCall& c) { return Value::Number(ToDouble(c.args[0], c.line)); }
Value CBool(BuiltinCall& c) { return Value::Bool(ToBool(c.args[0], c.line)); }
Value CDate(BuiltinCall& c) { return Value::Date(ToDate(c.args[0], c.line)); }

// Int and Fix keep the kind of number they are given (a text gives a Double).
Value Whole(BuiltinCall& c, bool floor) {
    const Value& v = c.args[0];
    if (v.kind == Kind::null) return v;
    const double n = ToDouble(v, c.line);
    // The two differ only below zero: -2.5 becomes -3 with floor and -2 with trunc.
    const double r = floor ? std::floor(n) : std::trunc(n);
    // A Date stays a Date and loses only its time of day, so 2.75 becomes 2.
    if (v.kind == Kind::date) return Value::Date(r);
    if (v.kind == Kind::number) return NumberValue(r, v.numeric);
    // The kinds left over, such as Empty and Boolean, give an Integer.
    return v.kind == Kind::text ? Value::Number(r) : NumberValue(r, Numeric::integer);
}
Value Int(BuiltinCall& c) { return Whole(c, true); }
Value Fix(BuiltinCall& c) { return Whole(c, false); }

Value Abs(BuiltinCall& c) {
    const Value& v = c.args[0];
    if (v.kind == Kind::null) return v;
    const double n = std::fabs(ToDouble(v, c.line));
    if (v.kind == Kind::number) return NumberValue(n, v.numeric);
    // Unlike in Whole, a Date does not stay a Date here: its absolute serial is returned as a
    // plain Double.
    return v.kind == Kind::text || v.kind == Kind::date ? Value::Number(n) : NumberValue(n, Numeric::integer);
}

// Round(number[, decimals]): ties to the even digit.
Value Round(BuiltinCall& c) {
    const Value& v = c.args[0];
    if (v.kind == Kind::null) return v;
    const int32_t places = c.Has(1) ? ToLong(c.args[1], c.line) : 0;
    if (places < 0 || places > 15) c.Invalid();
    // The last argument picks the tie rule. True sends ties to the even digit, so 2.5 gives 2,
    // while FormatNumber passes false and gets 3.
    const double r = RoundDecimal(ToDouble(v, c.line), places, true);
    // A number of any kind but Double goes back as it came and keeps its kind, though the limit on
    // places above still applies to it.
    if (v.kind == Kind::number && v.numeric != Numeric::double_) return v;
    return Value::Number(r);
}

// A tristate argument (-1 true, 0 false, -2 the default).
bool Tristate(BuiltinCall& c, size_t i, bool fallback) {
    if (!c.Has(i)) return fallback;
    const int32_t t = ToLong(c.args[i], c.line);
    // An explicit -2 acts like an omitted argument and takes the caller's default. Other values
    // but -1 and 0 are refused, so 1 does not pass for true.
    if (t == -2) return fallback;
    if (t != -1 && t != 0) c.Invalid();
    return t == -1;
}

// FormatNumber(number[, decimals[, leading digit[, parentheses[, group digits]]]]): two decimals,
// a leading zero, a minus sign and thousands commas unless told otherwise; ties away from zero.
Value FormatNumber(BuiltinCall& c) {
    const double n = ToDouble(c.args[0], c.line);
    int32_t places = c.Has(1) ? ToLong(c.args[1], c.line) : -1;
    // Omitted and -1 both mean two decimals, so this must come before the range check, which
    // refuses the other negatives.
    if (places == -1) places = 2;
    if (places < 0 || places > 99) c.Invalid();
    const bool leading = Tristate(c, 2, true), parens = Tristate(c, 3, false), group = Tristate(c, 4, true);
    // Rounding stops at 15 decimals even when more are asked for; the print below still pads the
    // text to the full number of places.
    const double r = RoundDecimal(n, std::min(places, 15), false);
    // The largest double has 309 digits before the point, so 340 beyond the decimals leaves room
    // for them, the point and the closing zero byte.
    std::vector<char> buffer(static_cast<size_t>(places) + 340);
    // The absolute value is printed so that the grouping below sees digits alone; the sign is put
    // back at the end.
    std::snprintf(buffer.data(), buffer.size(), "%.*f", static_cast<int>(places), std::fabs(r));
    std::string digits = buffer.data();
    // With no decimals there is no point: find gives npos, whole then takes the entire text and
    // fraction stays empty.
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point), fraction = point == std::string::npos ? "" : digits.substr(point);
    // Commas go in from the right, so an insertion never shifts the positions still to come:
    // 1234567 becomes 1234,567 and then 1,234,567.
    if (group)
        for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), ",");
    // The zero is dropped only when decimals follow: 0.5 becomes .50, but 0 with no decimals stays
    // 0 and not an empty text.
    if (whole == "0" && !leading && !fraction.empty()) whole.clear();
    std::string out = whole + fraction;
    // The sign is taken from the rounded value, so -0.001 at two decimals gives 0.00 without a
    // minus sign or parentheses.
    if (r < 0) out = parens ? "(" + out + ")" : "-" + out;
    return Value::Text(out);
}

Value Rgb(BuiltinCall& c) {
    // Parts out of range are clamped, not refused: 300 counts as 255 and -5 as 0.
    const auto part = [&](size_t i) { return std::clamp<int32_t>(ToLong(c.args[i], c.line), 0, 255); };
    // The first part is the lowest byte: 1, 2, 3 gives 1 + 512 + 196608 = 197121. With parts
    // clamped to 255 the sum cannot pass 16777215.
    return Value::Long(part(0) + part(1) * 256 + part(2) * 65536);
}

Value IsNumeric(BuiltinCall& c) {
    const Value& v = Plain(c.args[0], c.line);
    switch (v.kind) {
    // Empty and Boolean count as numeric; Null and dates fall to the default and do not.
    case Kind::empty:
    case Kind::boolean:
    case Kind::number: return Value::Bool(true);
    case Kind::text: return Value::Bool(ParseNumber(v.text, nullptr));
    default: return Value::Bool(false);
    }
}

Value IsDate(BuiltinCall& c) {
    const Value& v = c.args[0];
    double serial = 0;
    // Only a Date or a text that ParseDateText can read passes; a plain number gives False. The
    // serial is needed for the call and then discarded.
    return Value::Bool(v.kind == Kind::date || (v.kind == Kind::text && ParseDateText(v.text, &serial)));
}

Value IsEmpty(BuiltinCall& c) { return Value::Bool(c.args[0].kind == Kind::empty); }
Value IsNull(BuiltinCall& c) { return Value::Bool(c.args[0].kind == Kind::null); }
Value IsArray(BuiltinCall& c) { return Value::Bool(c.args[0].kind == Kind::array); }
Value IsObject(BuiltinCall& c) { return Value::Bool(c.args[0].kind == Kind::object); }
Value TypeName(BuiltinCall& c) { return Value::Text(TypeNameOf(c.args[0])); }

Value MakeArray(BuiltinCall& c) {
    auto array = NewItems(c.args.size(), c.line);
    // The arguments are moved into the array, so c.args must not be read for its values after this
    // loop.
    for (size_t i = 0; i < c.args.size(); ++i) array->items[i] = Owned(std::move(c.args[i]), c.line);
    // The upper bound is the count less one: three items give 2, and Array() with none gives -1.
    array->upper = {static_cast<int32_t>(array->items.size()) - 1};
    return Value::Of(array);
}

// UBound and LBound (array[, dimension from 1]).
Value Bound(BuiltinCall& c, bool upper) {
    const Value& v = c.args[0];
    if (v.kind != Kind::array || !v.array)
        FailWith(c.line, error_number::kTypeMismatch, std::string("Type mismatch: '") + c.name + "' needs an array");
    const int32_t dimension = c.Has(1) ? ToLong(c.args[1], c.line) : 1;
    // The test for less than 1 comes first, because a negative dimension cast to size_t would turn
    // into a huge number. The upper vector holds one bound per dimension.
    if (dimension < 1 || static_cast<size_t>(dimension) > v.array->upper.size())
        Fail(c.line, error_number::kSubscript, std::string("'") + c.name + "' of dimension " + std::to_string(dimension));
    // Lower bounds are always 0, yet LBound still goes through the array and dimension checks
    // above.
    return Value::Long(upper ? v.array->upper[static_cast<size_t>(dimension - 1)] : 0);
}
Value UBound(BuiltinCall& c) { return Bound(c, true); }
Value LBound(BuiltinCall& c) { return Bound(c, false); }

// Each row has the lower-case name, the name as written, the fewest and most arguments, and the
// function. A function asks Has only for arguments beyond the fewest, so the counts and the bodies
// must change together.
const Builtin kConversionBuiltins[] = {
    {"cstr", "CStr", 1, 1, CStr},
    {"cint", "CInt", 1, 1, CInt},
    {"clng", "CLng", 1, 1, CLng},
    {"cdbl", "CDbl", 1, 1, CDbl},
    {"cbool", "CBool", 1, 1, CBool},
    {"cdate", "CDate", 1, 1, CDate},
    {"int", "Int", 1, 1, Int},
    {"fix", "Fix", 1, 1, Fix},
    {"abs", "Abs", 1, 1, Abs},
    {"round", "Round", 1, 2, Round},
    {"formatnumber", "FormatNumber", 1, 5, FormatNumber},
    {"rgb", "RGB", 3, 3, Rgb},
    {"isnumeric", "IsNumeric", 1, 1, IsNumeric},
    {"isdate", "IsDate", 1, 1, IsDate},
    {"isempty", "IsEmpty", 1, 1, IsEmpty},
    {"isnull", "IsNull", 1, 1, IsNull},
    {"isarray", "IsArray", 1, 1, IsArray},
    {"isobject", "IsObject", 1, 1, IsObject},
    {"typename", "TypeName", 1, 1, TypeName},
    {"array", "Array", 0, 255, MakeArray},
    {"ubound", "UBound", 1, 2, UBound},
    {"lbound", "LBound", 1, 2, LBound},
};

}  // namespace

// The span points at a static table, so it stays valid for as long as the program runs.
std::span<const Builtin> ConversionBuiltins() { return kConversionBuiltins; }

}  // namespace formscript::engine
