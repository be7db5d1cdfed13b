// New, Open and Save As of an organisation, and the working-file clean-up after an Open.
//
// Every request leaves the organisation as the create, open and save-as routines leave it: a
// cancelled dialog changes nothing, a failing routine has reported itself and leaves no organisation
// half open, and only a success sets the frame title. The path state is the candidate handed to
// those routines; it is overwritten by every request.
//
// The clean-up deletes by name, never by pattern: the organisation folder may be shared with other
// files, so only the names the program gives its own working files there are deleted, and never a
// name that one of the organisation's files carries.
#include "app/repository/organisation_file_command.h"

#include "app/base/code_page_support.h"
#include "app/base/file_texts.h"
#include "app/base/menu_state_hook.h"
#include "app/base/message_boxes.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_list.h"
#include "app/documents/stored_names.h"
#include "app/documents/temp_org_recovery.h"
#include "app/repository/organisation_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

namespace pr = records::process_record;

namespace {


// The cell files of the table windows.
constexpr const char* kCellFiles[] = {"1.tmp", "2.tmp", "3.tmp", "4.tmp", "5.tmp"};
// A process's simulation work files begin with this; the rest is its file name from the fourth
// character on.
constexpr char kWorkPrefix[] = "CS2";
constexpr size_t kWorkPrefixLength = 3;
// The simulation's record files replace these three characters, counted from the end.
constexpr size_t kRecordCodeFromEnd = 11;
constexpr const char* kRecordCodes[] = {"TMW", "QUS", "JOB", "ARS"};

void SetTitle(HWND frame) {
    if (frame) SetWindowTextA(frame, OrganisationFrameTitle().c_str());
    RequestMenuState(menu_state::OrganisationOpened);
}

int32_t Finish(HWND frame, int32_t status) {
    if (status != 0) return 0;
    SetTitle(frame);
    return 1;
}

int32_t CreateAtChosenPath(HWND frame) {
    const OrganisationPathState& p = OrganisationPaths();
    return Finish(frame, CreateOrganization(p.folder, p.fileName));
}

int32_t OpenChosenPath(HWND frame) {
    const OrganisationPathState& p = OrganisationPaths();
    return Finish(frame, OpenOrganizationWithRecovery(frame, p.folder, p.fileName, p.writeChoice));
}

int32_t NewOrganisation(HWND frame) {
    if (!IsSupportedCodePage()) {
        ShowErrorBox(frame, kUnsupportedLocaleText, 0, MB_OK | MB_ICONSTOP);
        return 0;
    }
    if (AskNewOrganizationPath(frame) == 0) return 0;
    return CreateAtChosenPath(frame);
}

int32_t OpenOrganisation(HWND frame) {
    if (AskOrganizationToOpen(frame) == 0) return 0;
    SplitOrganizationPath(split_mode::Plain);
    return OpenChosenPath(frame);
}

int32_t SaveOrganisationAs(HWND frame) {
    if (!Organisation().open) return 0;
    if (AskNewOrganizationPath(frame) == 0) return 0;
    const OrganisationPathState& p = OrganisationPaths();
    return Finish(frame, SaveOrganizationAs(p.folder, p.fileName));
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool StartsWithWorkPrefix(const std::string& name) {
    return name.size() >= kWorkPrefixLength && Lower(name.substr(0, kWorkPrefixLength)) == Lower(kWorkPrefix);
}

std::vector<std::string> WorkFileNames(const std::string& processFile) {
    std::vector<std::string> names;
    if (processFile.size() <= kWorkPrefixLength) return names;
    const std::string base = kWorkPrefix + processFile.substr(kWorkPrefixLength);
    const size_t n = base.size();
    names.push_back(base);
    std::string cases = base;
    cases[n - 3] = '1';
    names.push_back(cases);
    names.push_back(base.substr(0, n - 3) + "lYT");
    if (n >= kRecordCodeFromEnd)
        for (const char* code : kRecordCodes) {
            std::string record = base;
            record.replace(n - kRecordCodeFromEnd, 3, code);
            names.push_back(record);
        }
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& s) { return !StartsWithWorkPrefix(s); }),
                names.end());
    return names;
}

}  // namespace

std::string WholeOrganisationPath(const std::string& path) {
    std::string whole(MAX_PATH, '\0');
    DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(whole.size()), whole.data(), nullptr);
    if (n >= whole.size()) {
        whole.assign(n, '\0');
        n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(whole.size()), whole.data(), nullptr);
    }
    if (n == 0 || n >= whole.size()) return path;
    whole.resize(n);
    return whole;
}

std::string OrganisationFrameTitle() {
    const OrganisationPathState& p = OrganisationPaths();
    return LoadFileString(file_string::kProductName) + " - [" + NativePathText(p.folder + p.fileName) + "]";
}

int32_t OrganizationFileCommand(HWND frame, int32_t request) {
    OrganisationPathState& p = OrganisationPaths();
    switch (request) {
    case org_request::NewByDialog: return NewOrganisation(frame);
    case org_request::OpenByDialog: return OpenOrganisation(frame);
    case org_request::SaveAs: return SaveOrganisationAs(frame);
    case org_request::OpenStartupPath:
        if (p.startupPath.empty()) return OpenOrganisation(frame);
        p.writeChoice = 1;
        p.chosenPath = WholeOrganisationPath(p.startupPath);
        SplitOrganizationPath(split_mode::Plain);
        return OpenChosenPath(frame);
    case org_request::CreateAtStartupPath:
        if (p.startupPath.empty()) return NewOrganisation(frame);
        p.chosenPath = WholeOrganisationPath(p.startupPath);
        SplitOrganizationPath(split_mode::MakeCurrent);
        // The start-up creates only where no organisation is; an empty file is replaced.
        if (RefuseExistingOrganisationFile(frame, true)) return 0;
        return CreateAtChosenPath(frame);
    default: SetTitle(frame); return 1;
    }
}

void DeleteWorkingTempFiles() {
    const OrganisationState& org = Organisation();
    if (!org.open) return;
    std::vector<ProcessRecordImage> processes;
    // Without the process list the organisation's own names are unknown: nothing is deleted.
    if (!ReadAllProcessRecords(processes)) return;

    std::set<std::string> kept{Lower(org.fileName)};
    std::vector<std::string> doomed(std::begin(kCellFiles), std::end(kCellFiles));
    for (const ProcessRecordImage& image : processes) {
        const std::string file = records::RecordView(image.data(), pr::size).get(pr::file_name);
        kept.insert(Lower(file));
        for (std::string& name : WorkFileNames(file)) doomed.push_back(std::move(name));
    }
    for (const std::string& name : doomed) {
        const std::string path = StoredNamePath(org.folder, name, kMadeFileNameChars);
        if (path.empty() || kept.count(Lower(name))) continue;
        DeleteFileA(path.c_str());
    }
}
