// The stored page-settings sets and the font records of their text lines (see page_sets.h).
#include "app/printing/page_sets.h"

#include "app/printing/page_settings.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr int32_t kSetTable = 53;
constexpr int32_t kSetKeyField = 5;
constexpr int32_t kSetRecordBytes = 109;
constexpr int32_t kSetChunkAt = 7;
constexpr int32_t kSetDataAt = 9;
constexpr int32_t kSetChunkBytes = 100;
constexpr int32_t kRefused = 16;
constexpr int32_t kFontsTable = 43;
constexpr int32_t kFontBytes = 68;
constexpr float kDefaultInches = 0.5f;

using SetRecord = std::vector<uint8_t>;

// The records of the set, sorted by chunk number; false when the find fails.
bool FindSet(int32_t set, std::vector<SetRecord>* found) {
    found->clear();
    const uint8_t key[3] = {'5', static_cast<uint8_t>(set & 0xFF), static_cast<uint8_t>((set >> 8) & 0xFF)};
    RepoTableLock lock(kSetTable, kSetKeyField);
    if (lock.failed()) return false;
    RepoReply reply = RunRepoRequest(repo_op::FindAll, kSetTable, 0, kSetKeyField, key);
    if (reply.status == 0 && reply.block) {
        if (const auto* r = static_cast<const uint8_t*>(GlobalLock(reply.block))) {
            const size_t count = GlobalSize(reply.block) / kSetRecordBytes;
            for (size_t i = 0; i < count; ++i) found->emplace_back(r + i * kSetRecordBytes, r + (i + 1) * kSetRecordBytes);
            GlobalUnlock(reply.block);
        }
    }
    if (reply.block) GlobalFree(reply.block);
    std::stable_sort(found->begin(), found->end(), [](const SetRecord& a, const SetRecord& b) {
        return std::strncmp(reinterpret_cast<const char*>(a.data() + kSetChunkAt),
                            reinterpret_cast<const char*>(b.data() + kSetChunkAt), 2) < 0;
    });
    return reply.status == 0 && !found->empty();
}

// The chunk's data into the record, stored again: 0, or 16 when the update is refused.
int32_t UpdateChunk(SetRecord& record, const uint8_t* data) {
    std::memcpy(record.data() + kSetDataAt, data, kSetChunkBytes);
    return RunRepoRequest(repo_op::Update, kSetTable, 1, 0, record.data()).status == 0 ? 0 : kRefused;
}

// A text chunk holds up to its 100 bytes, without a terminator when full; the rest is zero.
void TextChunk(const char* text, uint8_t* chunk) {
    std::memset(chunk, 0, kSetChunkBytes);
    std::memcpy(chunk, text, strnlen(text, kSetChunkBytes));
}

int32_t* LineFontIds(int32_t kind, PageSettings* s) {
    return kind == 0 ? s->headerFonts : kind == 1 ? s->legendFonts : &s->footerFont;
}

int32_t LineCount(int32_t kind) { return kind == 2 ? 1 : 3; }

int32_t SetNumberOf(const uint8_t* record) { return bytes::load_u16(record, 5); }

// The records of the table that `inScope` takes, as copies.
std::vector<SetRecord> LiveCopies(int32_t table, size_t size, const std::function<bool(const uint8_t*)>& inScope) {
    std::vector<SetRecord> copies;
    WalkLiveRecords(table, [&](const uint8_t* r) {
        if (inScope(r)) copies.emplace_back(r, r + size);
    });
    return copies;
}

// Each record in scope that `keep` does not take goes back to its image (by the id at byte 0), or
// goes when the image has none.
bool RestoreRecords(int32_t table, size_t size, const std::vector<SetRecord>& image,
                    const std::function<bool(const uint8_t*)>& inScope, const std::function<bool(const uint8_t*)>& keep) {
    std::map<int32_t, const SetRecord*> before;
    for (const SetRecord& r : image) before[bytes::load_i32(r.data(), 0)] = &r;
    const std::vector<SetRecord> now = LiveCopies(table, size, inScope);
    RepoTableLock lock(table, 0);
    if (lock.failed()) return false;
    bool changed = false;
    for (const SetRecord& r : now) {
        if (keep(r.data())) continue;
        const auto was = before.find(bytes::load_i32(r.data(), 0));
        if (was == before.end())
            changed = RunRepoRequest(repo_op::Delete, table, 1, 0, r.data()).status == 0 || changed;
        else if (*was->second != r)
            changed = RunRepoRequest(repo_op::Update, table, 1, 0, was->second->data()).status == 0 || changed;
    }
    return changed;
}

}  // namespace

