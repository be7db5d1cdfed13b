// Reading the main program's data structures and sending structures back.
#include "libs/umlbridges/struct_host.h"

#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <cstdlib>
#include <cstring>

namespace {

// Stands between the structure model and the main program, which is reached through LibraryHost().
// Reading takes two passes over one set of copied member records: ReadMemberRecords collects them,
// ReadStructures creates the structures with their plain fields, and ReadStructureReferences then
// links structures that must already exist. SendStructuresToHost goes the other way and packs the
// members of each structure into one memory block. The rest serves the exchange around it: file
// choice, error boxes and progress settings.
constexpr int32_t kNameLength = 35;
// Set through SetStoredHostSetting6 and read only when ShowHostErrorBox chooses its title.
int32_t g_hostSetting6 = 0;

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

// A structure's member as both passes see it.
struct Member {
    std::string structure;  // A
    DataFieldName field;    // B and its type d
    int32_t repetitions = 0;
};

Member ReadMember(const uint8_t* record) {
    namespace r = struct_member_record;
    Member m;
    // The structure and its member are both looked up by key in the same field table. A key that
    // is not found leaves the name empty.
    m.structure = ReadDataFieldName(bytes::load_i32(record, r::structure_key)).name;
    m.field = ReadDataFieldName(bytes::load_i32(record, r::member_key));
    m.repetitions = bytes::load_i32(record, r::repetitions);
    return m;
}

void PutText(uint8_t* entry, size_t offset, const CString& text) {
    // One byte is kept free for the closing zero. memcpy does not write that zero, so the entry
    // must be zero-filled beforehand.
    const std::string cut = CutToCharacters(text.str(), struct_member_entry::text_bytes - 1);
    std::memcpy(entry + offset, cut.data(), cut.size());
}

HWND MainFrame() { return FindWindowA("OruWClass", nullptr); }

int ChooseFile(HWND owner, CString* name, bool save) {
    // The filter is a list of label and pattern pairs that must end with two zeros: the last one
    // written here and the one the compiler adds to the literal.
    static const char kFilter[] = "Classora File (*.kmd)\0*.kmd\0Sorbeck Mirrow File (*.mdl)\0*.mdl\0";
    // The buffer goes in as the proposed name and comes back with the chosen path.
    char file[260] = "*.kmd";
    OPENFILENAMEA ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = "*.kmd";
    ofn.lpstrTitle = save ? "Export Structures to UML Model" : "Import Structures From UML Model";
    ofn.Flags = save ? OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT : OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!chosen) {
        *name = CString();
        return -1;
    }
    *name = CString(file);
    // The dialog writes the selected filter back, counted from 1. The filter decides the kind of
    // file, not the extension typed: the first gives 0, the second 1, and a cancelled dialog has
    // already given -1.
    return ofn.nFilterIndex == 2 ? 1 : 0;
}

}  // namespace

void SetStructHostWindow(HWND host) { LibraryHost().setHostWindow(host); }

std::string CutToCharacters(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    const char* start = text.c_str();
    const char* end = start;
    while (*end) {
        const char* next = CharNextA(end);
        // CharNextA steps over whole characters, so a double-byte character is never split: three
        // of them (6 bytes) with a limit of 5 are cut to 4 bytes. The test for next == end
        // prevents an endless loop.
        if (next == end || static_cast<size_t>(next - start) > bytes) break;
        end = next;
    }
    return std::string(start, end);
}

std::string TrimmedName(const std::string& text) {
    char buffer[300] = "";
    // The buffer starts zero-filled and at most 299 bytes are copied, so the text stays
    // terminated. The host then trims it in place.
    std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
    LibraryHost().RequestTrimName(buffer, kNameLength);
    return WithoutTrailingBlanks(CutToCharacters(buffer, kNameLength));
}

DataFieldName ReadDataFieldName(int32_t key) {
    namespace r = struct_data_field_record;
    DataFieldName found;
    // The code returned here must be handed back to leaveRepoTable, which is called whether or not
    // the record was found.
    const int32_t code = LibraryHost().enterRepoTable(kStructFieldsTable, 0);
    FoundHostRecords records = FindHostRecordsByKey(kStructFieldsTable, 0, key);
    // Status, number of records and record size are all checked before the record is read;
    // otherwise the caller gets an empty name and the initial type.
    if (records.status == 0 && records.count() > 0 && records.recordSize >= r::minimum_size) {
        found.name = TrimmedName(bytes::load_text(records.record(0), r::name, kNameLength + 1));
        found.type = bytes::load_u8(records.record(0), r::type);
    }
    LibraryHost().leaveRepoTable(kStructFieldsTable, 0, code);
    return found;
}

int32_t ReadMemberRecords(std::vector<std::vector<uint8_t>>* records) {
    return WalkHostTable(kStructMembersTable, 1, struct_member_record::minimum_size, [&](const uint8_t* record) {
        // The leading bytes of each record are copied, up to the minimum size, so both passes can
        // work on them after the walk without reading the table again.
        records->emplace_back(record, record + struct_member_record::minimum_size);
    });
}

