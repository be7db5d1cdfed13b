// Reading a Paradox table for the import. The header, the field list and every data block of the
// chain are checked against the file before they are used: a count, length or block link that does
// not fit refuses the table whole, and a chain that comes back to a block is refused too.
#include "libs/dataimport/paradox_source.h"

#include "platform/win32/bytes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

// Header offsets of a Paradox data table.
constexpr size_t kPxRecordLength = 0x00;
constexpr size_t kPxHeaderLength = 0x02;
constexpr size_t kPxFileType = 0x04;
constexpr size_t kPxBlockKilobytes = 0x05;
constexpr size_t kPxFileBlocks = 0x0C;
constexpr size_t kPxFirstBlock = 0x0E;
constexpr size_t kPxFieldCount = 0x21;
// The key of an encrypted table: at 0x25 in tables of versions 3 and 3.5; from version 4 on in the
// longer header at 0x5C, while 0x25 holds 0xFF00FF00 (or anything) and says nothing.
constexpr size_t kPxEncryption = 0x25;
constexpr size_t kPxVersion = 0x39;
constexpr size_t kPxLaterEncryption = 0x5C;
constexpr size_t kPxShortHeader = 0x58;  // versions 3 and 3.5: the field list follows here
constexpr size_t kPxLongHeader = 0x78;   // versions 4 to 7 carry 32 more bytes first
constexpr size_t kPxBlockHeader = 6;

// Paradox field types.
constexpr uint8_t kPxAlpha = 0x01;
constexpr uint8_t kPxDate = 0x02;
constexpr uint8_t kPxShort = 0x03;
constexpr uint8_t kPxLong = 0x04;
constexpr uint8_t kPxMoney = 0x05;
constexpr uint8_t kPxNumber = 0x06;
constexpr uint8_t kPxLogical = 0x09;
constexpr uint8_t kPxMemo = 0x0C;
constexpr uint8_t kPxFormattedMemo = 0x0E;
constexpr uint8_t kPxTime = 0x14;
constexpr uint8_t kPxTimestamp = 0x15;
constexpr uint8_t kPxAutoIncrement = 0x16;
constexpr uint8_t kPxBcd = 0x17;
// Memos, binary objects, OLE objects and graphics: a leader holding the first bytes, then the
// object's place in the blob file (".mb"), its length and a modification number.
constexpr uint8_t kPxFirstBlobKind = 0x0C;
constexpr uint8_t kPxLastBlobKind = 0x10;
constexpr size_t kPxBlobTail = 10;

// A BCD column takes 17 bytes whatever its field list says: that entry holds its decimals. The
// first byte holds the sign (0x80 for positive) and the count of decimals in its low six bits;
// 32 digits follow, two to a byte, complemented for negatives.
constexpr size_t kPxBcdWidth = 17;
constexpr size_t kPxBcdDigits = 32;

// The blob file: blocks of 4 KB; a block holding one object (kind 2) has a 9-byte header before
// it; a block holding small ones (kind 3) has 64 entries of 5 bytes from 12, each giving its
// object's start in 16-byte units, its length in 16-byte units and the length's remainder.
constexpr size_t kMbBlock = 0x1000;
constexpr uint8_t kMbSingle = 2;
constexpr uint8_t kMbShared = 3;
constexpr size_t kMbSingleHeader = 9;
constexpr size_t kMbEntries = 12;
constexpr size_t kMbEntryBytes = 5;
constexpr size_t kMbEntryCount = 64;

bool IsBlobKind(uint8_t kind) { return kind >= kPxFirstBlobKind && kind <= kPxLastBlobKind; }
bool IsMemoKind(uint8_t kind) { return kind == kPxMemo || kind == kPxFormattedMemo; }

int32_t ParadoxEngineTypeOf(uint8_t kind) {
    switch (kind) {
        case kPxAlpha: return kParadoxText;
        case kPxDate: return kParadoxDate;
        case kPxShort: return kParadoxShort;
        case kPxLong: return kParadoxLong;
        case kPxMoney:
        case kPxNumber:
        case kPxBcd: return kParadoxNumber;
        case kPxLogical: return kParadoxLogical;
        case kPxTime: return kParadoxTime;
        case kPxTimestamp: return kParadoxTimestamp;
        case kPxAutoIncrement: return kParadoxAutoIncrement;
        default: return kParadoxOther;
    }
}

// The width a field type must have; 0 for the types whose width the table gives.
size_t FixedWidthOf(uint8_t kind) {
    switch (kind) {
        case kPxShort: return 2;
        case kPxDate:
        case kPxLong:
        case kPxTime:
        case kPxAutoIncrement: return 4;
        case kPxMoney:
        case kPxNumber:
        case kPxTimestamp: return 8;
        case kPxLogical: return 1;
        default: return 0;
    }
}