PageSetsImage TakePageSetsImage() {
    PageSetsImage image;
    image.sets = LiveCopies(kSetTable, kSetRecordBytes, [](const uint8_t* r) { return r[4] == '5'; });
    image.fonts = LiveCopies(kFontsTable, kFontBytes, [](const uint8_t*) { return true; });
    return image;
}

bool RestorePageSets(const PageSetsImage& image, const std::set<int32_t>& keep) {
    const auto isSet = [](const uint8_t* r) { return r[4] == '5'; };
    const auto kept = [&](const uint8_t* r) { return keep.count(SetNumberOf(r)) != 0; };
    bool changed = RestoreRecords(kSetTable, kSetRecordBytes, image.sets, isSet, kept);
    // The fonts of the kept sets' lines: the font ids of their chunk "0".
    std::set<int32_t> keptFonts;
    for (const SetRecord& r : LiveCopies(kSetTable, kSetRecordBytes, isSet))
        if (kept(r.data()) && r[kSetChunkAt] == '0')
            for (size_t line = 0; line < 7; ++line) keptFonts.insert(bytes::load_i32(r.data() + kSetDataAt, 36 + 4 * line));
    const auto fontKept = [&](const uint8_t* r) { return keptFonts.count(bytes::load_i32(r, 0)) != 0; };
    changed = RestoreRecords(kFontsTable, kFontBytes, image.fonts, [](const uint8_t*) { return true; }, fontKept) || changed;
    return changed;
}

void BuildLayoutChunk(const PageSettings& s, uint8_t* d) {
    std::memset(d, 0, kSetChunkBytes);
    bytes::store_f32(d, 0, s.leftMargin);
    bytes::store_f32(d, 4, s.topMargin);
    bytes::store_f32(d, 8, s.rightMargin);
    bytes::store_f32(d, 12, s.bottomMargin);
    bytes::store_i32(d, 16, s.orientation);
    d[20] = s.printGrid;
    d[21] = static_cast<uint8_t>(s.scale);
    bytes::store_i32(d, 22, s.firstPage);
    d[26] = s.pageOrder;
    d[27] = s.border;
    d[28] = s.headerOn;
    d[29] = s.legendOn;
    d[30] = s.footerOn;
    d[31] = s.centerHorizontally;
    d[32] = s.centerVertically;
    d[33] = s.horizontalLines;
    d[34] = s.verticalLines;
    d[35] = s.totalLines;
    for (int i = 0; i < 3; ++i) bytes::store_i32(d, 36 + 4 * static_cast<size_t>(i), s.headerFonts[i]);
    for (int i = 0; i < 3; ++i) bytes::store_i32(d, 48 + 4 * static_cast<size_t>(i), s.legendFonts[i]);
    bytes::store_i32(d, 60, s.footerFont);
}

