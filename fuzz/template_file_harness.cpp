// The template file harness. Properties: a refused file gives no templates and is not changed; a
// file read well holds counts within their arrays and, written out and read back, is written to the
// same bytes again.
#include "fuzz/template_file_harness.h"

#include "fuzz/fuzz_base.h"

#include "controls/flowdiagram/shape_sets.h"
#include "controls/flowdiagram/template_store.h"

#include <fstream>
#include <string_view>

namespace {

// In one read, not byte by byte through a stream iterator: every input reads its file back.
std::string bytesOf(const std::string& path) { return FuzzFileBytes(path); }

void put(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::unique_ptr<TemplateRecord> record(int kind, const char* name, uint16_t isDefault) {
    auto made = std::make_unique<TemplateRecord>();
    BuildGenericTemplate(made->options);
    ConstructionButtons buttons;
    ApplyDiagramKind(kind, made->options, buttons);
    made->options.name = name;
    made->kind = static_cast<uint16_t>(kind);
    made->isDefault = isDefault;
    return made;
}

std::string written(const TemplateRecords& records) {
    const std::string path = FuzzWorkFolder("templatefile-seeds") + "Option.opt";
    if (WriteTemplateFile(path, records) != kTemplatesRead) return {};
    return bytesOf(path);
}

std::string oneDefault() {
    TemplateRecords records;
    records.push_back(record(1, "Blue classes", 1));
    records.back()->options.backgroundColour = 0x00FFE0C0;
    return written(records);
}

}  // namespace

int RunTemplateFile(const std::string& folder, const uint8_t* data, size_t size) {
    // The file read back into room kept from one input to the next: two templates are over 128 KB.
    static std::string first, again;
    const std::string path = folder + "Option.opt";
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    put(path, input);
    TemplateRecords records;
    if (ReadTemplateFile(path, records) != kTemplatesRead) {
        FuzzRequire(records.empty(), "a refused file gives no templates");
        FuzzReadFileInto(path, again);
        FuzzRequire(again == input, "a refused file is left as it was");
        return 1;
    }
    for (const auto& r : records)
        for (const ShapeDefinition& shape : r->options.shapes)
            FuzzRequire(shape.primitiveCount <= 10 && shape.textCount <= 8, "every count read lies within its array");
    FuzzRequire(WriteTemplateFile(path, records) == kTemplatesRead, "templates read are written");
    FuzzReadFileInto(path, first);
    TemplateRecords readBack;
    FuzzRequire(ReadTemplateFile(path, readBack) == kTemplatesRead && readBack.size() == records.size(),
                "a file written reads back");
    FuzzRequire(WriteTemplateFile(path, readBack) == kTemplatesRead, "a file read back is written");
    FuzzReadFileInto(path, again);
    FuzzRequire(again == first, "a file read back is written as it was");
    return 0;
}

std::vector<std::pair<std::string, std::string>> TemplateFileSeeds() {
    std::vector<std::pair<std::string, std::string>> seeds;
    seeds.emplace_back("no-template", written(TemplateRecords{}));
    seeds.emplace_back("one-class-default", oneDefault());
    // Two records, within the harness's largest input: a second record after a first, and a text
    // long enough for the longer length form.
    TemplateRecords two;
    two.push_back(record(8, "Lanes", 1));
    two.push_back(record(5, "Sequence", 1));
    two.back()->options.shapes[3].texts[7].text = std::string(300, 'x').c_str();
    seeds.emplace_back("two-of-two-kinds", written(two));
    return seeds;
}

std::vector<std::pair<std::string, std::string>> TemplateFileReproducers() {
    const std::string good = oneDefault();
    std::vector<std::pair<std::string, std::string>> found;
    if (good.size() < 2000) return found;
    found.emplace_back("cut-short", good.substr(0, good.size() / 2));
    found.emplace_back("count-past-the-data", std::string("\x02\x00\x00\x00", 4) + good.substr(4));
    // The first shape's text count: after the count, the head with its 12-letter name, the
    // background, the band and ruler blocks, and ten of the shape's words.
    std::string texts = good;
    texts.replace(4 + 2 + 4 + 4 + 13 + 4 + 1030 + 88 + 20, 2, std::string("\x09\x00", 2));
    found.emplace_back("text-count-9", texts);
    return found;
}

int RunTemplateFileFuzzInput(const uint8_t* data, size_t size) {
    FuzzRequire(FuzzSetUpBase(), "the fuzz environment is set up");
    return RunTemplateFile(FuzzWorkFolder("templatefile"), data, size);
}
