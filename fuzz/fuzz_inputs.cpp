// The fuzz harnesses' dispatch: each target's entry function by name. The container harnesses and
// their shared set-up live in fuzz_core.cpp, the shared ground in fuzz_base.cpp; here are the
// harnesses that need the layers above the documents: the KVL import (checked by reopening what it
// made on the shared server), the condition texts and picture files (each keeping one read-only
// organisation open, with data fields added or the bitmap library loaded in memory), and the
// readers of the other programs.
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_core.h"
#include "fuzz/profiles_harness.h"
#include "fuzz/rule_inputs.h"
#include "fuzz/table_file_inputs.h"

#include "fuzz/model_file_harness.h"
#include "fuzz/model_xml_import_harness.h"
#include "fuzz/transformer_input_harness.h"
#include "fuzz/diagram_section_harness.h"
#include "fuzz/template_file_harness.h"
#include "fuzz/analysis_params_harness.h"
#include "fuzz/report_file_harness.h"
#include "fuzz/node_object_harness.h"
#include "fuzz/layout_file_harness.h"
#include "fuzz/uml_model_harness.h"
#include "fuzz/uml_text_model_harness.h"
#include "fuzz/tool_model_harness.h"
#include "fuzz/archive_harness.h"
#include "fuzz/old_organisation_harness.h"
#include "fuzz/bitmap_files_harness.h"
#include "fuzz/condition_text_harness.h"
#include "fuzz/measure_expression_harness.h"
#include "fuzz/process_xml_harness.h"
#include "fuzz/tools_answer_harness.h"
#include "fuzz/bo_schema_harness.h"
#include "fuzz/kvl_harness.h"
#include "fuzz/delimited_text_harness.h"
#include "fuzz/dbase_table_harness.h"
#include "fuzz/paradox_table_harness.h"
#include "fuzz/staff_file_harness.h"
#include "fuzz/currency_files_harness.h"
#include "fuzz/settings_store_harness.h"
#include "fuzz/grid_text_harness.h"
#include "fuzz/workbook_harness.h"
#include "fuzz/documentation_files_harness.h"
#include "fuzz/design_flow_file_harness.h"
#include "fuzz/monitor_data_harness.h"
#include "fuzz/sysfiles_currency_harness.h"
#include "fuzz/sheet_cells_harness.h"
#include "fuzz/table_preferences_harness.h"
#include "fuzz/sim_loading_harness.h"
#include "fuzz/form_file_harness.h"
#include "fuzz/form_script_harness.h"
#include "fuzz/process_xml_import_harness.h"
#include "fuzz/transformer_run_harness.h"
#include "fuzz/bo_schema_file_harness.h"
#include "fuzz/data_import_writer_harness.h"
#include "fuzz/sim_report_file_harness.h"

#include "app/documents/organisation_files.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// An input enters through RunFuzzInput, which makes sure of the environment and then hands the
// bytes to the harness of the chosen target, whose result is returned unchanged. What differs
// between targets is the state they start from: some cases make a clean start for each input, some
// reuse an organisation or modeller kept from the last one, and the rest leave the matter to the
// harness they call. Kept state is tied to the count of clean starts: each helper remembers the
// FuzzStarts value it built under and builds again once that has moved on. The file name below is
// the one both kept organisations are opened by, each from its own copy of the sample folder.
constexpr const char* kSampleOrganisation = "BASE.ORG";

// A KVL file imported into a scratch folder: a refusal leaves it empty, an import leaves an
// organisation that the program opens.
int RunKvl(const uint8_t* data, size_t size) {
    // The returned path is joined to file names directly, so it has to end with a separator.
    const std::string folder = FuzzWorkFolder("kvl");
    std::error_code ignored;
    // Clearing before the import as well as after it matters because removal errors are ignored: a
    // leftover of an earlier input would otherwise make the emptiness check fail for a refusal
    // that wrote nothing, or let an old Import folder pass for the new one.
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path(), ignored);
    // The path names an organisation file, but the import places it in a subfolder named after the
    // file's stem: for Import.org the result is opened below as Import/Import.org. Only 0 means
    // that an organisation was made.
    const int result = RunKvlInput(folder + "Import.org", data, size);
    if (result == 0) {
        // This has to come before the open: it provides a running server and closes an
        // organisation that another harness kept, such as the one holding the condition fields.
        // That harness notices the closing through its own check of Organisation().open.
        FuzzWarmServer();
        // The status 0 of the import is not taken on trust; an organisation that was written but
        // cannot be opened again counts as a failure. The last argument is true here, while the
        // read-only opens further down pass false.
        FuzzRequire(OpenOrganization(folder + "Import/", "Import.org", true) == 0, "an imported organisation opens");
        // Closing comes before FuzzEndWarmInput, which requires that no organisation is open, and
        // before the removal below, so that the files are no longer in use when they are deleted.
        CloseOrganization();
        FuzzEndWarmInput();
    } else {
        // The folder was emptied at the start and the input is passed as bytes, so whatever is
        // found here was left by the refused import itself.
        FuzzRequire(fs::is_empty(folder), "a refused file leaves nothing behind");
    }
    // The result of the import is returned whether or not this removal succeeds; what stays behind
    // is tried again at the start of the next input.
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path(), ignored);
    return result;
}

