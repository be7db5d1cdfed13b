// Host services on texts: strings by id, typed values as text, parsing of numbers, dates and times
// typed in the locale, identifiers, trimming and padding of fixed-width texts, and the notes
// sections of a notes text. Size fields of a block never let a routine write past its text field.
#include "app/base/number_input.h"
#include "app/base/typed_value_check.h"
#include "app/base/typed_value_text.h"
#include "app/calc/calendar/working_calendar.h"
#include "app/calc/expression_services.h"
#include "app/documents/process_backups.h"
#include "app/frame/frame_host_routines.h"
#include "app/frame/host_service_dispatch.h"
#include "app/frame/host_settings.h"
#include "app/printing/table_pages.h"
#include "app/base/default_names.h"
#include "app/store/padded_texts.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_block_layouts.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace host_block;

// Used by the services that take a date and time in place or parse one. DateTimeText and
// DateTimeForOutput pass kind 10 instead.
constexpr int32_t kDateTimeKind = 6;
// Counts characters without the terminator; SanitizeName adds one byte for it.
constexpr int32_t kNameLimit = 36;

// For the services whose text is addressed by lParam instead of lying inside a block.
char* LText(const HostCall& c) { return static_cast<char*>(LParamAddress(c.lParam)); }

// A length from a block, kept inside the text field it describes.
int32_t Within(int32_t length, Text field) {
    // The upper bound is one less than the field width, which leaves room for a terminator. For a
    // 270-byte field, a length of 500 becomes 269 and -3 becomes 0.
    return std::clamp(length, 0, static_cast<int32_t>(field.width) - 1);
}

