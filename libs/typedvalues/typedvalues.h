// Exports and value layouts of the typed-value library (Quantel): the host-services window it asks
// for records, the process-wide conversion settings, the typed-value classes (the base OruType,
// texts, plain numbers) and File, the record access to the main program's repository tables; the
// value kinds and time units shared with the main program's field kinds, and the packed records of
// durations, costs and amounts (the bytes of repository fields of kinds 7, 8, 9).
//
// Texts and values that TextOutput, OutputValue, operator char* (all classes but String) and
// File::GetFieldAsString return are new char arrays that the caller owns: ReleaseTypedOutput.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
// Stores the host-services window for the library's later requests; returns the same handle.
HWND SETCOMMWIN(HWND window);
// The window SETCOMMWIN stored (0 before).
HWND QuantelHostWindow();
// Copies the five settings of a GlobalVariablesBlock (int32 preferred currency, int32 default
// calendar, int8 preferred lag unit, int8 stored-value output flag, int8 sign-after-number flag)
// into the library, then frees the block; returns what GlobalFree returns (0 when freed).
HGLOBAL SETGLOBALVARIABLES(HGLOBAL block);
}  // extern "C"

// The process-wide settings of the conversions and outputs (initially all 0: week, flags clear).
struct QuantelSettings {
    int32_t preferredCurrency = 0;
    int32_t defaultCalendar = 0;
    int8_t preferredLagUnit = 0;
    int8_t storedValueOutput = 0;
    int8_t signAfterNumber = 0;
};
QuantelSettings& QuantelGlobals();
// Tests: the settings, the table-layout cache and the host window back to their start.
void ResetQuantelForTests();

// Releases what a typed value or File handed out (null is allowed).
inline void ReleaseTypedOutput(void* p) { delete[] static_cast<char*>(p); }

// Value kinds of typed fields.
namespace OruTypes {
constexpr int32_t None = -1;  // OruType itself
constexpr int32_t String = 0;
constexpr int32_t Int = 1;
constexpr int32_t Float = 2;
constexpr int32_t Double = 3;
constexpr int32_t Date = 4;
constexpr int32_t Time = 5;
constexpr int32_t DateTime = 6;
constexpr int32_t Duration = 7;
constexpr int32_t Cost = 8;
constexpr int32_t Amount = 9;
constexpr int32_t Lag = 11;
}  // namespace OruTypes

// Time units of durations and lags; 7 (a fortnight) is the main program's own.
namespace LagUnit {
constexpr uint8_t Week = 0;
constexpr uint8_t Day = 1;
constexpr uint8_t Hour = 2;
constexpr uint8_t Minute = 3;
constexpr uint8_t Second = 4;
constexpr uint8_t Year = 5;
constexpr uint8_t Month = 6;
constexpr uint8_t Fortnight = 7;
}  // namespace LagUnit

// The plain records of durations, costs and amounts, byte for byte as stored (repository columns of
// types 7, 8 and 9): offsets of their fields and the bytes themselves, read through bytes::.
// Duration_Type: float32 value, unit byte, int32 calendar id.
struct Duration_Type {
    static constexpr int32_t kBytes = 9;
    static constexpr int32_t kValue = 0;
    static constexpr int32_t kUnit = 4;
    static constexpr int32_t kCalendar = 5;
    uint8_t data[kBytes] = {};
};

// Cost_Type: float32 money per unit, int32 currency id, unit byte, int32 calendar id.
struct Cost_Type {
    static constexpr int32_t kBytes = 13;
    static constexpr int32_t kValue = 0;
    static constexpr int32_t kCurrency = 4;
    static constexpr int32_t kUnit = 8;
    static constexpr int32_t kCalendar = 9;
    uint8_t data[kBytes] = {};
};

// Value_Type: float32 money, int32 currency id (0 or less: the organisation's current currency).
struct Value_Type {
    static constexpr int32_t kBytes = 8;
    static constexpr int32_t kValue = 0;
    static constexpr int32_t kCurrency = 4;
    uint8_t data[kBytes] = {};
};

// Forms asked of TextOutput and OutputValue; every other value asks for the default form.
namespace OutputTypes {
constexpr int32_t Text = 4;         // OutputValue gives the text form
constexpr int32_t PlainNumber = 5;  // TextOutput gives "%g" of the number, undecorated
}  // namespace OutputTypes

// The base of every typed value: no data, only its table of virtual operations.
// Its constructors and assignment are out of line, so that they and the table of virtual operations
// exist once, here, for every library that hands the class on (the data import library).
class OruType {
public:
    OruType();
    OruType(const OruType&);
    OruType& operator=(const OruType&);
    virtual ~OruType();

    virtual int32_t Type();
    virtual char* TextOutput(int32_t output);
    virtual double FloatOutput();
    virtual void* OutputValue(int32_t output);
    virtual operator char*() const;
};

// A text value owning one zero-terminated single-byte text (or none).
class String : public OruType {
public:
    explicit String(int32_t count = 0, char c = ' ');
    String(const char* text);
    String(const String& other);
    ~String() override;