bool AllZero(const uint8_t* at, size_t length) {
    return std::all_of(at, at + length, [](uint8_t b) { return b == 0; });
}

// Numbers are stored big-endian with the sign bit flipped so that their bytes sort as the values.
int64_t StoredInteger(const uint8_t* at, size_t length) {
    uint64_t v = 0;
    for (size_t i = 0; i < length; ++i) v = (v << 8) | at[i];
    const uint64_t sign = uint64_t{1} << (length * 8 - 1);
    v ^= sign;
    if (v & sign) v |= ~((sign << 1) - 1);  // extend the sign for widths below eight bytes
    return static_cast<int64_t>(v);
}

double StoredDouble(const uint8_t* at) {
    uint8_t b[8];
    std::copy(at, at + 8, b);
    if (b[0] & 0x80) {
        b[0] ^= 0x80;
    } else {
        for (uint8_t& c : b) c = static_cast<uint8_t>(~c);
    }
    uint64_t v = 0;
    for (uint8_t c : b) v = (v << 8) | c;
    double d = 0;
    static_assert(sizeof d == sizeof v);
    std::copy(reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 8,
              reinterpret_cast<uint8_t*>(&d));
    return d;
}

// "YYYYMMDD" of a day number counted from 1 January of year 1 (day 1).
std::string DayText(int64_t day) {
    int64_t z = day - 1 - 719162 + 719468;  // days from 1 March of year 0
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    char text[72];
    std::snprintf(text, sizeof text, "%04lld%02lld%02lld", static_cast<long long>(y), static_cast<long long>(m),
                  static_cast<long long>(d));
    return text;
}

std::string TimeText(int64_t milliseconds) {
    const int64_t seconds = milliseconds / 1000;
    char text[72];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

// The number a BCD value holds; none when a digit is not one.
std::optional<double> StoredBcd(const uint8_t* at) {
    const bool negative = (at[0] & 0x80) == 0;
    const size_t decimals = at[0] & 0x3F;
    if (decimals > kPxBcdDigits) return std::nullopt;
    double number = 0;
    for (size_t i = 0; i < kPxBcdDigits; ++i) {
        uint8_t digit = (i % 2 == 0 ? at[1 + i / 2] >> 4 : at[1 + i / 2]) & 0x0F;
        if (negative) digit ^= 0x0F;
        if (digit > 9) return std::nullopt;
        number = number * 10 + digit;
    }
    number /= std::pow(10.0, static_cast<double>(decimals));
    return negative ? -number : number;
}

std::vector<uint8_t> TextValue(const std::string& text) {
    std::vector<uint8_t> value(text.begin(), text.end());
    value.push_back(0);
    return value;
}

std::vector<uint8_t> Int32Value(double number) {
    std::vector<uint8_t> value(4);
    bytes::store_i32(value.data(), 0, static_cast<int32_t>(std::clamp(std::trunc(number), -2147483648.0, 2147483647.0)));
    return value;
}

std::vector<uint8_t> FloatValue(double number) {
    std::vector<uint8_t> value(4);
    bytes::store_f32(value.data(), 0, static_cast<float>(std::clamp(number, -static_cast<double>(FLT_MAX),
                                                                   static_cast<double>(FLT_MAX))));
    return value;
}

}  // namespace

