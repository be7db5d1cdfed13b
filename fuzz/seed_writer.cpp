// fuzz_seeds FOLDER: writes each harness's seeds to FOLDER/seeds/<harness>/ and the reproducers of
// the faults found so far to FOLDER/reproducers/<harness>/, for tools/fuzz.sh to start from.
#include "fuzz/fuzz_samples.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool WriteSamples(const std::filesystem::path& folder, const std::vector<FuzzSample>& samples) {
    for (const FuzzSample& s : samples) {
        const std::filesystem::path dir = folder / FuzzTargetName(s.target);
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / s.name, std::ios::binary | std::ios::trunc);
        out.write(s.bytes.data(), static_cast<std::streamsize>(s.bytes.size()));
        if (!out) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    if (!FuzzSetUp()) return 1;
    const std::filesystem::path folder = argv[1];
    if (!WriteSamples(folder / "seeds", FuzzSeeds()) || !WriteSamples(folder / "reproducers", FuzzReproducers())) {
        std::fprintf(stderr, "fuzz_seeds: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