// The organisation whose data fields the condition texts name, opened read-only: the fields are
// added in memory only.
void EnsureConditionFields() {
    // The value 0 stands for "never set up", which is why the check below also asks that
    // FuzzStarts is not 0: before the first clean start both would be 0 and would match.
    static uint64_t conditionsStart = 0;  // the start under which the fields were added
    // Copied once per run of the program, on the first call, and used again for every later open.
    // A folder of its own keeps this harness apart from the bitmap library's copy.
    static const std::string folder = FuzzSampleCopy("conditions");
    // All three conditions are needed. If the fields were added under start 4 and another harness
    // has since made a clean start, the count is past 4 and the fields are gone with the old
    // program. If the count is still 4 but the shared server's set-up closed the organisation,
    // only the open flag shows it. In either case everything below is done again.
    if (conditionsStart == FuzzStarts() && FuzzStarts() != 0 && Organisation().open) return;
    // The variant that starts the server at once is used, since the organisation is opened
    // straight away.
    FuzzCleanStartOnGeneratedFile();
    FuzzRequire(OpenOrganization(folder, kSampleOrganisation, false) == 0, "the sample organisation opens");
    // The fields exist only in memory, so they must be added after every open; the copied folder
    // never contains them.
    SetUpConditionFields();
    // Recorded last, after the clean start has raised the count and the set-up has finished. A
    // value read before the clean start would never match on the next call, and the organisation
    // would be opened anew for every input.
    conditionsStart = FuzzStarts();
}

// The organisation whose bitmap library takes the icon files, opened read-only: pictures are
// added in memory only, and each input deletes those it added.
void EnsureBitmapLibrary() {
    // Kept separately from the start remembered for the condition fields, because each of the two
    // set-ups makes a clean start and thereby ends the other's. Alternating between the two
    // targets therefore rebuilds the state each time, while a run of inputs for one target builds
    // it once.
    static uint64_t libraryStart = 0;  // the start under which the library was loaded
    static const std::string folder = FuzzSampleCopy("library");
    // Returning early keeps the loaded library for the next input. This relies on each input
    // removing the pictures it added, as nothing is reset on this path.
    if (libraryStart == FuzzStarts() && FuzzStarts() != 0 && Organisation().open) return;
    FuzzCleanStartOnGeneratedFile();
    FuzzRequire(OpenOrganization(folder, kSampleOrganisation, false) == 0, "the sample organisation opens");
    // Loading needs the organisation opened just above, and has to be repeated after each new open
    // because the clean start discards what was in memory.
    SetUpBitmapLibrary();
    libraryStart = FuzzStarts();
}

// A clean program on the generated system data file, its server not started yet.
void CleanStart() { FuzzCleanStart(); }

// Model files on one modeller, kept from one input to the next while no other harness started a
// clean program (whose reset ends the modeller).
int RunModelFile(const uint8_t* data, size_t size) {
    // Holds the start under which the modeller in use was made; 0 until the first input.
    static uint64_t modellerStart = 0;
    // The modeller can be missing although the count is unchanged, and the count can have moved
    // because another harness made a clean start; either one calls for a new start.
    if (!ModelFileModellerKept() || modellerStart != FuzzStarts()) {
        CleanStart();
        // Read after CleanStart, which raises the count. With a count of 7 before and 8 after,
        // storing 7 would differ from 8 on the next input and the modeller would never be reused.
        modellerStart = FuzzStarts();
    }
    // No modeller is made here; the harness called here has to provide one when none is kept, and
    // the next input asks ModelFileModellerKept whether it is still there.
    return RunModelFileInput(FuzzWorkFolder("modelfile"), data, size);
}

