// The language's conversions of values (the rules behind CStr, CDbl, CLng, CInt, CBool, CDate and
// IsNumeric), its text of numbers, the arithmetic that widens Integer to Long to Double, and the
// comparison rules of =, <, Select Case and StrComp.
#pragma once

#include "platform/formkit/form_script.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace formscript::engine {

// The longest text a script may make (16 MiB); a longer one is out of memory.
constexpr size_t kLongestText = size_t{1} << 24;

// The text of a Double: at most 15 significant digits, with E notation (1.5E+16, 1E-16) from
// 10^15 up and below 10^-15.
std::string DoubleText(double n);
// A number rounded to `places` decimals on its 15-digit decimal form: a tie goes to the even digit
// (Round) or away from zero (FormatNumber), so 0.125 is 0.12 or 0.13 as the decimal text promises.
double RoundDecimal(double x, int places, bool tiesToEven);
// IsNumeric's rule for a text: blanks around, a sign, digits with thousands commas, a decimal
// point, an exponent, or &H and &O numbers. The number when `out` is given.
bool ParseNumber(const std::string& text, double* out);

// A value that stands for something else where a value is needed: an object's default value
// (Err's Number); others as they are.
Value Plain(const Value& v, int line);

// The conversions, each failing as the language does: Null is an invalid use, a text that is no
// number a type mismatch, a number past the range an overflow.
double ToDouble(const Value& v, int line);
int32_t ToLong(const Value& v, int line);    // CLng: rounded half to even
int16_t ToInteger(const Value& v, int line);  // CInt: rounded half to even
bool ToBool(const Value& v, int line);
std::string ToText(const Value& v, int line);  // CStr
double ToDate(const Value& v, int line);       // CDate: a date serial
// A date serial that the language can hold (years 100 to 9999), else an overflow.
double CheckedDate(double serial, int line);

// Arithmetic as the operators do it; Null gives Null.
Value Add(const Value& a, const Value& b, int line);
Value Subtract(const Value& a, const Value& b, int line);
Value Multiply(const Value& a, const Value& b, int line);
Value Divide(const Value& a, const Value& b, int line);
Value IntegerDivide(const Value& a, const Value& b, int line);
Value Modulo(const Value& a, const Value& b, int line);
Value Power(const Value& a, const Value& b, int line);
Value Negate(const Value& a, int line);
Value Concatenate(const Value& a, const Value& b, int line);
// And, Or, Xor and Not: on Booleans Boolean, on numbers bit by bit (Long or Integer); Null as the
// three-valued logic has it.
enum class Logic { and_, or_, xor_ };
Value Logical(Logic op, const Value& a, const Value& b, int line);
Value LogicalNot(const Value& a, int line);
// A number of the given subtype, widened when it does not fit (Integer to Long to Double).
Value NumberValue(double n, Value::Numeric numeric);

// The order of two values: -1, 0 or 1, or kCompareNull when either is Null. A side written as a
// number or a text in the script (a literal) converts a text on the other side: to a number, or
// to a Boolean or a date where the other side is one. Without a literal, a number is less than
// any text. `textCompare` compares texts without regard to case.
constexpr int kCompareNull = 2;
int CompareValues(const Value& a, bool aLiteral, const Value& b, bool bLiteral, int line, bool textCompare = false);

// The name TypeName gives a value ("Integer", "Variant()", "Nothing").
std::string TypeNameOf(const Value& v);

// The work a statement does beyond its own step, which the runner counts as further steps: items
// of arrays made or copied (one step per 16) and characters of texts made, copied, compared or
// searched (one step per 1,024). So a loop over long texts or large arrays reaches its host's poll,
// and its step limit, as soon as its work, not only its statements, adds up.
void AddWork(size_t items, size_t characters);
// The steps the work since the last call comes to (the rest kept for the next call).
long TakeWorkSteps();

// Texts and array items made, copies included: work as AddWork counts it, and bytes held by the
// statements under way until the one that made them ends. Those passing the bound of the bytes held
// (the running host's MostHeldBytes) together are out of memory, before the next is made.
void AddMade(size_t items, size_t characters, int line);
// All bytes made so far, never less: what the values can have grown by since an earlier count.
size_t BytesMade();
// "Out of memory: the script's values hold more than 536,870,912 bytes", for the bound given.
std::string HeldBytesMessage(size_t most);
// The bound of the bytes held for as long as a runner runs (the default kMostHeldBytes is above
// what kMostLiveArrayItems take, so that bound is met first where it applies).
class HeldBytesBound {
public:
    explicit HeldBytesBound(size_t most);
    ~HeldBytesBound();
    HeldBytesBound(const HeldBytesBound&) = delete;
    HeldBytesBound& operator=(const HeldBytesBound&) = delete;

private:
    size_t outer_;
};
// A statement's share of what is made, from its start to its end, however it ends.
class StatementBytes {
public:
    StatementBytes();
    ~StatementBytes();
    StatementBytes(const StatementBytes&) = delete;
    StatementBytes& operator=(const StatementBytes&) = delete;

private:
    size_t outer_;
};
// The bytes that values take, each array counted once however many values share it.
class HeldBytes {
public:
    // A variable or an item: the value itself and what it holds.
    void Add(const Value& v);
    // What a value holds beyond itself (its text, its array and the array's items).
    void AddHeld(const Value& v);
    void AddText(const std::string& text);
    size_t bytes() const { return bytes_; }
    size_t values() const { return values_; }

private:
    std::unordered_set<const Array*> seen_;
    size_t bytes_ = 0;
    size_t values_ = 0;
};

// The most items one array may hold, and all arrays of a program at once: an array past either
// is out of memory.
constexpr size_t kMostArrayItems = size_t{1} << 20;
constexpr size_t kMostLiveArrayItems = size_t{1} << 22;
// A new array of `count` empty items, counted against those limits while it lives; an array made
// here grows or shrinks by ResizeItems alone.
std::shared_ptr<Array> NewItems(size_t count, int line);
void ResizeItems(Array& array, size_t count, int line);
// An array whose items are copies, nested arrays included; a fixed array's copy is not fixed.
std::shared_ptr<Array> CopyArray(const Array& array, int line);
// A value as a variable takes it: an array shared with another holder is copied.
Value Owned(Value v, int line);
// A copy of a variable's or an item's value, its text counted as made.
Value Copied(const Value& v, int line);

}  // namespace formscript::engine
