// The last two steps of the data-version upgrade of an opened organisation. Organisations of data
// version 45 or lower get their code page recorded (the user chooses it on a supported system other
// than 1252), their note texts converted from the old separator form into notes documents, the
// currencies that the conversion of the old file prepared (and the user mapped) installed in table 5,
// and the first currency of the system data file renamed. Version 46 loses its temporary marker text,
// and every version up to 46 gets the names of its records padded to their field widths.
// No step reports an error: a failing request ends its pass quietly, an unopenable process is
// skipped.
#include "app/orgdialogs/org_services.h"

#include "app/base/frame_state.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_passes.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_conversion_steps.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "shared/notesxml/notes_xml.h"
#include "shared/records/org_structure_records.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr char kVersion46Marker[] = "This string is used as a temporary flag for OrgVer 46(fill space problem)(EV)";

ConvertedCurrenciesBlock& Converted() {
    static ConvertedCurrenciesBlock block;
    return block;
}

const win32::ResetRegistration kResetOrgUpgrades([] { Converted() = ConvertedCurrenciesBlock{}; });

std::string BlockString(HGLOBAL block) {
    std::string text = BlockText(block);
    GlobalFree(block);
    return text;
}

// The part of an old note text in slot 0 (the general text) or slot j (old section j).
std::string OldNotePart(const std::string& text, int slot) {
    if (slot == 0) {
        for (int j = 1; j <= 7; ++j) {
            const size_t at = text.find(static_cast<char>(0xF0 + j));
            if (at != std::string::npos) return text.substr(0, at);
        }
        return text;
    }
    const char separator = static_cast<char>(0xF0 + slot);
    const size_t first = text.find(separator);
    if (first == std::string::npos) return std::string();
    const size_t next = text.find(separator, first + 1);
    return text.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1);
}

// The largest text key + 1 of the table (1 when empty), -1 when it cannot be read.
int32_t NextTextKey(int32_t processFlag) {
    const int32_t table = processFlag ? kProcessTextsTable : kOrgTextsTable;
    int32_t last = 0;
    bool any = false;
    if (WalkTableInIndexOrder(table, 0, [&](const uint8_t* r) {
            last = bytes::load_i32(r, 0);
            any = true;
        }) != repo_status::Ok)
        return -1;
    return any ? last + 1 : 1;
}

void ConvertNoteTexts(int32_t processFlag) {
    const int32_t next = NextTextKey(processFlag);
    for (int32_t key = 1; key < next; ++key) {
        int32_t length = 0;
        HGLOBAL old = ReadLongText(key, &length, processFlag);
        if (!old) continue;
        const std::string text = BlockString(old);
        if (text.empty()) continue;
        std::string converted;
        for (int slot = 0; slot <= 7; ++slot) {
            const std::string part = OldNotePart(text, slot);
            if (part.empty()) continue;
            HGLOBAL piece = NewTextBlock(part);
            if (WrapNoteSection(&piece, slot - 1) == 0) converted += BlockText(piece);
            GlobalFree(piece);
        }
        HGLOBAL block = NewTextBlock(converted);
        ReplaceLongText(key, &block, static_cast<int32_t>(converted.size()), processFlag);
        GlobalFree(block);
    }
}

// Every process's note texts (table 77), each process opened, converted, saved and closed in turn.
void ConvertProcessNoteTexts() { ForEachClosedProcess([] { ConvertNoteTexts(1); }); }

void InstallConvertedCurrencies() {
    namespace cur = records::currency_record;
    ConvertedCurrenciesBlock& c = Converted();
    const int32_t lock = LockRepoTable(cur::table.number, 0);
    if (lock == repo_lock::Failed) return;
    RepoReply access = RunRepoRequest(repo_op::Access, cur::table.number, 0, 0, nullptr);
    if ((access.status == 0 || access.status == repo_status::NoIndex) && c.records && c.confirmed) {
        auto* target = static_cast<uint8_t*>(GlobalLock(access.records));
        auto* source = static_cast<const uint8_t*>(GlobalLock(c.records));
        if (target && source) {
            const SIZE_T room = GlobalSize(access.records) / cur::size.bytes;
            const SIZE_T given = GlobalSize(c.records) / cur::size.bytes;
            SIZE_T n = static_cast<SIZE_T>(access.count);
            n = n < room ? n : room;
            n = n < given ? n : given;
            std::memcpy(target, source, n * cur::size.bytes);
        }
        if (source) GlobalUnlock(c.records);
        if (target) GlobalUnlock(access.records);
        if (target && source) WriteRepoTableBack(cur::table.number);
        ReleaseConvertedCurrencies();
    }
    ReleaseRepoTable(lock, cur::table.number, 0);
}

