// The Paradox table source: a bounded reader of unencrypted ".db" tables of file versions 3 to 7
// (header, field list, data blocks followed along their chain) behind the source interface.
#pragma once

#include "libs/dataimport/database_source.h"

// Engine field types the Paradox columns are given.
enum ParadoxEngineType : int32_t {
    kParadoxText = 1,
    kParadoxDate = 2,
    kParadoxLogical = 4,
    kParadoxShort = 5,
    kParadoxLong = 6,
    kParadoxNumber = 7,
    kParadoxTime = 10,
    kParadoxTimestamp = 11,
    kParadoxAutoIncrement = 13,
    kParadoxOther = 99,
};

class CParadoxSource : public CDatabaseSource {
public:
    int32_t SourceKind() const override { return kParadoxSource; }
    // Text zero-ended; short, long and auto-increment as a 32-bit integer; number, money and BCD as
    // a 32-bit float (or cut to a 32-bit integer when the field is read as integer); logical as one
    // byte; dates as "YYYYMMDD", times as "HH:MM:SS", time stamps as both; memos as their text from
    // the blob file beside the table (".mb"); binary objects, graphics and bytes as their bytes up
    // to the first zero; none for a blank value.
    std::optional<std::vector<uint8_t>> GetFieldValue(int32_t field) override;
    int32_t Close() override;
    // Both go to the first row.
    int32_t FirstRecord() override;
    // Both go to the next row.
    int32_t NextRecord() override;
    int32_t ReadStructure() override;
    const char* DriverName() const override { return "PARADOX"; }

protected:
    std::vector<std::pair<std::string, std::string>> FileFilters() const override {
        return {{"Paradox (*.db)", "*.db"}, {"All Files (*.*)", "*.*"}};
    }

private:
    int32_t ReadBlockList();
    bool EnterBlock(size_t listIndex);
    std::optional<std::vector<uint8_t>> BlobValue(const uint8_t* at, size_t width, bool memo);
    std::vector<uint8_t> blobs_;
    struct Column {
        size_t offset = 0;
        size_t length = 0;
        uint8_t kind = 0;
    };
    struct Block {
        size_t offset = 0;
        size_t rows = 0;
    };
    std::vector<Column> columns_;
    std::vector<Block> blocks_;
    size_t headerLength_ = 0;
    size_t recordLength_ = 0;
    size_t blockLength_ = 0;
    size_t block_ = 0;
    size_t row_ = 0;
};

// The message for a table this reader does not read: an encrypted table.
constexpr const char* kEncryptedTableText = "Encrypted tables are not supported.";
// The message for a file that is not a Paradox data table of a version this reader knows.
constexpr const char* kNotParadoxText = "The file is not a Paradox table of a supported version.";
