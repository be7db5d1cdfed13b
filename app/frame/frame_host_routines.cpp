// Small routines of the frame that the host services hand to the libraries; each works on the
// program's state through the repository's and the platform's calls, shows nothing and keeps no
// state of its own.
#include "app/frame/frame_host_routines.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/files.h"
#include "platform/win32/process.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

constexpr UINT kFirstDurationUnitString = 539;
constexpr int kDurationUnitCount = 5;
constexpr size_t kHeaderWordOffset = 690;
constexpr size_t kHeaderFlagOffset = 564;

// Writes the path and its terminator only (cut to 259 characters): the caller's buffer may be no
// larger than the text.
void CopyPath(char* buffer, const std::string& path) {
    size_t n = std::min<size_t>(path.size(), MAX_PATH - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = 0;
}

// The program folder with a trailing separator.
std::string ProgramFolderSlash() {
    std::string folder = ProgramFolder();
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

}  // namespace

void LoadShortString(UINT id, char* buffer) {
    buffer[0] = 0;
    LoadString(GetModuleHandle(nullptr), id, buffer, 31);
}

char* LoadStringCapped(UINT id, char* buffer, int size) {
    int room = std::min(size, 500);
    if (room <= 0) return buffer;
    buffer[0] = 0;
    LoadString(GetModuleHandle(nullptr), id, buffer, room);
    return buffer;
}

void FillDurationUnitCombo(HWND dialog, int comboId) {
    HWND combo = GetDlgItem(dialog, comboId);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < kDurationUnitCount; ++i) {
        char text[16] = {};
        LoadString(GetModuleHandle(nullptr), kFirstDurationUnitString + i, text, sizeof text);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}

void GetNoteRtfPath(char* buffer) { CopyPath(buffer, ProgramFolderSlash() + "note.rtf"); }

void GetOrgFolder(char* buffer) { CopyPath(buffer, Organisation().open ? Organisation().folder : std::string()); }

void GetOrgFilePath(char* buffer) {
    CopyPath(buffer, Organisation().open ? OrgFilePath(Organisation().fileName) : std::string());
}

int WrapNoteText(HGLOBAL* handle, int section) { return WrapNoteSectionLength(handle, section); }

int WrapNoteTextLength(HGLOBAL* handle, int section, int32_t) { return WrapNoteSectionLength(handle, section); }

int ExtractNoteText(char* text, int section) { return ExtractNoteSection(text, section); }

int ExtractGeneralNoteText(char* text) { return ExtractNoteSection(text, kGeneralNoteSection); }

int32_t GetProcessHeaderWord(int32_t processId) {
    std::array<uint8_t, kProcessRecordSize> record{};
    if (ReadOpenProcessRecord(processId, record.data()) != 0) return 1;
    return bytes::load_i32(record.data(), kHeaderWordOffset);
}

void SetProcessHeaderWord(int32_t processId, int32_t value) {
    std::array<uint8_t, kProcessRecordSize> record{};
    if (ReadOpenProcessRecord(processId, record.data()) != 0) return;
    bytes::store_i32(record.data(), kHeaderWordOffset, value);
    WriteOpenProcessRecord(processId, record.data());
}

int32_t GetProcessHeaderFlag(int32_t processId) {
    std::array<uint8_t, kProcessRecordSize> record{};
    int32_t status = ReadOpenProcessRecord(processId, record.data());
    if (status != 0) return status;
    return bytes::load_i8(record.data(), kHeaderFlagOffset);
}

void SetProcessHeaderValue(int32_t processId, int32_t value) {
    std::array<uint8_t, kProcessRecordSize> record{};
    if (ReadOpenProcessRecord(processId, record.data()) != 0) return;
    bytes::store_u8(record.data(), kHeaderFlagOffset, static_cast<uint8_t>(value));
    WriteOpenProcessRecord(processId, record.data());
}

INT_PTR StartFormDesigner(HWND owner, const char* formName) {
    if (formName == nullptr || formName[0] == 0) return 0;
    (void)owner;
    // The form name is one argument of its own: quotes or blanks in it cannot add arguments.
    std::string program = ProgramFolderSlash() + "Panelcraft Designer.exe";
    HANDLE started = SpawnProcess({program, formName});
    if (started == 0) return SE_ERR_FNF;
    CloseHandle(started);
    return 33;  // above 32: started, as the shell reports it
}
