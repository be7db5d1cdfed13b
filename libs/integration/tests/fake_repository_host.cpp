// The fake host answers in the caller's argument block at the offsets of the host-services protocol.
#include "fake_repository_host.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>

namespace {

// The byte offset and width of the key of an index the tests use.
struct KeyField {
    size_t offset;
    size_t width;
};
// Picks the bytes that operation 301 compares. Field 0 is the record's leading four bytes; table
// 59 on field 2 compares bytes 8 to 11. Any pair not listed falls through to bytes 4 to 7, so a
// new index needs its own line here.
KeyField KeyOf(int32_t table, int32_t field) {
    if (field == 0) return {0, 4};
    if (table == 44 && field == 16) return {356, 4};
    if ((table == 58 || table == 3) && field == 2) return {40, 1};  // the type or kind byte
    if (table == 59 && field == 2) return {8, 4};                   // the member's data field
    if (table == 15 && field == 20) return {350, 1};                // the element kind
    if (table == 17 && field == 3) return {12, 4};
    return {4, 4};  // 59 and 117 on index 1, 60 on index 1
}

// This is both the stride of the records handed out by operation 311 and the number of bytes a
// write copies from the caller, so a written record must be at least this long.
size_t RecordSizeOf(int32_t table) {
    switch (table) {
    case 3: return 218;
    case 15: return 667;
    case 44: return 369;
    case 59: return 222;
    case 60: return 27;
    case 117: return 120;
    default: return 348;
    }
}

// Request and reply share one 20-byte global block, whose handle sits in the window's extra bytes.
// The request's fields must all be read before the reply goes over them.
LRESULT ServeRepository(HWND window) {
    FakeRepository& r = Repository();
    const HGLOBAL shared = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
    auto* p = static_cast<uint8_t*>(GlobalLock(shared));
    const int32_t operation = bytes::load_i32(p, 0);
    const int32_t table = bytes::load_i32(p, 4);
    const int32_t field = bytes::load_i32(p, 12);
    r.requests.push_back(std::to_string(operation) + " " + std::to_string(table) + " " + std::to_string(field));
    // The first slot stays 23, with zeros behind it, when no row is found or the operation is
    // neither 301 nor 311.
    int32_t reply[5] = {23, 0, 0, 0, 0};
    if (operation == 301) {
        const auto* key = static_cast<const uint8_t*>(ResolveAddressToken(bytes::load_u32(p, 16)));
        std::vector<uint8_t> found;
        int32_t count = 0;
        // Rows of table 15 belong to a process, so message 2179 must select it before they are
        // looked up.
        const auto& rows = table == 15 ? r.processElements[r.currentProcess] : r.tables[table];
        for (const auto& record : rows) {
            const KeyField at = KeyOf(table, field);
            // A missing key matches nothing, and a record too short to hold the key is skipped
            // rather than read past its end.
            if (key && at.offset + at.width <= record.size() && std::memcmp(record.data() + at.offset, key, at.width) == 0) {
                // Matches are packed end to end in stored order, each at its own length: two
                // 222-byte rows give a 444-byte block and a count of 2.
                found.insert(found.end(), record.begin(), record.end());
                ++count;
            }
        }
        if (count > 0) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, found.size());
            std::memcpy(GlobalLock(block), found.data(), found.size());
            GlobalUnlock(block);
            reply[0] = 0;
            reply[1] = count;
            reply[4] = static_cast<int32_t>(block);
        }
    }
    if (operation == 311 && !r.tables[table].empty()) {
        // The server's own records and order: kept reachable here, never freed by the caller.
        static std::vector<HGLOBAL> kept;
        const auto& rows = r.tables[table];
        const size_t size = RecordSizeOf(table);
        HGLOBAL records = GlobalAlloc(GMEM_MOVEABLE, rows.size() * size);
        HGLOBAL order = GlobalAlloc(GMEM_MOVEABLE, rows.size() * 4);
        auto* out = static_cast<uint8_t*>(GlobalLock(records));
        auto* slots = static_cast<uint8_t*>(GlobalLock(order));
        // Rows sit at a fixed stride, so row 2 of table 59 starts at byte 444. The order block
        // simply holds 0, 1, 2 and so on, which is insertion order.
        for (size_t i = 0; i < rows.size(); ++i) {
            std::memcpy(out + i * size, rows[i].data(), std::min(size, rows[i].size()));
            bytes::store_i32(slots, i * 4, static_cast<int32_t>(i));
        }
        GlobalUnlock(records);
        GlobalUnlock(order);
        kept.push_back(records);
        kept.push_back(order);
        reply[0] = 0;
        reply[1] = static_cast<int32_t>(rows.size());
        reply[2] = static_cast<int32_t>(size);
        reply[3] = static_cast<int32_t>(records);
        reply[4] = static_cast<int32_t>(order);
    }
    for (int i = 0; i < 5; ++i) bytes::store_i32(p, static_cast<size_t>(i) * 4, reply[i]);
    GlobalUnlock(shared);
    return static_cast<LRESULT>(shared);
}