bool ReadStructures(const std::vector<std::vector<uint8_t>>& records, CStructModel& model) {
    bool referenceMet = false;
    OpenProgress();
    SetProgressText("Extract Classes");
    SetProgressRange(0, static_cast<short>(records.size()));
    for (const std::vector<uint8_t>& record : records) {
        if (record[struct_member_record::skip_field] != 0) continue;
        const Member m = ReadMember(record.data());
        StepProgress(m.structure.c_str());
        CStructClass* structure = model.GetStructure(m.structure.c_str());
        // The structure is created with the first of its members met; later members find it by
        // name.
        if (!structure) structure = model.AddStructure(m.structure.c_str());
        if (m.field.type == kStructFieldType) {
            // A referenced structure is entered even if it has no members of its own, because the
            // second pass links only structures it can find. The reference itself is not made a
            // field.
            model.AddStructure(m.field.name.c_str());
            referenceMet = true;
            continue;
        }
        // The repetitions are stored as text. A 0 becomes "0", which StructAttributeName treats as
        // a member without a count.
        structure->AddField(m.field.name.c_str(), GetFieldTypeName(m.field.type), std::to_string(m.repetitions).c_str());
    }
    CloseProgress();
    // Tells the caller whether the first pass met a reference at all.
    return referenceMet;
}

void ReadStructureReferences(const std::vector<std::vector<uint8_t>>& records, CStructModel& model) {
    OpenProgress();
    SetProgressText("Extract Associations");
    SetProgressRange(0, static_cast<short>(records.size()));
    for (const std::vector<uint8_t>& record : records) {
        const Member m = ReadMember(record.data());
        // A reference is named after the member record's own name, since the name of its data
        // field is that of the referenced structure.
        const std::string ownName = TrimmedName(bytes::load_text(record.data(), struct_member_record::own_name, kNameLength + 1));
        StepProgress(m.structure.c_str());
        if (m.field.type != kStructFieldType) continue;
        const int source = model.FindStructure(m.structure.c_str());
        const int target = model.FindStructure(m.field.name.c_str());
        // FindStructure gives a negative index for an unknown name; a reference without both ends
        // is left out.
        if (source < 0 || target < 0) continue;
        // A reference that is not repeated counts as one: 0 is stored as "1", 3 as "3".
        const int32_t count = m.repetitions == 0 ? 1 : m.repetitions;
        model.AddAssociation(ownName.c_str(), std::to_string(count).c_str(), source, m.structure.c_str(), target,
                             m.field.name.c_str());
    }
    CloseProgress();
}

// References go with type number 4, so that the host makes them members that refer to the
// structure their type text names.
void SendStructuresToHost(const CStructModel& model) {
    namespace e = struct_member_entry;
    // Unlike the two reading passes, this function neither opens nor closes the progress.
    SetProgressText("Import Classes");
    SetProgressRange(0, static_cast<short>(model.GetStructureCount()));
    for (int i = 0; i < model.GetStructureCount(); ++i) {
        const CStructClass* structure = model.GetStructureAt(i);
        struct Entry {
            CString name, type, count;
            bool reference;
        };
        // Fields and references are gathered first because the size of the block depends on their
        // total number. Fields come before references in the block.
        std::vector<Entry> entries;
        for (int f = 0; f < structure->GetFieldCount(); ++f) {
            const CStructField* field = structure->GetField(f);
            entries.push_back({field->m_name, field->m_type, field->m_count, false});
        }
        for (int a = 0; a < model.GetAssociationCount(); ++a) {
            const CStructAssociation* association = model.GetAssociationAt(a);
            if (association->m_sourceIndex == i)
                entries.push_back({association->m_name, association->m_targetName, association->m_count, true});
        }
        StepProgress(structure->m_name);
        // A structure without members is still sent, with a count of 0 and no block.
        HGLOBAL block = 0;
        if (!entries.empty()) {
            // The zero fill is needed by PutText, which relies on it for the end of each text.
            block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, entries.size() * e::size);
            auto* p = static_cast<uint8_t*>(GlobalLock(block));
            for (size_t k = 0; p && k < entries.size(); ++k) {
                uint8_t* entry = p + k * e::size;
                PutText(entry, e::name, entries[k].name);
                // atoi turns an empty count, or one that does not start with a number, into 0.
                bytes::store_i32(entry, e::repetitions, std::atoi(entries[k].count));
                PutText(entry, e::type_text, entries[k].type);
                bytes::store_i32(entry, e::type_number,
                                 entries[k].reference ? kStructFieldType : GetFieldTypeCode(entries[k].type));
            }
            // The host receives the handle and not the pointer, so the lock taken for filling is
            // given up first.
            if (p) GlobalUnlock(block);
        }
        LibraryHost().createDataStructure(CutToCharacters(structure->m_name.str(), e::text_bytes - 1).c_str(),
                                          static_cast<int32_t>(entries.size()), block);
    }
}

int ChooseStructExportFile(HWND owner, CString* name) { return ChooseFile(owner, name, true); }
int ChooseStructImportFile(HWND owner, CString* name) { return ChooseFile(owner, name, false); }

void SetStoredHostSetting6(int32_t value) { g_hostSetting6 = value; }

// The title argument is left unnamed and not shown; the title depends on the host instead. The
// host value is tested first, so the stored setting counts only when that value is 4306 or less.
int ShowHostErrorBox(HWND owner, const char* text, const char*, UINT style) {
    const char* title = "";
    if (LibraryHost().RequestGetHostValue(13) > 4306) {
        title = "Norvik Velmora Kestrelle Error";
    } else if (g_hostSetting6 != 0) {
        title = "Procyra Error";
    }
    return MessageBoxA(owner, text, title, style);
}

// The window with the focus becomes the owner. GetFocus may give null, and the box then has no
// owner.
void ShowStructError(const char* text, const char* title) { ShowHostErrorBox(GetFocus(), text, title, MB_OK); }

// The address of MainFrame is stored, not its result, so the frame window is looked up when the
// function is called and not when the settings are made.
void UseStructProgress() { BridgeProgressSettings() = ProgressSettings{5000, 5000, true, &MainFrame}; }