    int32_t Type() override;
    char* TextOutput(int32_t output) override;
    double FloatOutput() override;
    void* OutputValue(int32_t output) override;
    // The String's own text, not a copy (null when it has none).
    operator char*() const override;

    int32_t Len() const { return length_; }
    int32_t IsEmpty() const;
    int32_t operator!() const { return IsEmpty(); }
    char& operator[](int32_t i) { return text_[i]; }
    char operator[](int32_t i) const { return text_[i]; }
    int32_t operator==(const String& other) const;
    int32_t operator==(const char* text) const;
    int32_t operator!=(const String& other) const;
    int32_t operator!=(const char* text) const;

    String& operator=(const String& other);
    String& operator=(const char* text);
    String& operator+=(const String& other);
    String& operator+=(const char* text);
    String& operator+=(char c);
    String& Flush();
    String& ToLower();
    String& ToUpper();
    // Removes trailing blanks and line feeds.
    String& RemoveSpace();

    // At most `count` characters from `start`, never past the end; blanks when start lies beyond.
    String operator()(int32_t start, int32_t count) const;
    String operator+(const String& other) const;
    String operator+(const char* text) const;

private:
    void append(const char* text, int32_t count);

    int32_t length_ = 0;
    char* text_ = nullptr;
};
String operator+(const char* text, const String& s);

// A plain number as a typed value: int (kind 1), float (2) or double (3).
template <typename T>
class NumericTypes : public OruType {
public:
    NumericTypes(T value = T()) : value_(value) {}
    int32_t Type() override;
    // "%d" of an int, "%g" of a float or double, whatever the form asked.
    char* TextOutput(int32_t output) override;
    double FloatOutput() override { return static_cast<double>(value_); }
    // With 4 the text; else a 4-byte copy of the value (a double narrowed to float32).
    void* OutputValue(int32_t output) override;
    T Value() const { return value_; }

private:
    T value_;
};
extern template class NumericTypes<int32_t>;
extern template class NumericTypes<float>;
extern template class NumericTypes<double>;

// The layout of one repository table as the library knows it, shared by every File of the same
// table and field count.
struct FileData {
    struct FieldInfo {
        int32_t offset = 0;
        int32_t length = 0;
        int32_t type = 0;
    };
    int32_t table = -1;
    int32_t fieldCount = -1;
    uint32_t recordLength = 0;
    int32_t openCount = 0;
    int32_t recordCount = 0;
    int32_t keepLoaded = 0;
    HGLOBAL records = 0;
    std::vector<HGLOBAL> indexBlocks;
    std::vector<int32_t> indexUsers;
    std::vector<int32_t> indexPreExisting;
    std::vector<FieldInfo> fields;

    FileData() = default;
    FileData(int32_t tableNumber, int32_t count, uint32_t length);
    int32_t operator!() const { return table == -1 ? 1 : 0; }
    operator int32_t() const { return table; }
};

// Record access to one table of the main program's repository through the host window: open,
// order by a field's index, move, find by a field's value, read fields. Operations answer 1 or 0.
class File {
public:
    // A field count of -1 takes the table's default (nNumOfFields).
    File(int32_t table, int32_t fieldCount = -1, int32_t ownerFilter = 0, int32_t kindFilter = 0);
    // Copies take no selection: the found records belong to the File that located them.
    File(const File& other);
    File& operator=(const File& other);
    virtual ~File();

    virtual int32_t Open();
    virtual int32_t Close();
    virtual int32_t IsOpened() { return open_; }
    virtual int32_t OpenIndex(int32_t field);
    virtual int32_t CloseIndex(int32_t field);
    virtual int32_t IsIndexOpened(int32_t field);
    virtual int32_t FirstRecord();
    virtual int32_t LastRecord();
    virtual int32_t NextRecord();
    virtual int32_t PreviousRecord();
    // Finds the records whose field equals the key (prepared as the field's value; texts cut or,
    // with pad, padded with blanks); the records the table's filter accepts become the selection.
    virtual int32_t Locate(int32_t field, const char* key, int32_t pad);
    virtual int32_t LocateNext();

    int32_t SetCurrIndex(int32_t field);
    // The records a walk in index order visits (0 when the table is not open).
    int32_t RecordCount() const;
    int32_t GetCurrIndex() const { return currentIndex_; }
    // A new copy of the field's bytes of the current record (ReleaseTypedOutput); null on failure.
    char* GetFieldAsString(int32_t field);
    // 1 when the field of the current record equals the value prepared as a Locate key, which is
    // the form a record holds it in.
    int32_t CompareFieldAsString(int32_t field, const char* value, int32_t pad);
    // The field's bytes CompareFieldAsString compares the current record's with (empty when the
    // table is not open or has no such field), for callers that keep stored values to look up.
    std::vector<uint8_t> CompareBytes(int32_t field, const char* value, int32_t pad) const;
    void SetTPoolFileType(int32_t type) { poolType_ = type; }
    int32_t GetTPoolFileType() const { return poolType_; }
    void SetResourceType(const char* type);
    // The field of the current record as a new typed value by the field's type code (text, the
    // numbers, date-time, duration, cost, amount); null for other codes or on failure. The caller
    // deletes it.
    OruType* GetField(int32_t field);

