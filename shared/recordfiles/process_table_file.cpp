// Process files of an import and their new names.
#include "shared/recordfiles/process_table_file.h"

#include "platform/win32/files.h"
#include "platform/win32/strings.h"

namespace {

constexpr uint32_t kSuffixLetters = 26;
// 26^5 is 11,881,376, which fits a uint32_t, so the constant and a counter running up to it cannot
// wrap.
constexpr uint32_t kSuffixCount = kSuffixLetters * kSuffixLetters * kSuffixLetters * kSuffixLetters * kSuffixLetters;

bool NameTaken(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// The tables start as empty copies, so filling them leaves the owner's records alone. The owner is
// kept by reference and must outlive this object.
ProcessTableFile::ProcessTableFile(const CTableFile& owner) : owner_(owner), path_(owner.GetFolder()) {
    owner.CollectProcessTables(tables_);
}

int ProcessTableFile::WriteProcessFile() {
    std::vector<TableFileDesc*> all;
    for (size_t i = 0; i < tables_.Count(); ++i) all.push_back(tables_.At(i));
    // A file named in the organisation folder bears a name chosen free of every name there in any
    // case: it is written into the folder as mapped once, not mapped itself.
    const std::string folder = owner_.GetFolder();
    // True only for a direct child of the folder: with "C:\Org\" the path "C:\Org\PPDWFaa.aaa"
    // passes, while "C:\Org\sub\x" and the bare folder do not. The comparison is byte for byte,
    // which suits paths built from GetFolder() itself.
    const bool inFolder = !folder.empty() && path_.size() > folder.size() && path_.compare(0, folder.size(), folder) == 0 &&
                          path_.find_first_of("\\/", folder.size()) == std::string::npos;
    const int failed = inFolder && !owner_.NativeFolder().empty()
                           ? WriteNativeTableContainer(owner_.NativeFolder() + CodePageToUtf8(path_.substr(folder.size())), all)
                           : WriteTableContainer(path_, all);
    if (failed != 0) {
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

// Writes n in base 26 from the right, skipping the dot at index 2: 0 gives "aa.aaa", 26 gives
// "aa.aba", and 27 gives 'b' at 5, then 'b' at 4, so "aa.abb".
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

namespace {

std::string ProcessNameKey(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The names of the run beginning with the prefix, the folder listed on first use.
ProcessFileNameRun::Taken& ProcessRunNames(ProcessFileNameRun& run, const std::string& start) {
    // The listing happens only when the key is new. The reference returned stays valid as other
    // prefixes are added, since a std::map does not move its elements.
    const auto [at, added] = run.byStart.try_emplace(start);
    if (added) {
        WIN32_FIND_DATAA found;
        const HANDLE find = FindFirstFileA((start + "*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                // cFileName carries no folder, so the keys compared later must be prefix plus
                // suffix and not a full path.
                at->second.names.insert(ProcessNameKey(found.cFileName));
            } while (FindNextFileA(find, &found));
            FindClose(find);
        }
    }
    return at->second;
}

}  // namespace

int NewProcessFileName(ProcessTableFile& file, int kindCode, std::string& name, ProcessFileNameRun* run) {
    const std::string folder = file.owner().GetFolder();
    file.setPath(folder);
    const std::string prefix = ProcessFilePrefix(kindCode);
    const std::string start = folder + prefix;
    ProcessFileNameRun::Taken* taken = run ? &ProcessRunNames(*run, start) : nullptr;
    for (uint32_t n = taken ? taken->firstUntried : 0;; ++n) {
        const std::optional<std::string> suffix = GetNthNameSuffix(n);
        if (!suffix) break;
        // With a run, the insert both tests and reserves the name, so two calls cannot get the
        // same one even before a file is written. Without a run, nothing is reserved until the
        // file exists on disk.
        if (taken ? !taken->names.insert(ProcessNameKey(prefix + *suffix)).second : NameTaken(start + *suffix)) continue;
        // After suffix 2 is given out the next search starts at 3 and does not walk the taken
        // names again.
        if (taken) taken->firstUntried = n + 1;
        file.setPath(start + *suffix);
        name = prefix + *suffix;
        return 0;
    }
    // A later call for this folder and prefix then fails at its first suffix.
    if (taken) taken->firstUntried = kSuffixCount;
    ShowTextMessage(file.owner().options().owner,
                    "No new process file can be made in " + NativePathText(folder) +
                        ": every name beginning with " + ProcessFilePrefix(kindCode) + " is taken.");
    return 1;
}
