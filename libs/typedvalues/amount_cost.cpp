// Amounts and costs: money in a currency of the organisation, converted through the exchange values
// of the currencies table and printed with the currency's sign; costs add a basis duration.
#include "libs/typedvalues/typedvalues.h"

#include "platform/win32/bytes.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Holds money as a value with a currency number and converts it through rates read from the
// currencies table at each conversion. The global settings give the preferred currency, the side
// the sign goes on and whether stored values are output unconverted. Amount's sums and comparisons
// first bring both sides into one currency; Cost reuses the money part, adds a basis of one time
// unit and does its own sums on the stored values. Text and raw outputs are new arrays that the
// caller has to release.
constexpr size_t kMoneyTextBytes = 250;
constexpr int32_t kCurrenciesTable = 5;
constexpr int32_t kCurrenciesFieldCount = 4;
constexpr int32_t kCurrencyIdField = 0;
constexpr int32_t kCurrencySignField = 2;
constexpr int32_t kExchangeValueField = 3;
constexpr size_t kCurrencySignBytes = 5;
constexpr int32_t kFallbackCurrency = 1;

// -1 stands for the preferred currency and is resolved at the time of the call, so a later change
// of the setting does not reach amounts already made.
int32_t PreferredCurrencyOr(int32_t currency) { return currency == -1 ? QuantelGlobals().preferredCurrency : currency; }

bool LocateCurrency(File& currencies, int32_t currency) {
    char key[4];
    bytes::store_i32(key, 0, currency);
    return currencies.Locate(kCurrencyIdField, key, 0) != 0;
}

// The array has a fixed size whatever the text; a longer text is cut to 249 characters and its
// closing zero. The caller owns the array.
char* NewMoneyText(const std::string& text) {
    char* out = new char[kMoneyTextBytes];
    std::snprintf(out, kMoneyTextBytes, "%s", text.c_str());
    return out;
}

// %g keeps six significant digits and drops trailing zeros: 12.50 gives 12.5 and 1234567 gives
// 1.23457e+06.
std::string PlainMoneyNumber(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

}  // namespace

// Opens and closes the table on each call. The result is 0 when the table cannot be opened or no
// row is found.
float Amount::GetExchangeRate(int32_t currency) {
    File currencies(kCurrenciesTable, kCurrenciesFieldCount);
    if (!currencies.Open()) return 0;
    float rate = 0;
    // A currency without a row of its own takes the rate of currency 1; the second lookup runs
    // only when the first fails.
    if (LocateCurrency(currencies, currency) || LocateCurrency(currencies, kFallbackCurrency)) {
        std::unique_ptr<OruType> value(currencies.GetField(kExchangeValueField));
        if (value) rate = static_cast<float>(value->FloatOutput());
    }
    currencies.Close();
    return rate;
}

Amount::Amount(float value, int32_t currency) : value_(value), currency_(PreferredCurrencyOr(currency)) {}

// Fills the members directly, so the currency stays as the record has it, without the
// constructor's replacement of -1.
Amount Amount::FromRecord(const void* record) {
    Amount a;
    a.value_ = bytes::load_f32(record, Value_Type::kValue);
    a.currency_ = bytes::load_i32(record, Value_Type::kCurrency);
    return a;
}

void Amount::ToRecord(void* record) const {
    bytes::store_f32(record, Value_Type::kValue, value_);
    bytes::store_i32(record, Value_Type::kCurrency, currency_);
}

Amount::operator Value_Type() const {
    Value_Type record;
    ToRecord(record.data);
    return record;
}

// A rate is the worth of one unit on a common scale, so the value goes up by its own rate and down
// by the target's: 10 at rate 2 becomes 10 * 2 / 4 = 5 at rate 4. The same currency returns early
// and needs no table.
float Amount::ValueInCurrency(int32_t currency) const {
    if (currency == currency_) return value_;
    const float own = GetExchangeRate(currency_);
    return value_ * own / GetExchangeRate(currency);
}

// The qualified name keeps to the amount's conversion even for a Cost, whose own ValueInCurrency
// returns the stored value.
float Amount::ValueInPrefCurrency() const { return Amount::ValueInCurrency(QuantelGlobals().preferredCurrency); }

// Takes the currency as given; unlike SetCurrency, it does not turn -1 into the preferred one.
Amount& Amount::Set(float value, int32_t currency) {
    value_ = value;
    currency_ = currency;
    return *this;
}

Amount& Amount::SetValue(float value) {
    value_ = value;
    return *this;
}

// Changes only the label: the value is not converted, so 10 stays 10 in the new currency.
Amount& Amount::SetCurrency(int32_t currency) {
    if (currency != currency_) currency_ = PreferredCurrencyOr(currency);
    return *this;
}