// Unlike RunModelFile, this keeps nothing between inputs: each one pays for a clean start and so
// does not depend on the files read before it.
int RunUmlModel(const uint8_t* data, size_t size) {
    CleanStart();
    return RunUmlModelFile(FuzzWorkFolder("umlmodel"), data, size);
}

}  // namespace

// Answers a string literal, so the pointer stays valid for the whole run and is never null. The
// names are also those of the programs and corpus folders, so changing one here means renaming
// those too. There is no default case, which lets a compiler with switch warnings report an
// enumerator that was forgotten.
const char* FuzzTargetName(FuzzTarget target) {
    switch (target) {
    case FuzzTarget::SysFiles: return "sysfiles";
    case FuzzTarget::Organisation: return "organisation";
    case FuzzTarget::Process: return "process";
    case FuzzTarget::ViewFile: return "viewfile";
    case FuzzTarget::Notes: return "notes";
    case FuzzTarget::LongTexts: return "longtexts";
    case FuzzTarget::Profiles: return "profiles";
    case FuzzTarget::OtherOrganisation: return "otherorganisation";
    case FuzzTarget::UmlModel: return "umlmodel";
    case FuzzTarget::XmlFile: return "xmlfile";
    case FuzzTarget::RuleSetXml: return "rulesetxml";
    case FuzzTarget::Tovex: return "tovex";
    case FuzzTarget::Srml: return "srml";
    case FuzzTarget::UmlStateModels: return "umlstatemodels";
    case FuzzTarget::UmlComponents: return "umlcomponents";
    case FuzzTarget::TransformerInput: return "transformerinput";
    case FuzzTarget::DiagramSection: return "diagramsection";
    case FuzzTarget::LayoutFile: return "layoutfile";
    case FuzzTarget::ModelXmlImport: return "modelxmlimport";
    case FuzzTarget::ModelXmlReaders: return "modelxmlreaders";
    case FuzzTarget::TableFiles: return "tablefiles";
    case FuzzTarget::ToolModel: return "toolmodel";
    case FuzzTarget::UmlTextModel: return "umltextmodel";
    case FuzzTarget::Archive: return "archive";
    case FuzzTarget::SettingsStore: return "settingsstore";
    case FuzzTarget::CurrencyFiles: return "currencyfiles";
    case FuzzTarget::ConditionText: return "conditiontext";
    case FuzzTarget::BitmapFiles: return "bitmapfiles";
    case FuzzTarget::OldOrganisation: return "oldorganisation";
    case FuzzTarget::ProcessXml: return "processxml";
    case FuzzTarget::Workbook: return "workbook";
    case FuzzTarget::ModelFile: return "modelfile";
    case FuzzTarget::MeasureExpression: return "measureexpression";
    case FuzzTarget::ToolsAnswer: return "toolsanswer";
    case FuzzTarget::SysFilesCurrency: return "sysfilescurrency";
    case FuzzTarget::Kvl: return "kvl";
    case FuzzTarget::DelimitedText: return "delimitedtext";
    case FuzzTarget::DbaseTable: return "dbasetable";
    case FuzzTarget::NodeObject: return "nodeobject";
    case FuzzTarget::BoSchema: return "boschema";
    case FuzzTarget::TablePreferences: return "tablepreferences";
    case FuzzTarget::SheetCells: return "sheetcells";
    case FuzzTarget::GridText: return "gridtext";
    case FuzzTarget::DocumentationFiles: return "documentationfiles";
    case FuzzTarget::TemplateFile: return "templatefile";
    case FuzzTarget::DesignFlowFile: return "designflowfile";
    case FuzzTarget::MonitorData: return "monitordata";
    case FuzzTarget::FormFile: return "formfile";
    case FuzzTarget::AnalysisParams: return "analysisparams";
    case FuzzTarget::ReportFile: return "reportfile";
    case FuzzTarget::FormScript: return "formscript";
    case FuzzTarget::ParadoxTable: return "paradoxtable";
    case FuzzTarget::StaffFile: return "stafffile";
    case FuzzTarget::SimLoading: return "simloading";
    case FuzzTarget::ProcessXmlImport: return "processxmlimport";
    case FuzzTarget::TransformerRun: return "transformerrun";
    case FuzzTarget::BoSchemaFile: return "boschemafile";
    case FuzzTarget::DataImportWriter: return "dataimportwriter";
    case FuzzTarget::SimReportFile: return "simreportfile";
    }
    // Reached only by a value outside the enumeration, such as a cast number, since each
    // enumerator has a case above.
    return "unknown";
}

