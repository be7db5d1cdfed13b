// The shared part of the import sources: error texts and the choice of the table file.
#include "libs/dataimport/import_source.h"

#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"

#include <cstring>

namespace {

constexpr const char* kSourceErrorTexts[] = {
    "Table not Opened",
    "Could not go to last record in text files",
    "Could not go to previous record in text files",
    "Error Accessing the file",
    "Error In Field Values",
    "Open file Error",
    "Corrupt Table header",
    "Could not close table",
    "Could not open binary file",
    "Field name too long.",
    "Can not open file with differnt codepage.",
};

}  // namespace

const char* SourceErrorText(int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(std::size(kSourceErrorTexts))) return nullptr;
    return kSourceErrorTexts[code];
}

int32_t MapDatabaseEngineType(int32_t engineType) {
    switch (engineType) {
        case 1: return kSourceText;
        case 2: return kSourceDate;
        case 4: return kSourceYesNo;
        case 5:
        case 12: return kSourceInteger;
        case 6:
        case 13: return kSourceInteger32;
        case 7: return kSourceDecimal;
        case 10: return kSourceTime;
        case 11: return kSourceDateTime;
        case 14: return kSourceEngineFloat;
        default: return kSourceOther;
    }
}

std::optional<std::string> CImportSource::TakeErrorText() {
    const char* text = SourceErrorText(error_);
    error_ = kNoSourceError;
    if (!text) return std::nullopt;
    return std::string(text);
}

std::string CImportSource::FullPath() const {
    if (folder_.empty()) return MapWindowsPath(fileName_);
    const char last = folder_.back();
    return MapWindowsPath(last == '/' || last == '\\' ? folder_ + fileName_ : folder_ + "/" + fileName_);
}

int32_t CImportSource::SelectFile() {
    std::string filter;
    for (const auto& [description, pattern] : FileFilters()) {
        filter += description;
        filter.push_back('\0');
        filter += pattern;
        filter.push_back('\0');
    }
    filter.push_back('\0');
    char path[162] = "";
    char title[80] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner_;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrTitle = "Import (Select Table)";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    wizardResult_ = 0;
    if (!GetOpenFileNameA(&ofn) || path[0] == '\0') {
        wizardResult_ = kWizardCancel;
        return 0;
    }
    filterIndex_ = ofn.nFilterIndex > 0 ? static_cast<int32_t>(ofn.nFilterIndex) - 1 : 0;
    const std::string full(path);
    const size_t cut = full.find_last_of("/\\");
    fileName_ = cut == std::string::npos ? full : full.substr(cut + 1);
    folder_ = cut == std::string::npos ? std::string() : full.substr(0, cut);
    return 1;
}
