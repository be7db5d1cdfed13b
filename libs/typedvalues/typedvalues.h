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

// Duration_Type: float32 value, unit byte, int32 calendar id.
namespace Duration_Type {
constexpr int32_t kBytes = 9;
constexpr int32_t kValue = 0;
constexpr int32_t kUnit = 4;
constexpr int32_t kCalendar = 5;
}  // namespace Duration_Type

// Cost_Type: float32 money per unit, int32 currency id, unit byte, int32 calendar id.
namespace Cost_Type {
constexpr int32_t kBytes = 13;
constexpr int32_t kValue = 0;
constexpr int32_t kCurrency = 4;
constexpr int32_t kUnit = 8;
constexpr int32_t kCalendar = 9;
}  // namespace Cost_Type

// Value_Type: float32 money, int32 currency id (0 or less: the organisation's current currency).
namespace Value_Type {
constexpr int32_t kBytes = 8;
constexpr int32_t kValue = 0;
constexpr int32_t kCurrency = 4;
}  // namespace Value_Type

// Forms asked of TextOutput and OutputValue; every other value asks for the default form.
namespace OutputTypes {
constexpr int32_t Text = 4;         // OutputValue gives the text form
constexpr int32_t PlainNumber = 5;  // TextOutput gives "%g" of the number, undecorated
}  // namespace OutputTypes

// The base of every typed value: no data, only its table of virtual operations.
class OruType {
public:
    OruType() = default;
    OruType(const OruType&) {}
    OruType& operator=(const OruType&) { return *this; }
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
    ~File();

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
    int32_t GetCurrIndex() const { return currentIndex_; }
    // A new copy of the field's bytes of the current record (ReleaseTypedOutput); null on failure.
    char* GetFieldAsString(int32_t field);
    // 1 when the field of the current record equals the value prepared as a Locate key.
    int32_t CompareFieldAsString(int32_t field, const char* value, int32_t pad);
    void SetTPoolFileType(int32_t type) { poolType_ = type; }
    int32_t GetTPoolFileType() const { return poolType_; }
    void SetResourceType(const char* type);
    int32_t GetResourceType() const { return resourceType_; }
    int32_t SelectionCount() const { return selectionCount_; }

    // The default field count of each table number 0 to 59.
    static const int32_t nNumOfFields[60];

private:
    FileData& layout() const;
    void TerminateSelection();
    // The bytes of the current record (locking its block), or null; ReleaseValue unlocks.
    const uint8_t* SetValue();
    void ReleaseValue();
    std::vector<uint8_t> prepareValue(int32_t field, const char* value, int32_t pad, bool forCompare) const;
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
