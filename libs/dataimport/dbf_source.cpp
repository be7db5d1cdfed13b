// Reading a dBase table for the import. Every count and length in the header is checked against
// the file before it is used, so a damaged file is refused whole.
#include "libs/dataimport/dbf_source.h"

#include "libs/dataimport/dbf_memo.h"

#include "platform/win32/bytes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

constexpr size_t kDbfHeaderBytes = 32;
constexpr size_t kDescriptorBytes = 32;
constexpr uint8_t kDescriptorEnd = 0x0D;
std::string StoredText(const uint8_t* at, size_t length) {
    std::string text(reinterpret_cast<const char*>(at), length);
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

int32_t DbfEngineTypeOf(char kind) {
    switch (kind) {
        case 'C': return kEngineText;
        case 'N':
        case 'F': return kEngineDecimal;
        case 'L': return kEngineYesNo;
        case 'D': return kEngineDate;
        case 'I': return kEngineInteger32;
        default: return kEngineOther;
    }
}

// The FoxPro tables: FoxPro 2 with memos (0xF5) and Visual FoxPro (0x30 to 0x32); their memos are
// in a ".fpt" file.
bool IsFoxProVersion(uint8_t version) { return version == 0xF5 || (version >= 0x30 && version <= 0x32); }

// dBase III to 5 (low bits 3, with or without memo flags), dBase 7 (4) and the FoxPro tables, which
// keep the same header and descriptors.
bool IsDbfVersion(uint8_t version) {
    const uint8_t level = version & 0x07;
    return level == 3 || level == 4 || IsFoxProVersion(version);
}

}  // namespace

int32_t CDbfSource::ReadStructure() {
    fields_.clear();
    columns_.clear();
    opened_ = false;
    onRow_ = false;
    if (bytes_.size() < kDbfHeaderBytes + 1) return Failed(kTableDamagedText);
    if (!IsDbfVersion(bytes_[0])) return Failed(kNotDbaseText);
    recordCount_ = bytes::load_u32(bytes_.data(), 4);
    headerLength_ = bytes::load_u16(bytes_.data(), 8);
    recordLength_ = bytes::load_u16(bytes_.data(), 10);
    if (headerLength_ < kDbfHeaderBytes + 1 || headerLength_ > bytes_.size() || recordLength_ < 1)
        return Failed(kTableDamagedText);
    const uint64_t dataBytes = static_cast<uint64_t>(recordCount_) * recordLength_;
    if (dataBytes > bytes_.size() - headerLength_) return Failed(kTableDamagedText);
    size_t offset = 1;  // behind the deletion flag
    size_t at = kDbfHeaderBytes;
    for (;; at += kDescriptorBytes) {
        if (at >= headerLength_) return Failed(kTableDamagedText);
        if (bytes_[at] == kDescriptorEnd) break;
        if (at + kDescriptorBytes > headerLength_) return Failed(kTableDamagedText);
        Column column{offset, bytes_[at + 16], static_cast<char>(bytes_[at + 11])};
        if (column.length == 0) return Failed(kTableDamagedText);
        offset += column.length;
        if (offset > recordLength_) return Failed(kTableDamagedText);
        SourceField field;
        field.name = StoredText(bytes_.data() + at, 11);
        field.type = MapEngineType(DbfEngineTypeOf(column.kind));
        field.engineNumber = static_cast<int32_t>(columns_.size()) + 1;
        field.engineSize = static_cast<int32_t>(column.length);
        fields_.push_back(field);
        columns_.push_back(column);
    }
    if (columns_.empty()) return Failed(kTableDamagedText);
    memo_.clear();
    foxPro_ = IsFoxProVersion(bytes_[0]);
    const bool memos = std::any_of(columns_.begin(), columns_.end(), [](const Column& c) { return c.kind == 'M'; });
    if (memos) memo_ = ReadBesideFile(foxPro_ ? ".fpt" : ".dbt");
    if (memo_.size() < (foxPro_ ? kFptMemoHeaderBytes : kDbtMemoHeaderBytes)) memo_.clear();
    if (!memo_.empty())
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].kind == 'M') fields_[i].type = MapEngineType(kEngineText);
    opened_ = true;
    return 1;
}

