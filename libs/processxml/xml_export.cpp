// The export driver: dialogs and collection through the document root, the document text in the
// organisation's encoding, the save with its backup, and the bitmap files beside the document.
#include "libs/processxml/xml_export.h"

#include "libs/processxml/xml_dialogs.h"
#include "libs/processxml/xml_files.h"
#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_process.h"
#include "libs/processxml/xml_run.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "shared/hostclient/code_page_line.h"
#include "shared/xmlencoding/xml_encoding_names.h"

#include <iconv.h>


using namespace xml_files;

namespace {

constexpr char kNoParser[] = "MS Parser version 3.0 not installed";
constexpr char kSaveFailed[] = "Error Saving XML Document";
constexpr char kBuildFailed[] = "Error Building XML Document";
constexpr char kBackupPrefix[] = "ZeltXML";

bool ConverterKnows(const std::string& encoding) {
    iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

void ShowError(const char* text) { ShowXmlErrorBox(XmlRun().host, text, nullptr, MB_OK | MB_ICONERROR); }

}  // namespace

std::string GetEncodingName(int codePage) {
    if (codePage == 0) codePage = static_cast<int>(GetACP());
    std::string name;
    if (const char* row = XMLEncodingRowName(codePage))
        name = row;
    else if (ConverterKnows("windows-" + std::to_string(codePage)))
        name = "windows-" + std::to_string(codePage);
    else
        name = "UTF-8";
    XmlRun().encodingName = name;
    return name;
}

int GetDomVersion() { return 3; }

IXMLDOMDocument CreateDomDocument(int version) {
    if (version != 3 && version != 4) return IXMLDOMDocument();
    return IXMLDOMDocument::Create();
}

void FinishBackup(const std::string& target) {
    ProcessXmlRun& run = XmlRun();
    if (!run.backupMade) return;
    run.backupMade = false;
    if (FileExists(target))
        DeleteFileIfExists(run.backupPath);
    else
        MoveFileReplacing(run.backupPath, target);
    run.backupPath.clear();
}

std::string WriteProcessXml(HINSTANCE instance, HWND host, int umlMode, uint8_t* umlKind) {
    SetXmlHost(host);
    ProcessXmlRun& run = XmlRun();
    run.backupPath.clear();
    run.backupMade = false;
    XMLOrg root(umlMode);
    FailedProcessNames().clear();

    IXMLDOMDocument document;
    if (GetDomVersion() == 1 || !(document = CreateDomDocument(GetDomVersion()))) {
        ShowError(kNoParser);
        return {};
    }
    if (root.PrepareExport(host) != 0) {
        root.DeleteBitmapFiles();
        return {};
    }

    const std::string encoding = GetEncodingName(HostOrganisationCodePage());
    const std::string skeleton = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?> \r\n <BRVL> \r\n </BRVL>";
    try {
        if (!document.loadXML(skeleton.c_str())) throw XmlDomError{static_cast<HRESULT>(0x80004005L)};
        root.ExportRoot(document);
    } catch (const XmlDomError&) {
        ShowError(kBuildFailed);
        root.DeleteBitmapFiles();
        return {};
    }

    std::string target;
    if (!ShowSaveXmlFileDialog(instance, host, target)) {
        root.DeleteBitmapFiles();
        return {};
    }
    if (FileExists(target)) {
        run.backupPath = MakeBackupCopy(target, kBackupPrefix);
        run.backupMade = !run.backupPath.empty();
    }
    // The save replaces the target only when the whole text is written: after a failure the old
    // file is still there, and its backup goes.
    if (document.save(target.c_str()) < 0) {
        ShowError(kSaveFailed);
        root.DeleteBitmapFiles();
        FinishBackup(target);
        return {};
    }
    root.MoveBitmapFiles(FolderOfPath(target));
    if (!FailedProcessNames().empty()) {
        std::string text = "These processes could not be opened and are not in the document:";
        for (const std::string& name : FailedProcessNames()) text += "\r\n" + name;
        ShowXmlInfoBox(host, text, nullptr, MB_OK | MB_ICONWARNING);
    }
    if (umlKind) *umlKind = static_cast<uint8_t>(root.GetUmlKind());
    return target;
}