    // Adding a record: Append starts a zeroed record (ending the selection), SetFieldAsString
    // fills a field with a value prepared as for Locate, ConfirmAppend hands it to the repository.
    // A new employee (table 26) also gets its employee-role record (table 27) once it was added.
    int32_t Append();
    int32_t SetFieldAsString(int32_t field, const char* value, int32_t pad);
    // Fills a field of the record being built with raw bytes whatever its type (the one-byte code
    // columns, which a text value cannot fill): the first `size` bytes of `value`, at most the
    // field's width, the rest of the field zero.
    int32_t SetFieldBytes(int32_t field, const void* value, size_t size);
    int32_t SetField(int32_t, OruType&) { return 1; }
    int32_t ConfirmAppend();
    // 1 when done or nothing was to be done (not the employee table), 0 when a request failed.
    int32_t CreateEmployeeRoleRecord();
    // One above the highest id of the table (1 when empty), 0 when it is not loaded or cannot be
    // indexed.
    static int32_t NextRecordId(int32_t table);
    // A pool-table record being added to the task table (table 10, kind 3 or 10 at byte 4) keeps
    // at most 35 bytes of its pool name (at byte 5), the rest of its 236 bytes zero. None of the
    // library's own steps calls it.
    void Adjust_DS__TPOOLFILE();
    int32_t GetResourceType() const { return resourceType_; }
    int32_t SelectionCount() const { return selectionCount_; }

    // The default field count of each table number 0 to 59.
    static const int32_t nNumOfFields[60];

private:
    FileData& layout() const;
    void TerminateSelection();
    // A new data field is shown to the field-names library before it is added.
    void PrepDataFieldFile();
    // The bytes of the current record (locking its block), or null; ReleaseValue unlocks.
    const uint8_t* SetValue();
    void ReleaseValue();
    // A value in the form the record holds it (and a Locate key takes).
    std::vector<uint8_t> prepareValue(int32_t field, const char* value, int32_t pad) const;
    bool passesFilter(const uint8_t* record) const;
    bool validField(int32_t field) const { return field >= 0 && field < static_cast<int32_t>(positions_.size()); }

    int32_t poolType_ = -1;
    int32_t ownerFilter_ = 0;
    int32_t kindFilter_ = 0;
    int32_t resourceType_ = 0;
    const uint8_t* lockedRecord_ = nullptr;
    std::vector<uint8_t> appendBuffer_;
    int32_t table_ = 0;
    int32_t layoutIndex_ = 0;
    int32_t open_ = 0;
    HGLOBAL selection_ = 0;
    int32_t currentIndex_ = 0;
    int32_t selectionPosition_ = 0;
    int32_t selectionCount_ = 0;
    std::vector<int32_t> positions_;
    std::vector<int32_t> indexOpen_;
    int32_t closing_ = 0;
    int32_t written_ = 0;
    HGLOBAL lockedBlocks_[2] = {0, 0};
};

// The table-layout cache of the process (File::vfdFiles): three empty entries at load, one more
// for each new (table, field count).
std::vector<FileData>& FileLayoutCache();

// A span of time in a unit (LagUnit week to month, or -1: the preferred unit at the time of use).
class Lag : public OruType {
public:
    Lag() = default;
    Lag(float value, int32_t unit) : value_(value), unit_(unit) {}
    // The unit as its stored byte: 255 is -1.
    Lag(float value, char unitCode) : value_(value), unit_(static_cast<signed char>(unitCode)) {}
    Lag(const Lag&) = default;
    Lag& operator=(const Lag& other);

    int32_t Type() override { return OruTypes::Lag; }
    // "%g" and the unit's letter ("3D"); "%g" of FloatOutput for 0 or the plain-number form.
    char* TextOutput(int32_t output) override;
    // The stored value with the stored-value output setting, else the value in the preferred unit.
    double FloatOutput() override;
    // With 4 the text; else a new 8-byte double of FloatOutput.
    void* OutputValue(int32_t output) override;
    virtual float ValueInLagUnit(int32_t unit) const;
    virtual float ValueInPrefLagUnit() const;
    // Explicit, so that a lag times a number stays a lag.
    explicit operator float() const { return ValueInPrefLagUnit(); }

    float GetValue() const { return value_; }
    int32_t GetUnit() const;
    // The unit as stored (-1 kept).
    int32_t StoredUnit() const { return unit_; }
    const char* GetUnitCode() const;
    Lag& Set(float value, int32_t unit);
    Lag& SetValue(float value);
    // Converts the value into the unit.
    Lag& SetUnit(int32_t unit);
    int32_t NoOfWeeks() const;
    int32_t NoOfDays() const;
    int32_t NoOfHours() const;
    int32_t NoOfMinutes() const;
    int32_t NoOfSeconds() const;
    int32_t operator!() const { return value_ == 0 ? 1 : 0; }

