// Notes of objects: the notes fields of an object record (text handle, length, state and text key)
// loaded from and saved to the long texts of the organisation (table 57) or, for the secondary
// notes, of the current process (table 77); and the note texts stored, replaced, copied and read
// in pieces by key.
//
// States of a record's notes: 1 new (no stored text yet), 2 loaded (stored under its key), 3 to be
// deleted. Saving stores a new text (1 -> 2, so that a second save replaces it under its key),
// replaces a loaded one (2), or deletes it when it became empty or was marked for deletion (-> 0,
// key 0); the text block is freed by every save.
#include "app/orgdialogs/org_services.h"

#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace on = object_notes;

namespace {

void LoadNotes(uint8_t* record, int32_t processFlag) {
    if (!record) return;
    const int32_t key = bytes::load_i32(record, on::kTextKey);
    const HGLOBAL held = bytes::load_u32(record, on::kTextHandle);
    if (key <= 0 && held) {
        // A text put into the block before any was stored is the new note's text.
        bytes::store_i32(record, on::kReserved, 0);
        bytes::store_i32(record, on::kState, on::kStateNew);
        return;
    }
    int32_t length = 0;
    HGLOBAL text = key > 0 ? ReadLongText(key, &length, processFlag) : 0;
    int32_t state = on::kStateLoaded;
    if (!text) {
        text = NewTextBlock("");
        length = 0;
        state = on::kStateNew;
        bytes::store_i32(record, on::kTextKey, 0);
    } else if (length > 0) {
        --length;  // the stored length counts the terminator
    }
    bytes::store_u32(record, on::kTextHandle, text);
    bytes::store_i32(record, on::kTextLength, length);
    bytes::store_i32(record, on::kReserved, 0);
    bytes::store_i32(record, on::kState, state);
}

void FreeNotes(uint8_t* record) {
    if (!record) return;
    if (HGLOBAL text = bytes::load_u32(record, on::kTextHandle)) GlobalFree(text);
    bytes::store_u32(record, on::kTextHandle, 0);
    bytes::store_i32(record, on::kTextLength, 0);
}

int32_t SaveNotes(uint8_t* record, int32_t processFlag) {
    if (!record) return 1;
    HGLOBAL text = bytes::load_u32(record, on::kTextHandle);
    const int32_t length = bytes::load_i32(record, on::kTextLength);
    const int32_t state = bytes::load_i32(record, on::kState);
    const int32_t key = bytes::load_i32(record, on::kTextKey);
    const bool hasText = length > 0 && text;
    int32_t status = 0;
    if (state == on::kStateNew && hasText) {
        const int32_t newKey = StoreNewLongText(&text, length, processFlag);
        if (newKey == 0) status = 1;
        bytes::store_i32(record, on::kTextKey, newKey);
        if (newKey != 0) bytes::store_i32(record, on::kState, on::kStateLoaded);
    } else if (state == on::kStateLoaded && key > 0 && hasText) {
        status = ReplaceLongText(key, &text, length, processFlag);
    } else if (((state == on::kStateLoaded && text) || state == on::kStateDelete) && key > 0) {
        // An emptied text, or one its owner marked for deletion (the owner itself goes). A loaded
        // block without a text was saved already (every save frees it): its stored text stays.
        status = DeleteLongText(key, processFlag);
        bytes::store_i32(record, on::kState, 0);
        bytes::store_i32(record, on::kTextKey, 0);
    }
    bytes::store_u32(record, on::kTextHandle, text);
    FreeNotes(record);
    return status;
}

}  // namespace

void LoadObjectNotes(uint8_t* record) { LoadNotes(record, 0); }
int32_t SaveObjectNotes(uint8_t* record) { return SaveNotes(record, 0); }
void FreeObjectNotes(uint8_t* record) { FreeNotes(record); }

std::string ObjectNotesText(const uint8_t* record) {
    HGLOBAL text = bytes::load_u32(record, object_notes::kTextHandle);
    if (!text || bytes::load_i32(record, object_notes::kTextLength) <= 0) return std::string();
    const auto* p = static_cast<const char*>(GlobalLock(text));
    std::string result = p ? std::string(p, strnlen(p, GlobalSize(text))) : std::string();
    GlobalUnlock(text);
    return result;
}
void LoadSecondaryNotes(uint8_t* record) { LoadNotes(record, 1); }
int32_t SaveSecondaryNotes(uint8_t* record) { return SaveNotes(record, 1); }

int32_t StoreNewNoteText(const char* text) {
    if (!text) return 0;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    HGLOBAL block = NewTextBlock(text);
    if (!block) return 0;
    const int32_t key = StoreNewLongText(&block, length, 0);
    GlobalFree(block);
    return key;
}

int32_t UpdateNoteText(const char* text, int32_t key) {
    if (!text || key <= 0) return 0;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    HGLOBAL block = NewTextBlock(text);
    if (!block) return 0;
    // The old chunks go first, so a shorter text leaves none of them behind.
    DeleteLongText(key, 0);
    const int32_t stored = StoreLongText(&block, length, key, 0);
    GlobalFree(block);
    return stored;
}

