// The import's entry checks. They read only the source file's header, its first two directory
// entries and its settings record, through size-checked reads.
#include "app/repository/import_source_checks.h"

#include "app/base/message_boxes.h"
#include "app/documents/organisation_files.h"
#include "shared/xmlencoding/code_page_locales.h"
#include "app/repository/organisation_dialogs.h"
#include "app/store/repository.h"
#include "shared/recordfiles/container_io.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <filesystem>

namespace {

// Decides whether another organisation's file can be imported, and tells the user why when it
// cannot. CheckImportSource tests the folder, then the container tag, then the code page. The
// first failed test shows one box and returns 0, so the later ones do not run. CheckImportLocale
// can also be called alone, and no state is kept between calls.
constexpr int32_t kSameFolderMessage = 79;
constexpr int32_t kOtherVersionMessage = 304;
constexpr int32_t kDamagedSourceMessage = 482;
constexpr int32_t kProgramDataVersion = kRepoDataVersion;
constexpr int32_t kLatinCodePage = 1252;
constexpr int64_t kSettingsBytesRead = 415;
constexpr size_t kSourceCodePageOffset = 184;
constexpr char kLocaleErrorCaption[] = "Error";

bool SameSourceFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    // The error_code overload reports a missing folder through ec instead of throwing; the plain,
    // case-sensitive text comparison then decides.
    if (std::filesystem::equivalent(MapWindowsPath(a.empty() ? "." : a), MapWindowsPath(b), ec) && !ec) return true;
    return a == b;
}

// The source's code page, or -1 when the file cannot hold its settings record.
int32_t SourceCodePage(const std::string& path) {
    ContainerReader reader;
    if (!reader.open(path)) return -1;
    std::vector<ContainerDirEntry> entries;
    if (ReadContainerDirectory(reader, ContainerDirectoryOffset(reader), 2, entries) != 0) return -1;
    uint8_t settings[kSettingsBytesRead] = {};
    // The settings record is the second directory entry, so two entries are read above. The code
    // page is the four bytes at 184 to 187 of these 415.
    if (!reader.read(entries[1].offset, settings, kSettingsBytesRead)) return -1;
    return bytes::load_i32(settings, kSourceCodePageOffset);
}

}  // namespace

int32_t CheckImportLocale(const std::string& path) {
    int32_t source = SourceCodePage(path);
    // A negative number stored in the record is refused here too, like the -1 of a failed read.
    if (source < 0) {
        ShowCatalogError(0, kDamagedSourceMessage, 0);
        return 0;
    }
    // This must precede the comparisons: past them, source is a code page that has a locale name,
    // so the text below never joins a null pointer. Only the system's name still needs its own
    // null test.
    if (!CodePageLocaleName(source)) source = kLatinCodePage;
    const auto system = static_cast<int32_t>(GetACP());
    if (source == system || source == kLatinCodePage) return 1;
    const char* systemName = CodePageLocaleName(system);
    const std::string text = std::string("The Locale of the Imported Processes is ") + CodePageLocaleName(source) +
                             " And Your Current Oraganization Locale is " + (systemName ? systemName : "") +
                             ",  Cannot import process.";
    MessageBoxA(0, text.c_str(), kLocaleErrorCaption, MB_OK | MB_ICONSTOP);
    return 0;
}

int32_t CheckImportSource(HWND owner, const std::string& path) {
    std::string folder, fileName;
    SplitExchangePath(path, folder, fileName);
    if (SameSourceFolder(folder, Organisation().folder)) {
        ShowCatalogError(owner, kSameFolderMessage, 0);
        return 0;
    }
    // The tag is tested before the settings are read, so a file of another version gets message
    // 304 even when it is also too short.
    if (CheckContainerTag(path) != kProgramDataVersion) {
        ShowCatalogError(owner, kOtherVersionMessage, 0);
        return 0;
    }
    return CheckImportLocale(path);
}
