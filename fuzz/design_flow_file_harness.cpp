#include "fuzz/design_flow_file_harness.h"

#include "fuzz/fuzz_inputs.h"

#include "app/wfvalidation/wfvalidation_services.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

void WriteAdf(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
}

int16_t HeaderValue(const uint8_t* data, size_t i) {
    return static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
}

void PutShort(std::string& s, size_t at, int16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace

int RunDesignFlowFileInput(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string adf = folder + "fuzz.adf", text = folder + "DEBUG.WRI";
    WriteAdf(adf, data, size);
    std::remove(text.c_str());
    const int32_t code = WriteDesignFlowDump(adf, text);
    const bool written = std::ifstream(text).good();
    if (code != 0) {
        FuzzRequire(code == 2, "a readable file is dumped or refused as not a design-flow file");
        FuzzRequire(!written, "a refused file writes no text");
        return 1;
    }
    FuzzRequire(size >= 14, "an accepted file holds its header");
    const long expected = 14L + 280L * HeaderValue(data, 1) + 22L * HeaderValue(data, 2) + 3006L * HeaderValue(data, 3);
    FuzzRequire(expected == static_cast<long>(size), "an accepted file has the size its counts give");
    FuzzRequire(written, "an accepted file is written out");
    std::ifstream in(text, std::ios::binary);
    const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FuzzRequire(dump.find("\n\n\t\t\tMulti Shapes\r\n") != std::string::npos, "the dump reaches its last heading");
    return 0;
}

std::vector<std::pair<std::string, std::string>> DesignFlowFileSeeds() {
    auto file = [](int16_t shapes, int16_t lines, int16_t multis) {
        std::string s(14 + 280 * shapes + 22 * lines + 3006 * multis, '\0');
        const int16_t header[7] = {14, shapes, lines, multis, 280, 22, 3006};
        for (size_t i = 0; i < 7; ++i) PutShort(s, 2 * i, header[i]);
        for (int16_t i = 0; i < shapes; ++i) {
            const size_t at = 14 + 280 * static_cast<size_t>(i);
            PutShort(s, at, i == 0 ? 1 : 15);
            PutShort(s, at + 2, static_cast<int16_t>(35 + i));
            PutShort(s, at + 28, 5);
            s.replace(at + 30, 3, i == 0 ? "Ask" : "End");
        }
        const size_t lineAt = 14 + 280 * static_cast<size_t>(shapes);
        for (int16_t i = 0; i < lines; ++i) {
            PutShort(s, lineAt + 22 * static_cast<size_t>(i), 9);
            PutShort(s, lineAt + 22 * static_cast<size_t>(i) + 4, 35);
            PutShort(s, lineAt + 22 * static_cast<size_t>(i) + 6, 36);
        }
        const size_t multiAt = lineAt + 22 * static_cast<size_t>(lines);
        for (int16_t i = 0; i < multis; ++i) {
            PutShort(s, multiAt + 3006 * static_cast<size_t>(i), 16);
            PutShort(s, multiAt + 3006 * static_cast<size_t>(i) + 4, -1);
            s.replace(multiAt + 3006 * static_cast<size_t>(i) + 6, 18, "Multi-thread\r\nShip");
        }
        return s;
    };
    return {{"task-to-stop", file(2, 1, 0)}, {"annotation", file(1, 0, 1)}, {"header-only", file(0, 0, 0)}};
}