    Lag operator+=(const Lag& other);
    Lag operator-=(const Lag& other);
    Lag operator*=(float factor);
    Lag operator/=(float factor);
    Lag operator+(const Lag& other) const;
    Lag operator-(const Lag& other) const;
    Lag operator*(float factor) const;
    Lag operator/(float factor) const;
    int32_t operator==(const Lag& other) const;
    int32_t operator!=(const Lag& other) const;
    int32_t operator<(const Lag& other) const;
    int32_t operator>(const Lag& other) const;
    int32_t operator<=(const Lag& other) const;
    int32_t operator>=(const Lag& other) const;
    Lag Max(const Lag& other) const;
    Lag Min(const Lag& other) const;

    // Letters of the units week to month.
    static const char* const UnitCode[7];

protected:
    // Converts with `hoursPerDay` hours in a day, 7 days in a week, 60 minutes in an hour.
    float IntValueInLagUnit(int32_t target, float hoursPerDay) const;
    // The other's value in this lag's unit.
    float otherInMyUnit(const Lag& other) const;

    float value_ = 0;
    int32_t unit_ = -1;
};

// A lag measured against a calendar of the repository (table 8): a day and a week are that
// calendar's hours. Calendar -1 follows the default calendar of the settings.
class Duration : public Lag {
public:
    Duration() { SetCalendar(-1); }
    Duration(float value, int32_t unit, int32_t calendar) : Lag(value, unit) { SetCalendar(calendar); }
    Duration(float value, char unitCode, int32_t calendar) : Lag(value, unitCode) { SetCalendar(calendar); }
    Duration(const Duration&) = default;
    Duration& operator=(const Duration& other);
    // From the 9 bytes of a Duration_Type: the calendar as stored, never the default.
    static Duration FromRecord(const void* record);
    // Writes the 9 bytes of a Duration_Type.
    void ToRecord(void* record) const;
    explicit Duration(const Duration_Type& record) : Duration(FromRecord(record.data)) {}
    operator Duration_Type() const;
    // Value and unit of the record, its calendar as SetCalendar takes it (-1: the default).
    Duration& operator=(const Duration_Type& record);

    int32_t Type() override { return OruTypes::Duration; }
    // Through the calendar's day and week lengths; 0 when the calendar cannot be read.
    float ValueInLagUnit(int32_t unit) const override;
    float ValueInPrefLagUnit() const override;

    Duration& SetCalendar(int32_t calendar);
    int32_t GetCalendarCode() const;
    Duration& Set(float value, int32_t unit, int32_t calendar);

    // Durations on other calendars meet in minutes; unit and calendar stay this duration's.
    Duration operator+=(const Duration& other);
    Duration operator-=(const Duration& other);
    // What a plain lag adds to a duration is not settled: the duration stays as it is.
    Duration operator+=(const Lag&) { return *this; }
    Duration operator-=(const Lag&) { return *this; }
    Duration operator+(const Duration& other) const;
    Duration operator-(const Duration& other) const;
    Duration operator+(const Lag&) const { return *this; }
    Duration operator-(const Lag&) const { return *this; }
    int32_t operator==(const Duration& other) const;
    int32_t operator!=(const Duration& other) const;
    int32_t operator<(const Duration& other) const;
    int32_t operator>(const Duration& other) const;
    int32_t operator<=(const Duration& other) const;
    int32_t operator>=(const Duration& other) const;
    // A record takes part as the duration it stores (its calendar as stored).
    Duration operator+=(const Duration_Type& other) { return *this += Duration(other); }
    Duration operator-=(const Duration_Type& other) { return *this -= Duration(other); }
    Duration operator+(const Duration_Type& other) const { return *this + Duration(other); }
    Duration operator-(const Duration_Type& other) const { return *this - Duration(other); }
    int32_t operator==(const Duration_Type& other) const { return *this == Duration(other); }
    int32_t operator!=(const Duration_Type& other) const { return *this != Duration(other); }
    int32_t operator<(const Duration_Type& other) const { return *this < Duration(other); }
    int32_t operator>(const Duration_Type& other) const { return *this > Duration(other); }
    int32_t operator<=(const Duration_Type& other) const { return *this <= Duration(other); }
    int32_t operator>=(const Duration_Type& other) const { return *this >= Duration(other); }
    Duration Max(const Duration& other) const;
    Duration Min(const Duration& other) const;

private:
    int32_t calendar_ = -1;
    int32_t useDefaultCalendar_ = 0;
};

class Time;

// A calendar date as a Julian day number (1 January 1901 is 2415386); 0 is no valid date.
class Date : public virtual OruType {
public:
    // Today in local time.
    Date();
    Date(const Date&) = default;
    Date& operator=(const Date&) = default;
    // Day of the year (year 0: days after 1 January 1901).
    Date(uint32_t day, uint32_t year);
    Date(uint32_t day, const char* monthName, uint32_t year);
    Date(uint32_t day, uint32_t month, uint32_t year);
    // The stored text YYYYMMDD; a shorter text is no valid date.
    explicit Date(const char* text);
    // The local date of the time; 0 when the time is 0.
    explicit Date(const Time& time);
    static Date FromDayNumber(uint32_t dayNumber);

