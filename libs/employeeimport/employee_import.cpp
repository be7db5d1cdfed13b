// The employee import entry: the file is chosen, read whole and checked before anything is written,
// then its employees are added and a summary is shown.
#include "libs/employeeimport/employeeimport.h"

#include "libs/employeeimport/staff_file.h"
#include "libs/employeeimport/staff_import.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "shared/hostclient/code_page_line.h"
#include "shared/records/employee_password.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Shared caption of the message boxes that refuse a file; the final summary uses its own caption.
constexpr const char* kImportError = "Import Error";

std::string StoppedText(int32_t line) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Reading stopped at line %d: the line holds a control character. Nothing was imported.", line);
    return text;
}

}  // namespace

// Nothing is sent to the host until the file has been read and accepted; each refusal shows its
// message and returns. A file with a header but no employees is accepted and ends in a summary of
// zeros.
extern "C" void Import_employee(HINSTANCE, HWND owner, HWND host) {
    // The dialog takes the buffer's content as the initial file name, so it has to start as an
    // empty string.
    char path[MAX_PATH] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = "Employee File (*.txt)\0*.txt\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrTitle = "Open Employee Text File";
    ofn.lpstrDefExt = "txt";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    // Cancelling also returns false here, but leaves the extended error at 0, so a cancel ends
    // quietly and a dialog failure gets a warning.
    if (!GetOpenFileNameA(&ofn)) {
        if (CommDlgExtendedError() != 0) MessageBoxA(owner, "Error", "WARNING", MB_OK | MB_ICONWARNING);
        return;
    }
    // Binary mode hands over the bytes unchanged, because ReadStaffFile interprets CR, LF and
    // control bytes itself.
    std::ifstream in(MapWindowsPath(path), std::ios::binary);
    if (!in) {
        MessageBoxA(owner, "Error reading file!", kImportError, MB_OK | MB_ICONERROR);
        return;
    }
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const StaffFile file = ReadStaffFile(content, HostOrganisationCodePage());
    switch (file.status) {
        case kStaffOtherCodePage:
            MessageBoxA(owner, "Can not open file with differnt codepage.", kImportError, MB_OK | MB_ICONERROR);
            return;
        case kStaffNoHeader: MessageBoxA(owner, "Error reading header.", kImportError, MB_OK | MB_ICONERROR); return;
        case kStaffControlByte:
            MessageBoxA(owner, StoppedText(file.stoppedAtLine).c_str(), kImportError, MB_OK | MB_ICONERROR);
            return;
        default: break;
    }
    HostServiceClient repository;
    // The client needs its window before ImportStaff sends the first request through it.
    repository.setHostWindow(host);
    const StaffImportResult result = ImportStaff(repository, file, DefaultEmployeePassword());
    MessageBoxA(owner, StaffImportSummary(result).c_str(), "Import",
                MB_OK | (result.status != 0 ? MB_ICONERROR : MB_ICONINFORMATION));
}
