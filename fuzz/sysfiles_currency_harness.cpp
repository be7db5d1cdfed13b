// The currency rename of the system data file under the fuzzer, watched through the file's bytes.
#include "fuzz/sysfiles_currency_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "app/orgdialogs/org_conversion_steps.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"

#include <cstring>
#include <fstream>

namespace {

// The header's seven 20-byte entries {table, record size, count, capacity, offset}; the currency
// record keeps its name (36 bytes) at 4 and its locale at 49.
constexpr size_t kHeaderEntries = 7;
// An entry is five 32-bit integers, at 0, 4, 8, 12 and 16 within it, so the seven entries fill 7 *
// 20 = 140 bytes.
constexpr size_t kEntryBytes = 20;
constexpr int32_t kCurrencyTable = 5;
constexpr size_t kNameAt = 4, kNameBytes = 36, kLocaleAt = 49;

void PutWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FuzzRequire(static_cast<bool>(out), "an input file can be written");
}

// The header entry of the currency table, or npos.
size_t CurrencyEntry(const std::string& file) {
    // Only whole entries are looked at: a file of 50 bytes offers two, at 0 and 20. The first
    // match wins, even when a later entry names the same table.
    for (size_t e = 0; e < kHeaderEntries && (e + 1) * kEntryBytes <= file.size(); ++e)
        if (bytes::load_i32(file.data(), e * kEntryBytes) == kCurrencyTable) return e * kEntryBytes;
    return std::string::npos;
}

bool Inside(size_t at, size_t from, size_t width) { return at >= from && at < from + width; }

}  // namespace

int RunSysFilesCurrencyInput(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string path = folder + "sysfiles.dat";
    const std::string before(reinterpret_cast<const char*>(data), size);
    PutWhole(path, before);
    const int32_t status = RenameFirstSysFilesCurrency(path);
    FuzzRequire(status == 0 || status == 1, "the rename answers 0 or 1");
    const std::string after = FuzzFileBytes(path);
    if (status != 0) {
        FuzzRequire(after == before, "a rename refused leaves the file as it was");
        return 1;
    }
    FuzzRequire(after.size() == before.size(), "a rename keeps the file's size");
    // The entry is looked up in the bytes from before the rename, so the expected place does not
    // depend on what the rename wrote.
    const size_t entry = CurrencyEntry(before);
    FuzzRequire(entry != std::string::npos, "only a file with a currency entry is renamed");
    // Widening the signed value lets a negative offset fail here. Cast straight to size_t, -1 plus
    // 53 would wrap round to 52 and could pass for a place inside the file. The bound also covers
    // the name, which ends at 40, so the reads below stay within the file.
    const int64_t offset = bytes::load_i32(before.data(), entry + 16);
    FuzzRequire(offset >= 0 && static_cast<size_t>(offset) + kLocaleAt + 4 <= after.size(),
                "the renamed record lies inside the file");
    const size_t record = static_cast<size_t>(offset);
    FuzzRequire(bytes::load_i32(after.data(), entry + 4) == 69, "the entry's record size is 69");
    // The 34 characters of the text are compared; the last two bytes of the 36-byte name field are
    // left unchecked.
    FuzzRequire(std::memcmp(after.data() + record + kNameAt, "US Dollar(United States) - English", 34) == 0,
                "the first currency is the US dollar");
    FuzzRequire(bytes::load_i32(after.data(), record + kLocaleAt) == 1033, "the first currency's locale is 1033");
    // Indexing both strings relies on the equal sizes required above. With the entry at 40 and the
    // record at 140, the bytes that may differ are 44 to 47, 144 to 179 and 189 to 192.
    for (size_t at = 0; at < after.size(); ++at) {
        if (after[at] == before[at]) continue;
        FuzzRequire(Inside(at, entry + 4, 4) || Inside(at, record + kNameAt, kNameBytes) ||
                        Inside(at, record + kLocaleAt, 4),
                    "a rename changes only the record size, name and locale");
    }
    FuzzRequire(RenameFirstSysFilesCurrency(path) == 0, "a renamed file can be renamed again");
    FuzzRequire(FuzzFileBytes(path) == after, "a second rename leaves the file unchanged");
    return 0;
}

// Capacity and offset go into the entry unchecked, while the count stays 2 and the records stay at
// 140, so a caller can make an entry that disagrees with the data behind it.
std::string SmallSysFilesWithCurrencies(int32_t capacity, int32_t offset) {
    std::string file(140 + 2 * 69, '\0');
    // The currency entry gives a record size of 60 although the records lie 69 bytes apart, so the
    // 69 required after a rename cannot already be there.
    const int32_t entries[][5] = {{25, 52, 0, 0, 140}, {8, 10, 0, 0, 140}, {5, 60, 2, capacity, offset}};
    for (size_t e = 0; e < 3; ++e)
        for (size_t f = 0; f < 5; ++f) bytes::store_i32(file.data(), e * kEntryBytes + f * 4, entries[e][f]);
    for (size_t r = 0; r < 2; ++r) {
        char* at = file.data() + 140 + r * 69;
        bytes::store_i32(at, 0, static_cast<int32_t>(r + 1));
        // Spaces fill 35 of the 36 bytes and the last keeps the zero the string was made with. The
        // name is then laid over them without a terminator, so it stays padded with spaces.
        std::memset(at + kNameAt, ' ', 35);
        std::memcpy(at + kNameAt, r == 0 ? "Old Money" : "Other Money", r == 0 ? 9 : 11);
        bytes::store_i32(at, kLocaleAt, 1031);
    }
    return file;
}

std::vector<std::pair<std::string, std::string>> SysFilesCurrencySeeds() {
    std::vector<std::pair<std::string, std::string>> seeds;
    seeds.emplace_back("generated", FuzzFileBytes(ProgramFolder() + "sysfiles.dat"));
    seeds.emplace_back("two-currencies-third-entry", SmallSysFilesWithCurrencies(2, 140));
    return seeds;
}