int32_t DeleteStructureMemberNotes(int32_t structureKey, int32_t value8, int32_t value12) {
    constexpr int32_t kStructureTable = 59;
    const int32_t lock = LockRepoTable(kStructureTable, 1);
    if (lock == repo_lock::Failed) return -1;
    RepoReply found = RunRepoRequest(repo_op::FindAll, kStructureTable, 0, 1, &structureKey);
    int32_t status = 0;
    if (found.status == 0 && found.block) {
        const auto* records = static_cast<const uint8_t*>(GlobalLock(found.block));
        const SIZE_T count = records ? GlobalSize(found.block) / 222 : 0;
        for (SIZE_T i = 0; i < count; ++i) {
            const uint8_t* member = records + i * 222;
            if (bytes::load_i32(member, 8) == value8 && bytes::load_i32(member, 12) == value12) {
                status = DeleteLongText(bytes::load_i32(member, 53), 0);
                break;
            }
        }
        if (records) GlobalUnlock(found.block);
    }
    if (found.block) GlobalFree(found.block);
    ReleaseRepoTable(lock, kStructureTable, 1);
    return status;
}

int32_t CopyNoteText(int32_t key) {
    if (key == 0) return 0;
    int32_t length = 0;
    HGLOBAL text = ReadLongText(key, &length, 0);
    if (!text) return 0;
    const int32_t newKey = StoreNewLongText(&text, length > 0 ? length - 1 : 0, 0);
    GlobalFree(text);
    return newKey;
}

HGLOBAL ReadTextPieces(int32_t key, int32_t* count, int32_t processFlag) {
    if (count) *count = 0;
    const int32_t table = processFlag ? kProcessTextsTable : kOrgTextsTable;
    const int32_t lock = LockRepoTable(table, 0);
    if (lock == repo_lock::Failed) return 0;
    RepoReply found = RunRepoRequest(repo_op::FindAll, table, 0, 0, &key);
    ReleaseRepoTable(lock, table, 0);
    if (found.status != 0 || found.count <= 0 || !found.block) {
        if (found.block) GlobalFree(found.block);
        return 0;
    }
    if (count) *count = found.count;
    return found.block;
}

int32_t StoreNotesReference(const uint8_t* block) {
    if (!block) return 0;
    const int32_t ownerKind = bytes::load_i32(block, on::kOwnerKind);
    if (ownerKind == 0) return 0;
    const bool phi = ownerKind == 6 || ownerKind == 17 || ownerKind == 18;
    const int32_t table = phi ? 12 : 10;
    const size_t notesAt = phi ? 102 : 284;
    int32_t ownerKey = bytes::load_i32(block, on::kOwnerKey);
    const int32_t lock = LockRepoTable(table, 0);
    if (lock == repo_lock::Failed) return 0;
    std::vector<uint8_t> owner;
    int32_t status = 0;
    if (FindFirstRecord(table, 0, &ownerKey, owner) == repo_status::Ok && owner.size() >= notesAt + 4) {
        bytes::store_i32(owner.data(), notesAt, bytes::load_i32(block, on::kTextKey));
        status = WriteRepoRecord(repo_write::Update, table, owner.data());
        if (status == 0) status = RunRepoRequest(repo_op::WriteBack, table, 0, 0, nullptr).status;
    }
    ReleaseRepoTable(lock, table, 0);
    return status;
}

int32_t EditObjectNotes(HWND owner, uint8_t* block) {
    if (!block || bytes::load_i32(block, on::kOwnerKind) == 0) return 0;
    LoadObjectNotes(block);
    if (ShowNotesDialogPlain(owner, block) != IDOK) {
        FreeObjectNotes(block);
        return 0;
    }
    SaveObjectNotes(block);
    SaveOrgTextsTable();
    StoreNotesReference(block);
    return 1;
}

void LoadNotesByOwner(uint8_t* block) {
    if (!block) return;
    bytes::store_i32(block, on::kState, on::kStateNew);
    if (bytes::load_u32(block, on::kTextHandle)) return;
    int32_t length = 0;
    HGLOBAL text = CopyProcessNotesText(bytes::load_i32(block, on::kOwnerKey), &length);
    if (text && length > 0) {
        bytes::store_i32(block, on::kState, on::kStateLoaded);
    } else {
        if (text) GlobalFree(text);
        text = NewTextBlock("");
        length = 0;
    }
    bytes::store_u32(block, on::kTextHandle, text);
    bytes::store_i32(block, on::kTextLength, length);
}

int32_t CopyNoteSectionForReport(int32_t key, HGLOBAL* block, int32_t section) {
    if (block) *block = 0;
    if (!block || key == 0 || section < 0 || section > kLastNoteSection + 1) return 0;
    int32_t length = 0;
    HGLOBAL text = ReadLongText(key, &length, 0);
    if (!text) return 0;
    if (auto* p = static_cast<char*>(GlobalLock(text))) {
        ExtractNoteSection(p, section == 0 ? kGeneralNoteSection : section - 1);
        GlobalUnlock(text);
    }
    *block = text;
    return length;
}

std::string NoteSectionText(int32_t key, int32_t section) {
    HGLOBAL block = 0;
    if (CopyNoteSectionForReport(key, &block, section) == 0 || !block) return {};
    std::string text = BlockText(block);
    GlobalFree(block);
    return text;
}

int32_t ReadNoteTextInto(int32_t key, char* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (key == 0) return 0;
    int32_t length = 0;
    HGLOBAL text = ReadLongText(key, &length, 0);
    if (!text) return 0;
    if (const auto* p = static_cast<const char*>(GlobalLock(text))) {
        const size_t n = strnlen(p, std::min<size_t>(GlobalSize(text), static_cast<size_t>(size - 1)));
        std::memcpy(buffer, p, n);
        buffer[n] = 0;
        GlobalUnlock(text);
    }
    GlobalFree(text);
    return key;
}
