// Named option sets over tables 53 and 43. Only records of the kind asked for are listed, read or
// deleted; the preferences (kind 1) and print settings (kind 53) share table 53 untouched. A set is
// replaced by storing it anew before its old records go, so a failing store leaves the old set whole.
#include "app/orgdialogs/option_sets.h"

#include "app/base/message_boxes.h"
#include "app/orgdialogs/org_list_dialog.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repo_locks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr int32_t kOptionTable = 53;
constexpr int32_t kFontTable = 43;
constexpr int32_t kChunkIdField = 0;
constexpr int32_t kChunkField = 3;
constexpr int32_t kKindAndSetField = 5;
constexpr int32_t kKindOffset = 4;
constexpr int32_t kSetOffset = 5;
constexpr int32_t kChunkOffset = 7;
constexpr int32_t kDataOffset = 9;
constexpr int32_t kBadSetNumber = 19;
constexpr int32_t kMissingChunk = 23;
constexpr int32_t kSetOneKept = 156;

// The option tables locked on the indexes the operations use, for one operation, and given back as
// they were found: while an organisation is open they stay loaded and indexed as its opening left
// them, and an index or a table the lock had to add goes again afterwards. A table it had to load is
// written back before it is closed, so that records an operation stored are not lost with it.
class OptionTablesLock {
public:
    OptionTablesLock() {
        for (size_t i = 0; i < std::size(kPlaces); ++i) {
            int32_t status = 0;
            codes_[i] = LockRepoTableWithStatus(kPlaces[i][0], kPlaces[i][1], &status);
            if (codes_[i] == repo_lock::Failed) {
                status_ = status ? status : repo_status::NotLoaded;
                release(i);
                return;
            }
        }
        locked_ = std::size(kPlaces);
    }
    ~OptionTablesLock() { release(locked_); }
    OptionTablesLock(const OptionTablesLock&) = delete;
    OptionTablesLock& operator=(const OptionTablesLock&) = delete;
    // 0, or the status of the lock that failed (nothing stays locked then).
    int32_t status() const { return status_; }

private:
    static constexpr int32_t kPlaces[][2] = {{kOptionTable, kChunkIdField}, {kOptionTable, kChunkField},
                                             {kOptionTable, kKindAndSetField}, {kFontTable, kChunkIdField}};
    void release(size_t count) {
        for (size_t k = count; k-- > 0;) {
            if (codes_[k] == repo_lock::Loaded) RunRepoRequest(repo_op::WriteBack, kPlaces[k][0], 0, 0, nullptr);
            ReleaseRepoTable(codes_[k], kPlaces[k][0], kPlaces[k][1]);
        }
    }
    int32_t codes_[std::size(kPlaces)] = {};
    size_t locked_ = 0;
    int32_t status_ = 0;
};

// The first two characters of the number's decimal text ('5', NUL; '1', '2').
void NumberChars(int32_t number, uint8_t* out) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    out[0] = static_cast<uint8_t>(text[0]);
    out[1] = static_cast<uint8_t>(text[1]);
}

int32_t NumberFromChars(const uint8_t* chars) {
    char text[3] = {static_cast<char>(chars[0]), static_cast<char>(chars[1]), 0};
    return std::atoi(text);
}

// The records of one find-all request, copied out; the status.
int32_t FindRecords(int32_t table, int32_t field, const void* key, int32_t width, std::vector<uint8_t>& out,
                    int32_t& count) {
    RepoReply reply = RunRepoRequest(repo_op::FindAll, table, 0, field, key);
    count = 0;
    out.clear();
    if (reply.status != 0) return reply.status;
    if (reply.block) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block))) {
            out.assign(p, p + static_cast<size_t>(reply.count) * static_cast<size_t>(width));
            count = reply.count;
            GlobalUnlock(reply.block);
        }
        GlobalFree(reply.block);
    }
    return 0;
}

// The highest id (first four bytes) of the table's records, through its sorted index 0.
int32_t AddChunk(int32_t kind, int32_t set, int32_t chunk, const uint8_t* data, int32_t length,
                 OptionCounters& counters) {
    uint8_t record[kOptionChunkBytes] = {};
    bytes::store_i32(record, 0, counters.highestChunk + 1);
    record[kKindOffset] = static_cast<uint8_t>(kind);
    NumberChars(set, record + kSetOffset);
    NumberChars(chunk, record + kChunkOffset);
    std::memcpy(record + kDataOffset, data, static_cast<size_t>(length));
    const int32_t status = WriteRepoRecord(repo_write::Add, kOptionTable, record);
    if (status == 0) ++counters.highestChunk;
    return status;
}

