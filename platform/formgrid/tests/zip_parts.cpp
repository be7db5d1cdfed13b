// Archives made in memory for the workbook reader's tests and benchmark.
#include "zip_parts.h"

#include <zip.h>

std::string ZipBytes(const std::vector<ZipPart>& parts, bool stored, int level) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(memory);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(memory);
        return {};
    }
    for (const ZipPart& part : parts) {
        zip_source_t* data = zip_source_buffer(archive, part.second.data(), part.second.size(), 0);
        const zip_int64_t index = zip_file_add(archive, part.first.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            continue;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 stored ? 0 : static_cast<zip_uint32_t>(level));
    }
    if (zip_close(archive) != 0) zip_discard(archive);
    std::string bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(memory, &stat) == 0 && zip_source_open(memory) == 0) {
        bytes.resize(static_cast<size_t>(stat.size));
        if (zip_source_read(memory, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) bytes.clear();
        zip_source_close(memory);
    }
    zip_source_free(memory);
    zip_error_fini(&error);
    return bytes;
}

std::string WorkbookBytes(const std::vector<std::string>& targets, std::vector<ZipPart> extra, int level) {
    std::string sheets, relations;
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string id = "rId" + std::to_string(i + 1);
        sheets += "<sheet name=\"S" + std::to_string(i + 1) + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" + id + "\"/>";
        relations += "<Relationship Id=\"" + id + "\" Type=\"worksheet\" Target=\"" + targets[i] + "\"/>";
    }
    extra.emplace_back("xl/workbook.xml",
                       "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" +
                           sheets + "</sheets></workbook>");
    extra.emplace_back("xl/_rels/workbook.xml.rels", "<Relationships>" + relations + "</Relationships>");
    return ZipBytes(extra, false, level);
}

// Made by doubling.
std::string ZipPartText(const std::string& path, const std::string& name) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return {};
    std::string text;
    zip_stat_t stat;
    if (zip_stat(archive, name.c_str(), 0, &stat) == 0) {
        if (zip_file_t* file = zip_fopen(archive, name.c_str(), 0)) {
            text.resize(stat.size);
            if (zip_fread(file, text.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) text.clear();
            zip_fclose(file);
        }
    }
    zip_discard(archive);
    return text;
}

std::string Repeated(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    std::string block = text;
    for (size_t n = times; n > 0; n >>= 1, block += block)
        if (n & 1) out += block;
    return out;
}