int32_t CParadoxSource::ReadStructure() {
    fields_.clear();
    columns_.clear();
    blocks_.clear();
    opened_ = false;
    onRow_ = false;
    const uint8_t* b = bytes_.data();
    if (bytes_.size() < kPxShortHeader) return Failed(kTableDamagedText);
    const uint8_t version = b[kPxVersion];
    const uint8_t fileType = b[kPxFileType];
    if (version < 3 || version > 12 || (fileType != 0 && fileType != 2)) return Failed(kNotParadoxText);
    const size_t fieldList = version >= 5 ? kPxLongHeader : kPxShortHeader;
    recordLength_ = bytes::load_u16(b, kPxRecordLength);
    headerLength_ = bytes::load_u16(b, kPxHeaderLength);
    blockLength_ = static_cast<size_t>(b[kPxBlockKilobytes]) * 0x400;
    const size_t fieldCount = bytes::load_u16(b, kPxFieldCount);
    if (headerLength_ > bytes_.size() || headerLength_ < fieldList || recordLength_ == 0 || fieldCount == 0 ||
        blockLength_ < kPxBlockHeader + recordLength_)
        return Failed(kTableDamagedText);
    if (bytes::load_u32(b, version >= 5 ? kPxLaterEncryption : kPxEncryption) != 0) return Failed(kEncryptedTableText);
    // Field types and widths, the table name pointer and one name pointer per field, the table name,
    // then the field names one after the other, each ended by a zero byte.
    const size_t tableNameWidth = version >= 12 ? 261 : 79;
    const size_t names = fieldList + fieldCount * 2 + 4 + fieldCount * 4 + tableNameWidth;
    if (names >= headerLength_) return Failed(kTableDamagedText);
    size_t offset = 0;
    size_t at = names;
    bool memos = false;
    for (size_t i = 0; i < fieldCount; ++i) {
        const uint8_t kind = b[fieldList + 2 * i];
        size_t width = b[fieldList + 2 * i + 1];
        if (kind == kPxBcd) {
            if (width > kPxBcdDigits) return Failed(kTableDamagedText);
            width = kPxBcdWidth;
        }
        const size_t fixed = FixedWidthOf(kind);
        if (width == 0 || (fixed != 0 && width != fixed)) return Failed(kTableDamagedText);
        if (IsBlobKind(kind) && width < kPxBlobTail) return Failed(kTableDamagedText);
        memos = memos || IsMemoKind(kind);
        const size_t end = std::find(b + at, b + headerLength_, 0) - b;
        if (end >= headerLength_) return Failed(kTableDamagedText);
        SourceField field;
        field.name.assign(reinterpret_cast<const char*>(b + at), end - at);
        field.type = MapEngineType(ParadoxEngineTypeOf(kind));
        field.engineNumber = static_cast<int32_t>(i) + 1;
        field.engineSize = static_cast<int32_t>(width);
        fields_.push_back(field);
        columns_.push_back({offset, width, kind});
        offset += width;
        at = end + 1;
    }
    if (offset > recordLength_) return Failed(kTableDamagedText);
    if (!ReadBlockList()) return 0;
    // Memos are texts when the blob file beside the table can be read; without it a memo column is
    // one that no field takes, since only its first bytes are in the table.
    blobs_.clear();
    if (memos) blobs_ = ReadBesideFile(".mb");
    if (!blobs_.empty())
        for (size_t i = 0; i < columns_.size(); ++i)
            if (IsMemoKind(columns_[i].kind)) fields_[i].type = MapEngineType(kParadoxText);
    opened_ = true;
    return 1;
}

// Follows the data blocks from the first one along their links; every block must lie in the file,
// be visited once and hold no more rows than fit in it.
int32_t CParadoxSource::ReadBlockList() {
    const uint8_t* b = bytes_.data();
    const size_t fileBlocks = bytes::load_u16(b, kPxFileBlocks);
    std::set<size_t> seen;
    for (size_t number = bytes::load_u16(b, kPxFirstBlock); number != 0;) {
        if (number > fileBlocks || !seen.insert(number).second) return Failed(kTableDamagedText);
        const uint64_t start = headerLength_ + static_cast<uint64_t>(number - 1) * blockLength_;
        if (start + blockLength_ > bytes_.size()) return Failed(kTableDamagedText);
        const size_t at = static_cast<size_t>(start);
        const int16_t lastRecordOffset = bytes::load_i16(b, at + 4);
        size_t rows = 0;
        if (lastRecordOffset >= 0) {
            if (lastRecordOffset % recordLength_ != 0) return Failed(kTableDamagedText);
            rows = static_cast<size_t>(lastRecordOffset) / recordLength_ + 1;
        }
        if (kPxBlockHeader + rows * recordLength_ > blockLength_) return Failed(kTableDamagedText);
        if (rows > 0) blocks_.push_back({at + kPxBlockHeader, rows});
        number = bytes::load_u16(b, at);
    }
    return 1;
}

bool CParadoxSource::EnterBlock(size_t listIndex) {
    onRow_ = listIndex < blocks_.size();
    block_ = listIndex;
    row_ = 0;
    return onRow_;
}

int32_t CParadoxSource::FirstRecord() {
    if (!opened_) return Fail(kTableNotOpened);
    if (!EnterBlock(0)) return Failed("At the end of the table.");
    return 1;
}

int32_t CParadoxSource::NextRecord() {
    if (!opened_) return Fail(kTableNotOpened);
    if (!onRow_) return Failed("At the end of the table.");
    if (++row_ < blocks_[block_].rows) return 1;
    if (!EnterBlock(block_ + 1)) return Failed("At the end of the table.");
    return 1;
}

int32_t CParadoxSource::Close() {
    const bool wasOpen = opened_;
    bytes_.clear();
    blobs_.clear();
    columns_.clear();
    blocks_.clear();
    opened_ = false;
    onRow_ = false;
    return wasOpen ? 1 : 0;
}

