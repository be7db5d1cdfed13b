/*
 * Keeps the full bytes of the starting files in one set for the whole process, which
 * FuzzReadTreeInputs fills and FuzzIsTreeInput searches; until files are read, no input is found.
 */
#include "fuzz/tree_inputs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>

namespace {

std::unordered_set<std::string>& TreeInputs() {
    static std::unordered_set<std::string> inputs;
    return inputs;
}

}  // namespace

void FuzzReadTreeInputs(const std::string& folders) {
    size_t start = 0;
    while (start <= folders.size()) {
        // After the last ':' find gives npos, which min turns into the text's length: "a:b" yields
        // "a", then "b", then start is 4 and the loop ends.
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        std::error_code ignored;
        for (auto it = std::filesystem::directory_iterator(folder, ignored); it != std::filesystem::directory_iterator();
             it.increment(ignored)) {
            if (!it->is_regular_file(ignored)) continue;
            std::ifstream in(it->path(), std::ios::binary);
            TreeInputs().insert(std::string(std::istreambuf_iterator<char>(in), {}));
        }
        start = end + 1;
    }
}

bool FuzzIsTreeInput(const uint8_t* data, size_t size) {
    return !TreeInputs().empty() && TreeInputs().count(std::string(reinterpret_cast<const char*>(data), size)) != 0;
}
