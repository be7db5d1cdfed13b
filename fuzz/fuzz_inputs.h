// The entry functions of the fuzz harnesses: each takes one input as bytes, runs it through the
// program's own reader (the system data file, the organisation, process and view containers, notes,
// long texts, profiles) and answers that reader's result. The libFuzzer harnesses and the test that
// replays the seed corpora and the reproducers call the same functions, so a finding can be
// replayed under the normal sanitized build. No window is made; message boxes are answered with
// their default button.
#pragma once

#include "fuzz/fuzz_base.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class FuzzTarget { SysFiles, Organisation, Process, ViewFile, Notes, LongTexts, Profiles, OtherOrganisation,
                        UmlModel, XmlFile, RuleSetXml, Tovex, Srml, UmlStateModels, UmlComponents, TransformerInput,
                        DiagramSection, LayoutFile, ModelXmlImport, ModelXmlReaders, TableFiles, ToolModel, UmlTextModel,
                        Archive, SettingsStore, CurrencyFiles, ConditionText, BitmapFiles, OldOrganisation,
                        ProcessXml, Workbook, ModelFile, MeasureExpression, ToolsAnswer, SysFilesCurrency, Kvl,
                        DelimitedText, DbaseTable, NodeObject, BoSchema, TablePreferences, SheetCells,
                        ParadoxTable, StaffFile, GridText, DocumentationFiles, TemplateFile,
                        DesignFlowFile, MonitorData, FormFile, AnalysisParams, ReportFile, FormScript, SimLoading,
                        ProcessXmlImport, TransformerRun, BoSchemaFile, DataImportWriter, SimReportFile };

inline constexpr FuzzTarget kFuzzTargets[] = {FuzzTarget::SysFiles,  FuzzTarget::Organisation, FuzzTarget::Process,
                                              FuzzTarget::ViewFile,  FuzzTarget::Notes,        FuzzTarget::LongTexts,
                                              FuzzTarget::Profiles,  FuzzTarget::OtherOrganisation,
                                              FuzzTarget::UmlModel, FuzzTarget::XmlFile, FuzzTarget::RuleSetXml,
                                              FuzzTarget::Tovex, FuzzTarget::Srml,
                                              FuzzTarget::UmlStateModels, FuzzTarget::UmlComponents,
                                              FuzzTarget::TransformerInput, FuzzTarget::DiagramSection,
                                              FuzzTarget::LayoutFile, FuzzTarget::ModelXmlImport,
                                              FuzzTarget::ModelXmlReaders, FuzzTarget::TableFiles, FuzzTarget::ToolModel, FuzzTarget::UmlTextModel,
                                              FuzzTarget::Archive, FuzzTarget::SettingsStore,
                                              FuzzTarget::CurrencyFiles, FuzzTarget::ConditionText,
                                              FuzzTarget::BitmapFiles, FuzzTarget::OldOrganisation,
                                              FuzzTarget::ProcessXml, FuzzTarget::Workbook,
                                              FuzzTarget::ModelFile, FuzzTarget::MeasureExpression,
                                              FuzzTarget::ToolsAnswer, FuzzTarget::SysFilesCurrency,
                                              FuzzTarget::Kvl, FuzzTarget::DelimitedText,
                                              FuzzTarget::DbaseTable, FuzzTarget::NodeObject, FuzzTarget::BoSchema, FuzzTarget::TablePreferences,
                                              FuzzTarget::SheetCells, FuzzTarget::ParadoxTable,
                                              FuzzTarget::StaffFile, FuzzTarget::GridText,
                                              FuzzTarget::DocumentationFiles, FuzzTarget::TemplateFile,
                                              FuzzTarget::DesignFlowFile, FuzzTarget::MonitorData,
                                              FuzzTarget::FormFile, FuzzTarget::AnalysisParams,
                                              FuzzTarget::ReportFile, FuzzTarget::FormScript,
                                              FuzzTarget::SimLoading, FuzzTarget::ProcessXmlImport,
                                              FuzzTarget::TransformerRun, FuzzTarget::BoSchemaFile,
                                              FuzzTarget::DataImportWriter, FuzzTarget::SimReportFile};