    int32_t Type() override { return OruTypes::Date; }
    // YYYY-MM-DD; "%g" of FloatOutput for the plain-number form.
    char* TextOutput(int32_t output) override;
    // Days from 30 December 1899 (1 January 1900 is 2), in unsigned 32-bit arithmetic.
    double FloatOutput() override;
    void* OutputValue(int32_t output) override;
    // The stored text YYYYMMDD.
    operator char*() const override;

    static uint32_t Jday(uint32_t month, uint32_t day, uint32_t year);
    static int32_t LeapYear(uint32_t year);
    static uint32_t DaysInYear(uint32_t year);
    static int32_t DayWithinMonth(uint32_t month, uint32_t day, uint32_t year);
    static int32_t AssertIndexOfMonth(uint32_t month) { return month >= 1 && month <= 12 ? 1 : 0; }
    static int32_t AssertWeekDayNumber(uint32_t weekday) { return weekday >= 1 && weekday <= 7 ? 1 : 0; }
    static const char* DayName(uint32_t weekday);
    static const char* MonthName(uint32_t month);
    // The number of the latest name that the text begins (any case); 0 when none.
    static uint32_t DayOfWeek(const char* name);
    static uint32_t IndexOfMonth(const char* name);

    uint32_t Day() const;
    uint32_t DayOfMonth() const;
    uint32_t Month() const;
    uint32_t Year() const;
    uint32_t WeekDay() const;
    int32_t Leap() const { return LeapYear(Year()); }
    uint32_t FirstDayOfMonth() const { return FirstDayOfMonth(Month()); }
    uint32_t FirstDayOfMonth(uint32_t month) const;
    const char* NameOfDay() const { return DayName(WeekDay()); }
    const char* NameOfMonth() const { return MonthName(Month()); }
    // The latest date on or before this one that falls on the weekday (1 Monday .. 7 Sunday).
    Date Previous(uint32_t weekday) const;
    Date Previous(const char* dayName) const { return Previous(DayOfWeek(dayName)); }
    int32_t IsValid() const { return julian_ != 0 ? 1 : 0; }
    uint32_t Hash() const { return julian_; }
    int32_t Between(const Date& a, const Date& b) const { return a.julian_ <= julian_ && julian_ <= b.julian_ ? 1 : 0; }
    Date Max(const Date& other) const { return other.julian_ > julian_ ? other : *this; }
    Date Min(const Date& other) const { return other.julian_ < julian_ ? other : *this; }

    Date& operator+=(int32_t days) { julian_ += static_cast<uint32_t>(days); return *this; }
    Date& operator-=(int32_t days) { julian_ -= static_cast<uint32_t>(days); return *this; }
    Date operator+(int32_t days) const { Date d(*this); return d += days; }
    Date operator-(int32_t days) const { Date d(*this); return d -= days; }
    Date& operator++() { ++julian_; return *this; }
    Date& operator--() { --julian_; return *this; }
    uint32_t operator-(const Date& other) const { return julian_ - other.julian_; }
    // By the lag's days, truncated toward zero.
    Date& operator+=(const Lag& lag);
    Date& operator-=(const Lag& lag);
    Date operator+(const Lag& lag) const { Date d(*this); return d += lag; }
    Date operator-(const Lag& lag) const { Date d(*this); return d -= lag; }
    // What a duration adds to a date is not settled: the date stays as it is.
    Date& operator+=(const Duration&) { return *this; }
    Date& operator-=(const Duration&) { return *this; }
    Date operator+(const Duration&) const { return *this; }
    Date operator-(const Duration&) const { return *this; }
    int32_t operator<(const Date& o) const { return julian_ < o.julian_ ? 1 : 0; }
    int32_t operator<=(const Date& o) const { return julian_ <= o.julian_ ? 1 : 0; }
    int32_t operator>(const Date& o) const { return julian_ > o.julian_ ? 1 : 0; }
    int32_t operator>=(const Date& o) const { return julian_ >= o.julian_ ? 1 : 0; }
    int32_t operator==(const Date& o) const { return julian_ == o.julian_ ? 1 : 0; }
    int32_t operator!=(const Date& o) const { return julian_ != o.julian_ ? 1 : 0; }

protected:
    void Mdy(uint32_t& month, uint32_t& day, uint32_t& year) const;

    uint32_t julian_ = 0;
};

// A moment as seconds since 1 January 1901 00:00 UTC (unsigned 32-bit); 0 is no valid time. Local
// time follows the C runtime's zone offset, read at load (and by ResetQuantelForTests), and a fixed
// set of daylight-saving rules.
class Time : public virtual OruType {
public:
    static constexpr uint32_t SECONDS_IN_DAY = 86400;
    static constexpr uint32_t SECONDS_IN_HOUR = 3600;
    static constexpr uint32_t SECONDS_IN_MIN = 60;
    static const Date RefDate;
    static const Date MaxDate;