int32_t SaveOptionFonts(OptionSetBuffers& buffers, OptionCounters& counters) {
    for (int32_t i = 0; i < buffers.fontCount; ++i) {
        uint8_t* entry = buffers.fonts + static_cast<size_t>(i) * kOptionFontBytes;
        bytes::store_i32(entry, 0, counters.highestFont + 1);
        const int32_t status = WriteRepoRecord(repo_write::Add, kFontTable, entry);
        if (status != 0) return status;
        ++counters.highestFont;
        if (buffers.writeFontId) buffers.writeFontId(buffers.block, i, counters.highestFont);
    }
    return 0;
}

// The set's chunk records of the kind, in table order.
int32_t SetChunks(int32_t kind, int32_t set, std::vector<uint8_t>& records, int32_t& count) {
    const OptionTablesLock tables;
    if (tables.status() != 0) return tables.status();
    uint8_t key[4] = {static_cast<uint8_t>(kind), 0, 0, 0};
    NumberChars(set, key + 1);
    return FindRecords(kOptionTable, kKindAndSetField, key, kOptionChunkBytes, records, count);
}

// Deletes the font records (whole images, as the font table holds them) and the chunk records;
// failures are shown, the first is returned.
int32_t DeleteRecords(const std::vector<uint8_t>& fonts, const std::vector<uint8_t>& chunks, int32_t count) {
    int32_t first = 0;
    for (size_t at = 0; at + kOptionFontBytes <= fonts.size(); at += kOptionFontBytes) {
        const int32_t status = DeleteRepoRecord(kFontTable, fonts.data() + at, kChunkIdField);
        if (status != 0) {
            ShowDataServerError(status);
            first = status;
            break;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t status = DeleteRepoRecord(kOptionTable, chunks.data() + static_cast<size_t>(i) * kOptionChunkBytes,
                                                kChunkIdField);
        if (status != 0) {
            ShowDataServerError(status);
            return first ? first : status;
        }
    }
    return first;
}

std::vector<uint8_t> FontRecords(const OptionSetBuffers& buffers) {
    if (!buffers.fonts || buffers.fontCount <= 0) return {};
    return std::vector<uint8_t>(buffers.fonts, buffers.fonts + static_cast<size_t>(buffers.fontCount) * kOptionFontBytes);
}

std::string TrimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

int32_t ScanOptionCounters(int32_t kind, OptionCounters& counters) {
    counters = OptionCounters{};
    const OptionTablesLock tables;
    if (tables.status() != 0) {
        ShowDataServerError(tables.status());
        return tables.status();
    }
    RepoReply reply = RunRepoRequest(repo_op::Access, kOptionTable, 0, kKindAndSetField, nullptr);
    if (reply.status != 0) {
        ShowDataServerError(reply.status);
        return reply.status;
    }
    // The live records in key order (deleted slots stay in the record block).
    if (reply.count > 0 && reply.records && reply.block) {
        const auto* numbers = static_cast<const int32_t*>(GlobalLock(reply.block));
        const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
        for (int32_t i = 0; numbers && records && i < reply.count; ++i) {
            const uint8_t* r = records + static_cast<size_t>(numbers[i]) * kOptionChunkBytes;
            if (r[kKindOffset] == kind) counters.highestSet = std::max(counters.highestSet, NumberFromChars(r + kSetOffset));
        }
        if (records) GlobalUnlock(reply.records);
        if (numbers) GlobalUnlock(reply.block);
    }
    for (int32_t table : {kOptionTable, kFontTable}) {
        int32_t highest = 0;
        const int32_t status = HighestRecordKey(table, highest);
        if (status != 0) {
            ShowDataServerError(status);
            return status;
        }
        (table == kOptionTable ? counters.highestChunk : counters.highestFont) = highest;
    }
    return 0;
}

std::vector<OptionSetEntry> OptionSetEntries(int32_t kind, int32_t* status) {
    std::vector<OptionSetEntry> entries;
    std::vector<uint8_t> records;
    int32_t count = 0;
    const OptionTablesLock tables;
    if (tables.status() != 0) {
        if (status) *status = tables.status();
        return entries;
    }
    const char key[2] = {'0', 0};
    const int32_t found = FindRecords(kOptionTable, kChunkField, key, kOptionChunkBytes, records, count);
    if (status) *status = found == repo_status::NoRecord ? 0 : found;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = records.data() + static_cast<size_t>(i) * kOptionChunkBytes;
        if (r[kKindOffset] != kind || r[kChunkOffset] != '0' || r[kChunkOffset + 1] != 0) continue;
        const char* name = reinterpret_cast<const char*>(r + kDataOffset);
        entries.push_back({std::string(name, strnlen(name, kOptionSetNameChars)), NumberFromChars(r + kSetOffset)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const OptionSetEntry& a, const OptionSetEntry& b) { return lstrcmpiA(a.name.c_str(), b.name.c_str()) < 0; });
    return entries;
}

void ListOptionSets(int32_t kind, HWND list) {
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const OptionSetEntry& entry : OptionSetEntries(kind)) {
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name.c_str()));
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), entry.set);
    }
}