// Writes the text and its terminator into a caller's buffer of `room` bytes (100, the documented
// least room of a destination, when the caller gives none).
void CopyOut(char* buffer, int32_t room, const char* text) {
    // The room includes the terminator: 10 lets through 9 characters, and 1 yields an empty text.
    // Since cap is at least 1, cap - 1 cannot wrap around.
    size_t cap = room > 0 ? static_cast<size_t>(room) : 100;
    size_t n = std::min(std::strlen(text), cap - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

// ---- Values in wParam and lParam ----

LRESULT FormatDateTimeInPlace(HostCall& c) {
    char text[300] = {};
    char value[date_time_value::value.width] = {};
    // The value is copied out first because the formatted text later replaces it in the same
    // field. Copying one byte less than the width keeps the last byte zero, so the copy is
    // terminated.
    std::memcpy(value, c.block.data(), date_time_value::value.width - 1);
    FormatTypedValue(kDateTimeKind, value, text, 0);
    text[14] = 0;  // at most 14 characters fit over the value
    c.block.set(date_time_value::value, text);
    return 0;
}

// There is no result field here: wParam brings the length, lParam the text, and the code from
// SanitizeIdentifier is the service's return value.
LRESULT SanitizeIdentifierService(HostCall& c) {
    return SanitizeIdentifier(LText(c), static_cast<int32_t>(static_cast<int32_t>(c.wParam)));
}

LRESULT QualifiedIdentifier(HostCall& c) {
    namespace b = qualified_identifier;
    char* name = c.block.textAt(b::name);
    std::string suffixText = c.block.get(b::suffix);
    // The qualified name is built in a work area and written back over the name field only. The
    // length is the caller's, kept within what the work area holds beside the suffix.
    char work[200] = {};
    std::memcpy(work, name, std::strlen(name) + 1);
    // Four bytes and the suffix length are held back from the 200. With an 8-character suffix,
    // room is 188, so a wParam of 500 is lowered to 188 and a negative one becomes 0.
    const int32_t room = static_cast<int32_t>(sizeof work - 4 - suffixText.size());
    const int32_t maximum = std::clamp(static_cast<int32_t>(c.wParam), 0, room);
    int32_t code = MakeQualifiedIdentifier(work, suffixText.c_str(), maximum, false);
    // The name field is rewritten whatever the code says, so the caller has to look at the
    // returned code as well as the name.
    c.block.set(b::name, work);
    return code;
}

LRESULT TrimLeading(HostCall& c) {
    TrimLeadingBlanks(LText(c));
    return 0;
}

// Passes no output address and a count of 0, so the caller learns only the returned result.
// ValueByType is the block variant that can also deliver output.
LRESULT ParseByType(HostCall& c) { return ParseValueByType(static_cast<int32_t>(c.wParam), LText(c), nullptr, 0); }

LRESULT DateTimeForOutput(HostCall& c) {
    namespace b = date_time_text;
    std::string digits = c.block.get(b::digits);
    // Gives the formatter exactly 15 bytes behind data(): shorter input is filled with zero bytes,
    // longer input is cut. Eight digits, for example, are followed by seven zeros.
    digits.resize(15, '\0');
    char text[300] = {};
    // The counterpart of DateTimeText: same block and same kind 10, but through the formatter for
    // output.
    FormatTypedValueForOutput(10, digits.data(), text, 0);
    c.block.set(b::text, text);
    return 0;
}

// Both typed-value services share their block; only the formatter differs.
LRESULT FormatTypedValueInto(HostCall& c, void (*format)(int32_t, const void*, char*, int32_t)) {
    namespace b = typed_value_text;
    const void* value = c.block.get(b::value);
    char* buffer = static_cast<char*>(c.block.get(b::buffer));
    // Both fields hold addresses. If either is null, nothing is written, and the returned 0 does
    // not differ from that of a successful call.
    if (value == nullptr || buffer == nullptr) return 0;
    int32_t room = c.block.get(b::buffer_length);
    char text[1000] = {};
    // The formatter works in a local area and is told at most 999, one less than the area's size.
    // The caller's buffer is touched only by CopyOut.
    format(c.block.get(b::kind), value, text, std::clamp(room, 0, 999));
    // For kind 0 the caller's length counts characters only, so one byte is added for the
    // terminator: 20 gives 21 bytes. For other kinds a buffer of at least 100 bytes is assumed, so
    // 20 is raised to 100 while 250 stays 250.
    CopyOut(buffer, c.block.get(b::kind) == 0 ? room + 1 : std::max(room, 100), text);
    return 0;
}

LRESULT TypedValueForOutput(HostCall& c) { return FormatTypedValueInto(c, FormatTypedValueForOutput); }

// ---- Argument blocks ----

LRESULT DateTimeText(HostCall& c) {
    namespace b = date_time_text;
    // The digits are copied into a string of their own, so padding them does not alter the
    // caller's block.
    std::string digits = c.block.get(b::digits);
    digits.resize(15, '\0');
    char text[300] = {};
    FormatTypedValue(10, digits.data(), text, 0);
    c.block.set(b::text, text);
    return 0;
}

LRESULT ParseDateTime(HostCall& c) {
    namespace b = parse_date_time;
    // The text is read where it lies in the block. With no output address, the result field is all
    // that the caller gets back.
    c.block.set(b::result, ParseValueByType(kDateTimeKind, c.block.textAt(b::text), nullptr, 0));
    return 0;
}

LRESULT TrimNameService(HostCall& c) {
    namespace b = trim_name;
    char* text = static_cast<char*>(c.block.get(b::text));
    if (text == nullptr) return 0;
    int32_t length = std::max(0, c.block.get(b::length));
    // The length is limited to the text's real length, so trimming never starts beyond the
    // terminator: 40 given for a 12-character text becomes 12. A negative length has already
    // become 0.
    c.block.set(b::result, TrimName(text, static_cast<int>(std::min<size_t>(length, std::strlen(text)))));
    return 0;
}

LRESULT CurrencyText(HostCall& c) {
    namespace b = currency_text;
    double value = 0;
    int32_t bad = ParseCurrencyAmount(c.block.textAt(b::text), &value, c.block.get(b::passed_on));
    // The value field is written only after a successful parse. On failure it keeps what the
    // caller put there, so result must be checked first.
    if (bad == 0) c.block.set(b::value, value);
    // Whatever non-zero code the parser returns is reduced to 1; callers cannot tell kinds of
    // failure apart.
    c.block.set(b::result, bad == 0 ? 0 : 1);
    return 0;
}

LRESULT TodayStamp(HostCall& c) {
    // Holds eight characters and the terminator.
    char text[9] = {};
    GetTodayDateStamp(text);
    c.block.set(today_stamp::text, text);
    return 0;
}

LRESULT StartTime(HostCall& c) {
    // Holds six characters and the terminator.
    char text[7] = {};
    GetDefaultStartTime(text);
    c.block.set(start_time::text, text);
    return 0;
}

LRESULT NumberText(HostCall& c) {
    char text[300] = {};
    // The formatter takes the address of a raw value, so it is pointed at the number inside the
    // block. The text is built in a local area and stored afterwards, which keeps input and output
    // apart during formatting.
    FormatTypedValue(2, c.block.data() + number_text::value, text, 0);
    c.block.set(number_text::text, text);
    return 0;
}

LRESULT ShortString(HostCall& c) {
    // Holds 30 characters and the terminator. Being zeroed, it gives an empty text if the load
    // writes nothing.
    char text[31] = {};
    LoadShortString(static_cast<UINT>(c.block.get(short_string::id)), text);
    c.block.set(short_string::text, text);
    return 0;
}

LRESULT PadBlanks(HostCall& c) {
    namespace b = pad_blanks;
    // Pads inside the block itself. A width as large as the field or larger is lowered to one less
    // than the field, so the blanks cannot fill its last byte.
    PadWithBlanks(c.block.textAt(b::text), Within(c.block.get(b::width), b::text));
    return 0;
}

LRESULT NumberField(HostCall& c) {
    namespace b = number_field;
    double value = 0;
    // Follows the same contract as CurrencyText: value changes only on success, and result is 0 or
    // 1.
    int32_t bad = ParseNumberField(c.block.textAt(b::text), &value, c.block.get(b::mode));
    if (bad == 0) c.block.set(b::value, value);
    c.block.set(b::result, bad == 0 ? 0 : 1);
    return 0;
}

LRESULT AmountField(HostCall& c) {
    namespace b = number_field;
    double value = 0;
    // Shares the block of NumberField but parses an amount, and hands over passed_on in addition
    // to mode. A change to the number_field layout therefore affects both services.
    int32_t bad = ParseCurrencyAmount(c.block.textAt(b::text), &value, c.block.get(b::mode), c.block.get(b::passed_on));
    if (bad == 0) c.block.set(b::value, value);
    c.block.set(b::result, bad == 0 ? 0 : 1);
    return 0;
}

LRESULT LocaleDate(HostCall& c) {
    namespace b = locale_date;
    // The parser's own result is stored unchanged here, unlike the number services, which reduce
    // theirs to 0 or 1.
    c.block.set(b::result, ParseLocaleDateText(c.block.textAt(b::text), Within(c.block.get(b::length), b::text)));
    return 0;
}

LRESULT ValueByType(HostCall& c) {
    namespace b = value_by_type;
    double count = c.block.get(b::count);
    // Converting a double outside the int32_t range is undefined in C++, so such a count becomes
    // 0. NaN fails both comparisons and also gives 0. Inside the range the fraction is dropped:
    // 3.7 becomes 3, while 3000000000 becomes 0.
    int32_t whole = count >= -2147483648.0 && count <= 2147483647.0 ? static_cast<int32_t>(count) : 0;
    // The output address is passed on as it stands in the block, and the count goes with it as the
    // last argument.
    c.block.set(b::result, ParseValueByType(c.block.get(b::field_type), c.block.textAt(b::text),
                                            c.block.get(b::output), whole));
    return 0;
}

LRESULT CheckTypedValue(HostCall& c) {
    namespace b = typed_value_check;
    double argument = c.block.get(b::argument);
    // Guards the conversion in the same way as ValueByType: out-of-range values and NaN count as
    // 0.
    int32_t whole = argument >= -2147483648.0 && argument <= 2147483647.0 ? static_cast<int32_t>(argument) : 0;
    // The text comes before the field type here, the reverse of ParseValueByType, so calls to the
    // two should not be copied from one another.
    c.block.set(b::result, ValidateTypedValueText(c.block.textAt(b::text), c.block.get(b::field_type), whole));
    return 0;
}

// Together with TypedValueForOutput this is a thin wrapper; null handling and buffer limits belong
// in FormatTypedValueInto, where a change reaches both services.
LRESULT TypedValueText(HostCall& c) { return FormatTypedValueInto(c, FormatTypedValue); }

LRESULT TailBytes(HostCall& c) {
    namespace b = tail_bytes;
    int32_t size = c.block.get(b::length);
    // The field holds 270 bytes: the clearing goes up to byte `size` inclusive, so at most 269.
    ClearTextTailBytes(c.block.textAt(b::text), Within(size, b::text));
    return 0;
}

LRESULT SanitizeName(HostCall& c) {
    namespace b = sanitize_name;
    char* name = c.block.textAt(b::name);
    // The first pass works directly on the name field, so its changes stay even when the second
    // pass is skipped.
    int32_t code = SanitizeIdentifier(name, Within(c.block.get(b::length), b::name));
    // Only codes 0 and 1 lead on to the stricter expression-name pass, whose code then replaces
    // the first one. Other codes go to the caller as they are.
    if (code == 0 || code == 1) {
        char work[kNameLimit + 1] = {};
        // At most 36 characters are copied. strncpy adds no terminator when the source is that
        // long, but the zeroed 37th byte provides it.
        std::strncpy(work, name, kNameLimit);
        code = SanitizeExpressionName(work);
        std::memcpy(name, work, std::strlen(work));
    }
    c.block.set(b::result, code);
    return 0;
}

LRESULT DefaultName(HostCall& c) {
    namespace b = default_name;
    const char* source = static_cast<const char*>(c.block.get(b::source));
    char* name = static_cast<char*>(c.block.get(b::name));
    // Source and target are both addresses from the block; if one is null, the target is left as
    // it was.
    if (source == nullptr || name == nullptr) return 0;
    DefaultNameFrom(source, name);
    // Cleans the proposed name in the caller's buffer, so it must follow DefaultNameFrom. The
    // returned code is dropped, and the caller is not told whether characters were changed.
    SanitizeExpressionName(name);
    return 0;
}

LRESULT TrailingBlanks(HostCall& c) {
    namespace b = trailing_blanks;
    // Trims in place within the block; the given length is first limited to the field.
    TrimTrailingBlanks(c.block.textAt(b::text), Within(c.block.get(b::length), b::text));
    return 0;
}

LRESULT TimeOfDay(HostCall& c) {
    namespace b = time_of_day;
    // Works like LocaleDate: the length is limited to the field and the parser's result is stored
    // as it comes.
    c.block.set(b::result, ParseTimeOfDayText(c.block.textAt(b::text), Within(c.block.get(b::length), b::text)));
    return 0;
}

LRESULT Timestamp(HostCall& c) {
    // Holds fourteen characters and the terminator.
    char text[15] = {};
    MakeTimestampDigits(text);
    c.block.set(timestamp::text, text);
    return 0;
}

LRESULT DefaultIdentifier(HostCall& c) {
    namespace b = name_suffix_buffer;
    const char* name = static_cast<const char*>(c.block.get(b::name));
    const char* suffix = static_cast<const char*>(c.block.get(b::suffix));
    char* target = static_cast<char*>(c.block.get(b::buffer));
    // All three addresses are required. The name is built directly in the target, and the returned
    // 0 does not show whether that happened.
    if (name == nullptr || suffix == nullptr || target == nullptr) return 0;
    DefaultIdentifierFrom(name, suffix, target);
    return 0;
}

LRESULT UniqueFileName(HostCall& c) {
    std::string path = c.block.get(folder_path::path);
    // The path is a local copy, so when no unique name can be made the block still holds the path
    // that was sent.
    if (MakeUniqueFileName(path)) c.block.set(folder_path::path, path);
    return 0;
}

LRESULT ExtractGeneral(HostCall& c) {
    char* text = static_cast<char*>(c.block.get(note_text::text));
    // The text is changed where it lies in the caller's memory; nothing is copied back into the
    // block.
    if (text != nullptr) ExtractGeneralNoteText(text);
    return 0;
}

LRESULT ExtractSection(HostCall& c) {
    char* text = static_cast<char*>(c.block.get(note_text::text));
    // Serves both 2113 and 2162, with the section taken from the block. ExtractGeneral uses the
    // same layout but ignores that field.
    if (text != nullptr) ExtractNoteText(text, c.block.get(note_text::section));
    return 0;
}

LRESULT WrapSection(HostCall& c) {
    HGLOBAL* handle = static_cast<HGLOBAL*>(c.block.get(note_block::handle));
    // The block holds the address of a handle, not the handle itself, so the routine works on the
    // caller's own handle variable.
    if (handle != nullptr) WrapNoteText(handle, c.block.get(note_block::section));
    return 0;
}

LRESULT WrapSectionLength(HostCall& c) {
    HGLOBAL* handle = static_cast<HGLOBAL*>(c.block.get(note_block::handle));
    // As in WrapSection, but the block's third field is passed as well. Both services use the
    // note_block layout.
    if (handle != nullptr) WrapNoteTextLength(handle, c.block.get(note_block::section), c.block.get(note_block::third));
    return 0;
}

// The texts of a table window in one new movable block that the caller frees: its headings, then
// its rows, each text ended by a zero byte.
LRESULT TableWindowTexts(HostCall& c) {
    namespace b = table_window_text;
    TableWindowText table;
    // A failed read and a table without headings end alike: 0 is returned and the block's columns,
    // rows and texts stay as sent. A caller should clear them beforehand to recognise this.
    if (!ReadTableWindowText(static_cast<HWND>(c.block.get(b::table)), &table) || table.headings.empty()) return 0;
    std::string texts;
    // With at least one heading there is at least one terminator, so the size requested below is
    // never zero. Headings A and B with one row 1 and 2 give eight bytes: each character followed
    // by a zero.
    for (const std::string& heading : table.headings) texts.append(heading).push_back('\0');
    for (const std::vector<std::string>& row : table.rows)
        for (const std::string& cell : row) texts.append(cell).push_back('\0');
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, texts.size());
    auto* bytes = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    // Covers both a failed allocation and a failed lock. In the second case the block exists and
    // must be freed here, since the caller has not received its handle.
    if (!bytes) {
        if (block) GlobalFree(block);
        return 0;
    }
    std::memcpy(bytes, texts.data(), texts.size());
    // Unlocked before the handle is handed over, so the caller starts with no lock of ours on it.
    GlobalUnlock(block);
    // The counts let the caller split the run of texts: the first `columns` texts are headings,
    // and the cells follow row by row.
    c.block.set(b::columns, static_cast<int32_t>(table.headings.size()));
    c.block.set(b::rows, static_cast<int32_t>(table.rows.size()));
    c.block.set(b::texts, static_cast<uint32_t>(block));
    return 0;
}

// ValuesBlock marks the services that read wParam or lParam themselves, even if they also have a
// block. Several numbers share a layout, and 2113 and 2162 share a handler, so a change to either
// reaches more than one service.
constexpr HostServiceEntry kTextServiceEntries[] = {
    {1336, HostArgs::ValuesBlock, date_time_value::size, FormatDateTimeInPlace},
    {1339, HostArgs::ValuesBlock, kNoBlockSize, SanitizeIdentifierService},
    {1340, HostArgs::ValuesBlock, qualified_identifier::size, QualifiedIdentifier},
    {1930, HostArgs::ValuesBlock, kNoBlockSize, TrimLeading},
    {1931, HostArgs::ValuesBlock, kNoBlockSize, ParseByType},
    {2024, HostArgs::Block, date_time_text::size, DateTimeText},
    {2025, HostArgs::Block, parse_date_time::size, ParseDateTime},
    {2026, HostArgs::Block, trim_name::size, TrimNameService},
    {2027, HostArgs::Block, currency_text::size, CurrencyText},
    {2028, HostArgs::Block, today_stamp::size, TodayStamp},
    {2029, HostArgs::Block, start_time::size, StartTime},
    {2040, HostArgs::Block, number_text::size, NumberText},
    {2041, HostArgs::Block, short_string::size, ShortString},
    {2049, HostArgs::Block, pad_blanks::size, PadBlanks},
    {2063, HostArgs::Block, number_field::size, NumberField},
    {2064, HostArgs::Block, number_field::size, AmountField},
    {2065, HostArgs::Block, locale_date::size, LocaleDate},
    {2066, HostArgs::Block, value_by_type::size, ValueByType},
    {2072, HostArgs::Block, typed_value_check::size, CheckTypedValue},
    {2078, HostArgs::Block, typed_value_text::size, TypedValueText},
    {2093, HostArgs::Block, tail_bytes::size, TailBytes},
    {2103, HostArgs::Block, sanitize_name::size, SanitizeName},
    {2112, HostArgs::Block, note_text::size, ExtractGeneral},
    {2113, HostArgs::Block, note_text::size, ExtractSection},
    {2114, HostArgs::Block, note_block::size, WrapSection},
    {2146, HostArgs::Block, default_name::size, DefaultName},
    {2158, HostArgs::Block, trailing_blanks::size, TrailingBlanks},
    {2159, HostArgs::Block, time_of_day::size, TimeOfDay},
    {2161, HostArgs::Block, note_block::size, WrapSectionLength},
    {2162, HostArgs::Block, note_text::size, ExtractSection},
    {2163, HostArgs::Block, timestamp::size, Timestamp},
    {2168, HostArgs::Block, folder_path::size, UniqueFileName},
    {2183, HostArgs::Block, name_suffix_buffer::size, DefaultIdentifier},
    {2241, HostArgs::Block, table_window_text::size, TableWindowTexts},
    {26909, HostArgs::Block, typed_value_text::size, TypedValueForOutput},
    {101034, HostArgs::Block, date_time_text::size, DateTimeForOutput},
};

}  // namespace

// Callers get a view of the static table, not a copy, so there is nothing to free.
std::span<const HostServiceEntry> TextHostServices() { return kTextServiceEntries; }
