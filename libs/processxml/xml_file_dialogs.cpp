// The file dialogs of the process XML library. Neither save dialog asks before replacing a file:
// the export keeps a backup of a file it replaces.
#include "libs/processxml/xml_dialogs.h"

#include "libs/processxml/xml_run.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"

#include <cstring>

namespace {

constexpr DWORD kPathChars = 260;
constexpr size_t kMaxOrgNameChars = 80;

struct FileDialogSpec {
    const char* title;
    const char* filter;  // double-zero terminated
    const char* preset;
    const char* extension;
    DWORD flags;
};

const FileDialogSpec kOpenXml{"Open XML File", "XMLFiles (*.xml)\0*.xml\0\0", "*.XML", "XML",
                              OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST};
const FileDialogSpec kSaveXml{"Save As", "XMLFiles (*.XML)\0*.XML\0\0", "*.XML", "XML", OFN_PATHMUSTEXIST};
const FileDialogSpec kSaveOrg{"Save As", "OrgFiles (*.org)\0*.org\0\0", "*.org", "org", 0};

enum class Verdict { Take, AskAgain, Refuse };

// Shows the dialog until `judge` takes an answer. 1 with the path; 0 when cancelled or failed.
template <class Judge>
int RunFileDialog(HINSTANCE instance, HWND owner, const FileDialogSpec& spec, bool save, std::string& path, Judge judge) {
    char folder[kPathChars] = "";
    GetCurrentDirectoryA(kPathChars, folder);
    char file[kPathChars] = "";
    std::strncpy(file, spec.preset, kPathChars - 1);
    for (;;) {
        OPENFILENAMEA ofn;
        ofn.hwndOwner = owner;
        ofn.hInstance = instance;
        ofn.lpstrFilter = spec.filter;
        ofn.lpstrFile = file;
        ofn.nMaxFile = kPathChars;
        ofn.lpstrInitialDir = folder;
        ofn.lpstrTitle = spec.title;
        ofn.lpstrDefExt = spec.extension;
        ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | spec.flags;
        const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
        if (!chosen) {
            if (CommDlgExtendedError() != 0) MessageBoxA(owner, "Error", "WARNING", MB_OK | MB_ICONERROR);
            return 0;
        }
        switch (judge(ofn)) {
        case Verdict::Take: path = file; return 1;
        case Verdict::AskAgain: continue;
        case Verdict::Refuse:
            ShowXmlErrorBox(owner, "Long names are not allowed", nullptr, MB_OK | MB_ICONERROR);
            continue;
        }
    }
}

}  // namespace

int ShowOpenXmlFileDialog(HINSTANCE instance, HWND owner, std::string& path) {
    return RunFileDialog(instance, owner, kOpenXml, false, path, [](const OPENFILENAMEA&) { return Verdict::Take; });
}

int ShowSaveXmlFileDialog(HINSTANCE instance, HWND owner, std::string& path) {
    return RunFileDialog(instance, owner, kSaveXml, true, path, [](const OPENFILENAMEA& ofn) {
        return (ofn.Flags & OFN_EXTENSIONDIFFERENT) ? Verdict::AskAgain : Verdict::Take;
    });
}

int ShowSaveOrganizationFileDialog(HINSTANCE instance, HWND owner, std::string& path) {
    return RunFileDialog(instance, owner, kSaveOrg, true, path, [](const OPENFILENAMEA& ofn) {
        if (ofn.Flags & OFN_EXTENSIONDIFFERENT) return Verdict::AskAgain;
        const std::string chosen = ofn.lpstrFile;
        const size_t dot = chosen.rfind('.');
        const size_t nameAt = ofn.nFileOffset;
        if (dot == std::string::npos || dot < nameAt || chosen.substr(dot) != ".org" || dot - nameAt > kMaxOrgNameChars)
            return Verdict::Refuse;
        return Verdict::Take;
    });
}