bool OpenOptionSetList(HWND dialog, int32_t kind, OptionCounters& counters) {
    if (ScanOptionCounters(kind, counters) != 0) {
        EndDialog(dialog, IDCANCEL);
        return false;
    }
    ListOptionSets(kind, GetDlgItem(dialog, org_list::kList));
    SetDlgItemTextA(dialog, org_list::kNew, "Cl&ear");
    SetDlgItemTextA(dialog, org_list::kNext, "&Add");
    EnableWindow(GetDlgItem(dialog, org_list::kDelete), FALSE);
    return true;
}

NamedSetStore StoreNamedOptionSet(HWND dialog, int nameBox, int32_t kind, int32_t mode, bool valuesValid,
                                  OptionSetBuffers& buffers, OptionCounters& counters) {
    char name[kOptionSetNameChars + 1] = {};
    std::strncpy(name, org_list::Text(dialog, nameBox, kOptionSetNameChars).c_str(), kOptionSetNameChars);
    TrimName(name, kOptionSetNameChars);
    if (name[0] == 0) {
        org_list::Refuse(dialog, 2, nameBox);
        return NamedSetStore::EmptyName;
    }
    if (mode == 1 && CheckNewOptionSetName(kind, name) == 4) {
        org_list::Refuse(dialog, 4, nameBox);
        return NamedSetStore::Refused;
    }
    if (!valuesValid) return NamedSetStore::Refused;
    std::memset(buffers.block + buffers.nameOffset, 0, kOptionSetNameChars);
    std::memcpy(buffers.block + buffers.nameOffset, name, std::strlen(name));
    int32_t status = 0;
    if (mode == 1) {
        const int32_t set = NextOptionSetNumber(counters);
        if (set == 0) {
            org_list::Refuse(dialog, 19, 0);
            return NamedSetStore::Refused;
        }
        status = SaveOptionSet(kind, set, buffers, counters);
        // The number is taken even by a store that failed part way: the next Add of the same
        // dialog must not write a second set under it.
        counters.highestSet = set;
    } else {
        status = ReplaceOptionSet(kind, org_list::SelectedData(dialog), buffers, counters);
    }
    org_list::MarkChanged();
    return status == 0 ? NamedSetStore::Stored : NamedSetStore::StoreFailed;
}

bool DeleteNamedOptionSet(HWND dialog, int32_t kind, OptionSetBuffers& buffers) {
    const int32_t set = org_list::SelectedData(dialog);
    if (set == 0) return false;
    if (const int32_t refused = CheckOptionSetDeletion(set)) {
        org_list::Refuse(dialog, refused, 0);
        return false;
    }
    if (AskCatalogOkCancel(dialog, 173, 0) != IDOK) return false;
    LoadOptionSet(kind, set, buffers);
    DeleteOptionSet(kind, set, buffers);
    org_list::MarkChanged();
    ListOptionSets(kind, GetDlgItem(dialog, org_list::kList));
    return true;
}

int32_t SaveOptionSet(int32_t kind, int32_t set, OptionSetBuffers& buffers, OptionCounters& counters) {
    if (set < 1 || set > kHighestOptionSet || !buffers.block) return kBadSetNumber;
    const OptionTablesLock tables;
    int32_t status = tables.status();
    if (status == 0) status = SaveOptionFonts(buffers, counters);
    if (status != 0) {
        ShowDataServerError(status);
        return status;
    }
    bytes::store_i32(buffers.block, static_cast<size_t>(buffers.setNumberOffset), set);
    uint8_t name[kOptionChunkData] = {};
    std::memcpy(name, buffers.block + buffers.nameOffset, kOptionSetNameChars);
    name[kOptionSetNameChars] = 0;
    status = AddChunk(kind, set, 0, name, kOptionChunkData, counters);
    for (int32_t chunk = 1, at = 0; status == 0 && at < buffers.blockSize; ++chunk, at += kOptionChunkData)
        status = AddChunk(kind, set, chunk, buffers.block + at, std::min(kOptionChunkData, buffers.blockSize - at), counters);
    if (status != 0) ShowDataServerError(status);
    return status;
}

