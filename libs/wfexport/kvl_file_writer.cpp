// Writing the KVL file (tool command 18): the export options from the host, the file named after
// the current process's work path with "KVL" as its last three characters, the banner, the header
// of the release, the organisation's sections in their fixed order and the processes section; then
// the file opens in the desktop's text viewer.
//
// The file is written beside its target and put in its place only when every line reached it: a
// file that cannot be made or written is reported once, the target keeps what it held, and no
// viewer starts. The messaging releases' header, levels and topology come from the model's writer,
// which shares the file with the export's own lines.
#include "libs/wfexport/export_view.h"

#include "libs/wfexport/kvl_organisation_sections.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/kvl_text.h"
#include "libs/wfmodel/wfmodel.h"
#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/process.h"
#include "platform/win32/strings.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kKvlExtension[] = "KVL";
constexpr size_t kKvlPathChars = 1024;

namespace options_block {  // the 21 bytes of the export options (held in 24)
constexpr size_t size = 24;
constexpr size_t owner = 0;
constexpr size_t organisation = 4;
constexpr size_t process_mode = 5;
constexpr size_t chosen_process = 6;
constexpr size_t entry_count = 10;
constexpr size_t entries = 14;
constexpr size_t release = 18;
constexpr size_t server = 19;
constexpr size_t mainframe = 20;
}  // namespace options_block

namespace process_entry {
constexpr size_t size = 240;
constexpr size_t id = 0;
constexpr size_t name = 4;
constexpr size_t name_bytes = 236;
}  // namespace process_entry

// The sections of the organisation, in the order the file has them.
enum class OrganisationSection {
    Structures,
    ProcessCategories,
    Domains,
    Programs,
    SystemGroups,
    Systems,
    LevelsAndPersons,
    PersonUpdates,
    Roles,
    Organizations,
    OrganizationUpdates,
    Servers,
    QueueManagersAndNodes,
    ProgramExecutionAgents,
};

struct SectionRule {
    OrganisationSection section;
    bool messagingOnly;  // release code above 30000
    bool needsServers;   // the options' server flag
};
constexpr SectionRule kSectionOrder[] = {
    {OrganisationSection::Structures, false, false},
    {OrganisationSection::ProcessCategories, true, false},
    {OrganisationSection::Domains, true, true},
    {OrganisationSection::Programs, false, false},
    {OrganisationSection::SystemGroups, true, true},
    {OrganisationSection::Systems, true, true},
    {OrganisationSection::LevelsAndPersons, false, false},
    {OrganisationSection::PersonUpdates, false, false},
    {OrganisationSection::Roles, false, false},
    {OrganisationSection::Organizations, false, false},
    {OrganisationSection::OrganizationUpdates, false, false},
    {OrganisationSection::Servers, true, false},
    {OrganisationSection::QueueManagersAndNodes, true, true},
    {OrganisationSection::ProgramExecutionAgents, true, false},
};

struct EarlierHeader {
    int32_t release;
    const char* line;
};
constexpr EarlierHeader kEarlierHeaders[] = {
    {20300, "TW_RELEASE V2R3"},   {30102, "TW_RELEASE V3R1 2"}, {30200, "TW_RELEASE V3R2 0"},
    {30300, "TW_RELEASE V3R3 0"}, {30302, "TW_RELEASE V3R3 2"}, {30400, "TW_RELEASE V3R4 0"},
    {30500, "TW_RELEASE V3R5 0"},
};
constexpr char kOtherEarlierHeader[] = "TW_RELEASE V3R2 1";

void WriteFileBanner(HFILE file, const char* target) {
    WriteKvlLine(file, "/" + std::string(53, '*'));
    WriteKvlLine(file, "Source         : Norvik Velmora Kestrelle");
    WriteKvlLine(file, std::string("Target         : ") + target);
    WriteKvlLine(file, "Build of : 2/15/2003");
    WriteKvlLine(file, std::string(53, '*') + "/");
}

std::string EarlierHeaderLine(int32_t release) {
    const char* line = kOtherEarlierHeader;
    for (const EarlierHeader& h : kEarlierHeaders)
        if (h.release == release) line = h.line;
    return "CODEPAGE " + std::to_string(GetACP()) + " " + line;
}

// The Save As dialog in the folder of the offered path, named after the process (the offered name
// when it has none); false when cancelled. The file chosen may exist: the dialog asks before it is
// replaced.
bool AskKvlFilePath(HWND owner, const std::string& processName, std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::string name = processName;
    for (char& c : name)
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20) c = '_';
    if (!name.empty()) name += ".kvl";
    else name = slash == std::string::npos ? path : path.substr(slash + 1);
    char file[kKvlPathChars] = "";
    lstrcpynA(file, name.c_str(), sizeof file);
    OPENFILENAMEA ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = "KVL Files (*.kvl)\0*.kvl;*.KVL\0All Files (*.*)\0*.*\0\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = "Save KVL File As";
    ofn.lpstrDefExt = kKvlExtension;
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameA(&ofn)) return false;
    path = NativePathText(file);
    return true;
}

}  // namespace

