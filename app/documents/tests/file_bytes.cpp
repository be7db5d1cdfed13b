/*
 * Moves whole files between disk and strings, and reads the repository's tables and folders into
 * plain values that a test can compare before and after an operation. What cannot be read comes
 * back as an empty or shorter result, so a test that needs content has to assert on it first.
 */
#include "app/documents/tests/file_bytes.h"

#include "app/documents/process_list.h"
#include "app/store/record_store.h"
#include "app/store/repo_state.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

std::string FileBytes(const std::string& path) {
    // Binary mode keeps line-end bytes untranslated; a file that cannot be opened gives the same
    // empty string as an empty one.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<ContainerDirEntry> EntriesAt(const std::string& file, size_t offset, size_t count) {
    std::vector<ContainerDirEntry> out;
    // Stops at the last whole 20-byte entry: 100 bytes read from offset 36 give three entries,
    // since a fourth would end at 116.
    for (size_t i = 0; i < count && offset + (i + 1) * 20 <= file.size(); ++i)
        out.push_back(LoadDirEntry(reinterpret_cast<const uint8_t*>(file.data()) + offset + i * 20));
    return out;
}

std::vector<std::string> LiveRecords(int32_t table) {
    std::vector<std::string> out;
    RepoTableEntry* t = FindRepoTable(table);
    if (!t || !t->loaded()) return out;
    RecordsLock lock(t->records);
    if (!lock.get()) return out;
    // The records are copied while the lock is held, so the strings outlive it.
    for (int32_t slot : LiveSlots(*t, lock.get(), false))
        out.emplace_back(reinterpret_cast<const char*>(lock.get()) + static_cast<size_t>(slot) * t->recordSize,
                         static_cast<size_t>(t->recordSize));
    return out;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so two listings compare equal only once sorted.
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
        const std::string name = std::filesystem::relative(e.path(), folder).string();
        contents[name] = e.is_directory() ? std::string("<folder>") : FileBytes(e.path().string());
    }
    return contents;
}

std::vector<CraftedName> CraftedNamesTo(const std::string& outside, const std::string& name) {
    const std::string base = std::filesystem::path(outside).filename().string();
    std::string backslashed = outside + "/" + name;
    // For outside "/tmp/o" and name "x" this gives "\tmp\o\x"; the drive-relative form below drops
    // the first backslash, so `outside` has to be absolute.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    return {
        {"up", "../" + base + "/" + name},
        {"up with backslashes", "..\\" + base + "\\" + name},
        {"absolute", outside + "/" + name},
        {"drive", "C:" + backslashed},
        {"drive-relative", "C:" + backslashed.substr(1)},
    };
}

bool StoreRawProcessFileName(int32_t id, const std::string& name) {
    constexpr size_t kField = 128;
    std::vector<uint8_t> record(734, 0);
    // Reading the record first keeps its other fields as they are when it is written back.
    if (ReadProcessRecord(id, record.data()) != 0) return false;
    std::memset(record.data() + 4, 0, kField);
    std::memcpy(record.data() + 4, name.data(), std::min(name.size(), kField));
    return UpdateProcessRecord(record.data()) == 0;
}