int32_t LoadOptionSet(int32_t kind, int32_t set, OptionSetBuffers& buffers) {
    if (set < 1 || set > kHighestOptionSet || !buffers.block) return kBadSetNumber;
    std::vector<uint8_t> chunks;
    int32_t count = 0;
    const OptionTablesLock tables;
    int32_t status = tables.status();
    if (status == 0) status = SetChunks(kind, set, chunks, count);
    if (status != 0) return status;
    std::vector<uint8_t> block(static_cast<size_t>(buffers.blockSize));
    for (int32_t chunk = 1, at = 0; at < buffers.blockSize; ++chunk, at += kOptionChunkData) {
        uint8_t wanted[2];
        NumberChars(chunk, wanted);
        const uint8_t* found = nullptr;
        for (int32_t i = 0; i < count && !found; ++i) {
            const uint8_t* r = chunks.data() + static_cast<size_t>(i) * kOptionChunkBytes;
            if (r[kChunkOffset] == wanted[0] && r[kChunkOffset + 1] == wanted[1]) found = r;
        }
        // A set with a chunk missing is no set: its part of the block would be undefined.
        if (!found) return kMissingChunk;
        std::memcpy(block.data() + at, found + kDataOffset,
                    static_cast<size_t>(std::min(kOptionChunkData, buffers.blockSize - at)));
    }
    std::memcpy(buffers.block, block.data(), block.size());
    for (int32_t i = 0; i < buffers.fontCount; ++i) {
        const int32_t id = buffers.readFontId ? buffers.readFontId(buffers.block, i) : 0;
        std::vector<uint8_t> font;
        int32_t fonts = 0;
        status = FindRecords(kFontTable, kChunkIdField, &id, kOptionFontBytes, font, fonts);
        if (status == 0 && fonts == 0) status = repo_status::NoRecord;
        if (status != 0 && buffers.restoreMissingFont && buffers.restoreMissingFont(buffers, i) == 0) continue;
        if (status != 0) return status;
        std::memcpy(buffers.fonts + static_cast<size_t>(i) * kOptionFontBytes, font.data(), kOptionFontBytes);
    }
    return 0;
}

int32_t StoreOptionFontsAnew(OptionSetBuffers& buffers, int32_t first, int32_t last) {
    if (!buffers.fonts || first < 0 || last >= buffers.fontCount || first > last) return kBadSetNumber;
    const OptionTablesLock tables;
    if (tables.status() != 0) return tables.status();
    int32_t highest = 0;
    if (const int32_t status = HighestRecordKey(kFontTable, highest)) return status;
    for (int32_t i = first; i <= last; ++i) {
        uint8_t* entry = buffers.fonts + static_cast<size_t>(i) * kOptionFontBytes;
        bytes::store_i32(entry, 0, highest + 1);
        if (const int32_t status = WriteRepoRecord(repo_write::Add, kFontTable, entry)) return status;
        ++highest;
        if (buffers.writeFontId) buffers.writeFontId(buffers.block, i, highest);
    }
    return 0;
}

int32_t DeleteOptionSet(int32_t kind, int32_t set, OptionSetBuffers& buffers) {
    const OptionTablesLock tables;
    std::vector<uint8_t> chunks;
    int32_t count = 0;
    const int32_t found = SetChunks(kind, set, chunks, count);
    if (found != 0 && found != repo_status::NoRecord) {
        ShowDataServerError(found);
        return found;
    }
    return DeleteRecords(FontRecords(buffers), chunks, count);
}

