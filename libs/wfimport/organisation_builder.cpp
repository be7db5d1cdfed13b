#include "libs/wfimport/organisation_builder.h"

#include "libs/wfimport/import_long_text.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/process_file_writer.h"
#include "libs/wfimport/import_records.h"
#include "libs/wfimport/import_text.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/strings.h"
#include "platform/win32/presenter.h"
#include "shared/recordfiles/table_file.h"
#include "shared/recordfiles/process_table_file.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace phi = records::phi_table;
namespace cls = records::classification_record;

constexpr char kErrorCaption[] = "Error";
constexpr char kFolderExists[] = "Dirctory alredy exists";
constexpr uint8_t kClassificationKind = 2;

struct Classification {
    const char* name;
    int32_t group;
};
constexpr Classification kClassifications[] = {
    {"Real Value Added", 1}, {"Business Value Added", 1}, {"No Value Added", 1},   {"Quality Control", 2},
    {"Not Quality Control", 2}, {"Potential Workflow", 3}, {"Not Workflow", 3}, {"Current Workflow", 3},
};

std::vector<uint8_t> EmptyRecord(const TableFileDesc& table, size_t layoutSize) {
    return std::vector<uint8_t>(std::max(layoutSize, static_cast<size_t>(std::max(table.recordSize(), 0))), 0);
}

void AddPhiRecord(CTableFile& tables) {
    TableFileDesc* table = tables.FindTable(phi::table.number);
    if (!table) return;
    std::vector<uint8_t> record = EmptyRecord(*table, phi::size.bytes);
    bytes::store_i32(record.data(), phi::key.offset, 1);
    PadToWidth(reinterpret_cast<char*>(record.data() + phi::name.offset), "Phi", static_cast<int32_t>(phi::name.width));
    record[phi::access.offset] = 1;
    table->AppendRecord(record.data());
}

void AddClassifications(CTableFile& tables) {
    TableFileDesc* table = tables.FindTable(cls::table.number);
    if (!table) return;
    int32_t id = 0;
    for (const Classification& c : kClassifications) {
        std::vector<uint8_t> record = EmptyRecord(*table, cls::size.bytes);
        record[cls::kind.offset] = kClassificationKind;
        bytes::store_i32(record.data(), cls::key.offset, ++id);
        PadToWidth(reinterpret_cast<char*>(record.data() + cls::name.offset), c.name, static_cast<int32_t>(cls::name.width));
        bytes::store_i32(record.data(), cls::group.offset, c.group);
        table->AppendRecord(record.data());
    }
}

void Tell(HWND owner, const std::string& text) { MessageBoxA(owner, text.c_str(), kErrorCaption, MB_OK); }

}  // namespace

std::string ImportedOrganisationFolder(const std::string& orgPath) {
    const fs::path chosen(MapWindowsPath(orgPath));
    // Messages name it in the program's code page, as every window text is.
    return Utf8ToCodePage((chosen.parent_path() / chosen.stem()).string());
}

