// Reading the header and the dictionary of the system data file, every read checked against the
// file's size.
#include "shared/recordfiles/sysfiles_dictionary.h"

#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>

bool ReadSysFilesHeader(ContainerReader& file, std::vector<ContainerDirEntry>& header) {
    uint8_t raw[kSysFilesHeaderBytes];
    if (!file.read(0, raw, kSysFilesHeaderBytes)) return false;
    header.clear();
    for (int i = 0; i < kSysFilesHeaderEntries; ++i) header.push_back(LoadDirEntry(raw + i * kContainerDirEntrySize));
    return true;
}

namespace {

// `lines` sorted stably by `before` through the runs already in order, adjacent runs merged until
// one is left: a dictionary with a few lines out of place (an edited or damaged file) takes a few
// passes over it instead of a whole sort, each comparison being a collation of two texts. Any
// stable sort by the same order gives the same lines.
template <class Before>
void SortByRuns(std::vector<SysFilesDictLine>& lines, Before before) {
    std::vector<size_t> starts{0};
    for (size_t i = 1; i < lines.size(); ++i)
        if (before(lines[i], lines[i - 1])) starts.push_back(i);
    while (starts.size() > 1) {
        std::vector<size_t> merged;
        for (size_t r = 0; r < starts.size(); r += 2) {
            merged.push_back(starts[r]);
            if (r + 1 == starts.size()) continue;
            const size_t end = r + 2 < starts.size() ? starts[r + 2] : lines.size();
            const auto at = [&](size_t i) { return lines.begin() + static_cast<std::ptrdiff_t>(i); };
            std::inplace_merge(at(starts[r]), at(starts[r + 1]), at(end), before);
        }
        starts.swap(merged);
    }
}

}  // namespace

bool ReadSysFilesDictionary(ContainerReader& file, const ContainerDirEntry& dictionary,
                            std::vector<SysFilesDictLine>& lines, bool sorted) {
    const int64_t bytes = RecordSpaceBytes(dictionary.count, kSysFilesDictLineSize);
    if (dictionary.recordSize != kSysFilesDictLineSize || bytes < 0 || !file.fits(dictionary.offset, bytes))
        return false;
    // Read into room that is not zeroed first: the read fills all of it or fails.
    std::unique_ptr<uint8_t[]> raw(new uint8_t[static_cast<size_t>(bytes)]);
    if (!file.read(dictionary.offset, raw.get(), bytes)) return false;
    lines.clear();
    lines.reserve(static_cast<size_t>(dictionary.count));
    for (int32_t i = 0; i < dictionary.count; ++i) {
        const uint8_t* r = raw.get() + static_cast<size_t>(i) * kSysFilesDictLineSize;
        SysFilesDictLine& line = lines.emplace_back();
        line.number = bytes::load_text(r, 0, 4);
        line.name = bytes::load_text(r, 4, 4);
        line.size = bytes::load_i32(r, 8);
        line.room = bytes::load_i32(r, 12);
        line.kind = bytes::load_i8(r, 16);
    }
    if (!sorted) return true;
    // By table-number text, then by name, in the system's string order. The files the program
    // writes hold the dictionary in that order already: one pass finds it so and nothing is moved.
    const auto before = [](const SysFilesDictLine& a, const SysFilesDictLine& b) {
        int c = lstrcmpA(a.number.c_str(), b.number.c_str());
        if (c != 0) return c < 0;
        return lstrcmpA(a.name.c_str(), b.name.c_str()) < 0;
    };
    SortByRuns(lines, before);
    return true;
}

int32_t ParseDictTableNumber(const std::string& text) {
    if (text.empty()) return -1;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || v < 0 || v > 0x7FFFFFFF) return -1;
    return static_cast<int32_t>(v);
}
