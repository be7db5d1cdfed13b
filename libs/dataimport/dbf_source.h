// The dBase table source: a bounded reader of ".dbf" files (header, field descriptors up to their
// terminator, records with their deletion flag) behind the source interface.
#pragma once

#include "libs/dataimport/database_source.h"

// Engine field types the dBase columns are given.
enum DbfEngineType : int32_t {
    kEngineText = 1,
    kEngineDate = 2,
    kEngineYesNo = 4,
    kEngineInteger32 = 6,
    kEngineDecimal = 7,
    kEngineOther = 99,
};

class CDbfSource : public CDatabaseSource {
public:
    int32_t SourceKind() const override { return kDBaseSource; }
    // Text as a zero-ended string, N and F as a 32-bit float, I as a 32-bit integer, L as one byte
    // 0 or 1, D and other types as the stored text; none for a blank value. A memo (M) is its text
    // from the memo file beside the table (".dbt" with dBase III or IV blocks; ".fpt" for FoxPro
    // tables); without that file the memo column is not a text column and gives its stored block
    // number.
    std::optional<std::vector<uint8_t>> GetFieldValue(int32_t field) override;
    int32_t Close() override;
    // Both go to the first row that is not deleted.
    int32_t FirstRecord() override;
    // Both go to the next row that is not deleted.
    int32_t NextRecord() override;
    int32_t ReadStructure() override;
    const char* DriverName() const override { return "DBASE"; }

protected:
    std::vector<std::pair<std::string, std::string>> FileFilters() const override {
        return {{"DBase (*.dbf)", "*.dbf"}, {"All Files (*.*)", "*.*"}};
    }

private:
    int32_t MoveFrom(uint32_t record);
    // The memo block a memo field names; none for a blank or unreadable one.
    std::optional<uint64_t> MemoBlock(const uint8_t* at, size_t length) const;
    std::vector<uint8_t> memo_;
    bool foxPro_ = false;
    struct Column {
        size_t offset = 0;
        size_t length = 0;
        char kind = 0;
    };
    std::vector<Column> columns_;
    uint32_t recordCount_ = 0;
    size_t headerLength_ = 0;
    size_t recordLength_ = 0;
    uint32_t current_ = 0;
};

// The message for a file whose version byte is not that of a dBase table.
constexpr const char* kNotDbaseText = "The file is not a dBase table.";