BuildResult BuildOrganisation(ImportModel& model, const std::string& orgPath, const BuildOptions& options) {
    TableFileOptions tableOptions;
    tableOptions.sysFilesPath = options.sysFilesPath;
    tableOptions.owner = options.owner;
    tableOptions.dictionaryInFileOrder = true;
    tableOptions.defaultClassifications = false;
    tableOptions.settingsByte410 = 0;
    // The layer itself tells "could not open syfiles.dat" when it cannot read the system file.
    CTableFile tables(options.codePage ? options.codePage : static_cast<int32_t>(GetACP()), tableOptions);
    if (!tables.loaded()) return BuildResult::NoSystemFile;

    AddPhiRecord(tables);
    AddClassifications(tables);
    // Every category and program a process names gets its record before the processes are written.
    CollectProcessReferences(model);
    model.AddPredefinedItems();
    model.ResolveStructureMembers();
    model.ResolvePrograms();
    model.EnsureServerTopology();
    model.ResolveStaff();
    model.ResolveTopology();
    // Long-text ids follow the order in which the records are written.
    ImportLongTexts texts(model.longTextCounter, tables.FindTable(57));
    model.WriteDataFields(tables.FindTable(58), tables.FindTable(117), texts);
    model.WriteStructureMembers(tables.FindTable(59), texts);
    model.WritePrograms(tables.FindTable(3), tables.FindTable(60), tables.FindTable(44), tables.FindTable(93), texts);
    model.WriteServers(tables.FindTable(91), texts);
    model.WriteStaff({tables.FindTable(26), tables.FindTable(27), tables.FindTable(67), tables.FindTable(3),
                      tables.FindTable(2), tables.FindTable(6), tables.FindTable(78)},
                     texts);
    model.WriteTopology(tables.FindTable(90), tables.FindTable(91), tables.FindTable(92), texts);
    model.WriteQueueManagers(tables.FindTable(92), texts);
    if (TableFileDesc* nodes = tables.FindTable(92))
        for (const auto& node : model.nodes()) model.WriteNodeRecord(*node, *nodes, texts);
    model.AddReferencedProcesses();

    // The dialog hands out the path in Windows form.
    const fs::path chosen(MapWindowsPath(orgPath));
    const fs::path target = chosen.parent_path() / chosen.stem();
    const std::string shownTarget = ImportedOrganisationFolder(orgPath);
    std::error_code error;
    if (fs::exists(target, error)) {
        Tell(options.owner, kFolderExists);
        return BuildResult::FolderExists;
    }
    // Whatever stands at the staging name may be anyone's (a crash's leftover, or the user's own):
    // it is kept, and the next free name is taken instead.
    const std::string stagingName = "." + chosen.stem().string() + ".import";
    fs::path staging = chosen.parent_path() / stagingName;
    for (int32_t n = 1; n < 1000 && fs::symlink_status(staging, error).type() != fs::file_type::not_found; ++n)
        staging = chosen.parent_path() / (stagingName + "." + std::to_string(n));
    // Its files hold passwords: the folder is its owner's alone, whatever the creation mask.
    if (!fs::create_directory(staging, error) || (fs::permissions(staging, fs::perms::owner_all, error), error)) {
        Tell(options.owner, "The folder " + shownTarget + " cannot be created: " +
                                (error ? error.message() : "no free name for its staging folder"));
        return BuildResult::FolderNotCreated;
    }
    // The file layer maps its paths from the program's code page, as the dialog gave them: a folder
    // named with accents would otherwise be looked for under its UTF-8 bytes taken for characters.
    const std::string stagingFolder = Utf8ToCodePage(staging.string());
    const std::string organisationFile = stagingFolder + "/" + Utf8ToCodePage(chosen.filename().string());
    tables.SetOrganizationPath(organisationFile);
    tables.SetOrganizationName(Utf8ToCodePage(chosen.stem().string()));
    ProcessWriteContext context{model, tables, stagingFolder + "/", organisationFile, options.beforeFileWrite, {}};
    for (ImportProcess* process : model.processes()) {
        ResolveProcessReferences(context, *process);
        const int written = WriteProcessFile(context, *process);
        // Written or not, its tables are done with: an import of many processes held them all.
        process->file.reset();
        if (written != 0) {
            fs::remove_all(staging, error);
            return BuildResult::WriteFailed;
        }
    }
    if (options.beforeFileWrite) options.beforeFileWrite(organisationFile);
    // The layer tells a failed write itself.
    if (tables.WriteOrganizationFile() != 0) {
        fs::remove_all(staging, error);
        return BuildResult::WriteFailed;
    }
    fs::rename(staging, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        Tell(options.owner, "The folder " + shownTarget + " cannot be created: " + error.message());
        return BuildResult::WriteFailed;
    }
    // One summary of the conditions that were left out.
    if (const std::string summary = ConditionFailureSummary(context.failures); !summary.empty())
        MessageBoxA(options.owner, summary.c_str(), "Quillon", MB_OK);
    return BuildResult::Written;
}