    // Now.
    Time();
    Time(const Time&) = default;
    Time& operator=(const Time&) = default;
    explicit Time(uint32_t seconds) : count_(seconds) {}
    // Today's local date at that local time.
    Time(uint32_t hour, uint32_t minute, uint32_t second);
    // That local date and time; 0 for an invalid date, a skipped local hour or a moment the count
    // cannot hold (LastTimeRangeError tells).
    Time(const Date& date, uint32_t hour, uint32_t minute, uint32_t second);
    Time(uint32_t day, uint32_t month, uint32_t year, uint32_t hour, uint32_t minute, uint32_t second);
    // HHMM on today's local date; a text shorter than 2 characters is no valid time.
    explicit Time(const char* text);

    int32_t Type() override { return OruTypes::Time; }
    // HHMM; "%g" of FloatOutput for the plain-number form.
    char* TextOutput(int32_t output) override;
    // Local time of day as a fraction of a day, in single precision; seconds ignored.
    double FloatOutput() override;
    void* OutputValue(int32_t output) override;
    operator char*() const override;

    static uint32_t BeginDST(uint32_t year);
    static uint32_t EndDST(uint32_t year);

    uint32_t Hour() const { return LocalSecs() % SECONDS_IN_DAY / SECONDS_IN_HOUR; }
    uint32_t Minute() const { return LocalSecs() % SECONDS_IN_HOUR / SECONDS_IN_MIN; }
    uint32_t Second() const { return count_ % 60; }
    uint32_t HourGMT() const { return count_ % SECONDS_IN_DAY / SECONDS_IN_HOUR; }
    uint32_t MinuteGMT() const { return count_ % SECONDS_IN_HOUR / SECONDS_IN_MIN; }
    uint32_t Seconds() const { return count_; }
    uint32_t Hash() const { return count_; }
    int32_t IsValid() const { return count_ != 0 ? 1 : 0; }
    int32_t IsDST() const { return IsDSTAt(count_); }
    int32_t Between(const Time& a, const Time& b) const { return a.count_ <= count_ && count_ <= b.count_ ? 1 : 0; }
    Time Max(const Time& other) const { return other.count_ > count_ ? other : *this; }
    Time Min(const Time& other) const { return other.count_ < count_ ? other : *this; }

    // Moves by seconds; a moment the count cannot hold gives 0.
    Time& operator+=(int32_t seconds);
    Time& operator-=(int32_t seconds);
    Time operator+(int32_t seconds) const { Time t(*this); return t += seconds; }
    Time operator-(int32_t seconds) const { Time t(*this); return t -= seconds; }
    Time& operator++() { return *this += 1; }
    Time& operator--() { return *this -= 1; }
    // By the lag's minutes times 60, truncated toward zero (durations through their calendar).
    Time& operator+=(const Lag& lag);
    Time& operator-=(const Lag& lag);
    Time operator+(const Lag& lag) const { Time t(*this); return t += lag; }
    Time operator-(const Lag& lag) const { Time t(*this); return t -= lag; }
    int32_t operator<(const Time& o) const { return count_ < o.count_ ? 1 : 0; }
    int32_t operator<=(const Time& o) const { return count_ <= o.count_ ? 1 : 0; }
    int32_t operator>(const Time& o) const { return count_ > o.count_ ? 1 : 0; }
    int32_t operator>=(const Time& o) const { return count_ >= o.count_ ? 1 : 0; }
    int32_t operator==(const Time& o) const { return count_ == o.count_ ? 1 : 0; }
    int32_t operator!=(const Time& o) const { return count_ != o.count_ ? 1 : 0; }

    // The count shifted to local time.
    uint32_t LocalSecs() const;
    static int32_t IsDSTAt(uint32_t seconds);

protected:
    // That hour of local standard time on the date.
    static uint32_t BuildLocal(const Date& date, uint32_t hour);
    static int32_t AssertDate(const Date& date) { return RefDate <= date && date <= MaxDate ? 1 : 0; }

    uint32_t count_ = 0;
};

// The zone the local-time conversions use: seconds west of UTC and whether it observes daylight
// saving, read from the C runtime when the library loads.
struct QuantelTimeZone {
    int32_t offsetWest = 0;
    int32_t observesDst = 0;
};
QuantelTimeZone& QuantelZone();
// Re-reads the zone from the C runtime (TZ or the system's zone).
void LoadQuantelTimeZone();
// The message of the last time refused because the count cannot hold it ("" when none since the
// last ClearTimeRangeError).
const char* LastTimeRangeError();
void ClearTimeRangeError();

// A date and a moment side by side: the stored text YYYYMMDDhhmm and its long form
// YYYY-MM-DD hh:mm:00:000000. Comparisons order by date, then by moment.
class DateTime : public Date, public Time {
public:
    // Today, now.
    DateTime();
    DateTime(const DateTime&) = default;
    DateTime& operator=(const DateTime&) = default;
    DateTime(uint32_t hour, uint32_t minute, uint32_t second);
    explicit DateTime(const Time& time);
    DateTime(const Date& date, uint32_t hour, uint32_t minute, uint32_t second);
    DateTime(uint32_t day, uint32_t month, uint32_t year, uint32_t hour, uint32_t minute, uint32_t second);
    DateTime(const Date& date, const Time& time) : Date(date), Time(time) {}
    // The stored text YYYYMMDDhhmm: that date at that local time.
    explicit DateTime(const char* text);

