// Untitled process names. Names are compared in their stored form, blank-padded to the width of
// the name field (235 characters and a terminator), so a search finds the names that the name
// dialog stored.
#include "app/repository/untitled_process_names.h"

#include "app/documents/process_slots.h"
#include "app/documents/default_names.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <string>
#include <vector>

namespace ph = records::process_header;
namespace pr = records::process_record;

namespace {

constexpr char kUntitled[] = "Untitled";

}  // namespace

int32_t MakeUntitledProcessName(uint8_t* header, int32_t number) {
    const std::string text = number == 0 ? std::string(kUntitled) : std::string(kUntitled) + " " + std::to_string(number);
    std::vector<uint8_t> padded(pr::name.width, 0);
    bytes::store_padded(padded.data(), 0, pr::name.width, text);
    if (FindOpenProcessByName(reinterpret_cast<const char*>(padded.data()), 0) != 0) return number + 1;
    std::vector<std::vector<uint8_t>> found;
    if (FindRecords(kProcessListTable, pr::name_index, padded.data(), found) == repo_status::Ok && !found.empty())
        return number + 1;
    records::RecordSpan(header, ph::size).set(ph::name, text);
    DefaultNameFrom(reinterpret_cast<const char*>(header + ph::name.offset),
                    reinterpret_cast<char*>(header + ph::identifier.offset));
    return 0;
}

bool NameUntitledProcess(uint8_t* header) {
    // Each id and each open slot can hold one of the names, so a free number lies within that many.
    constexpr int32_t kTries = kLastProcessId + kProcessSlotCount + 1;
    for (int32_t number = 0; number <= kTries;) {
        const int32_t next = MakeUntitledProcessName(header, number);
        if (next == 0) return true;
        number = next;
    }
    return false;
}