int32_t EnsurePageSettingsSet(int32_t set, PageSettings* working) {
    std::vector<SetRecord> found;
    if (FindSet(set, &found)) return kRefused;
    PageSettings& w = *working;
    w.leftMargin = w.topMargin = w.rightMargin = w.bottomMargin = kDefaultInches;
    w.orientation = 2;
    w.printGrid = 0;
    w.scale = 3;
    w.firstPage = 1;
    w.pageOrder = 0;
    w.border = w.headerOn = w.legendOn = w.footerOn = 1;
    w.centerHorizontally = w.centerVertically = w.horizontalLines = w.verticalLines = w.totalLines = 0;
    std::fill(std::begin(w.headerFonts), std::end(w.headerFonts), 0);
    std::fill(std::begin(w.legendFonts), std::end(w.legendFonts), 0);
    w.footerFont = 0;
    // A new set numbers its pages; a footer the user has already typed stays.
    if (w.footer[0] == '\0') std::strncpy(w.footer, "Page No &P", sizeof w.footer - 1);
    int32_t highest = 0;
    if (HighestRecordKey(kSetTable, highest) != repo_status::Ok) return kRefused;
    if (FindSet(set, &found)) return kRefused;
    uint8_t chunks[5][kSetChunkBytes] = {};
    BuildLayoutChunk(w, chunks[0]);
    TextChunk(w.header, chunks[1]);
    TextChunk(w.header + kSetChunkBytes, chunks[2]);
    TextChunk(w.legend, chunks[3]);
    TextChunk(w.footer, chunks[4]);
    for (int32_t chunk = 0; chunk < 5; ++chunk) {
        SetRecord record(kSetRecordBytes, 0);
        bytes::store_i32(record.data(), 0, highest + 1 + chunk);
        record[4] = '5';
        record[5] = static_cast<uint8_t>(set & 0xFF);
        record[6] = static_cast<uint8_t>((set >> 8) & 0xFF);
        record[kSetChunkAt] = static_cast<uint8_t>('0' + chunk);
        std::memcpy(record.data() + kSetDataAt, chunks[chunk], kSetChunkBytes);
        if (RunRepoRequest(repo_op::Add, kSetTable, 1, 0, record.data()).status != 0) return kRefused;
    }
    return 0;
}

int32_t SavePageLayoutChunk(int32_t set, const PageSettings& working) {
    std::vector<SetRecord> found;
    if (!FindSet(set, &found)) return kRefused;
    uint8_t data[kSetChunkBytes];
    BuildLayoutChunk(working, data);
    return UpdateChunk(found[0], data);
}

int32_t SavePageText(int32_t set, int32_t chunk, const PageSettings& working) {
    if (SavePageLayoutChunk(set, working) != 0) return kRefused;
    std::vector<SetRecord> found;
    if (!FindSet(set, &found) || found.size() <= 4) return kRefused;
    uint8_t data[kSetChunkBytes];
    const char* text = chunk == 1 ? working.header : chunk == 3 ? working.legend : working.footer;
    TextChunk(text, data);
    int32_t status = UpdateChunk(found[static_cast<size_t>(chunk)], data);
    if (chunk == 1) {
        TextChunk(working.header + kSetChunkBytes, data);
        status = UpdateChunk(found[2], data);
    }
    return status;
}

int32_t AddFontRecord(const LOGFONTA& font, COLORREF colour) {
    int32_t highest = 0;
    if (HighestRecordKey(kFontsTable, highest) != repo_status::Ok) return 0;
    std::vector<uint8_t> record(kFontBytes, 0);
    bytes::store_i32(record.data(), 0, highest + 1);
    bytes::store_u32(record.data(), 4, colour);
    LogFontToBytes(font, record.data() + 8);
    return RunRepoRequest(repo_op::Add, kFontsTable, 1, 0, record.data()).status == 0 ? highest + 1 : 0;
}

void LoadPageTextFonts(int32_t kind, PageSettings* working, LOGFONTA* fonts, COLORREF* colours,
                       const LOGFONTA& fallback, COLORREF fallbackColour) {
    int32_t* ids = LineFontIds(kind, working);
    for (int32_t line = 0; line < LineCount(kind); ++line) {
        if (ReadFontRecord(ids[line], &fonts[line], &colours[line])) continue;
        ids[line] = AddFontRecord(fallback, fallbackColour);
        fonts[line] = fallback;
        colours[line] = fallbackColour;
    }
}

void SavePageTextFonts(int32_t kind, PageSettings* working, const LOGFONTA* fonts, const COLORREF* colours) {
    int32_t* ids = LineFontIds(kind, working);
    for (int32_t line = 0; line < LineCount(kind); ++line) {
        std::vector<uint8_t> record(kFontBytes, 0);
        bytes::store_i32(record.data(), 0, ids[line]);
        bytes::store_u32(record.data(), 4, colours[line]);
        LogFontToBytes(fonts[line], record.data() + 8);
        const bool updated = ids[line] != 0 && RunRepoRequest(repo_op::Update, kFontsTable, 1, 0, record.data()).status == 0;
        if (!updated) ids[line] = AddFontRecord(fonts[line], colours[line]);
    }
}

int32_t WriteBackFontTable() { return RunRepoRequest(repo_op::WriteBack, kFontsTable, 0, 0, nullptr).status; }
