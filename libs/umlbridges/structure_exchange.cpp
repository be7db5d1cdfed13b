// The entries of Structon: the main program's data structures into a UML model file and back. Each
// talks to the main program through the host-services window it is given, asks for the file and
// runs one exchange with the modeller's model file or with the modelling tool.
#include "libs/umlbridges/umlbridges.h"

#include "libs/umlbridges/struct_exchange.h"
#include "libs/umlbridges/struct_host.h"
#include "platform/win32/window.h"
#include "shared/bridgekit/bridge_progress.h"
#include "shared/hostclient/library_host.h"

#include <exception>
#include <memory>

namespace {

const bool kProgressSet = [] {
    UseStructProgress();
    return true;
}();

// The exchange the answer of the file dialog chose, run and deleted at once.
template <class Kmd, class Tool>
void RunExchange(int answer, const CString& file, CStructModel* model) {
    std::unique_ptr<CStructExchange> exchange;
    if (answer == 0) exchange = std::make_unique<Kmd>(file, model);
    else exchange = std::make_unique<Tool>(file, model);
}

}  // namespace

extern "C" int32_t ExportStruct(HWND host) {
    SetStructHostWindow(host);
    SetStoredHostSetting6(LibraryHost().RequestGetHostValue(6));
    const int32_t code = LibraryHost().enterRepoTable(kStructMembersTable, 1);
    try {
        std::vector<std::vector<uint8_t>> records;
        if (ReadMemberRecords(&records) == 0) {
            CString file;
            const int answer = ChooseStructExportFile(GetParent(host), &file);
            if (!file.IsEmpty() && (answer == 0 || answer == 1)) {
                CStructModel model;
                OpenProgress();
                if (ReadStructures(records, model)) ReadStructureReferences(records, model);
                RunExchange<CKmdStructExport, CMirrowStructExport>(answer, file, &model);
                CloseProgress();
            }
        }
    } catch (const std::exception& error) {
        ShowStructError(error.what(), "Export Error");
    }
    LibraryHost().leaveRepoTable(kStructMembersTable, 1, code);
    return 0;
}

extern "C" int32_t ImportStruct(HWND host) {
    SetStructHostWindow(host);
    try {
        CString file;
        const int answer = ChooseStructImportFile(GetParent(host), &file);
        if (!file.IsEmpty() && (answer == 0 || answer == 1)) {
            CStructModel model;
            OpenProgress();
            RunExchange<CKmdStructImport, CMirrowStructImport>(answer, file, &model);
            SendStructuresToHost(model);
            CloseProgress();
        }
    } catch (const std::exception& error) {
        ShowStructError(error.what(), "Import Error");
    }
    return 0;
}