void CKvlExportView::WriteKvlFile() {
    const HostServiceClient& host = hostClient();
    // The processes that are not blocks, for the dialog's choice of one process.
    int32_t entryCount = 0;
    for (const auto& p : processes)
        if (p->blockFlag == 0) ++entryCount;
    HGLOBAL entries = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(std::max(entryCount, 1)) * process_entry::size);
    if (auto* e = entries != 0 ? static_cast<uint8_t*>(GlobalLock(entries)) : nullptr) {
        size_t at = 0;
        for (const auto& p : processes) {
            if (p->blockFlag != 0) continue;
            bytes::store_i32(e, at + process_entry::id, p->processId);
            bytes::store_text(e, at + process_entry::name, process_entry::name_bytes, p->name);
            at += process_entry::size;
        }
        GlobalUnlock(entries);
    }
    std::array<uint8_t, options_block::size> options{};
    bytes::store_u32(options.data(), options_block::owner, static_cast<uint32_t>(mdiChild));
    options[options_block::organisation] = 1;
    options[options_block::process_mode] = 1;
    bytes::store_i32(options.data(), options_block::entry_count, entryCount);
    bytes::store_u32(options.data(), options_block::entries, static_cast<uint32_t>(entries));
    options[options_block::release] = ReleasePresetOfTarget(targetByte);
    if (hostWindow() != 0) {
        SendMessageA(hostWindow(), kvl_msg::ExportOptions, 0, reinterpret_cast<LPARAM>(options.data()));
    } else {
        options[options_block::organisation] = 0;
        options[options_block::process_mode] = 0;
    }
    if (entries != 0) GlobalFree(entries);
    const bool organisation = options[options_block::organisation] != 0;
    const uint8_t processMode = options[options_block::process_mode];
    if (!organisation && processMode == 0) return;

    mainframe = options[options_block::mainframe];
    std::string path;
    host.workFilePaths(window, 1, nullptr, nullptr, &path);
    releaseCode = ReleaseCodeOfChoice(options[options_block::release], releaseCode);
    if (!path.empty()) path.replace(path.size() >= 3 ? path.size() - 3 : 0, std::string::npos, kKvlExtension);
    // Where to write is the user's, as for every export; offered beside the process's files.
    if (!AskKvlFilePath(window, processName, path)) return;

    char ok = 0;
    auto manager = std::make_unique<CKVLMgr>(model.get(), CString(path.c_str()), ok);
    if (ok == 0) return;  // the writer has said why
    const HFILE file = manager->getHandle();
    ResetKvlLineFailure();
    if (releaseCode >= kvl_view::FirstMessagingRelease && organisation) {
        WriteFileBanner(file, "Norvik DrennWorkFlow");
        manager->exportKVLHeader(releaseCode);
        WriteMessagingLevels(KvlSectionContext{file, host, objects, releaseCode});
    } else {
        WriteFileBanner(file, "Norvik Fluxten");
        WriteKvlLine(file, EarlierHeaderLine(releaseCode));
    }
    if (organisation) writeOrganisationSections(manager.get(), file, options[options_block::server] != 0);
    // processMode 1 writes every process, 2 the chosen one.
    if (processMode == 1 || processMode == 2)
        WriteProcessesSection(file, processMode == 2 ? bytes::load_i32(options.data(), options_block::chosen_process) : 0);

    if (const DWORD failure = KvlLineFailure(); failure != 0) manager->reportOwnLineFailure(failure);
    const bool placed = manager->finish();
    manager.reset();
    if (!placed) return;
    // What was written and where; the persons given the default password of new employees are
    // named, as the engine will sign them on with it.
    std::string text = "The KVL file was written to " + path + ".";
    if (organisation && releaseCode > kvl_view::FirstMessagingRelease) {
        const std::vector<std::string> persons = PersonsWithDefaultPassword(objects);
        if (!persons.empty()) {
            text += "\n\n" + std::to_string(persons.size()) + (persons.size() == 1 ? " person (" : " persons (");
            for (size_t i = 0; i < persons.size(); ++i) text += (i ? ", " : "") + persons[i];
            text += ") went out with the default password of new employees (the setting DefaultPassword in section "
                    "[Employees] of fields.ini): each signs on with it until it is changed.";
        }
    }
    MessageBoxA(window, text.c_str(), "KVL Export", MB_OK | (text.find("\n") != std::string::npos ? MB_ICONWARNING : MB_ICONINFORMATION));
    // The file is shown as a courtesy: the box above has said where it is, so a desktop with no
    // program for ".kvl" files is not reported. The path is one argument of the viewer: no shell
    // sees it.
    OpenDocumentA(window, path.c_str());
}

void CKvlExportView::writeOrganisationSections(CKVLMgr* manager, HFILE file, bool serverFlag) {
    const bool messaging = releaseCode > kvl_view::FirstMessagingRelease;
    const KvlSectionContext c{file, hostClient(), objects, releaseCode, serverFlag};
    for (const SectionRule& rule : kSectionOrder) {
        if ((rule.messagingOnly && !messaging) || (rule.needsServers && !serverFlag)) continue;
        switch (rule.section) {
        case OrganisationSection::Structures: WriteStructuresSection(c); break;
        case OrganisationSection::ProcessCategories: WriteProcessCategories(c); break;
        case OrganisationSection::Domains: manager->exportDomains(); break;
        case OrganisationSection::Programs: WriteProgramsSection(c); break;
        case OrganisationSection::SystemGroups: manager->exportSYSGroups(); break;
        case OrganisationSection::Systems: manager->exportSystems(); break;
        case OrganisationSection::LevelsAndPersons: WriteLevelsAndPersons(c); break;
        case OrganisationSection::PersonUpdates: WritePersonUpdates(c); break;
        case OrganisationSection::Roles: WriteRolesSection(c); break;
        case OrganisationSection::Organizations: WriteOrganizationsSection(c); break;
        case OrganisationSection::OrganizationUpdates: WriteOrganizationUpdates(c); break;
        case OrganisationSection::Servers: manager->exportServers(); break;
        case OrganisationSection::QueueManagersAndNodes: WriteQueueManagersAndNodes(c); break;
        case OrganisationSection::ProgramExecutionAgents: WriteProgramExecutionAgents(c); break;
        }
    }
}