std::optional<std::vector<uint8_t>> CParadoxSource::GetFieldValue(int32_t field) {
    if (!opened_ || !onRow_ || field < 0 || field >= static_cast<int32_t>(columns_.size())) {
        Failed("No current record.");
        return std::nullopt;
    }
    const Column& column = columns_[static_cast<size_t>(field)];
    const uint8_t* at = bytes_.data() + blocks_[block_].offset + row_ * recordLength_ + column.offset;
    if (AllZero(at, column.length)) return std::nullopt;  // a blank value
    const int32_t type = fields_[static_cast<size_t>(field)].type;
    switch (column.kind) {
        case kPxAlpha: {
            std::string text(reinterpret_cast<const char*>(at), column.length);
            text.resize(std::min(text.size(), text.find('\0')));
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (text.empty()) return std::nullopt;
            return TextValue(text);
        }
        case kPxShort:
        case kPxLong:
        case kPxAutoIncrement: {
            const auto number = static_cast<double>(StoredInteger(at, column.length));
            if (type == kSourceDecimal) return FloatValue(number);
            if (type == kSourceText) return TextValue(std::to_string(static_cast<int64_t>(number)));
            return Int32Value(number);
        }
        case kPxMoney:
        case kPxNumber: {
            const double number = StoredDouble(at);
            if (!(number == number)) return std::nullopt;
            if (type == kSourceInteger || type == kSourceInteger32) return Int32Value(number);
            return FloatValue(number);
        }
        case kPxBcd: {
            const auto number = StoredBcd(at);
            if (!number) {
                Failed(kTableDamagedText);
                return std::nullopt;
            }
            if (type == kSourceInteger || type == kSourceInteger32) return Int32Value(*number);
            return FloatValue(*number);
        }
        case kPxLogical: return std::vector<uint8_t>{static_cast<uint8_t>(at[0] == 0x81 ? 1 : 0)};
        case kPxDate: return TextValue(DayText(StoredInteger(at, 4)));
        case kPxTime: return TextValue(TimeText(StoredInteger(at, 4)));
        case kPxTimestamp: {
            const double ms = StoredDouble(at);
            if (!(ms == ms) || ms < 0 || ms > 1e17) return std::nullopt;
            const auto whole = static_cast<int64_t>(ms);
            return TextValue(DayText(whole / 86400000) + " " + TimeText(whole % 86400000));
        }
        default: {
            if (IsBlobKind(column.kind)) return BlobValue(at, column.length, IsMemoKind(column.kind));
            // Bytes columns: the stored bytes as text, as far as they go.
            std::string text(reinterpret_cast<const char*>(at), column.length);
            text.resize(std::min(text.size(), text.find('\0')));
            return TextValue(text);
        }
    }
}

// A memo's or binary object's bytes up to the first zero, as text: from the leader when the object
// fits there, else from the blob file. Every place and length is checked against its block and the
// file; an object that does not fit is a damaged table.
std::optional<std::vector<uint8_t>> CParadoxSource::BlobValue(const uint8_t* at, size_t width, bool memo) {
    const size_t leader = width - kPxBlobTail;
    const uint32_t place = bytes::load_u32(at, leader);
    const size_t length = bytes::load_u32(at, leader + 4);
    auto text = [memo](const uint8_t* from, size_t count) -> std::optional<std::vector<uint8_t>> {
        count = static_cast<size_t>(std::find(from, from + count, 0) - from);
        if (memo)
            while (count > 0 && from[count - 1] == ' ') --count;
        if (count == 0) return std::nullopt;
        std::vector<uint8_t> value(from, from + count);
        value.push_back(0);
        return value;
    };
    if (length == 0) return std::nullopt;
    if (length <= leader) return text(at, length);
    // Without the blob file only the leader is there (the column is then one no field takes).
    if (blobs_.empty()) return text(at, leader);
    const size_t block = place & ~size_t{0xFF};
    const size_t index = place & 0xFF;
    auto damaged = [this]() -> std::optional<std::vector<uint8_t>> {
        Failed(kTableDamagedText);
        return std::nullopt;
    };
    // Block 0 is the file's header, never an object's.
    if (block == 0 || block % kMbBlock != 0 || block + kMbSingleHeader > blobs_.size()) return damaged();
    const uint8_t* head = blobs_.data() + block;
    if (index == 0xFF) {
        if (head[0] != kMbSingle || bytes::load_u32(head, 3) != length) return damaged();
        const size_t room = static_cast<size_t>(bytes::load_u16(head, 1)) * kMbBlock;
        if (length > room - std::min(room, kMbSingleHeader) || length > blobs_.size() - block - kMbSingleHeader)
            return damaged();
        return text(head + kMbSingleHeader, length);
    }
    if (head[0] != kMbShared || index >= kMbEntryCount ||
        block + kMbEntries + kMbEntryCount * kMbEntryBytes > blobs_.size())
        return damaged();
    const uint8_t* entry = head + kMbEntries + index * kMbEntryBytes;
    const size_t start = size_t{entry[0]} * 16;
    const size_t room = size_t{entry[1]} * 16;
    if (start < kMbEntries + kMbEntryCount * kMbEntryBytes || length > room || start + length > kMbBlock ||
        block + start + length > blobs_.size())
        return damaged();
    return text(head + start, length);
}