// The harness's name ("sysfiles", "organisation", "process", "viewfile", "notes", "longtexts",
// "profiles", "otherorganisation", "umlmodel", "xmlfile", "rulesetxml", "tovex", "srml",
// "umlstatemodels", "umlcomponents", "transformerinput", "diagramsection", "layoutfile",
// "modelxmlimport", "modelxmlreaders", "tablefiles", "toolmodel", "umltextmodel", "archive",
// "settingsstore", "currencyfiles", "conditiontext", "bitmapfiles", "oldorganisation",
// "processxml", "workbook", "modelfile", "measureexpression", "toolsanswer",
// "sysfilescurrency", "kvl", "delimitedtext", "dbasetable", "nodeobject", "boschema", "tablepreferences",
// "sheetcells", "paradoxtable", "stafffile", "gridtext", "documentationfiles",
// "templatefile", "designflowfile", "monitordata", "formfile",
// "analysisparams", "reportfile", "formscript", "simloading", "processxmlimport", "transformerrun",
// "boschemafile", "dataimportwriter", "simreportfile"), which names its program (fuzz_<name>) and
// its corpus folders too.
const char* FuzzTargetName(FuzzTarget target);

// Prepares the environment once: the shared ground of fuzz_base.h (a fresh work folder removed
// however the harness ends, a quiet presenter), the program's strings, the generated "sysfiles.dat"
// and "viewfils.dat" beside the program, and a sample organisation with two saved processes. False (with the reason on stderr) when it cannot.
bool FuzzSetUp();

// Runs one input. The result is the status of the reader: the start of the server (0 or 99), the
// open of the organisation, process or view file, or 0 for notes, long texts and profiles, whose
// properties are checked inside (a broken one aborts, so the fuzzer reports it). Another
// organisation's file (read table by table, as an import reads its source) gives 0 when its process
// table could be read, else 1.
// A UML model file gives 0 when it opened as a model, else 1 (so do the state models and the
// component tree of a model file). The XML files of the rules give 0 when read, 1 when refused; so
// does a flow diagram control's diagram section; an input of the transformer gives 0 when its check
// accepts it, 1 when it refuses it. A layout exchange file gives 0. A model XML file
// gives 0 when the modeller's import read it, 1 when the import refused it (or, for the readers
// alone, when it does not load as XML). A system data file read by the record-file layer gives 0
// when taken (and written as organisation and process files), 1 when refused.
// The tool stand-in's model file gives 0 when it opened, 1 when refused.
// A UML text model file gives 0 when it opened as a model, else 1.
// An archive gives 0 when its object graph was read, else 1. The settings store, the currency and
// locale files give 0 (their properties are checked inside); a condition text gives the parser's
// result code. A picture file gives 0 when it loaded as a bitmap or added an icon's picture, else 1.
// An older organisation gives 0 when it opened (converted or not), 1 when the open refused it.
// A workbook gives 0 when the reader took it, 1 when it refused it. The system data file's currency
// rename gives 0 when it renamed, 1 when it refused the file.
// A workbook gives 0 when the reader took it, 1 when it refused it. A delimited text file of the data
// import gives 0 when it opened as a table, 1 when refused; so does a dBase table. The records of
// an organisation loaded into a simulation give 0 when the loading answered 0, else 1.
// A process XML document given to the import gives 0 when it wrote the organisation, 1 when it
// refused the document. A transformer run gives its exit code. A business-object schema file with
// the DTD beside it gives 0 when a structure was read, 1 when refused. The data import's writer
// gives 0 when it wrote the source into the destination, else 1. A simulation report file gives 0
// when the report dialogs' checks pass it, 1 when they refuse it.
int RunFuzzInput(FuzzTarget target, const uint8_t* data, size_t size);
inline int RunFuzzInput(FuzzTarget target, std::string_view bytes) {
    return RunFuzzInput(target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The sample organisation (folder with a trailing separator, file name) and the file of its first
// process, as FuzzSetUp made them; the seeds are built from them.
std::string FuzzSampleFolder();
std::string FuzzSampleOrganisation();
std::string FuzzSampleProcessFile();
// Opens the organisation whose data fields the condition texts name (when not open already).
void FuzzOpenConditionFields();
// Opens the organisation whose bitmap library the icon files go to (when not open already).
void FuzzOpenBitmapLibrary();
// The sample organisation's file as a program of the data version wrote it.
std::string FuzzOlderSampleOrganisation(int32_t version);
