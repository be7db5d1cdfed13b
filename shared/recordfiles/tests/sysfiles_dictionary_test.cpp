// The system data file's dictionary read sorted: whatever order the file holds its lines in, they
// come out as a stable sort by number text, then name, in the system's string order would give them.
#include "shared/recordfiles/sysfiles_dictionary.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct Line {
    std::string number, name;
    int32_t size;  // tells lines of one number and name apart
};

class SysFilesDictionaryTest : public PlatformTest {
protected:
    // The lines read from a file holding `lines` in this order from offset 8, sorted or as written.
    std::vector<SysFilesDictLine> read(const std::vector<Line>& lines, bool sorted) {
        std::string file(8, 'x');
        for (const Line& l : lines) {
            std::string record(52, '\0');
            bytes::store_text(record.data(), 0, 4, l.number);
            bytes::store_text(record.data(), 4, 4, l.name);
            bytes::store_i32(record.data(), 8, l.size);
            file += record;
        }
        folder_.write("sysfiles.dat", file);
        ContainerReader reader;
        EXPECT_TRUE(reader.open(folder_.file("sysfiles.dat")));
        ContainerDirEntry dictionary;
        dictionary.recordSize = 52;
        dictionary.count = static_cast<int32_t>(lines.size());
        dictionary.offset = 8;
        std::vector<SysFilesDictLine> out;
        EXPECT_TRUE(ReadSysFilesDictionary(reader, dictionary, out, sorted));
        return out;
    }

    // Sizes in the order a stable sort by the system's string order gives.
    std::vector<int32_t> expected(const std::vector<Line>& lines) {
        std::vector<SysFilesDictLine> all = read(lines, false);
        std::stable_sort(all.begin(), all.end(), [](const SysFilesDictLine& a, const SysFilesDictLine& b) {
            const int c = lstrcmpA(a.number.c_str(), b.number.c_str());
            return c != 0 ? c < 0 : lstrcmpA(a.name.c_str(), b.name.c_str()) < 0;
        });
        return sizes(all);
    }

    static std::vector<int32_t> sizes(const std::vector<SysFilesDictLine>& lines) {
        std::vector<int32_t> out;
        for (const SysFilesDictLine& l : lines) out.push_back(l.size);
        return out;
    }

    TempFolder folder_;
};

TEST_F(SysFilesDictionaryTest, AnyOrderReadsAsTheStableSortGivesIt) {
    // Numbers and names that the string order ranks apart from byte order ("-" and case weigh
    // less than letters), and pairs of one number and name whose file order must stay.
    const char* numbers[] = {"10", "100", "11", "2", "20", "9", "a-1", "A1"};
    const char* names[] = {"HHH", "ab", "AB", "a-b", "b", "Zed", "ab"};
    std::vector<Line> inOrder;
    int32_t size = 0;
    for (const char* n : numbers)
        for (const char* m : names) inOrder.push_back({n, m, size++});
    // The file order as the program writes it: already sorted.
    {
        std::vector<Line> written;
        for (int32_t s : expected(inOrder)) written.push_back(inOrder[static_cast<size_t>(s)]);
        inOrder = written;
    }
    std::mt19937 random(144);
    std::vector<std::vector<Line>> cases;
    cases.push_back(inOrder);
    for (size_t from : {0u, 7u, 30u}) {
        for (size_t to : {1u, 29u, 55u}) {
            std::vector<Line> moved = inOrder;  // one line taken out and put back elsewhere
            const Line line = moved[from];
            moved.erase(moved.begin() + static_cast<std::ptrdiff_t>(from));
            moved.insert(moved.begin() + static_cast<std::ptrdiff_t>(to), line);
            cases.push_back(moved);
        }
    }
    cases.emplace_back(inOrder.rbegin(), inOrder.rend());
    for (int shuffle = 0; shuffle < 4; ++shuffle) {
        std::vector<Line> mixed = inOrder;
        std::shuffle(mixed.begin(), mixed.end(), random);
        cases.push_back(mixed);
    }
    std::vector<Line> sameKey;  // every line equal in the order: the file's order stays
    for (int32_t s = 0; s < 9; ++s) sameKey.push_back({"7", "ab", 9 - s});
    cases.push_back(sameKey);

    for (size_t c = 0; c < cases.size(); ++c) EXPECT_EQ(sizes(read(cases[c], true)), expected(cases[c])) << "case " << c;
}

}  // namespace
