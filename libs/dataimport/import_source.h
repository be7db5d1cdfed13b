// The source interface through which the import wizard reads every outside table (a delimited text
// file, a dBase or a Paradox table), the source field list shared by all of them and the source
// error texts.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Internal source field types.
enum SourceFieldType : int32_t {
    kSourceText = 0,
    kSourceInteger = 1,
    kSourceDecimal = 2,
    kSourceEngineFloat = 3,
    kSourceDate = 4,
    kSourceTime = 5,
    kSourceDateTime = 6,
    kSourceYesNo = 7,
    kSourceInteger32 = 9,
    kSourceOther = 99,
};

// Kinds of source, which the type checks of the mapping step distinguish.
enum SourceKindCode : int32_t { kDBaseSource = 0, kParadoxSource = 1, kTextFileSource = 2 };

// Pending source error codes; -1 is none.
enum SourceError : int32_t {
    kNoSourceError = -1,
    kTableNotOpened = 0,
    kNoLastRecord = 1,
    kNoPreviousRecord = 2,
    kFileAccessError = 3,
    kFieldValueError = 4,
    kOpenFileError = 5,
    kCorruptHeader = 6,
    kCloseError = 7,
    kBinaryFile = 8,
    kFieldNameTooLong = 9,
    kOtherCodePage = 10,
};

// The text shown for a source error code, or null for none.
const char* SourceErrorText(int32_t code);

// The message for a table file whose counts, lengths or links do not fit the file.
constexpr const char* kTableDamagedText = "The table is damaged.";

// The internal type of a database engine field type (both database sources).
int32_t MapDatabaseEngineType(int32_t engineType);

struct SourceField {
    std::string name;
    int32_t type = kSourceText;
    int32_t engineNumber = 0;
    int32_t engineSize = 0;
};

class CImportSource {
public:
    CImportSource() = default;
    virtual ~CImportSource() = default;
    CImportSource(const CImportSource&) = delete;
    CImportSource& operator=(const CImportSource&) = delete;

    virtual int32_t SourceKind() const = 0;
    // The pending error text (and clears it); none when no error is pending.
    virtual std::optional<std::string> TakeErrorText();
    // The value of one field of the current row by its internal type: text zero-ended, integer as
    // a 32-bit integer, decimal as a 32-bit float, yes/no as one byte; none when there is none.
    virtual std::optional<std::vector<uint8_t>> GetFieldValue(int32_t field) = 0;
    // 1 when a table was chosen, opened and its structure read.
    virtual int32_t Open() = 0;
    virtual int32_t Close() = 0;
    virtual int32_t FirstRecord() = 0;
    virtual int32_t LastRecord() = 0;
    virtual int32_t NextRecord() = 0;
    virtual int32_t PreviousRecord() = 0;
    virtual int32_t ReadStructure() = 0;
    virtual int32_t MapEngineType(int32_t engineType) const = 0;
    // 1 when the user chose a file; the file name and folder are then set. Otherwise the wizard
    // result tells why: Cancel (2) or Previous (102).
    virtual int32_t SelectFile();
    int32_t WizardResult() const { return wizardResult_; }

    const std::vector<SourceField>& Fields() const { return fields_; }
    int32_t FieldCount() const { return static_cast<int32_t>(fields_.size()); }
    bool IsOpened() const { return opened_; }
    int32_t PendingError() const { return error_; }
    const std::string& FileName() const { return fileName_; }
    const std::string& Folder() const { return folder_; }
    // Sets the table without the file dialog (the wizard's tests and the fuzz harness).
    void SetFile(const std::string& folder, const std::string& fileName) {
        folder_ = folder;
        fileName_ = fileName;
    }
    void SetOwner(HWND owner) { owner_ = owner; }
    // Makes later reads of the field deliver it as another internal type (the mapping step reads
    // a decimal column as integer for an integer destination, a number as text for a text one).
    void ReadFieldAs(int32_t field, int32_t type) {
        if (field >= 0 && field < FieldCount()) fields_[static_cast<size_t>(field)].type = type;
    }

protected:
    // Failure with `code` left pending; answers 0.
    int32_t Fail(int32_t code) {
        error_ = code;
        return 0;
    }
    // The filter list of the open-file dialog: description and pattern pairs.
    virtual std::vector<std::pair<std::string, std::string>> FileFilters() const = 0;
    std::string FullPath() const;

    std::vector<SourceField> fields_;
    std::string fileName_;
    std::string folder_;
    std::string driver_;
    HWND owner_ = 0;
    bool opened_ = false;
    int32_t error_ = kNoSourceError;
    int32_t filterIndex_ = 0;
    int32_t wizardResult_ = 0;
};

// Wizard result codes.
constexpr int32_t kWizardFinish = 1;
constexpr int32_t kWizardCancel = 2;
constexpr int32_t kWizardPrevious = 102;