char* Amount::TextOutput(int32_t output) {
    // Nothing of 0 needs the currencies.
    if (value_ == 0) return NewMoneyText("0");
    if (output == OutputTypes::PlainNumber) return NewMoneyText(PlainMoneyNumber(FloatOutput()));
    File currencies(kCurrenciesTable, kCurrenciesFieldCount);
    if (!currencies.Open()) return NewMoneyText("");
    // A currency without a row falls back to the preferred currency's row; when that is not found
    // either, the text is empty.
    if (!LocateCurrency(currencies, currency_) && !LocateCurrency(currencies, QuantelGlobals().preferredCurrency)) {
        currencies.Close();
        return NewMoneyText("");
    }
    char* raw = currencies.GetFieldAsString(kCurrencySignField);
    currencies.Close();
    // The sign is read up to five bytes at most, so a field filled to its width needs no closing
    // zero. It is copied here because raw is released next.
    String sign(raw ? std::string(raw, strnlen(raw, kCurrencySignBytes)).c_str() : "");
    ReleaseTypedOutput(raw);
    sign.RemoveSpace();
    const std::string signText = sign.IsEmpty() ? "" : static_cast<char*>(sign);
    // A cost's text shows its money as an amount's, divided by the preferred currency's value.
    const std::string number = PlainMoneyNumber(Amount::ValueInPrefCurrency());
    // With the sign EUR and the number 5 this gives 5EUR or EUR5.
    return NewMoneyText(QuantelGlobals().signAfterNumber ? number + signText : signText + number);
}

double Amount::FloatOutput() { return QuantelGlobals().storedValueOutput ? value_ : Amount::ValueInPrefCurrency(); }

void* Amount::OutputValue(int32_t output) {
    if (output == OutputTypes::Text) return TextOutput(output);
    const double value = FloatOutput();
    // The double goes out as its eight raw bytes in a char array, so both kinds of output are the
    // same type of allocation.
    char* copy = new char[8];
    std::memcpy(copy, &value, 8);
    return copy;
}

// The other side is converted into this amount's currency, which the result keeps: 10 at rate 2
// plus 3 at rate 4 gives 10 + 3 * 4 / 2 = 16.
Amount Amount::operator+=(const Amount& other) { value_ += other.ValueInCurrency(currency_); return *this; }
Amount Amount::operator-=(const Amount& other) { value_ -= other.ValueInCurrency(currency_); return *this; }
Amount Amount::operator*=(float factor) { value_ *= factor; return *this; }
Amount Amount::operator/=(float factor) { value_ /= factor; return *this; }
Amount Amount::operator+(const Amount& other) const { Amount a(*this); return a += other; }
Amount Amount::operator-(const Amount& other) const { Amount a(*this); return a -= other; }
Amount Amount::operator*(float factor) const { Amount a(*this); return a *= factor; }
Amount Amount::operator/(float factor) const { Amount a(*this); return a /= factor; }
// Compares in this amount's currency, exactly and without a tolerance for rounding.
int32_t Amount::operator==(const Amount& other) const { return value_ == other.ValueInCurrency(currency_) ? 1 : 0; }
int32_t Amount::operator!=(const Amount& other) const { return value_ != other.ValueInCurrency(currency_) ? 1 : 0; }
int32_t Amount::operator<(const Amount& other) const { return value_ < other.ValueInCurrency(currency_) ? 1 : 0; }
int32_t Amount::operator>(const Amount& other) const { return value_ > other.ValueInCurrency(currency_) ? 1 : 0; }
int32_t Amount::operator<=(const Amount& other) const { return value_ <= other.ValueInCurrency(currency_) ? 1 : 0; }
int32_t Amount::operator>=(const Amount& other) const { return value_ >= other.ValueInCurrency(currency_) ? 1 : 0; }
namespace {

float RecordValue(const Value_Type& record) { return bytes::load_f32(record.data, Value_Type::kValue); }
int32_t RecordCurrency(const Value_Type& record) { return bytes::load_i32(record.data, Value_Type::kCurrency); }

}  // namespace

// Against a record the conversion goes the other way: this amount is brought into the record's
// currency.
int32_t Amount::operator==(const Value_Type& o) const { return ValueInCurrency(RecordCurrency(o)) == RecordValue(o) ? 1 : 0; }
int32_t Amount::operator!=(const Value_Type& o) const { return ValueInCurrency(RecordCurrency(o)) != RecordValue(o) ? 1 : 0; }
int32_t Amount::operator<(const Value_Type& o) const { return ValueInCurrency(RecordCurrency(o)) < RecordValue(o) ? 1 : 0; }
int32_t Amount::operator>(const Value_Type& o) const { return ValueInCurrency(RecordCurrency(o)) > RecordValue(o) ? 1 : 0; }
int32_t Amount::operator<=(const Value_Type& o) const { return ValueInCurrency(RecordCurrency(o)) <= RecordValue(o) ? 1 : 0; }
int32_t Amount::operator>=(const Value_Type& o) const { return ValueInCurrency(RecordCurrency(o)) >= RecordValue(o) ? 1 : 0; }
// The winner is returned unconverted, in its own currency: 10 at rate 2 counts as 5 against 6 at
// rate 4, so the other is returned as 6. A tie returns this amount.
Amount Amount::Max(const Amount& other) const { return ValueInCurrency(other.currency_) < other.value_ ? other : *this; }
Amount Amount::Min(const Amount& other) const { return ValueInCurrency(other.currency_) > other.value_ ? other : *this; }