// Message 1224 takes its request from the window's shared block; the other served messages get
// their argument block in lParam and are answered inside it. Lower messages go to DefWindowProcA,
// which window creation depends on.
LRESULT CALLBACK FakeHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1224) return ServeRepository(window);
    if (message < 2024 || lParam == 0) return DefWindowProcA(window, message, wParam, lParam);
    FakeRepository& r = Repository();
    auto* block = reinterpret_cast<uint8_t*>(lParam);
    // Logged before the switch, because several cases overwrite these first two integers with
    // their answer. Every block must therefore have at least 8 readable bytes.
    r.requests.push_back(std::to_string(message) + " " + std::to_string(bytes::load_i32(block, 0)) + " " +
                         std::to_string(bytes::load_i32(block, 4)));
    switch (message) {
    case 2061: bytes::store_i32(block, 8, 0); break;  // locked, nothing to undo
    case 2049: {                                       // blank-padded to the width, cut there
        auto* text = reinterpret_cast<char*>(block);
        // The clamp to 269 keeps the terminator inside the 270 bytes before the width field. With
        // width 5, "AB" gains three blanks; with width 4, "ABCDEF" becomes "ABCD".
        const size_t width = static_cast<size_t>(std::clamp(bytes::load_i32(block, 270), 0, 269));
        size_t length = strnlen(text, 270);
        while (length < width) text[length++] = ' ';
        text[width] = 0;
        break;
    }
    case 2075: {                                       // next key
        // Starting from 0 makes the first key of an empty table 1; keys 3 and 7 give 8.
        int32_t last = 0;
        for (const auto& record : r.tables[bytes::load_i32(block, 0)]) last = std::max(last, bytes::load_i32(record.data(), 0));
        bytes::store_i32(block, 4, last + 1);
        break;
    }
    // Mode 1 appends without looking for a duplicate key, 2 replaces and 3 erases the first row
    // with the same leading four bytes, and 4 only logs the table. Byte 8 receives 0 for success
    // or 1 for failure, such as a key that is not found.
    case 2077: {  // write a record
        const int32_t mode = bytes::load_i32(block, 0);
        const int32_t table = bytes::load_i32(block, 4);
        const auto* record = static_cast<const uint8_t*>(ResolveAddressToken(bytes::load_u32(block, 12)));
        int32_t status = record || mode == 4 ? 0 : 1;
        // Lets a test make writes to a chosen table fail; this overrides every mode, and the rows
        // stay untouched.
        if (r.failWrites.count(table)) status = 1;
        const size_t size = RecordSizeOf(table);
        auto& rows = r.tables[table];
        auto same = [&](const std::vector<uint8_t>& row) { return record && std::memcmp(row.data(), record, 4) == 0; };
        if (status == 0 && mode == 1) rows.emplace_back(record, record + size);
        if (status == 0 && mode == 2) {
            auto it = std::find_if(rows.begin(), rows.end(), same);
            if (it == rows.end()) status = 1;
            else it->assign(record, record + size);
        }
        if (status == 0 && mode == 3) {
            auto it = std::find_if(rows.begin(), rows.end(), same);
            if (it == rows.end()) status = 1;
            else rows.erase(it);
        }
        if (status == 0 && mode == 4) r.writtenBack.push_back(table);
        bytes::store_i32(block, 8, status);
        break;
    }
    case 2174: {  // a long text
        const auto it = r.longTexts.find(bytes::load_i32(block, 8));
        // An unknown key is answered with a zero handle and zero length.
        if (it == r.longTexts.end()) {
            bytes::store_i32(block, 0, 0);
            bytes::store_i32(block, 4, 0);
            break;
        }
        HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, it->second.size());
        std::memcpy(GlobalLock(text), it->second.data(), it->second.size());
        GlobalUnlock(text);
        bytes::store_i32(block, 0, static_cast<int32_t>(text));
        // The length counts the characters only; no terminator is copied into the block.
        bytes::store_i32(block, 4, static_cast<int32_t>(it->second.size()));
        break;
    }
    case 2113: {  // note n of "n0|n1|n2": the text is cut to that note
        auto* text = static_cast<char*>(ResolveAddressToken(bytes::load_u32(block, 12)));
        const int32_t note = bytes::load_i32(block, 0);
        if (!text) break;
        std::string whole = text;
        // Each pass drops one leading note: for note 1 of "a|b|c" this leaves "b|c", and the cut
        // at the next bar gives "b". A number past the last note gives an empty text. The result
        // is never longer than the input, so it fits back in place.
        for (int32_t i = 0; i < note; ++i) {
            const size_t bar = whole.find('|');
            whole = bar == std::string::npos ? std::string() : whole.substr(bar + 1);
        }
        whole = whole.substr(0, whole.find('|'));
        std::memcpy(text, whole.c_str(), whole.size() + 1);
        break;
    }
    case 2212: {  // a new note
        const auto* text = static_cast<const char*>(ResolveAddressToken(bytes::load_u32(block, 0)));
        // Notes live among the long texts, so message 2174 can read this one back by the key
        // returned here.
        const int32_t key = r.nextNote++;
        r.longTexts[key] = text ? text : "";
        bytes::store_i32(block, 8, key);
        break;
    }
    case 2213: {  // a note's new text
        const auto* text = static_cast<const char*>(ResolveAddressToken(bytes::load_u32(block, 0)));
        r.longTexts[bytes::load_i32(block, 4)] = text ? text : "";
        break;
    }
    case 2127: bytes::store_i32(block, 12, 0); break;
    case 2178: bytes::store_i32(block, 0, r.currentProcess); break;
    case 2179: r.currentProcess = bytes::load_i32(block, 0); break;
    case 2180: {  // open a process: 10 when it was open already
        const int32_t id = bytes::load_i32(block, 0);
        const bool open = r.openProcesses.count(id) > 0;
        if (!open) r.openProcesses.insert(id);
        // Logged even when the process was already open, so repeated opens show up in the log.
        r.processLog.push_back("open " + std::to_string(id));
        bytes::store_i32(block, 4, open ? 10 : 0);
        break;
    }
    case 2214: bytes::store_i32(block, 4, r.processKinds[bytes::load_i32(block, 0)]); break;
    case 2181:
        r.openProcesses.erase(bytes::load_i32(block, 0));
        r.processLog.push_back("close " + std::to_string(bytes::load_i32(block, 0)));
        break;
    case 2195: {  // a process header: the name at byte 4
        auto* header = static_cast<char*>(ResolveAddressToken(bytes::load_u32(block, 10)));
        const std::string& name = r.processNames[bytes::load_i32(block, 0)];
        // The header must have room for 4 bytes, the name and its terminator; the length is not
        // checked here.
        if (header) std::memcpy(header + 4, name.c_str(), name.size() + 1);
        break;
    }  // no other record refers to the key
    case 2097: r.longTexts.erase(bytes::load_i32(block, 0)); break;
    case 2036: r.catalogue.push_back(std::to_string(bytes::load_i32(block, 4)) + " " + std::to_string(bytes::load_i32(block, 8))); break;
    case 2059: bytes::store_i32(block, 16, r.catalogueAnswer); break;
    case 2060: {
        const auto it = r.processUsing.find(bytes::load_i32(block, 8));
        bytes::store_i32(block, 4, it == r.processUsing.end() ? 0 : it->second);
        break;
    }
    case 2067: {  // a host setting
        const auto it = r.hostValues.find(bytes::load_i32(block, 0));
        bytes::store_i32(block, 4, it == r.hostValues.end() ? 0 : it->second);
        break;
    }
    case 2068: r.hostValues[bytes::load_i32(block, 0)] = bytes::load_i32(block, 4); break;
    // A path of up to 287 characters arrives with its terminator inside the 288 bytes copied.
    case 2204: std::memcpy(block, r.orgPath.c_str(), std::min<size_t>(r.orgPath.size() + 1, 288)); break;
    case 2203: {
        const auto* path = static_cast<const char*>(ResolveAddressToken(bytes::load_u32(block, 0)));
        r.reopened.push_back(path ? path : "");
        break;
    }
    default: break;  // 2062 release, 2112 general note: the text is the general note
    }
    return 0;
}

}  // namespace

