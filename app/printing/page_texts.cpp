// Field codes of the page texts. The date, time, table and view codes need sources this build does
// not give the printing yet; they are copied as they stand, as any unknown code is.
#include "app/printing/page_texts.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kPageTextRoom = 400;

std::string CurrentProcessName() {
    uint8_t header[kProcessHeaderSize] = {};
    const int32_t id = CurrentProcessId();
    if (id == 0 || ReadProcessHeader(id, header) != 0) return {};
    return records::RecordView(header, records::process_header::size).get(records::process_header::name);
}

std::string OrganisationName() {
    uint8_t settings[records::org_settings_record::size.bytes] = {};
    if (ReadOrgSettings(settings) != 0) return {};
    return records::RecordView(settings, records::org_settings_record::size)
        .get(records::org_settings_record::organisation_name);
}

}  // namespace

void ExpandPageFields(char* text, int32_t page, int32_t maximum) {
    if (!text || maximum <= 0) return;
    const auto limit = static_cast<size_t>(std::min(maximum, kPageTextRoom));
    std::string out;
    for (const char* p = text; *p != '\0' && out.size() < limit;) {
        if (*p != '&' || p[1] == '\0') {
            out += *p++;
            continue;
        }
        std::string inserted;
        switch (p[1]) {
        case 'D': inserted = CurrentProcessName(); break;
        case 'O': inserted = OrganisationName(); break;
        case 'P': inserted = std::to_string(page); break;
        default: inserted = std::string(p, 2); break;
        }
        p += 2;
        if (out.size() + inserted.size() > limit) {
            out += inserted.substr(0, limit - out.size());
            break;
        }
        out += inserted;
    }
    if (out.size() > limit - 1) out.resize(limit - 1);
    std::memcpy(text, out.c_str(), out.size() + 1);
}