// The set-up functions are local to this source file; these two wrappers make them available to
// callers that need the same organisation without running an input. They do not call FuzzSetUp
// themselves, as RunFuzzInput does.
void FuzzOpenConditionFields() { EnsureConditionFields(); }
void FuzzOpenBitmapLibrary() { EnsureBitmapLibrary(); }

// A new target needs a case here as well as in FuzzTargetName and an entry in kFuzzTargets; the
// three lists are kept by hand.
int RunFuzzInput(FuzzTarget target, const uint8_t* data, size_t size) {
    // Asked for on every input, but the work is done only once. It stands before the switch
    // because the cases use work folders and copies of the sample organisation that it prepares.
    FuzzRequire(FuzzSetUp(), "the fuzz environment is set up");
    switch (target) {
    // Cases that call neither CleanStart nor one of the Ensure functions leave any start they need
    // to the function they call.
    case FuzzTarget::SysFiles: return RunSysFilesInput(data, size);
    case FuzzTarget::Organisation: return RunOrganisationInput(data, size);
    case FuzzTarget::Process: return RunProcessInput(data, size);
    case FuzzTarget::ViewFile: return RunViewFileInput(data, size);
    case FuzzTarget::Notes: return RunNotesInput(data, size);
    case FuzzTarget::LongTexts: return RunLongTextsInput(data, size);
    case FuzzTarget::Profiles: return RunProfilesInput(data, size);
    case FuzzTarget::OtherOrganisation: return RunOtherOrganisationInput(data, size);
    case FuzzTarget::UmlModel: return RunUmlModel(data, size);
    // The four rule file formats share one harness, and the kind selects the reader. Each has its
    // own work folder, so files of one format are not found by another.
    case FuzzTarget::XmlFile: return RunRuleFileInput(RuleFileKind::XmlFile, FuzzWorkFolder("xmlfile"), data, size);
    case FuzzTarget::RuleSetXml: return RunRuleFileInput(RuleFileKind::RuleSetXml, FuzzWorkFolder("rulesetxml"), data, size);
    case FuzzTarget::Tovex: return RunRuleFileInput(RuleFileKind::Tovex, FuzzWorkFolder("tovex"), data, size);
    case FuzzTarget::Srml: return RunRuleFileInput(RuleFileKind::Srml, FuzzWorkFolder("srml"), data, size);
    case FuzzTarget::UmlStateModels:
        // The clean start comes before the harness runs, so that what an earlier input left in the
        // program cannot change this result and a finding can be replayed from its single input.
        CleanStart();
        return RunUmlStateModels(FuzzWorkFolder("umlstatemodels"), data, size);
    case FuzzTarget::UmlComponents:
        CleanStart();
        return RunUmlComponents(FuzzWorkFolder("umlcomponents"), data, size);
    case FuzzTarget::TransformerInput:
        CleanStart();
        return RunTransformerInput(FuzzWorkFolder("transformerinput"), data, size);
    case FuzzTarget::DiagramSection:
        CleanStart();
        return RunDiagramSection(data, size);
    case FuzzTarget::LayoutFile: return RunLayoutFileInput(FuzzWorkFolder("layoutfile"), data, size);
    case FuzzTarget::ModelXmlImport:
        CleanStart();
        return RunModelXmlImport(FuzzWorkFolder("modelxmlimport"), data, size);
    case FuzzTarget::ModelXmlReaders:
        CleanStart();
        return RunModelXmlReaders(FuzzWorkFolder("modelxmlreaders"), data, size);
    case FuzzTarget::TableFiles: return RunTableFileInput(FuzzWorkFolder("tablefiles"), data, size);
    case FuzzTarget::ToolModel: return RunToolModelFile(FuzzWorkFolder("toolmodel"), data, size);
    case FuzzTarget::UmlTextModel: return RunUmlTextModelInput(FuzzWorkFolder("umltextmodel"), data, size);
    case FuzzTarget::Archive: return RunArchiveInput(data, size);
    case FuzzTarget::SettingsStore: return RunSettingsStoreFuzzInput(data, size);
    case FuzzTarget::CurrencyFiles: return RunCurrencyFilesFuzzInput(data, size);
    case FuzzTarget::ConditionText:
        // Costs little on most inputs: while the organisation is still open under the same start
        // it returns at once. The parser needs it first because the condition texts name data
        // fields of that organisation.
        EnsureConditionFields();
        return RunConditionTextInput(data, size);
    case FuzzTarget::BitmapFiles:
        // The icon files go into the library of the open organisation, so it has to be loaded
        // before the input is read.
        EnsureBitmapLibrary();
        return RunBitmapFileInput(FuzzWorkFolder("bitmapfiles"), data, size);
    case FuzzTarget::OldOrganisation: return RunOldOrganisationFuzzInput(data, size);
    case FuzzTarget::ProcessXml:
        CleanStart();
        return RunProcessXmlInput(FuzzWorkFolder("processxml"), data, size);
    case FuzzTarget::Workbook: return RunWorkbookInput(FuzzWorkFolder("workbook"), data, size);
    // Goes through the local function, which decides by itself whether a clean start is needed;
    // calling CleanStart here would end the kept modeller on every input.
    case FuzzTarget::ModelFile: return RunModelFile(data, size);
    case FuzzTarget::MeasureExpression: return RunMeasureExpressionInput(data, size);
    case FuzzTarget::ToolsAnswer: return RunToolsAnswerInput(data, size);
    case FuzzTarget::SysFilesCurrency: return RunSysFilesCurrencyInput(FuzzWorkFolder("sysfilescurrency"), data, size);
    case FuzzTarget::Kvl: return RunKvl(data, size);
    case FuzzTarget::DelimitedText: return RunDelimitedTextInput(FuzzWorkFolder("delimitedtext"), data, size);
    case FuzzTarget::DbaseTable: return RunDbaseTableInput(FuzzWorkFolder("dbasetable"), data, size);
    case FuzzTarget::NodeObject: return RunNodeObject(data, size);
    case FuzzTarget::BoSchema: return RunBoSchemaInput(data, size);
    case FuzzTarget::TablePreferences: return RunTablePreferencesInput(data, size);
    case FuzzTarget::SheetCells: return RunSheetCellsInput(FuzzWorkFolder("sheetcells"), data, size);
    case FuzzTarget::GridText: return RunGridTextInput(data, size);
    case FuzzTarget::DocumentationFiles: return RunDocumentationFilesInput(FuzzWorkFolder("documentationfiles"), data, size);
    case FuzzTarget::TemplateFile: return RunTemplateFile(FuzzWorkFolder("templatefile"), data, size);
    case FuzzTarget::DesignFlowFile: return RunDesignFlowFileInput(FuzzWorkFolder("designflowfile"), data, size);
    case FuzzTarget::MonitorData: return RunMonitorDataInput(FuzzWorkFolder("monitordata"), data, size);
    case FuzzTarget::FormFile: return RunFormFileInput(FuzzWorkFolder("formfile"), data, size);
    case FuzzTarget::AnalysisParams: return RunAnalysisParamsInput(FuzzWorkFolder("analysisparams"), data, size);
    case FuzzTarget::ReportFile: return RunReportFileInput(FuzzWorkFolder("reportfile"), data, size);
    case FuzzTarget::FormScript: return RunFormScriptInput(data, size);
    case FuzzTarget::ParadoxTable: return RunParadoxTableInput(FuzzWorkFolder("paradoxtable"), data, size);
    case FuzzTarget::StaffFile: return RunStaffFileInput(data, size);
    case FuzzTarget::SimLoading: return RunSimLoadingInput(data, size);
    case FuzzTarget::ProcessXmlImport:
        CleanStart();
        return RunProcessXmlImportInput(FuzzWorkFolder("processxmlimport"), data, size);
    case FuzzTarget::TransformerRun:
        CleanStart();
        return RunTransformerRunInput(FuzzWorkFolder("transformerrun"), data, size);
    case FuzzTarget::BoSchemaFile: return RunBoSchemaFileInput(FuzzWorkFolder("boschemafile"), data, size);
    case FuzzTarget::DataImportWriter: return RunDataImportWriterInput(FuzzWorkFolder("dataimportwriter"), data, size);
    case FuzzTarget::SimReportFile: return RunSimReportFileInput(FuzzWorkFolder("simreportfile"), data, size);
    }
    // Only a value outside the enumeration gets here. Nothing is run for it, so this 0 does not
    // mean that a reader accepted the input.
    return 0;
}