// Pads the text field of each record that `select` chooses: blanks to `blanks`, then zeros to
// `zeros` (0: none), and writes the table back.
void PadTable(int32_t table, int32_t field, const std::function<bool(const uint8_t*, int32_t&, int32_t&, int32_t&)>& select) {
    // The table stays loaded from the update to its write-back, or the padded records would be lost.
    const int32_t lock = LockRepoTable(table, field);
    if (lock == repo_lock::Failed) return;
    const RepoTableEntry* entry = nullptr;
    const int32_t status = UpdateRecordsInIndexOrder(table, field, [&](uint8_t* r) {
        if (entry == nullptr) entry = FindRepoTable(table);
        int32_t offset = 0, blanks = 0, zeros = 0;
        if (!select(r, offset, blanks, zeros) || offset + blanks >= entry->recordSize) return;
        char* text = reinterpret_cast<char*>(r + offset);
        text[blanks] = '\0';
        PadWithBlanks(text, blanks);
        if (zeros > blanks && offset + zeros <= entry->recordSize) ClearTextTailBytes(text, zeros - 1);
    });
    if (status == repo_status::Ok) WriteRepoTableBack(table);
    ReleaseRepoTable(lock, table, field);
}

bool Select(int32_t o, int32_t b, int32_t z, int32_t& offset, int32_t& blanks, int32_t& zeros) {
    offset = o;
    blanks = b;
    zeros = z;
    return true;
}

void PadProcessTables() {
    PadTable(13, 0, [](const uint8_t*, int32_t& o, int32_t& b, int32_t& z) { return Select(4, 235, 0, o, b, z); });
    PadTable(15, 1, [](const uint8_t* r, int32_t& o, int32_t& b, int32_t& z) {
        const uint8_t kind = r[350];
        if (kind == 1 || kind == 4) return Select(12, 235, 0, o, b, z);
        if (kind == 3 || kind == 15) return Select(12, 35, 235, o, b, z);
        if (kind == 10) return Select(277, 3, 8, o, b, z);
        return false;
    });
    PadTable(16, 0, [](const uint8_t*, int32_t& o, int32_t& b, int32_t& z) { return Select(8, 35, 0, o, b, z); });
}

}  // namespace

ConvertedCurrenciesBlock& ConvertedCurrencies() { return Converted(); }

void ReleaseConvertedCurrencies() {
    ConvertedCurrenciesBlock& c = Converted();
    if (c.records) GlobalFree(c.records);
    c = ConvertedCurrenciesBlock{};
}

void ConvertOrganizationData(int32_t dataVersion) {
    if (dataVersion >= 46) return;
    uint8_t settings[kOrgSettingsBytes] = {};
    if (ReadOrgSettings(settings) == 0) {
        bytes::store_i32(settings, org_settings_prefs::kCodePage, ChooseConvertedCodePage(MainFrameWindow()));
        WriteOrgSettings(settings);
    }
    ConvertNoteTexts(0);
    SaveOrgTextsTable();
    ConvertProcessNoteTexts();
    InstallConvertedCurrencies();
    RenameFirstSysFilesCurrency(SystemDataFilePath());
}

void UpgradeOrganizationVersion(int32_t dataVersion) {
    if (dataVersion >= 47) return;
    if (dataVersion == 46) {
        uint8_t settings[kOrgSettingsBytes] = {};
        if (ReadOrgSettings(settings) == 0) {
            char* marker = reinterpret_cast<char*>(settings + org_settings_prefs::kMarkerText);
            if (strnlen(marker, org_settings_prefs::kMarkerBytes) < static_cast<size_t>(org_settings_prefs::kMarkerBytes) &&
                std::strcmp(marker, kVersion46Marker) == 0) {
                std::memset(marker, 0, org_settings_prefs::kMarkerBytes);
                WriteOrgSettings(settings);
            }
        }
    }
    PadTable(45, 0, [](const uint8_t*, int32_t& o, int32_t& b, int32_t& z) { return Select(141, 235, 0, o, b, z); });
    PadTable(10, 0, [](const uint8_t* r, int32_t& o, int32_t& b, int32_t& z) {
        const uint8_t kind = r[4];
        if (kind == 1 || kind == 2 || kind == 4) return Select(5, 235, 0, o, b, z);
        if (kind == 3) return Select(5, 35, 235, o, b, z);
        if (kind == 10) return Select(262, 3, 8, o, b, z);
        return false;
    });
    PadTable(12, 0, [](const uint8_t*, int32_t& o, int32_t& b, int32_t& z) { return Select(4, 35, 0, o, b, z); });
    ForEachClosedProcess(PadProcessTables);
}