int32_t ReplaceOptionSet(int32_t kind, int32_t set, OptionSetBuffers& buffers, OptionCounters& counters) {
    const OptionTablesLock tables;
    // The stored version names the old records: its chunks now, its fonts through a loaded copy.
    std::vector<uint8_t> oldChunks;
    int32_t oldCount = 0;
    const int32_t found = SetChunks(kind, set, oldChunks, oldCount);
    if (found != 0 && found != repo_status::NoRecord) {
        ShowDataServerError(found);
        return found;
    }
    std::vector<uint8_t> storedBlock(static_cast<size_t>(buffers.blockSize));
    std::vector<uint8_t> storedFonts(static_cast<size_t>(buffers.fontCount) * kOptionFontBytes);
    OptionSetBuffers stored = buffers;
    stored.block = storedBlock.data();
    stored.fonts = storedFonts.data();
    std::vector<uint8_t> oldFonts;
    if (LoadOptionSet(kind, set, stored) == 0) oldFonts = FontRecords(stored);
    const int32_t status = SaveOptionSet(kind, set, buffers, counters);
    if (status != 0) return status;
    return DeleteRecords(oldFonts, oldChunks, oldCount);
}

bool OptionTablesLoaded() {
    const RepoTableEntry* options = FindRepoTable(kOptionTable);
    const RepoTableEntry* fonts = FindRepoTable(kFontTable);
    return options && fonts && options->loaded() && fonts->loaded();
}

void WriteBackOptionTables() {
    RunRepoRequest(repo_op::WriteBack, kOptionTable, 0, 0, nullptr);
    RunRepoRequest(repo_op::WriteBack, kFontTable, 0, 0, nullptr);
}

int32_t CheckNewOptionSetName(int32_t kind, const char* name) {
    const std::string typed = TrimmedRight(name ? name : "");
    if (typed.empty()) return 2;
    for (const OptionSetEntry& entry : OptionSetEntries(kind))
        if (lstrcmpiA(TrimmedRight(entry.name).c_str(), typed.c_str()) == 0) return 4;
    return 0;
}

int32_t CheckOptionSetDeletion(int32_t set) { return set == 1 ? kSetOneKept : 0; }

int32_t NextOptionSetNumber(const OptionCounters& counters) {
    return counters.highestSet >= kHighestOptionSet ? 0 : counters.highestSet + 1;
}

namespace {

constexpr UINT kPatternSampleList = 400;
constexpr UINT kLineSampleLists[] = {108, 112, 113};

void FrameItem(const DRAWITEMSTRUCT& item, int inset, COLORREF colour) {
    RECT r = item.rcItem;
    InflateRect(&r, -inset, -inset);
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(item.hDC, &r, brush);
    DeleteObject(brush);
}

void FrameSelection(const DRAWITEMSTRUCT& item) {
    FrameItem(item, 2, (item.itemState & ODS_SELECTED) ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOW));
}

void FrameFocus(const DRAWITEMSTRUCT& item) {
    FrameItem(item, 1, (item.itemState & ODS_FOCUS) ? RGB(128, 128, 128) : GetSysColor(COLOR_WINDOW));
}

void DrawSample(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT& r = item.rcItem;
    if (item.CtlID == kPatternSampleList) {
        // Pattern 10 is the solid fill.
        const int pattern = static_cast<int>(item.itemData);
        HBRUSH hatch = pattern >= 0 && pattern <= 5 ? CreateHatchBrush(pattern, RGB(0, 0, 0)) : CreateSolidBrush(RGB(0, 0, 0));
        HGDIOBJ oldBrush = SelectObject(dc, hatch);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        // Inside the two frames around it.
        Rectangle(dc, r.left + 4, r.top + 4, r.right - 4, r.bottom - 4);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(hatch);
        return;
    }
    HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &r, window);
    DeleteObject(window);
    HPEN line = CreatePen(PS_SOLID, 2, static_cast<COLORREF>(item.itemData));
    HGDIOBJ oldPen = SelectObject(dc, line);
    // The 2-pixel line covers the row 5 below the top and the one under it.
    MoveToEx(dc, r.left + 3, r.top + 5, nullptr);
    LineTo(dc, r.right - 3, r.top + 5);
    SelectObject(dc, oldPen);
    DeleteObject(line);
}

}  // namespace

bool DrawOptionSampleItem(const DRAWITEMSTRUCT& item) {
    const bool ours = item.CtlID == kPatternSampleList ||
                      std::find(std::begin(kLineSampleLists), std::end(kLineSampleLists), item.CtlID) != std::end(kLineSampleLists);
    if (!ours || item.itemID == static_cast<UINT>(-1)) return false;
    if (item.itemAction & ODA_DRAWENTIRE) {
        DrawSample(item);
        FrameSelection(item);
        FrameFocus(item);
    } else if (item.itemAction & ODA_SELECT) {
        FrameSelection(item);
    } else if (item.itemAction & ODA_FOCUS) {
        FrameFocus(item);
    }
    return true;
}
