// Small routines of the frame that the host services hand to the libraries; each works on the
// program's state through the repository's and the platform's calls, shows nothing and keeps no
// state of its own.
#include "app/frame/frame_host_routines.h"

#include "app/diagram/diagram_services.h"
#include "app/documents/item_names.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/base/frame_state.h"
#include "app/base/org_values.h"
#include "app/orgdialogs/org_services.h"
#include "outside/options/options.h"
#include "platform/win32/memory.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/files.h"
#include "platform/win32/process.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Text routines fill buffers owned by the caller, whose sizes are agreed and not passed, except in
// LoadStringCapped. The record accessors share one cycle: read the open process's whole record
// into a zeroed local buffer, take or change one field at a fixed offset, and for a setter write
// the whole record back. FormatNotesForPrint does the most work: it picks sections by editing
// mode, extracts each from a copy of the notes and puts the printable text in place of the block's
// content.
constexpr size_t kHeaderWordOffset = 690;
constexpr size_t kHeaderFlagOffset = 564;

// Writes the path and its terminator only (cut to 259 characters): the caller's buffer may be no
// larger than the text.
void CopyPath(char* buffer, const std::string& path) {
    // A 300-character path is cut to 259, with the terminator in buffer[259], the last byte of a
    // 260-byte buffer. An empty path writes a single zero byte.
    size_t n = std::min<size_t>(path.size(), MAX_PATH - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = 0;
}

// The program folder with a trailing separator.
std::string ProgramFolderSlash() {
    std::string folder = ProgramFolder();
    // An empty folder stays empty, so the result is a relative name and not one at the drive's
    // root. Either separator is accepted at the end, and a missing one is added as '/'.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

}  // namespace

void LoadShortString(UINT id, char* buffer) {
    // Cleared first so that a missing string leaves an empty text and not the buffer's old
    // content.
    buffer[0] = 0;
    LoadString(GetModuleHandle(nullptr), id, buffer, 31);
}

char* LoadStringCapped(UINT id, char* buffer, int size) {
    int room = std::min(size, 500);
    // A size of 0 or less leaves the buffer untouched, since even the terminator would not fit. A
    // size of 600 is treated as 500, which allows 499 characters.
    if (room <= 0) return buffer;
    buffer[0] = 0;
    LoadString(GetModuleHandle(nullptr), id, buffer, room);
    return buffer;
}

void GetNoteRtfPath(char* buffer) { CopyPath(buffer, ProgramFolderSlash() + "note.rtf"); }

void GetOrgFolder(char* buffer) { CopyPath(buffer, Organisation().open ? Organisation().folder : std::string()); }

void GetOrgFilePath(char* buffer) {
    CopyPath(buffer, Organisation().open ? OrgFilePath(Organisation().fileName) : std::string());
}

int WrapNoteText(HGLOBAL* handle, int section) { return WrapNoteSectionLength(handle, section); }

// The third argument is accepted but ignored, so the result is the same as WrapNoteText's.
int WrapNoteTextLength(HGLOBAL* handle, int section, int32_t) { return WrapNoteSectionLength(handle, section); }

int ExtractNoteText(char* text, int section) { return ExtractNoteSection(text, section); }

int ExtractGeneralNoteText(char* text) { return ExtractNoteSection(text, kGeneralNoteSection); }

int32_t GetProcessHeaderWord(int32_t processId) {
    std::array<uint8_t, kProcessRecordSize> record{};
    // Any failed read gives 1, which a caller cannot tell from a stored 1.
    if (ReadOpenProcessRecord(processId, record.data()) != 0) return 1;
    // Offset 690 is not a multiple of four, so the field goes through the byte helpers and not
    // through an int32_t pointer.
    return bytes::load_i32(record.data(), kHeaderWordOffset);
}

void SetProcessHeaderWord(int32_t processId, int32_t value) {
    std::array<uint8_t, kProcessRecordSize> record{};
    // Leaving here is essential: writing back after a failed read would replace the whole record
    // with zeros.
    if (ReadOpenProcessRecord(processId, record.data()) != 0) return;
    bytes::store_i32(record.data(), kHeaderWordOffset, value);
    WriteOpenProcessRecord(processId, record.data());
}

int32_t GetProcessHeaderFlag(int32_t processId) {
    std::array<uint8_t, kProcessRecordSize> record{};
    int32_t status = ReadOpenProcessRecord(processId, record.data());
    // The read's own status is returned, in the same range of values as a flag.
    if (status != 0) return status;
    return bytes::load_i8(record.data(), kHeaderFlagOffset);
}

void SetProcessHeaderValue(int32_t processId, int32_t value) {
    std::array<uint8_t, kProcessRecordSize> record{};
    if (ReadOpenProcessRecord(processId, record.data()) != 0) return;
    // Only the low byte is stored: 300 is kept as 44, and 255 reads back as -1 through
    // GetProcessHeaderFlag.
    bytes::store_u8(record.data(), kHeaderFlagOffset, static_cast<uint8_t>(value));
    WriteOpenProcessRecord(processId, record.data());
}

INT_PTR OpenElementForm(HWND owner) {
    int32_t objectId = 0;
    int32_t kind = 0;
    GetSelectedElementRef(&objectId, &kind);
    if (kind != 1) return kind;
    // The element comes from this call's return value, cut to its low 16 bits: 0x1002A becomes 42.
    // A value with only higher bits set counts as no element.
    const int32_t edited = SetCurrentElementObjectId(0) & 0xFFFF;
    if (edited == 0) return 0;
    const int32_t attachment = GetElementAttachment(edited);
    if (attachment == 0) return 0;
    char name[300] = {};
    GetRepoItemName(44, attachment, name, 0);
    return StartFormDesigner(owner, name);
}

int32_t IsEditableProcess(int32_t dataFieldKey) { return IsUnusableStructureRef(dataFieldKey); }

namespace {

constexpr int kPrintHeaderBytes = 40;
constexpr UINT kDocumentationHeader = 1150;
constexpr UINT kDrennDescriptionHeader = 1151;
constexpr UINT kFluxtenDescriptionHeader = 1152;
constexpr UINT kPurposeHeader = 2610;
constexpr UINT kPreconditionsHeader = 2611;

// The header Options gives for the number; where it has none configured, a plain one of ours.
std::string PrintNoteHeader(int32_t number) {
    char text[kPrintHeaderBytes] = {};
    switch (number) {
    case 0: std::strcpy(text, "Description"); break;
    case 1: std::strcpy(text, "Process Participant View"); break;
    case 2: std::strcpy(text, "System Design View"); break;
    default: std::snprintf(text, sizeof text, "Note %d", number); break;
    }
    // The text is filled beforehand so that a plain header remains if Options writes nothing. The
    // last byte is then forced to zero in case the library filled the whole buffer.
    Get_note_header(number, text, HostServicesWindow());
    text[kPrintHeaderBytes - 1] = '\0';
    return text;
}

std::string PrintHeaderString(UINT id) {
    char text[kPrintHeaderBytes + 1] = {};
    LoadString(GetModuleHandle(nullptr), id, text, kPrintHeaderBytes);
    return text;
}

}  // namespace

int32_t FormatNotesForPrint(HGLOBAL* handle, int32_t size, int32_t variant) {
    if (handle == nullptr || *handle == 0) return 0;
    std::string original = BlockText(*handle);
    // A negative size means the whole text; a size larger than the text has no effect.
    if (size >= 0 && original.size() > static_cast<size_t>(size)) original.resize(static_cast<size_t>(size));
    std::string printed;
    auto append = [&](const std::string& header, int section) {
        // Extraction works inside the buffer it is given, so each section starts from a fresh copy
        // of the notes.
        std::string text = original;
        text.push_back('\0');
        const int length = ExtractNoteSection(text.data(), section);
        // An empty section adds neither header nor line break, so no blank lines appear.
        if (length <= 0) return;
        if (!printed.empty()) printed += "\r\n";
        printed += header + ": " + std::string(text.c_str(), static_cast<size_t>(length));
    };
    const int32_t mode = OrgValues().editingMode;
    if (mode == 1 || mode == 6) {
        append(PrintHeaderString(mode == 6 ? kDrennDescriptionHeader : kFluxtenDescriptionHeader), 4);
        append(PrintHeaderString(kDocumentationHeader), 6);
    } else {
        if (mode != 3) append(PrintNoteHeader(0), kGeneralNoteSection);
        if (mode != 2 && mode != 5) {
            const int last = variant == 0 ? 4 : 2;
            for (int i = 1; i <= last; ++i) {
                std::string header;
                // Only in mode 4 with variant 2 or 4 do the first two sections take their headers
                // from the string resources.
                if (mode == 4 && (variant == 2 || variant == 4) && i <= 2)
                    header = PrintHeaderString(i == 1 ? kPurposeHeader : kPreconditionsHeader);
                else
                    header = PrintNoteHeader(i);
                // Headers count from 1 and sections from 0: header 3 goes with section 2.
                append(header, i - 1);
            }
        }
    }
    // One byte is added for the terminator, so even an empty result keeps a valid block. If this
    // fails, the old block and the caller's handle stay as they were and the result is 0.
    HGLOBAL resized = GlobalReAlloc(*handle, printed.size() + 1, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (resized == 0) return 0;
    *handle = resized;
    if (auto* p = static_cast<char*>(GlobalLock(resized))) {
        std::memcpy(p, printed.c_str(), printed.size() + 1);
        GlobalUnlock(resized);
    }
    return static_cast<int32_t>(printed.size());
}