std::optional<uint64_t> CDbfSource::MemoBlock(const uint8_t* at, size_t length) const {
    // Visual FoxPro keeps the block number as a 4-byte little-endian integer, the others as digits.
    if (foxPro_ && bytes_[0] != 0xF5 && length == 4) {
        const uint32_t block = bytes::load_u32(at, 0);
        if (block == 0) return std::nullopt;
        return block;
    }
    const std::string blockText = StoredText(at, length);
    const size_t first = blockText.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    uint64_t block = 0;
    for (size_t i = first; i < blockText.size(); ++i) {
        if (blockText[i] < '0' || blockText[i] > '9') return std::nullopt;
        block = block * 10 + static_cast<uint64_t>(blockText[i] - '0');
        if (block > memo_.size()) return std::nullopt;
    }
    if (block == 0) return std::nullopt;
    return block;
}

int32_t CDbfSource::MoveFrom(uint32_t record) {
    for (; record < recordCount_; ++record) {
        if (bytes_[headerLength_ + static_cast<size_t>(record) * recordLength_] == '*') continue;
        current_ = record;
        onRow_ = true;
        return 1;
    }
    onRow_ = false;
    return Failed("At the end of the table.");
}

int32_t CDbfSource::FirstRecord() {
    if (!opened_) return Fail(kTableNotOpened);
    return MoveFrom(0);
}

int32_t CDbfSource::NextRecord() {
    if (!opened_) return Fail(kTableNotOpened);
    if (!onRow_) return Failed("At the end of the table.");
    return MoveFrom(current_ + 1);
}

int32_t CDbfSource::Close() {
    const bool wasOpen = opened_;
    bytes_.clear();
    memo_.clear();
    columns_.clear();
    opened_ = false;
    onRow_ = false;
    return wasOpen ? 1 : 0;
}

std::optional<std::vector<uint8_t>> CDbfSource::GetFieldValue(int32_t field) {
    if (!opened_ || !onRow_ || field < 0 || field >= static_cast<int32_t>(columns_.size())) {
        Failed("No current record.");
        return std::nullopt;
    }
    const Column& column = columns_[static_cast<size_t>(field)];
    const uint8_t* at = bytes_.data() + headerLength_ + static_cast<size_t>(current_) * recordLength_ + column.offset;
    std::vector<uint8_t> value;
    if (column.kind == 'I') {
        if (column.length != 4) return std::nullopt;
        value.assign(at, at + 4);
        return value;
    }
    if (column.kind == 'M' && !memo_.empty()) {
        const auto block = MemoBlock(at, column.length);
        if (!block) return std::nullopt;
        return DbfMemoText(memo_.data(), memo_.size(), foxPro_, *block);
    }
    std::string text = StoredText(at, column.length);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;  // a blank value
    switch (fields_[static_cast<size_t>(field)].type) {
        case kSourceDecimal: {
            char* end = nullptr;
            double number = std::strtod(text.c_str() + first, &end);
            if (end == text.c_str() + first) return std::nullopt;  // "?" or "*" fills: no value
            if (!(number == number)) return std::nullopt;
            number = std::clamp(number, static_cast<double>(-FLT_MAX), static_cast<double>(FLT_MAX));
            value.resize(4);
            bytes::store_f32(value.data(), 0, static_cast<float>(number));
            return value;
        }
        case kSourceInteger:
        case kSourceInteger32: {
            // A numeric column read for an integer field: the fraction is cut towards zero.
            char* end = nullptr;
            double number = std::strtod(text.c_str() + first, &end);
            if (end == text.c_str() + first || !(number == number)) return std::nullopt;
            number = std::clamp(std::trunc(number), -2147483648.0, 2147483647.0);
            value.resize(4);
            bytes::store_i32(value.data(), 0, static_cast<int32_t>(number));
            return value;
        }
        case kSourceYesNo: {
            const char c = text[first];
            if (c == '?') return std::nullopt;
            value.push_back(c == 'T' || c == 't' || c == 'Y' || c == 'y' ? 1 : 0);
            return value;
        }
        default:
            value.assign(text.begin(), text.end());
            value.push_back(0);
            return value;
    }
}