    int32_t Type() override { return OruTypes::DateTime; }
    char* TextOutput(int32_t output) override;
    // The date's day serial plus the time's fraction of a day.
    double FloatOutput() override;
    void* OutputValue(int32_t output) override;
    operator char*() const override;

    int32_t IsValid() const { return julian_ > 0 && count_ > 0 ? 1 : 0; }
    uint32_t HashDate() const { return julian_; }
    uint32_t HashTime() const { return count_; }
    int32_t Between(const DateTime& a, const DateTime& b) const { return a <= *this && *this <= b ? 1 : 0; }
    DateTime Max(const DateTime& other) const { return other > *this ? other : *this; }
    DateTime Min(const DateTime& other) const { return other < *this ? other : *this; }
    // Broken-down local time: weekday, day of the year and the daylight flag 0.
    void ToTm(struct tm& out) const;

    int32_t operator<(const DateTime& o) const { return compare(o) < 0 ? 1 : 0; }
    int32_t operator<=(const DateTime& o) const { return compare(o) <= 0 ? 1 : 0; }
    int32_t operator>(const DateTime& o) const { return compare(o) > 0 ? 1 : 0; }
    int32_t operator>=(const DateTime& o) const { return compare(o) >= 0 ? 1 : 0; }
    int32_t operator==(const DateTime& o) const { return compare(o) == 0 ? 1 : 0; }
    int32_t operator!=(const DateTime& o) const { return compare(o) != 0 ? 1 : 0; }

    // Whole days: the date moves, the moment stays.
    DateTime& operator+=(int32_t days) { Date::operator+=(days); return *this; }
    DateTime& operator-=(int32_t days) { Date::operator-=(days); return *this; }
    DateTime operator+(int32_t days) const { DateTime d(*this); return d += days; }
    DateTime operator-(int32_t days) const { DateTime d(*this); return d -= days; }
    DateTime& operator++() { return *this += 1; }
    DateTime& operator--() { return *this -= 1; }
    // The moment moves by the other's raw count; the date becomes its local date.
    DateTime& operator+=(const Time& time);
    DateTime& operator-=(const Time& time);
    DateTime operator+(const Time& time) const { DateTime d(*this); return d += time; }
    DateTime operator-(const Time& time) const { DateTime d(*this); return d -= time; }
    // The date by the lag's whole days, the moment by its whole minutes.
    DateTime& operator+=(const Lag& lag);
    DateTime& operator-=(const Lag& lag);
    DateTime operator+(const Lag& lag) const { DateTime d(*this); return d += lag; }
    DateTime operator-(const Lag& lag) const { DateTime d(*this); return d -= lag; }
    // What a duration adds to a date-time is not settled: it stays as it is.
    DateTime& operator+=(const Duration&) { return *this; }
    DateTime& operator-=(const Duration&) { return *this; }
    DateTime operator+(const Duration&) const { return *this; }
    DateTime operator-(const Duration&) const { return *this; }

private:
    int compare(const DateTime& o) const;
};

// Money in one of the organisation's currencies (table 5); conversions go through the currencies'
// exchange values, read afresh each time.
class Amount : public OruType {
public:
    Amount() = default;
    // Currency -1 is the preferred currency.
    Amount(float value, int32_t currency);
    Amount(const Amount&) = default;
    Amount& operator=(const Amount&) = default;
    // From the 8 bytes of a Value_Type (the currency as stored).
    static Amount FromRecord(const void* record);
    void ToRecord(void* record) const;
    explicit Amount(const Value_Type& record) : Amount(FromRecord(record.data)) {}
    operator Value_Type() const;
    Amount& operator=(const Value_Type& record) { return *this = FromRecord(record.data); }

    int32_t Type() override { return OruTypes::Amount; }
    // The currency's sign and the value in the preferred currency ("%s%g", or "%g%s" with the
    // sign-after-number setting); "%g" for 0 or the plain-number form; "" without currencies.
    char* TextOutput(int32_t output) override;
    double FloatOutput() override;
    void* OutputValue(int32_t output) override;
    // Not a virtual operation: an amount's money converts as an amount's, a cost taken as an
    // amount included; a cost's own ValueInCurrency hides it.
    float ValueInCurrency(int32_t currency) const;
    // Virtual only so that operator float answers a cost's own value.
    virtual float ValueInPrefCurrency() const;
    explicit operator float() const { return ValueInPrefCurrency(); }

    float GetValue() const { return value_; }
    int32_t GetCurrency() const { return currency_; }
    Amount& Set(float value, int32_t currency);
    Amount& SetValue(float value);
    // Never converts the value.
    Amount& SetCurrency(int32_t currency);
    int32_t operator!() const { return value_ == 0 ? 1 : 0; }

