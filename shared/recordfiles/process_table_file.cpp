// Process files of an import and their new names.
#include "shared/recordfiles/process_table_file.h"

#include "platform/win32/files.h"

namespace {

constexpr uint32_t kSuffixLetters = 26;
constexpr uint32_t kSuffixCount = kSuffixLetters * kSuffixLetters * kSuffixLetters * kSuffixLetters * kSuffixLetters;

bool NameTaken(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

ProcessTableFile::ProcessTableFile(const CTableFile& owner) : owner_(owner), path_(owner.GetFolder()) {
    owner.CollectProcessTables(tables_);
}

int ProcessTableFile::WriteProcessFile() {
    std::vector<TableFileDesc*> all;
    for (size_t i = 0; i < tables_.Count(); ++i) all.push_back(tables_.At(i));
    if (WriteTableContainer(path_, all) != 0) {
        ShowFileCreationFailure(owner_.options().owner, path_);
        return 1;
    }
    return 0;
}

const char* ProcessFilePrefix(int kindCode) {
    switch (kindCode) {
    case 1: return "SPDWF";
    case 2: return "BPDWF";
    case 3: return "DECWF";
    case 4: return "DESWF";
    case 5: return "MIRWF";
    default: return "PPDWF";
    }
}

std::optional<std::string> GetNthNameSuffix(uint32_t n) {
    if (n >= kSuffixCount) return std::nullopt;
    std::string suffix = "aa.aaa";
    // Letters at 0, 1, 3, 4 and 5; the last one runs fastest.
    for (int at : {5, 4, 3, 1, 0}) {
        suffix[static_cast<size_t>(at)] = static_cast<char>('a' + n % kSuffixLetters);
        n /= kSuffixLetters;
    }
    return suffix;
}

int NewProcessFileName(ProcessTableFile& file, int kindCode, std::string& name) {
    const std::string folder = file.owner().GetFolder();
    file.setPath(folder);
    const std::string start = folder + ProcessFilePrefix(kindCode);
    for (uint32_t n = 0;; ++n) {
        const std::optional<std::string> suffix = GetNthNameSuffix(n);
        if (!suffix) break;
        if (NameTaken(start + *suffix)) continue;
        file.setPath(start + *suffix);
        name = std::string(ProcessFilePrefix(kindCode)) + *suffix;
        return 0;
    }
    ShowTextMessage(file.owner().options().owner,
                    "No new process file can be made in " + NativePathText(folder) +
                        ": every name beginning with " + ProcessFilePrefix(kindCode) + " is taken.");
    return 1;
}