// One instance serves the whole test program: tests change it through this reference and the
// window procedure reads the same data.
FakeRepository& Repository() {
    static FakeRepository repository;
    return repository;
}

HWND MakeFakeRepositoryHost() {
    // Drops all data of the previous test, so fixtures must be put in after this call, not before.
    Repository() = FakeRepository{};
    WNDCLASSA wc{};
    wc.lpfnWndProc = FakeHostProc;
    wc.cbWndExtra = 4;
    wc.lpszClassName = "ObjaraFakeHost";
    // On a repeated call registration fails because the class already exists; the earlier one then
    // serves the new window.
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "ObjaraFakeHost", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // GHND gives a movable, zeroed block of five 32-bit slots. It must be in place before the
    // first message 1224.
    SetWindowLongA(host, 0, static_cast<LONG>(GlobalAlloc(GHND, 20)));
    return host;
}

// The zero fill matters: integers not set read as 0, and text put in later is ended by the zeros
// behind it.
std::vector<uint8_t> MakeRecord(size_t size) { return std::vector<uint8_t>(size, 0); }

void PutInt(std::vector<uint8_t>& record, size_t offset, int32_t value) { bytes::store_i32(record.data(), offset, value); }

// Writes no terminator and checks no bounds. Text that fills its field exactly has no zero of its
// own, and a shorter text put over a longer one leaves the old tail.
void PutText(std::vector<uint8_t>& record, size_t offset, const std::string& text) {
    std::memcpy(record.data() + offset, text.data(), text.size());
}
