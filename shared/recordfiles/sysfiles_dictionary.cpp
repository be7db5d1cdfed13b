// Reading the header and the dictionary of the system data file, every read checked against the
// file's size.
#include "shared/recordfiles/sysfiles_dictionary.h"

#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cstdlib>

bool ReadSysFilesHeader(ContainerReader& file, std::vector<ContainerDirEntry>& header) {
    uint8_t raw[kSysFilesHeaderBytes];
    if (!file.read(0, raw, kSysFilesHeaderBytes)) return false;
    header.clear();
    for (int i = 0; i < kSysFilesHeaderEntries; ++i) header.push_back(LoadDirEntry(raw + i * kContainerDirEntrySize));
    return true;
}

bool ReadSysFilesDictionary(ContainerReader& file, const ContainerDirEntry& dictionary,
                            std::vector<SysFilesDictLine>& lines, bool sorted) {
    const int64_t bytes = RecordSpaceBytes(dictionary.count, kSysFilesDictLineSize);
    if (dictionary.recordSize != kSysFilesDictLineSize || bytes < 0 || !file.fits(dictionary.offset, bytes))
        return false;
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    if (!file.read(dictionary.offset, raw.data(), bytes)) return false;
    lines.assign(static_cast<size_t>(dictionary.count), SysFilesDictLine{});
    for (size_t i = 0; i < lines.size(); ++i) {
        const uint8_t* r = raw.data() + i * kSysFilesDictLineSize;
        lines[i].number = bytes::load_text(r, 0, 4);
        lines[i].name = bytes::load_text(r, 4, 4);
        lines[i].size = bytes::load_i32(r, 8);
        lines[i].room = bytes::load_i32(r, 12);
        lines[i].kind = bytes::load_i8(r, 16);
    }
    if (!sorted) return true;
    // By table-number text, then by name, in the system's string order.
    std::stable_sort(lines.begin(), lines.end(), [](const SysFilesDictLine& a, const SysFilesDictLine& b) {
        int c = lstrcmpA(a.number.c_str(), b.number.c_str());
        if (c != 0) return c < 0;
        return lstrcmpA(a.name.c_str(), b.name.c_str()) < 0;
    });
    return true;
}

int32_t ParseDictTableNumber(const std::string& text) {
    if (text.empty()) return -1;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || v < 0 || v > 0x7FFFFFFF) return -1;
    return static_cast<int32_t>(v);
}
