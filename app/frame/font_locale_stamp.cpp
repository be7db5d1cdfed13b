// The font locale stamp and the font table reset.
#include "app/frame/font_locale_stamp.h"

#include "app/base/frame_state.h"
#include "app/base/program_folder.h"
#include "app/documents/view_tables.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace {

constexpr int32_t kFontIndexField = 2;
constexpr size_t kFontRecordBytes = 68;
constexpr size_t kLogFontOffset = 8;
constexpr LONG kResetHeight = 24;
constexpr LONG kResetWidth = 10;
constexpr uint8_t kValidStamp = 1;
constexpr char kSaveFailed[] = "Failed to save fonts data";
constexpr char kWarningCaption[] = "Warning";

std::string& FolderOverride() {
    static std::string folder;
    return folder;
}

const win32::ResetRegistration kResetFontLocaleStamp([] { FolderOverride().clear(); });

uint8_t LocaleByte() { return static_cast<uint8_t>(GetSystemDefaultLCID() & 0xFF); }

// Copies the LOGFONT into byte 8 of every record the index on field 2 lists.
void StoreInEveryFont(const uint8_t* logFont) {
    RepoReply reply = RunRepoRequest(repo_op::Access, kFontTable, 0, kFontIndexField, nullptr);
    if (reply.status != repo_status::Ok || reply.count <= 0) return;
    const auto* order = static_cast<const uint8_t*>(GlobalLock(reply.block));
    auto* records = static_cast<uint8_t*>(GlobalLock(reply.records));
    if (order && records) {
        const size_t entries = std::min(static_cast<size_t>(reply.count), GlobalSize(reply.block) / 4);
        const size_t recordBytes = reply.recordNumber > 0 ? static_cast<size_t>(reply.recordNumber) : kFontRecordBytes;
        for (size_t i = 0; i < entries; ++i) {
            int32_t slot = bytes::load_i32(order, i * 4);
            size_t at = static_cast<size_t>(slot) * recordBytes;
            if (slot < 0 || at + kLogFontOffset + LOGFONT_BYTES > GlobalSize(reply.records)) continue;
            std::memcpy(records + at + kLogFontOffset, logFont, LOGFONT_BYTES);
        }
    }
    if (order) GlobalUnlock(reply.block);
    if (records) GlobalUnlock(reply.records);
}

}  // namespace

void SetFontStampFolder(const std::string& folder) { FolderOverride() = folder; }

std::string FontStampPath() {
    std::string folder = FolderOverride();
    if (folder.empty()) {
        // Beside the view file whose fonts it guards: a stamp of the program folder would let each
        // new program folder (another installation, a new build) reset the fonts of the one copy
        // every start of this user reads.
        const std::string views = ViewFilePath();
        const size_t slash = views.find_last_of('/');
        folder = slash == std::string::npos ? std::string() : views.substr(0, slash + 1);
        if (folder.empty() || access(folder.c_str(), W_OK) != 0) folder = SettingsFolder();
    }
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + kFontStampFileName;
}

int32_t CheckFontLocaleStamp() {
    const std::string path = FontStampPath();
    DWORD attributes = GetFileAttributes(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const uint8_t locale = LocaleByte();
    HFILE file = _lopen(path.c_str(), OF_READ);
    if (file != HFILE_ERROR) {
        uint8_t stamp[2] = {0, 0};
        bool matches = _lread(file, stamp, 1) == 1 && stamp[0] != 0 && _lread(file, stamp + 1, 1) == 1 &&
                       stamp[1] == locale;
        _lclose(file);
        if (matches) return 0;
    }
    const uint8_t stamp[2] = {kValidStamp, locale};
    WriteFileAtomically(path.c_str(), stamp, sizeof stamp);
    return 1;
}

int32_t ResetFontTable() {
    int32_t lock = LockRepoTable(kFontTable, kFontIndexField);
    LOGFONT font;
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfHeight = kResetHeight;
    font.lfWidth = kResetWidth;
    if (GetACP() == 1252) {
        std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
        std::strcpy(font.lfFaceName, "Arial");
    }
    if (lock != repo_lock::Failed) {
        uint8_t logFont[LOGFONT_BYTES];
        LogFontToBytes(font, logFont);
        StoreInEveryFont(logFont);
        ReleaseRepoTable(lock, kFontTable, kFontIndexField);
    }
    RepoReply reply = RunRepoRequest(repo_op::WriteBack, kFontTable, 0, 0, nullptr);
    if (reply.status != repo_status::Ok) return MessageBox(MainFrameWindow(), kSaveFailed, kWarningCaption, MB_OK);
    return 0;
}
