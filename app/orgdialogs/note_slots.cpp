// Notes sections in slots: split from and joined back into the notes document of a notes block.
#include "app/orgdialogs/note_slots.h"

#include "app/documents/record_getters.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/padded_texts.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/notesxml/notes_xml.h"

#include <cstring>
#include <vector>

namespace {

// Moves notes between one document and an array of separately owned memory blocks. Slot 0 holds
// the general section and slot n holds section n - 1; a slot without text holds 0. Splitting reads
// the notes block and fills the slots, the edit functions exchange slot text with a dialog, and
// joining wraps the filled slots and replaces the block's document. The slots own their memory
// until FreeNoteSlots releases it.
HGLOBAL SlotTextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 2);
    if (auto* p = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    return block;
}

}  // namespace

std::string NotesBlockDocument(const uint8_t* block) {
    const auto handle = static_cast<HGLOBAL>(bytes::load_u32(block, object_notes::kTextHandle));
    // A length of 0 means no notes even if a handle is still there; JoinNoteSlots leaves a block
    // in that state.
    if (!handle || bytes::load_i32(block, object_notes::kTextLength) == 0) return {};
    const std::string text = BlockText(handle);
    if (text.empty()) return text;
    // EnsureNotesXml gets the address of the handle, so it works on a copy and the notes block
    // keeps its own text.
    HGLOBAL copy = SlotTextBlock(text);
    // When the copy or the conversion fails, the text is returned as it was found.
    std::string document = copy && EnsureNotesXml(&copy) != 0 ? BlockText(copy) : text;
    if (copy) GlobalFree(copy);
    return document;
}

// A slot number out of range reads as empty text.
std::string NoteSlotText(const NoteSlots& slots, int32_t slot) {
    if (slot < 0 || slot >= kNoteSlots || !slots[static_cast<size_t>(slot)]) return {};
    return BlockText(slots[static_cast<size_t>(slot)]);
}

void SetNoteSlotText(NoteSlots& slots, int32_t slot, const std::string& text) {
    if (slot < 0 || slot >= kNoteSlots) return;
    HGLOBAL& held = slots[static_cast<size_t>(slot)];
    // The slot owns its block, so the former one is released before the handle is replaced.
    if (held) GlobalFree(held);
    held = text.empty() ? 0 : SlotTextBlock(text);
}

void FreeNoteSlots(NoteSlots& slots) {
    for (HGLOBAL& slot : slots) {
        if (slot) GlobalFree(slot);
        // Set to 0 so that a second call does not free the same block again.
        slot = 0;
    }
}

void SplitNoteSlots(const uint8_t* notesBlock, NoteSlots& slots) {
    // Comes before the document is read, so empty notes leave empty slots rather than those of the
    // former notes.
    FreeNoteSlots(slots);
    const std::string whole = NotesBlockDocument(notesBlock);
    if (whole.empty()) return;
    for (int32_t slot = 0; slot < kNoteSlots; ++slot) {
        // The section is extracted in place, so every slot needs a fresh copy of the whole
        // document.
        std::string work = whole;
        work.push_back('\0');
        ExtractNoteSection(work.data(), slot == 0 ? kGeneralNoteSection : slot - 1);
        // Passed as a C string, so the text ends at the first zero and not at the length of the
        // whole document.
        SetNoteSlotText(slots, slot, work.c_str());
    }
}

int32_t JoinNoteSlots(const NoteSlots& slots, uint8_t* notesBlock) {
    std::string joined;
    for (int32_t slot = 0; slot < kNoteSlots; ++slot) {
        const std::string text = NoteSlotText(slots, slot);
        if (text.empty()) continue;
        HGLOBAL wrapped = SlotTextBlock(text);
        if (WrapNoteSection(&wrapped, slot == 0 ? kGeneralNoteSection : slot - 1) == 0) joined += BlockText(wrapped);
        // Frees the handle as it stands after the wrapping, which was given its address.
        GlobalFree(wrapped);
    }
    if (joined.empty()) {
        // Only the length is cleared; the handle stays in the block, to be freed when a later join
        // replaces it.
        bytes::store_i32(notesBlock, object_notes::kTextLength, 0);
        return 0;
    }
    HGLOBAL text = SlotTextBlock(joined);
    if (!text || EnsureNotesXml(&text) == 0) {
        // Memory failed: the notes stay as they were.
        if (text) GlobalFree(text);
        return 0;
    }
    // The former text is released only now that the new document is complete.
    const auto former = static_cast<HGLOBAL>(bytes::load_u32(notesBlock, object_notes::kTextHandle));
    if (former) GlobalFree(former);
    bytes::store_u32(notesBlock, object_notes::kTextHandle, static_cast<uint32_t>(text));
    // The length includes the terminating zero, so a text of 3 characters stores 4.
    bytes::store_i32(notesBlock, object_notes::kTextLength, static_cast<int32_t>(BlockText(text).size()) + 1);
    return 0;
}

int32_t ReadEditTextToSlot(HWND dialog, NoteSlots& slots, int32_t editId, int32_t slot) {
    HWND edit = GetDlgItem(dialog, editId);
    // A missing edit control counts as empty and clears the slot.
    const int length = edit ? GetWindowTextLengthA(edit) : 0;
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    if (length > 0) GetWindowTextA(edit, text.data(), length + 1);
    TrimName(text.data(), length);
    // The trimmed text goes back into the edit, so that the dialog shows what the slot holds.
    SetDlgItemTextA(dialog, editId, text.data());
    SetNoteSlotText(slots, slot, text.data());
    return 0;
}

int32_t ShowSelectedSlotText(HWND dialog, const NoteSlots& slots, int32_t comboId, int32_t editId) {
    // Cleared first, so the text of the former slot does not stay when the new one is empty.
    // Edited text must be stored with ReadEditTextToSlot before this call or it is lost.
    SetDlgItemTextA(dialog, editId, "");
    // The combo box keys are the slot numbers; a negative key is handed back with the edit left
    // empty.
    const int32_t slot = GetComboSelKey(dialog, comboId);
    if (slot < 0) return slot;
    const std::string text = NoteSlotText(slots, slot);
    if (!text.empty()) SetDlgItemTextA(dialog, editId, text.c_str());
    return slot;
}