// The basis has the value 1, so the money reads as a price per one unit of time.
Cost::Cost(float value, int32_t currency, int32_t unit, int32_t calendar)
    : Amount(value, currency), basis_(1.0f, unit, calendar) {}

Cost::Cost(float value, int32_t currency, char unitCode, int32_t calendar)
    : Amount(value, currency), basis_(1.0f, unitCode, calendar) {}

Cost::Cost(const Cost& other) : Amount(other), basis_(other.basis_) { basis_.SetValue(1.0f); }

// The currency goes through SetCurrency, so a -1 in the source is stored here as the preferred
// currency.
Cost& Cost::operator=(const Cost& other) {
    value_ = other.value_;
    SetCurrency(other.currency_);
    basis_ = other.basis_;
    return *this;
}

// The cast to int32_t picks the constructor that takes a unit number, not the one that takes a
// character code.
Cost Cost::FromRecord(const void* record) {
    return Cost(bytes::load_f32(record, Cost_Type::kValue), bytes::load_i32(record, Cost_Type::kCurrency),
                static_cast<int32_t>(bytes::load_i8(record, Cost_Type::kUnit)), bytes::load_i32(record, Cost_Type::kCalendar));
}

// The basis value is not written, as the constructor used by FromRecord sets it to 1 again. The
// unit must fit in one signed byte.
void Cost::ToRecord(void* record) const {
    bytes::store_f32(record, Cost_Type::kValue, value_);
    bytes::store_i32(record, Cost_Type::kCurrency, currency_);
    bytes::store_i8(record, Cost_Type::kUnit, static_cast<int8_t>(basis_.StoredUnit()));
    bytes::store_i32(record, Cost_Type::kCalendar, basis_.GetCalendarCode());
}

Cost::operator Cost_Type() const {
    Cost_Type record;
    ToRecord(record.data);
    return record;
}

char* Cost::TextOutput(int32_t output) {
    // A zero cost prints as a bare 0, without sign or unit.
    if (value_ == 0 || output == OutputTypes::PlainNumber) return NewMoneyText(PlainMoneyNumber(FloatOutput()));
    char* amount = Amount::TextOutput(output);
    // The amount's text is copied into this string before its array is released; 5 with the unit
    // code h gives 5/h.
    const std::string text = std::string(amount) + "/" + basis_.GetUnitCode();
    ReleaseTypedOutput(amount);
    return NewMoneyText(text);
}

// Divides the money by the length of the basis: 80 over a basis that converts to 8 gives 10. A
// zero value returns before any currency or basis is looked at.
double Cost::FloatOutput() {
    if (value_ == 0) return 0;
    const double amount = QuantelGlobals().storedValueOutput ? value_ : Amount::ValueInPrefCurrency();
    const double basis = basis_.FloatOutput();
    // A basis that converts to nothing (no calendar) has no rate per preferred unit.
    return basis == 0 ? 0 : amount / basis;
}

float Cost::ValueInCurrency(int32_t) const { return value_; }

float Cost::ValueInPrefCurrency() const {
    if (currency_ == QuantelGlobals().preferredCurrency) return value_;
    return value_ * GetExchangeRate(currency_);
}

// Sets the basis value back to 1 along with the unit and calendar.
Cost& Cost::Set(float value, int32_t currency, int32_t unit, int32_t calendar) {
    Amount::Set(value, currency);
    basis_.Set(1.0f, unit, calendar);
    return *this;
}

Cost& Cost::SetCurrency(int32_t currency) {
    Amount::SetCurrency(currency);
    return *this;
}

Cost& Cost::SetValue(float value) {
    value_ = value;
    return *this;
}

// The money is not rescaled: 10 per old unit becomes 10 per new unit.
Cost& Cost::SetUnit(int32_t unit) {
    basis_.SetUnit(unit);
    return *this;
}

Cost& Cost::SetCalendar(int32_t calendar) {
    basis_.SetCalendar(calendar);
    return *this;
}

// Adds the bare numbers and keeps this cost's currency and basis, so both costs should already
// share them.
Cost Cost::operator+=(const Cost& other) { value_ += other.value_; return *this; }
Cost Cost::operator-=(const Cost& other) { value_ -= other.value_; return *this; }
Cost Cost::operator*=(float factor) { value_ *= factor; return *this; }
Cost Cost::operator/=(float factor) { value_ /= factor; return *this; }
Cost Cost::operator+(const Cost& other) const { Cost c(*this); return c += other; }
Cost Cost::operator-(const Cost& other) const { Cost c(*this); return c -= other; }
Cost Cost::operator*(float factor) const { Cost c(*this); return c *= factor; }
Cost Cost::operator/(float factor) const { Cost c(*this); return c /= factor; }
// Max and Min compare the stored values and both return this cost on a tie.
Cost Cost::Max(const Cost& other) const { return value_ >= other.value_ ? *this : other; }
Cost Cost::Min(const Cost& other) const { return value_ > other.value_ ? other : *this; }