    Amount operator+=(const Amount& other);
    Amount operator-=(const Amount& other);
    Amount operator*=(float factor);
    Amount operator/=(float factor);
    Amount operator+(const Amount& other) const;
    Amount operator-(const Amount& other) const;
    Amount operator*(float factor) const;
    Amount operator/(float factor) const;
    // The other's value in this amount's currency against this value.
    int32_t operator==(const Amount& other) const;
    int32_t operator!=(const Amount& other) const;
    int32_t operator<(const Amount& other) const;
    int32_t operator>(const Amount& other) const;
    int32_t operator<=(const Amount& other) const;
    int32_t operator>=(const Amount& other) const;
    // A record's value is converted into this amount's currency, as an Amount's.
    Amount operator+=(const Value_Type& other) { return *this += FromRecord(other.data); }
    Amount operator-=(const Value_Type& other) { return *this -= FromRecord(other.data); }
    Amount operator+(const Value_Type& other) const { return *this + FromRecord(other.data); }
    Amount operator-(const Value_Type& other) const { return *this - FromRecord(other.data); }
    // Against a record, this value is converted into the record's currency.
    int32_t operator==(const Value_Type& other) const;
    int32_t operator!=(const Value_Type& other) const;
    int32_t operator<(const Value_Type& other) const;
    int32_t operator>(const Value_Type& other) const;
    int32_t operator<=(const Value_Type& other) const;
    int32_t operator>=(const Value_Type& other) const;
    Amount Max(const Amount& other) const;
    Amount Min(const Amount& other) const;

    // The exchange value of the currency (currency 1's when the table lacks it); 0 without a table.
    static float GetExchangeRate(int32_t currency);

protected:
    float value_ = 0;
    int32_t currency_ = -1;
};

// Money per span of time: an amount and a basis duration of 1 in a unit on a calendar.
class Cost : public Amount {
public:
    Cost() : basis_(1.0f, -1, -1) {}
    Cost(float value, int32_t currency, int32_t unit, int32_t calendar);
    Cost(float value, int32_t currency, char unitCode, int32_t calendar);
    // The basis comes back as 1 in its unit.
    Cost(const Cost& other);
    Cost& operator=(const Cost& other);
    // From the 13 bytes of a Cost_Type.
    static Cost FromRecord(const void* record);
    void ToRecord(void* record) const;
    explicit Cost(const Cost_Type& record) : Cost(FromRecord(record.data)) {}
    operator Cost_Type() const;
    Cost& operator=(const Cost_Type& record) { return *this = FromRecord(record.data); }

    int32_t Type() override { return OruTypes::Cost; }
    // The amount's text, "/" and the basis unit's letter; "%g" for 0 or the plain-number form.
    char* TextOutput(int32_t output) override;
    // The amount per basis in the preferred lag unit; 0 when the basis converts to 0.
    double FloatOutput() override;
    // The stored value, whatever currency is asked.
    float ValueInCurrency(int32_t currency) const;
    float ValueInPrefCurrency() const override;

    Cost& Set(float value, int32_t currency, int32_t unit, int32_t calendar);
    Cost& SetCurrency(int32_t currency);
    Cost& SetValue(float value);
    // Converts the basis: 25 per 1 hour becomes 25 per 60 minutes.
    Cost& SetUnit(int32_t unit);
    Cost& SetCalendar(int32_t calendar);
    int32_t GetUnit() const { return basis_.GetUnit(); }
    int32_t GetCalendarCode() const { return basis_.GetCalendarCode(); }
    const Duration& Basis() const { return basis_; }

    // Stored values only: no currency or unit conversion.
    Cost operator+=(const Cost& other);
    Cost operator-=(const Cost& other);
    Cost operator*=(float factor);
    Cost operator/=(float factor);
    Cost operator+(const Cost& other) const;
    Cost operator-(const Cost& other) const;
    Cost operator*(float factor) const;
    Cost operator/(float factor) const;
    int32_t operator==(const Cost& other) const { return value_ == other.value_ ? 1 : 0; }
    int32_t operator!=(const Cost& other) const { return value_ != other.value_ ? 1 : 0; }
    int32_t operator<(const Cost& other) const { return value_ < other.value_ ? 1 : 0; }
    int32_t operator>(const Cost& other) const { return value_ > other.value_ ? 1 : 0; }
    int32_t operator<=(const Cost& other) const { return value_ <= other.value_ ? 1 : 0; }
    int32_t operator>=(const Cost& other) const { return value_ >= other.value_ ? 1 : 0; }
    Cost operator+=(const Cost_Type& other) { return *this += FromRecord(other.data); }
    Cost operator-=(const Cost_Type& other) { return *this -= FromRecord(other.data); }
    Cost operator+(const Cost_Type& other) const { return *this + FromRecord(other.data); }
    Cost operator-(const Cost_Type& other) const { return *this - FromRecord(other.data); }
    int32_t operator==(const Cost_Type& other) const { return *this == FromRecord(other.data); }
    int32_t operator!=(const Cost_Type& other) const { return *this != FromRecord(other.data); }
    int32_t operator<(const Cost_Type& other) const { return *this < FromRecord(other.data); }
    int32_t operator>(const Cost_Type& other) const { return *this > FromRecord(other.data); }
    int32_t operator<=(const Cost_Type& other) const { return *this <= FromRecord(other.data); }
    int32_t operator>=(const Cost_Type& other) const { return *this >= FromRecord(other.data); }
    Cost Max(const Cost& other) const;
    Cost Min(const Cost& other) const;

private:
    Duration basis_;
};
