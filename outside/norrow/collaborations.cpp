// The integration server's side of applications and structures as the collaboration applications
// dialog stores it: an application of the server is an application (table 3, kind 3) with a
// collaboration attachment (table 44, kind 5) whose note reads "verb=<verb>;collab=<collaboration>";
// its input and output structures are its links in table 60. Also the verbs of a structure (table
// 117) and the folder of the server's schema files. Everything is read through the host window.
#include "outside/norrow/norrow.h"

#include "outside/norrow/norrow_call_host.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "shared/hostclient/host_note_text.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/other_records.h"

#include <cstring>
#include <string>

namespace {

namespace attachment = records::attachment_table;
namespace link = records::resource_data_field_table;
namespace data_field_rec = records::data_field_record;
namespace verb_rec = records::data_field_verb_table;

// Answers questions about an application from the host's tables and adds verb records to them. The
// attachment that CollaborationNote finds decides whether an application belongs to the server,
// and NoteValue takes the collaboration and verb out of its text. StructureName turns the data
// fields linked to an application into names. The exported calls that touch tables construct a
// NorrowCallHost from the caller's window first, since the helpers themselves work through
// LibraryHost(); the schema folder comes from a settings file instead.
constexpr uint8_t kApplicationKind = 3;
constexpr uint8_t kCollaborationAttachment = 5;
constexpr int32_t kAttachmentOwnerIndex = 16;
constexpr int32_t kInputLink = 1;
constexpr int32_t kOutputLink = 2;
constexpr int32_t kAddVerbRecord = 1;
// The callers' buffers hold 100 bytes (the interface's 200 leaves room to spare).
constexpr size_t kNameOutputRoom = 100;

// Cuts the text to 99 bytes and always terminates it: of 120 bytes the first 99 are kept and the
// zero goes to buffer[99]. A null buffer is skipped, so callers may leave out an output.
void CopyOut(char* buffer, const std::string& text) {
    if (!buffer) return;
    const size_t n = std::min(text.size(), kNameOutputRoom - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The note of the application's collaboration attachment; false when it has none.
bool CollaborationNote(int32_t applicationKey, std::string* note) {
    // Declared ahead of the search so that it stays in scope until the records are examined and
    // the note text is read.
    HostTableLock lock(LibraryHost(), 44, kAttachmentOwnerIndex);
    FoundHostRecords found = FindHostRecordsByKey(44, kAttachmentOwnerIndex, applicationKey);
    for (size_t i = 0; i < found.count(); ++i) {
        const uint8_t* record = found.record(i);
        // The field offsets below are valid only in a record of full size. The size is shared by
        // all records found, so one test settles it for the rest.
        if (found.recordSize < attachment::size.bytes) break;
        // The owner is compared again, so a record found under another key is passed over.
        if (bytes::load_i32(record, attachment::owner.offset) != applicationKey) continue;
        if (record[attachment::kind.offset] != kCollaborationAttachment) continue;
        // IsServerApplication passes null because it needs only the existence of the attachment;
        // the text is then not fetched.
        if (note) *note = ReadHostNoteText(LibraryHost(), bytes::load_i32(record, attachment::long_text.offset), -1);
        return true;
    }
    return false;
}

// The value after "name=" up to the next ";" of a note.
std::string NoteValue(const std::string& note, const std::string& name) {
    size_t at = 0;
    // For "verb=Create;collab=Orders" the first part ends at 11 and the next starts at 12. Parts
    // without "=" are skipped, the first matching name wins, and further "=" signs stay in the
    // value. After a closing ";" the position equals the length, which substr still accepts,
    // giving an empty last part.
    while (at <= note.size()) {
        const size_t end = note.find(';', at);
        const std::string part = note.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t equals = part.find('=');
        if (equals != std::string::npos && Trim(part.substr(0, equals)) == name) return Trim(part.substr(equals + 1));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

// The data field's system-manager name, following its link keys; a chain that comes back to a
// record already seen ends with an empty name.
std::string StructureName(int32_t key) {
    HostTableLock lock(LibraryHost(), 58, 0);
    // No visited keys are remembered; the limit of 64 lookups is what ends a circular chain. A
    // chain whose first 64 records all link onward therefore also gives an empty name.
    for (int step = 0; step < 64; ++step) {
        FoundHostRecords found = FindHostRecordsByKey(58, 0, key);
        if (found.status != 0 || found.count() != 1 || found.recordSize < data_field_rec::size.bytes) return {};
        const int32_t next = bytes::load_i32(found.record(0), data_field_rec::main_field.offset);
        // A record without a positive link is the end of the chain and supplies the name: if 7
        // links to 9 and 9 holds 0, the name comes from record 9.
        if (next <= 0) {
            const char* name = reinterpret_cast<const char*>(found.record(0)) + data_field_rec::system_manager_name.offset;
            // strnlen stops at the field's width, so a name that fills the field without a
            // terminator does not run into the next field.
            return Trim(std::string(name, strnlen(name, data_field_rec::system_manager_name.width)));
        }
        key = next;
    }
    return {};
}

bool IsServerApplication(const uint8_t* resource) {
    if (!resource || resource[records::resource_table::kind.offset] != kApplicationKind) return false;
    return CollaborationNote(bytes::load_i32(resource, records::resource_table::key.offset), nullptr);
}

}  // namespace

extern "C" int32_t IsLumbraneAppRec(const uint8_t* resource, HWND host) {
    NorrowCallHost call(host);
    return IsServerApplication(resource) ? 1 : 0;
}

extern "C" int32_t IsLumbraneApp(int32_t applicationKey, HWND host) {
    NorrowCallHost call(host);
    HostTableLock lock(LibraryHost(), 3, 0);
    FoundHostRecords found = FindHostRecordsByKey(3, 0, applicationKey);
    // Only a single full-size record counts; a failed lookup, no match or several matches all
    // answer 0.
    if (found.status != 0 || found.count() != 1 || found.recordSize < records::resource_table::size.bytes) return 0;
    return IsServerApplication(found.record(0)) ? 1 : 0;
}

extern "C" int32_t GetCollabAndVerbFromApp(int32_t applicationKey, char* collaboration, char* verbText, HWND host) {
    NorrowCallHost call(host);
    // Both outputs are emptied first, so a return of 1 for a missing note leaves no old text in
    // the caller's buffers.
    CopyOut(collaboration, "");
    CopyOut(verbText, "");
    std::string note;
    if (!CollaborationNote(applicationKey, &note)) return 1;
    const std::string name = NoteValue(note, "collab");
    CopyOut(collaboration, name);
    CopyOut(verbText, NoteValue(note, "verb"));
    // Only the collaboration decides the result; a note without a verb still returns 0, with an
    // empty verb text.
    return name.empty() ? 1 : 0;
}

extern "C" int32_t GetInOutStructuresFromApp(int32_t applicationKey, char* input, char* output, HWND host) {
    NorrowCallHost call(host);
    CopyOut(input, "");
    CopyOut(output, "");
    HostTableLock lock(LibraryHost(), 60, link::resource_index);
    FoundHostRecords links = FindHostRecordsByKey(60, link::resource_index, applicationKey);
    int32_t found = 0;
    for (size_t i = 0; i < links.count() && links.recordSize >= link::size.bytes; ++i) {
        const uint8_t* record = links.record(i);
        if (bytes::load_i32(record, link::resource.offset) != applicationKey) continue;
        const int32_t role = bytes::load_i32(record, link::role.offset);
        // Links with other roles are neither copied nor counted.
        if (role != kInputLink && role != kOutputLink) continue;
        CopyOut(role == kInputLink ? input : output, StructureName(bytes::load_i32(record, link::data_field.offset)));
        ++found;
    }
    return found == 2 ? 0 : 1;
}

extern "C" void GetJyXSDPath(char* folder, HWND) {
    if (!folder) return;
    const std::string fallback = SettingsFolder() + "/xsd";
    char text[256] = {};
    // Without a SchemaFolder entry the result is the "xsd" folder below the settings folder.
    GetPrivateProfileStringA("System Manager", "SchemaFolder", fallback.c_str(), text, sizeof text, "norrow.ini");
    // Trailing separators of both kinds are stripped next, but the last remaining character is
    // kept, so "/" stays "/" and does not become empty.
    std::string path = text;
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    const size_t n = std::min<size_t>(path.size(), 255);
    std::memcpy(folder, path.data(), n);
    folder[n] = 0;
}

extern "C" int32_t CreateVerbAndSave(int32_t structureKey, const char* verbName, const char* appInfo, HWND host) {
    NorrowCallHost call(host);
    // Starts zeroed, so fields not set below are 0, and the name, copied to at most its width less
    // one, keeps a terminator.
    uint8_t record[120] = {};
    bytes::store_i32(record, verb_rec::key.offset, LibraryHost().RequestNextRepoKey(verb_rec::table.number));
    bytes::store_i32(record, verb_rec::data_field.offset, structureKey);
    const std::string name = verbName ? verbName : "";
    std::memcpy(record + verb_rec::name.offset, name.data(), std::min<size_t>(name.size(), verb_rec::name.width - 1));
    if (appInfo && *appInfo) {
        // The note has to be stored before the verb record, which carries its key. A key of 0
        // means it was not stored, and the call ends with 1 before any verb is written. Without
        // appInfo the field stays 0.
        const int32_t note = LibraryHost().RequestStoreNewNoteText(appInfo);
        if (note == 0) return 1;
        bytes::store_i32(record, verb_rec::app_info_text.offset, note);
    }
    return LibraryHost().RequestWriteRepoRecord(kAddVerbRecord, verb_rec::table.number, record) == 0 ? 0 : 1;
}
