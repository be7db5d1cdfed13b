// Named fields of the packed little-endian repository records, and the views that read and write
// them. A table's layout declares each field once (offset, width, kind); code then says
// rec.get(element_record::key) instead of computing offsets. Offsets are checked against the
// record size in debug builds. Built on platform/win32/bytes.h; no struct is ever cast over bytes.
#pragma once

#include "platform/win32/bytes.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// The dictionary's type byte of a field line: how the repository's index comparison and the
// libraries' typed record access read the field. Bytes and 16-bit values are typed as text, so an
// index on them compares their bytes.
enum class FieldType : uint8_t { text = 0, int32 = 1, float32 = 2, float64 = 3 };

struct RecordSize {
    uint32_t bytes;
};

struct Int32Field {
    uint32_t offset;
    static constexpr uint32_t width = 4;
    static constexpr FieldType type = FieldType::int32;
};
struct Int16Field {
    uint32_t offset;
    static constexpr uint32_t width = 2;
    static constexpr FieldType type = FieldType::text;
};
// An unsigned byte (kinds, flags, units).
struct ByteField {
    uint32_t offset;
    static constexpr uint32_t width = 1;
    static constexpr FieldType type = FieldType::text;
};
// A byte read as a signed value.
struct Int8Field {
    uint32_t offset;
    static constexpr uint32_t width = 1;
    static constexpr FieldType type = FieldType::text;
};
struct FloatField {
    uint32_t offset;
    static constexpr uint32_t width = 4;
    static constexpr FieldType type = FieldType::float32;
};
struct DoubleField {
    uint32_t offset;
    static constexpr uint32_t width = 8;
    static constexpr FieldType type = FieldType::float64;
};
// Text terminated within its width; storing cuts it to width - 1 characters and zero-fills.
struct TextField {
    uint32_t offset;
    uint32_t width;
    static constexpr FieldType type = FieldType::text;
};
// A name that is stored blank-padded to width - 1 characters and terminated (a 36-byte name field
// holds 35 characters). Reading gives the text without its trailing blanks.
struct PaddedTextField {
    uint32_t offset;
    uint32_t width;
    static constexpr FieldType type = FieldType::text;
};
// Digits of a fixed width (a date-and-time stamp): all `width` bytes hold digits, with no terminator
// behind them; storing cuts a longer text to the width and zero-fills a shorter one.
struct DigitsField {
    uint32_t offset;
    uint32_t width;
    static constexpr FieldType type = FieldType::text;
};
// Bytes carried as they are (bitmaps, fonts, flag blocks).
struct BytesField {
    uint32_t offset;
    uint32_t width;
    static constexpr FieldType type = FieldType::text;
};

// Read access to one record image of `size` bytes.
class RecordView {
public:
    RecordView(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    RecordView(const void* data, RecordSize size) : RecordView(data, size.bytes) {}

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    int32_t get(Int32Field f) const { return bytes::load_i32(at(f.offset, f.width), 0); }
    int16_t get(Int16Field f) const { return bytes::load_i16(at(f.offset, f.width), 0); }
    uint8_t get(ByteField f) const { return bytes::load_u8(at(f.offset, f.width), 0); }
    int8_t get(Int8Field f) const { return bytes::load_i8(at(f.offset, f.width), 0); }
    float get(FloatField f) const { return bytes::load_f32(at(f.offset, f.width), 0); }
    double get(DoubleField f) const { return bytes::load_f64(at(f.offset, f.width), 0); }
    std::string get(TextField f) const { return bytes::load_text(at(f.offset, f.width), 0, f.width); }
    std::string get(PaddedTextField f) const { return bytes::load_trimmed(at(f.offset, f.width), 0, f.width); }
    std::string get(DigitsField f) const { return bytes::load_text(at(f.offset, f.width), 0, f.width); }
    std::string get(BytesField f) const {
        return std::string(reinterpret_cast<const char*>(at(f.offset, f.width)), f.width);
    }
    // A padded name as stored, blanks included (searches compare the padded form).
    std::string stored(PaddedTextField f) const { return bytes::load_text(at(f.offset, f.width), 0, f.width); }

protected:
    const uint8_t* at(uint32_t offset, [[maybe_unused]] uint32_t width) const {
        assert(size_t{offset} + width <= size_ && "field lies outside the record");
        return data_ + offset;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

// Read and write access to a record image held elsewhere (a locked record block, a file buffer).
class RecordSpan : public RecordView {
public:
    RecordSpan(void* data, size_t size) : RecordView(data, size), mutable_(static_cast<uint8_t*>(data)) {}
    RecordSpan(void* data, RecordSize size) : RecordSpan(data, size.bytes) {}

    uint8_t* data() { return mutable_; }
    using RecordView::data;

    void set(Int32Field f, int32_t v) { bytes::store_i32(put(f.offset, f.width), 0, v); }
    void set(Int16Field f, int16_t v) { bytes::store_i16(put(f.offset, f.width), 0, v); }
    void set(ByteField f, uint8_t v) { bytes::store_u8(put(f.offset, f.width), 0, v); }
    void set(Int8Field f, int8_t v) { bytes::store_i8(put(f.offset, f.width), 0, v); }
    void set(FloatField f, float v) { bytes::store_f32(put(f.offset, f.width), 0, v); }
    void set(DoubleField f, double v) { bytes::store_f64(put(f.offset, f.width), 0, v); }
    void set(TextField f, std::string_view text) { bytes::store_text(put(f.offset, f.width), 0, f.width, text); }
    void set(PaddedTextField f, std::string_view text) {
        bytes::store_padded(put(f.offset, f.width), 0, f.width, text);
    }
    // Copies up to the field's width and zero-fills the rest.
    void set(BytesField f, std::string_view raw) { fill(put(f.offset, f.width), f.width, raw); }
    void set(DigitsField f, std::string_view digits) { fill(put(f.offset, f.width), f.width, digits); }

private:
    static void fill(uint8_t* p, uint32_t width, std::string_view raw) {
        size_t n = raw.size() < width ? raw.size() : width;
        std::memcpy(p, raw.data(), n);
        std::memset(p + n, 0, width - n);
    }
    uint8_t* put(uint32_t offset, uint32_t width) {
        at(offset, width);  // the same bounds check as reading
        return mutable_ + offset;
    }

    uint8_t* mutable_;
};

// A record image of its own, zero-filled at first, as records that the system creates start.
class RecordBuffer {
public:
    explicit RecordBuffer(RecordSize size) : bytes_(size.bytes, 0) {}
    RecordBuffer(const void* data, size_t size)
        : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

    RecordView view() const { return RecordView(bytes_.data(), bytes_.size()); }
    RecordSpan span() { return RecordSpan(bytes_.data(), bytes_.size()); }

    template <class Field>
    auto get(Field f) const {
        return view().get(f);
    }
    template <class Field, class Value>
    void set(Field f, const Value& v) {
        span().set(f, v);
    }

    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* data() { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace records
