// The checker's services as the host window answers them.
#include "libs/measures/checker_services.h"

#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <cstring>

namespace measures {
namespace {

namespace el = records::element_record;
namespace tk = records::task_table;

// The stored text may fill its width without a closing zero, hence strnlen. The cut to 35 comes
// before the trimming, so leading blanks use up part of the 35 characters.
std::string Padded35Trimmed(const uint8_t* text, size_t width) {
    std::string s(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), width));
    if (s.size() > 35) s.resize(35);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

int32_t HostParseValue(int32_t type, const char* text) {
    // The buffer starts out zeroed and takes at most 35 characters, so the copy is terminated even
    // when the text is longer.
    char copy[40] = {};
    std::strncpy(copy, text, 35);
    return LibraryHost().RequestParseValueByType(type, copy, nullptr, 0);
}

int32_t HostActiveProcess() { return LibraryHost().currentProcessId(); }

// Both results are set to 0 first, so a name that is not found gives 0 for the keys together with
// status 0.
int32_t HostFindElement(const char* paddedName, const char* number, int32_t* element, int32_t* task) {
    *element = 0;
    *task = 0;
    std::string key(paddedName);
    // The index key has the full width of the name field: blanks up to the last place, then a
    // closing zero.
    key.resize(el::name.width - 1, ' ');
    key.push_back('\0');
    const FoundHostRecords found = FindHostRecords(el::table.number, el::name_index, key.data(), key.size());
    if (found.status != 0 && found.status != 23) return found.status;  // 23: nothing with that name
    for (size_t i = 0; i < found.count(); ++i) {
        const uint8_t* r = found.record(i);
        const bool sameNumber = std::strncmp(reinterpret_cast<const char*>(r + el::number_text.offset), number, 2) == 0;
        // The first fitting record wins. Asked for "02", an element of kind 1 numbered "01" is
        // passed over, while one of another kind is taken whatever its number.
        if (sameNumber || r[el::kind.offset] != 1) {
            *element = bytes::load_i32(r, el::key.offset);
            *task = bytes::load_i32(r, el::definition.offset);
            break;
        }
    }
    return 0;
}

// For another process, or when none is current, the name comes from the task record and the number
// from the caller. Within the current process both come from the element's own record. A key that
// is not positive, or a failed read, gives the empty text.
std::string HostQualifierText(int32_t process, int32_t element, int32_t task, const char* number) {
    const int32_t current = HostActiveProcess();
    if (current == 0 || process != current) {
        if (task <= 0) return "";
        const FoundHostRecords found = FindHostRecordsByKey(tk::table.number, tk::key_index, task);
        if (found.status != 0 || found.count() == 0) return "";
        return Padded35Trimmed(found.record(0) + 5, 36) + "_" + number + ":";
    }
    if (element <= 0) return "";
    const FoundHostRecords found = FindHostRecordsByKey(el::table.number, el::key_index, element);
    if (found.status != 0 || found.count() == 0) return "";
    const uint8_t* r = found.record(0);
    // Two characters are copied into three zeroed bytes, which leaves the terminator in place.
    char digits[3] = {};
    std::memcpy(digits, r + el::number_text.offset, 2);
    return Padded35Trimmed(r + el::name.offset, el::name.width) + "_" + digits + ":";
}

const CheckerServices kHostServices{HostParseValue, HostActiveProcess, HostFindElement, HostQualifierText};
const CheckerServices* gServices = nullptr;

}  // namespace

const CheckerServices& CurrentCheckerServices() { return gServices ? *gServices : kHostServices; }

// Just the pointer is kept, so the services must outlive their use or be taken out again with
// null.
void SetCheckerServices(const CheckerServices* services) { gServices = services; }

}  // namespace measures
