// Seeds and reproducers of the fuzz harnesses. Files are patched through their byte layouts: the
// system data file's dictionary lines (52 bytes, number text, name, two values and a kind) and the
// containers' 20-byte directory entries {table, record size, count, capacity, offset}.
#include "fuzz/fuzz_samples.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/rule_inputs.h"

#include "fuzz/transformer_input_harness.h"
#include "fuzz/diagram_section_harness.h"
#include "fuzz/template_file_harness.h"
#include "fuzz/analysis_params_harness.h"
#include "fuzz/report_file_harness.h"
#include "fuzz/process_xml_import_harness.h"
#include "fuzz/transformer_run_harness.h"
#include "fuzz/bo_schema_file_harness.h"
#include "fuzz/data_import_writer_harness.h"
#include "fuzz/sim_report_file_harness.h"
#include "fuzz/node_object_harness.h"
#include "fuzz/layout_file_harness.h"
#include "fuzz/model_file_harness.h"
#include "fuzz/uml_model_harness.h"
#include "fuzz/uml_text_model_harness.h"
#include "fuzz/tool_model_harness.h"
#include "fuzz/archive_harness.h"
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
#include "fuzz/sysfiles_currency_harness.h"
#include "fuzz/grid_text_harness.h"
#include "fuzz/sheet_cells_harness.h"
#include "fuzz/table_preferences_harness.h"
#include "fuzz/workbook_harness.h"
#include "fuzz/documentation_files_harness.h"
#include "fuzz/design_flow_file_harness.h"
#include "fuzz/monitor_data_harness.h"
#include "fuzz/form_file_harness.h"
#include "fuzz/form_script_harness.h"
#include "fuzz/sim_loading_harness.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string WithInt(std::string file, size_t at, int32_t value) {
    if (at + 4 <= file.size()) bytes::store_i32(file.data(), at, value);
    return file;
}

std::string WithText(std::string file, size_t at, const char* text, size_t width) {
    if (at + width > file.size()) return file;
    std::memset(file.data() + at, 0, width);
    std::memcpy(file.data() + at, text, std::min(width, std::strlen(text)));
    return file;
}

// The dictionary line (number text, name) of a system data file; its offset, or the file's size.
size_t DictLine(const std::string& file, const char* number, const char* name) {
    if (file.size() < 140) return file.size();
    const int64_t offset = bytes::load_i32(file.data(), 16);
    const int64_t count = bytes::load_i32(file.data(), 8);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at = offset + i * 52;
        if (at < 0 || at + 52 > static_cast<int64_t>(file.size())) break;
        if (bytes::load_text(file.data() + at, 0, 4) == number && bytes::load_text(file.data() + at, 4, 4) == name)
            return static_cast<size_t>(at);
    }
    return file.size();
}

// The offset of the directory entry of `table` in a tagged container (entries from 36, their
// number at header byte 8); the file's size when there is none.
size_t EntryOf(const std::string& file, int32_t table) {
    if (file.size() < 36) return file.size();
    const int32_t count = bytes::load_i32(file.data(), 8);
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = 36 + static_cast<size_t>(i) * 20;
        if (at + 20 > file.size()) break;
        if (bytes::load_i32(file.data(), at) == table) return at;
    }
    return file.size();
}

int32_t IntAt(const std::string& file, size_t at) { return at + 4 <= file.size() ? bytes::load_i32(file.data(), at) : 0; }

// The file of the sample's first process: the one the process harness opens.
std::string SampleProcessFile() { return FuzzFileBytes(FuzzSampleFolder() + FuzzSampleProcessFile()); }

// A notes input: its first byte chooses the escape direction (mod 3) and the section.
std::string NotesInput(uint8_t selector, const std::string& text) { return std::string(1, static_cast<char>(selector)) + text; }

// A key list whose first 117 names (34 characters and a zero each) fill 4,095 bytes, and more.
std::string ManyKeys() {
    std::string text = "[windows]\r\ndevice=Device on the third floor, no. 002,winspool,LPT1:\r\n[Devices]\r\n";
    char name[40];
    for (int i = 0; i < 150; ++i) {
        std::snprintf(name, sizeof name, "Device on the third floor, no. %03d", i);
        text += std::string(name) + "=winspool,LPT1:\r\n";
    }
    return text;
}

}  // namespace

std::vector<FuzzSample> FuzzSeeds() {
    std::vector<FuzzSample> seeds;
    auto add = [&](FuzzTarget target, const char* name, std::string bytes) {
        seeds.push_back({target, name, std::move(bytes), std::nullopt});
    };
    add(FuzzTarget::SysFiles, "generated", FuzzFileBytes(ProgramFolder() + "sysfiles.dat"));
    add(FuzzTarget::TableFiles, "generated", FuzzFileBytes(ProgramFolder() + "sysfiles.dat"));
    add(FuzzTarget::Organisation, "sample", FuzzFileBytes(FuzzSampleFolder() + FuzzSampleOrganisation()));
    add(FuzzTarget::OtherOrganisation, "sample", FuzzFileBytes(FuzzSampleFolder() + FuzzSampleOrganisation()));
    add(FuzzTarget::Process, "order-handling", SampleProcessFile());
    add(FuzzTarget::ViewFile, "generated", FuzzFileBytes(ProgramFolder() + "viewfils.dat"));

    add(FuzzTarget::Notes, "plain-section-3", NotesInput(15, "Orders are handled the day they arrive."));
    add(FuzzTarget::Notes, "document", NotesInput(1, "<Notes><Note-1>General &amp; more</Note-1><Note3>Third</Note3></Notes>"));
    add(FuzzTarget::Notes, "escapes", NotesInput(0, "a < b & \"c\" > 'd' &lt; &#38; &amp"));
    add(FuzzTarget::Notes, "unclosed", NotesInput(4, "<Note0>open only <Note1></Note0>"));

    add(FuzzTarget::LongTexts, "short", "Invoices go out at the end of each month.");
    add(FuzzTarget::LongTexts, "exactly-one-piece", std::string(128, 'p'));
    add(FuzzTarget::LongTexts, "three-pieces", std::string(300, 'x') + " & <tail>");
    add(FuzzTarget::LongTexts, "a-document", "<Notes><Note2>Second &lt;section&gt;</Note2></Notes>");

    add(FuzzTarget::Profiles, "sections",
        "; Settings of the suite\n[Main]\nAlpha = 1\nBeta=\"quoted\"\n\n[Other]\nGamma='single'\n[main]\nalpha=4\n");
    add(FuzzTarget::Profiles, "win-ini",
        "\xEF\xBB\xBF[windows]\r\ndevice=Office Laser,winspool,LPT1:\r\n[Devices]\r\nPlotter=winspool,COM2:\r\n"
        "Office Laser=winspool,LPT1:\r\n");
    add(FuzzTarget::Profiles, "numbers", "[Numbers]\nplain=42\nsigned=-17\nwrapped=99999999999\nword=abc\nempty=\n");

    for (const auto& [name, bytes] : UmlModelSeedFiles(FuzzWorkFolder("uml-seeds")))
        add(FuzzTarget::UmlModel, name.c_str(), bytes);
    for (const auto& [name, bytes] : UmlStateModelSeeds(FuzzWorkFolder("uml-seeds")))
        if (name != "none") add(FuzzTarget::UmlStateModels, name.c_str(), bytes);
    for (const auto& [name, bytes] : UmlComponentSeeds(FuzzWorkFolder("uml-seeds")))
        add(FuzzTarget::UmlComponents, name.c_str(), bytes);
    for (const auto& [name, bytes] : TransformerInputSeeds(FuzzWorkFolder("transformer-seeds")))
        add(FuzzTarget::TransformerInput, name.c_str(), bytes);
    for (auto& [name, bytes] : DiagramSectionSeeds()) add(FuzzTarget::DiagramSection, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : SimLoadingSeeds()) add(FuzzTarget::SimLoading, name.c_str(), std::move(bytes));
    for (const auto& [name, bytes] : LayoutFileSeeds(FuzzWorkFolder("layout-seeds")))
        add(FuzzTarget::LayoutFile, name.c_str(), bytes);
    for (const auto& [name, bytes] : UmlModelXmlSeeds(FuzzWorkFolder("model-xml-seeds"))) {
        add(FuzzTarget::ModelXmlImport, name.c_str(), bytes);
        add(FuzzTarget::ModelXmlReaders, name.c_str(), bytes);
    }
    for (auto& [name, bytes] : ToolModelSeedFiles()) add(FuzzTarget::ToolModel, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : UmlTextModelSeeds()) add(FuzzTarget::UmlTextModel, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : ArchiveSeeds()) add(FuzzTarget::Archive, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : SettingsStoreSeeds(FuzzSettingsFolder()))
        add(FuzzTarget::SettingsStore, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : CurrencyFilesSeeds(FuzzWorkFolder("currency-seeds")))
        add(FuzzTarget::CurrencyFiles, name.c_str(), std::move(bytes));
    FuzzOpenConditionFields();
    for (auto& [name, bytes] : ConditionTextSeeds()) add(FuzzTarget::ConditionText, name.c_str(), std::move(bytes));
    FuzzOpenBitmapLibrary();
    for (auto& [name, bytes] : BitmapFileSeeds()) add(FuzzTarget::BitmapFiles, name.c_str(), std::move(bytes));
    add(FuzzTarget::OldOrganisation, "sample-as-version-46", FuzzOlderSampleOrganisation(46));
    for (auto& [name, bytes] : ProcessXmlSeeds()) add(FuzzTarget::ProcessXml, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : WorkbookSeeds(FuzzWorkFolder("workbook-seeds")))
        add(FuzzTarget::Workbook, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : ModelFileSeeds(FuzzWorkFolder("model-file-seeds")))
        add(FuzzTarget::ModelFile, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : MeasureExpressionSeeds())
        add(FuzzTarget::MeasureExpression, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : ToolsAnswerSeeds()) add(FuzzTarget::ToolsAnswer, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : SysFilesCurrencySeeds()) add(FuzzTarget::SysFilesCurrency, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : KvlSeeds()) add(FuzzTarget::Kvl, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : DelimitedTextSeeds()) add(FuzzTarget::DelimitedText, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : DbaseTableSeeds()) add(FuzzTarget::DbaseTable, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : NodeObjectSeeds()) add(FuzzTarget::NodeObject, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : BoSchemaSeeds(FuzzWorkFolder("bo-schema-seeds")))
        add(FuzzTarget::BoSchema, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : TablePreferencesSeeds())
        add(FuzzTarget::TablePreferences, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : SheetCellsSeeds()) add(FuzzTarget::SheetCells, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : GridTextSeeds()) add(FuzzTarget::GridText, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : DocumentationFilesSeeds())
        add(FuzzTarget::DocumentationFiles, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : TemplateFileSeeds()) add(FuzzTarget::TemplateFile, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : DesignFlowFileSeeds()) add(FuzzTarget::DesignFlowFile, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : MonitorDataSeeds()) add(FuzzTarget::MonitorData, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : FormFileSeeds(FuzzWorkFolder("form-file-seeds")))
        add(FuzzTarget::FormFile, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : AnalysisParamsSeeds()) add(FuzzTarget::AnalysisParams, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : ReportFileSeeds()) add(FuzzTarget::ReportFile, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : FormScriptSeeds()) add(FuzzTarget::FormScript, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : ParadoxTableSeeds()) add(FuzzTarget::ParadoxTable, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : StaffFileSeeds()) add(FuzzTarget::StaffFile, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : ProcessXmlImportSeeds()) add(FuzzTarget::ProcessXmlImport, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : TransformerRunSeeds(FuzzWorkFolder("transformer-run-seeds")))
        add(FuzzTarget::TransformerRun, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : BoSchemaFileSeeds(FuzzWorkFolder("bo-schema-file-seeds")))
        add(FuzzTarget::BoSchemaFile, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : DataImportWriterSeeds()) add(FuzzTarget::DataImportWriter, name.c_str(), std::move(bytes));
    for (auto& [name, bytes] : SimReportFileSeeds()) add(FuzzTarget::SimReportFile, name.c_str(), std::move(bytes));
    // The rules' XML files as the program writes them.
    for (RuleFileSeed& seed : RuleFileSeeds()) {
        const FuzzTarget target = seed.kind == RuleFileKind::XmlFile      ? FuzzTarget::XmlFile
                                  : seed.kind == RuleFileKind::RuleSetXml ? FuzzTarget::RuleSetXml
                                  : seed.kind == RuleFileKind::Tovex      ? FuzzTarget::Tovex
                                                                          : FuzzTarget::Srml;
        add(target, seed.name, std::move(seed.bytes));
    }
    return seeds;
}

namespace {

// Bytes written as hexadecimal digits, two a byte.
std::string FromHex(const char* digits) {
    std::string bytes;
    auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (const char* c = digits; c[0] && c[1]; c += 2) bytes += static_cast<char>(value(c[0]) * 16 + value(c[1]));
    return bytes;
}

}  // namespace

std::vector<FuzzSample> FuzzReproducers() {
    std::vector<FuzzSample> found;
    auto add = [&](FuzzTarget target, const char* name, std::string bytes, int expected) {
        found.push_back({target, name, std::move(bytes), expected});
    };

    // The system data file: a dictionary that no longer describes the program's tables is refused.
    const std::string sys = FuzzFileBytes(ProgramFolder() + "sysfiles.dat");
    add(FuzzTarget::SysFiles, "table-1-records-of-1000-bytes", WithInt(sys, DictLine(sys, "1", "HHH") + 8, 1000), 99);
    add(FuzzTarget::SysFiles, "table-2-room-0x7fffffff", WithInt(sys, DictLine(sys, "2", "HHH") + 12, 0x7FFFFFFF), 99);
    add(FuzzTarget::SysFiles, "table-40-line-renamed", WithText(sys, DictLine(sys, "40", "HHH") + 4, "HHG", 4), 99);
    add(FuzzTarget::SysFiles, "table-15-of-kind-c", WithText(sys, DictLine(sys, "15", "HHH") + 16, "c", 1), 99);

    // The record-file layer: a dictionary beyond the file is refused; a table line of a size no
    // container takes, or a system entry of another record size, is left out of what it writes.
    add(FuzzTarget::TableFiles, "dictionary-count-0x7fffffff", WithInt(sys, 8, 0x7FFFFFFF), 1);
    add(FuzzTarget::TableFiles, "table-1-records-of-1000000-bytes", WithInt(sys, DictLine(sys, "1", "HHH") + 8, 1000000), 0);
    add(FuzzTarget::TableFiles, "table-8-room-0x7fffffff", WithInt(sys, DictLine(sys, "8", "HHH") + 12, 0x7FFFFFFF), 0);
    add(FuzzTarget::TableFiles, "table-0-records-of-52-bytes", WithInt(sys, DictLine(sys, "0", "HHH") + 8, 52), 0);

    // The organisation file: refused whole (14), or as a newer program's (1).
    const std::string org = FuzzFileBytes(FuzzSampleFolder() + FuzzSampleOrganisation());
    const size_t table1 = EntryOf(org, 1), table2 = EntryOf(org, 2), table3 = EntryOf(org, 3);
    add(FuzzTarget::Organisation, "table-57-capacity-33554432", WithInt(org, EntryOf(org, 57) + 12, 33554432), 14);
    add(FuzzTarget::Organisation, "table-2-capacity-0x7fffffff", WithInt(org, table2 + 12, 0x7FFFFFFF), 14);
    add(FuzzTarget::Organisation, "table-1-inside-the-directory", WithInt(org, table1 + 16, 56), 14);
    add(FuzzTarget::Organisation, "table-2-named-twice", WithInt(org, table3, 2), 14);
    add(FuzzTarget::Organisation, "table-2-records-of-another-size", WithInt(org, table2 + 4, IntAt(org, table2 + 4) + 4), 14);
    add(FuzzTarget::Organisation, "table-3-sharing-table-2s-room", WithInt(org, table3 + 16, IntAt(org, table2 + 16)), 14);
    add(FuzzTarget::Organisation, "newer-data-version", WithInt(org, 4, 49), 1);
    add(FuzzTarget::Organisation, "header-entry-count-7536709", WithInt(org, 8, 7536709), 14);
    // Another organisation read table by table: a directory that does not hold is refused whole.
    add(FuzzTarget::OtherOrganisation, "table-45-capacity-0x7fffffff", WithInt(org, EntryOf(org, 45) + 12, 0x7FFFFFFF), 1);
    add(FuzzTarget::OtherOrganisation, "cut-in-half", org.substr(0, org.size() / 2), 1);
    // One byte of a process's file name: the record is removed and named; the open succeeds.
    {
        std::string changed = org;
        const size_t list = EntryOf(org, 45);
        const size_t name = static_cast<size_t>(IntAt(org, list + 16)) + 4;
        if (name < changed.size()) changed[name] = 'Q';
        add(FuzzTarget::Organisation, "process-file-name-changed", changed, 0);
    }

    // An older organisation whose directory count, or a table's room, claims more than the file
    // holds is refused before room is made for it: the conversion reserved up to 2 GB for what a file
    // of a few kilobytes claimed (found by the fuzzer).
    {
        const std::string older = FuzzOlderSampleOrganisation(46);
        const size_t table2 = EntryOf(older, 2);
        add(FuzzTarget::OldOrganisation, "entry-count-16777285", WithInt(older, 8, 16777285), 1);
        if (IntAt(older, table2 + 4) > 0)
            add(FuzzTarget::OldOrganisation, "table-2-room-300-mb",
                WithInt(older, table2 + 12, 300000000 / IntAt(older, table2 + 4)), 1);
        // A header of data version 14 and no table: converted into an empty organisation, whose
        // upgrade shows the wait window; its first showing loaded the shared wait cursor and fonts,
        // which the harness took for handles the input left behind (found by the fuzzer).
        std::string header(36, '\0');
        header.replace(0, 3, "Ver");
        add(FuzzTarget::OldOrganisation, "header-of-version-14-without-tables", WithInt(header, 4, 14), 0);
        // The second process record names the organisation file itself (the harness's "OLD.ORG"):
        // it was converted as a process file, and the upgrade's end deleted it with the old process
        // files after the upgraded copy had taken its place (found by the fuzzer).
        const size_t list = EntryOf(older, 45);
        const size_t second = static_cast<size_t>(IntAt(older, list + 16)) + static_cast<size_t>(IntAt(older, list + 4)) + 4;
        add(FuzzTarget::OldOrganisation, "process-naming-the-organisation-file", WithText(older, second, "OLD.ORG", 128), 0);
    }

    // A process record of id 0 opens (the organisation is sound) but its process is not opened: the
    // open took a slot that no close could find, and its tables stayed loaded (found by the fuzzer).
    {
        const size_t list = EntryOf(org, 45);
        add(FuzzTarget::Organisation, "process-id-0", WithInt(org, static_cast<size_t>(IntAt(org, list + 16)), 0), 0);
    }

    // A process file: refused whole (13, with message 1).
    const std::string process = SampleProcessFile();
    const size_t elements = EntryOf(process, 15), diagram = EntryOf(process, 14);
    add(FuzzTarget::Process, "table-16-capacity-67108864", WithInt(process, EntryOf(process, 16) + 12, 67108864), 13);
    add(FuzzTarget::Process, "table-15-capacity-0x7fffffff", WithInt(process, elements + 12, 0x7FFFFFFF), 13);
    add(FuzzTarget::Process, "table-15-sharing-table-14s-room", WithInt(process, elements + 16, IntAt(process, diagram + 16)), 13);
    add(FuzzTarget::Process, "newer-data-version", WithInt(process, 4, 49), 13);

    // The view file (no header, entries from 0): refused with "Invalid Views File" (1).
    const std::string view = FuzzFileBytes(ProgramFolder() + "viewfils.dat");
    add(FuzzTarget::ViewFile, "table-33-room-0x7fffffff", WithInt(view, 2 * 20 + 12, 0x7FFFFFFF), 1);
    add(FuzzTarget::ViewFile, "table-34-inside-the-directory", WithInt(view, 3 * 20 + 16, 20), 1);

    // Profiles: a key list that fills a buffer to one byte short of its size, and many devices.
    add(FuzzTarget::Profiles, "key-list-one-byte-short", ManyKeys(), 0);

    // An SRML operator word outside its list was read as "plus" and written back as that.
    for (const RuleFileSeed& seed : RuleFileSeeds()) {
        if (seed.kind != RuleFileKind::Srml) continue;
        std::string changed = seed.bytes;
        const std::string word = "operator = \"not\"";
        const size_t at = changed.find(word);
        if (at != std::string::npos) changed.replace(at, word.size(), "operator =\"n ot\"");
        add(FuzzTarget::Srml, "unknown-unary-operator-word", changed, 1);
    }
    // The KVL export's fixture in every release: each file is imported with all its processes.
    for (auto& [name, bytes] : KvlExportedOrganisations()) add(FuzzTarget::Kvl, name.c_str(), std::move(bytes), 0);
    // An SRML pattern holding an element that is no expression reads with an operand the writer
    // leaves out: written and read back, the set lacks that operand (found by the fuzzer).
    for (const RuleFileSeed& seed : RuleFileSeeds()) {
        if (seed.kind != RuleFileKind::Srml) continue;
        std::string changed = seed.bytes;
        const std::string pattern = "objectVariable = \"o\">";
        const size_t at = changed.find(pattern);
        if (at != std::string::npos) changed.insert(at + pattern.size(), "<assert className = \"Invoice\"></assert>");
        add(FuzzTarget::Srml, "pattern-holding-an-assert", changed, 0);
    }
    // A UML state model's trigger event whose own OID is 0: it was written back as none, followed by
    // its record, and the written file no longer opened; the file is refused (found by the fuzzer).
    for (const auto& [name, bytes] : UmlStateModelSeeds(FuzzWorkFolder("uml-seeds"))) {
        const size_t at = bytes.find(std::string("\x04") + "open");
        if (name == "sample" && at != std::string::npos && at >= 8 && IntAt(bytes, at - 8) != 0 &&
            IntAt(bytes, at - 8) == IntAt(bytes, at - 4))
            add(FuzzTarget::UmlStateModels, "trigger-event-of-oid-0", WithInt(bytes, at - 4, 0), 1);
        // Without the state models its packages and classes name, the model opened and its tree
        // took a missing state model: the file is refused.
        if (name == "none") add(FuzzTarget::UmlStateModels, "state-models-named-but-left-out", bytes, 1);
    }
    // A NULL word keeps the first 35 characters typed: cut inside a quoted text, its rendering no
    // longer reads back, which the condition harness took for a fault (found by the fuzzer).
    add(FuzzTarget::ConditionText, "null-word-cut-inside-a-quote", "NULL \"" + std::string(30, 'x') + "\" = 3", 0);
    // A number with a fraction was counted one character longer than it is: "99915.3", shown as
    // "99,915.30", was refused when read back (found by the fuzzer). One shown longer than the
    // language takes at all may not read back.
    add(FuzzTarget::ConditionText, "number-shown-with-its-thousands-mark", "(A+B)-99915 .3 ", 0);
    add(FuzzTarget::ConditionText, "number-shown-longer-than-taken", "A - 999999.9", 0);
    // A result table's cell whose 264-byte text field holds no terminator was read as 264 characters
    // (found by the fuzzer): one column, one such cell.
    add(FuzzTarget::SheetCells, "text-field-without-its-terminator", std::string(1, '\0') + std::string(264, 'b') +
        std::string("\0\0\xFF\0\xC0\xC0\xC0\0", 8), 0);
    // A monitor data file naming a process with a zero byte, which no call can name, is refused
    // (found by the fuzzer).
    add(FuzzTarget::MonitorData, "process-name-with-a-zero-byte", std::string("WFMONITOR 1\r\nPROCESS A") + '\0' + "B\n", 1);
    // A parameter file's quoted value may begin with a blank, which the harness took for a fault
    // (found by the fuzzer).
    add(FuzzTarget::AnalysisParams, "quoted-value-beginning-with-a-tab",
        "1\r\n4711\r\n1033\r\n\"\t/home/out/\"\r\n\"/o.xlsx\"\r\n", 0);
    // The flow diagram control's diagram section: a count past its array is refused whole.
    for (auto& [name, bytes] : DiagramSectionReproducers()) add(FuzzTarget::DiagramSection, name.c_str(), std::move(bytes), 1);
    // The diagram template file: a count or a length past the data gives no templates.
    for (auto& [name, bytes] : TemplateFileReproducers()) add(FuzzTarget::TemplateFile, name.c_str(), std::move(bytes), 1);
    // The clipboard block "Node Object": a count or a record that breaks its bounds adds nothing.
    for (auto& [name, bytes] : NodeObjectReproducers()) add(FuzzTarget::NodeObject, name.c_str(), std::move(bytes), 1);
    // The tool stand-in's model file: cut short, another program's JSON, a reference to no element.
    const std::string toolModel = ToolModelSeedFiles().back().second;
    add(FuzzTarget::ToolModel, "cut-short", toolModel.substr(0, toolModel.size() / 2), 1);
    add(FuzzTarget::ToolModel, "foreign-json", "{\"name\": \"not a tool model\", \"elements\": 3}", 1);
    add(FuzzTarget::ToolModel, "empty", "", 1);
    for (auto& [name, bytes] : ToolModelReproducers()) add(FuzzTarget::ToolModel, name.c_str(), std::move(bytes), 0);
    // The settings store: a root's own values were dropped whenever the store was rewritten.
    add(FuzzTarget::SettingsStore, "value-on-a-root",
        "[HKEY_CURRENT_USER]\n@=sz:\"the root's own\"\n[HKEY_CURRENT_USER\\Software\\Maker]\n\"Count\"=dword:00000001\n", 0);
    // The archive format: objects nested a few thousand deep exhausted the stack; nesting past 1,000
    // is refused (kept just past it: a deeper one slows every run of the harness for nothing more).
    add(FuzzTarget::Archive, "objects-nested-1001-deep", NestedArchive(1001), 1);
    add(FuzzTarget::Archive, "objects-nested-1000-deep", NestedArchive(1000), 0);
    // A key name with a zero byte was listed, though no call could name it.
    add(FuzzTarget::SettingsStore, "key-name-with-a-zero-byte",
        std::string("[HKEY_CURRENT_USER\\Software\\Pro") + '\0' + "gram]\n\"Count\"=dword:00000001\n", 0);
    // The harness's own key with a default value of the input's: setting and deleting the default left
    // the key without the one it had.
    add(FuzzTarget::SettingsStore, "harness-key-with-a-default",
        "[HKEY_CURRENT_USER\\Fuzz Harness\\Own Key]\n@=sz:\"open\"\n", 0);
    // Model files: foreign bytes are refused with the open model kept; a model part of version 0 is
    // converted, without a diagram section.
    add(FuzzTarget::ModelFile, "foreign-text", "this is not a model file", 1);
    add(FuzzTarget::ModelFile, "version-0", std::string(8, '\0'), 1);
    // Form files: foreign bytes and a bare name are refused, nothing opened.
    add(FuzzTarget::FormFile, "foreign-text", "this is not a form file", 1);
    add(FuzzTarget::FormFile, "name-only", std::string("\x0BPanelcraftN", 12), 1);
    // Form files the fuzzer found: an object naming another's group information is refused, and so
    // are objects with corners a billion pixels out (their drawing overflowed).
    add(FuzzTarget::FormFile, "group-info-damaged", FromHex(
        "0b50616e656c63726166744effff0000090043584672616d654f62464b564d02000b50616e656c63726166744e000000"
        "00000000000000000000000000000000000000464b564d01000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000120000000000ffff0000060043584c696e65464b564d0100054c696e"
        "65300a000000000000005a00000014000000000000000e00000000000000000000000000000090010000000000000000"
        "000044656a6156752053616e730000000000000000000000000000000000000000000000000000000000ffffff000000"
        "00ffff00000b00435847726f7570496e666f00000000000000000000000000ffff00000a004358506f6c794c696e6546"
        "4b564d010009506f6c796c696e65310a000000180000005a0000002c000000000000000e000000000000000000000000"
        "00000090010000000000000000000044656a6156752053616e7300000000000000000000000000000000000000000000"
        "00000000000000ffffff000002000a000000180000005a0000002c000000058000000000000000000000000000ffff00"
        "0008004358426f72646572464b564d010007426f72646572310a000000300000005a00000044000000000000000e0000"
        "0000000000000000000000000090010000000000000000000044656a6156752053616e73000000000000000000000000"
        "0000000000000000000000000000000000ffffff00000000058000000000000000000000000000ffff00000500435841"
        "7263464b564d010004417263310a000000480000005a0000005c000000000000000e0000000000000000000000000000"
        "0090010000000000000000000044656a6156752053616e73000000000000000000000000000000000000000000000000"
        "0000000000ffffff00ac000000058000000000000000000000000000ffff000008004358436972636c65464b564d0100"
        "08456c6c69707365310a000000600000005a000000746869ffffffffffffffffffff74000000000000000e0000000000"
        "0000000000000000000090010000000000000000000044656a6156752053616e73000000000000000000000000000000"
        "0000000000000000000000000000ffffff00000000058000000000000000000000000000ffff00000600435854657874"
        "464b564d01000554657874310a000000780000005a0000008c0000000000000012000000000000000000000000000000"
        "9001000000000001000000004d53205348656c6c20446c670000000000000000000000000000000000000000ffffff00"
        "000000058000000000000000000000000000ffff000005004358417263464b564d010004417263310a00000048000000"
        "5a0000005c000000000000000e00000000000000000000000000000090010000000000000000000044656a6156752053"
        "616e730000000000000000000000000000000000000000000000000000000000ffffff00000000058000000000000000"
        "000000000000ffff000008004358436972636c65464b564d010008456c6c69707365310a000000600000005a00000074"
        "000000000000000e00000000000000000000000000000090010000000000000000000044656a6156752053616e730000"
        "000000000000000006000000000000000000000000000000000000ffffff000000000580000000000000000000000000"
        "00ffff00000600435854657874464b564d01000554657874310a000000780000005a0000008c00000000000000120000"
        "000000000000000000000000009001000000000001000000004d53205348656c6c20446c670000000000000000000000"
        "0000000000000000000000000000000000ffffff000554657874310000058000000000000000000000000000ffff0000"
        "0600435852656374464b564d0100064672616d65310a000000900000005a000000a40000000000000012000000000000"
        "0000000000000000009001000000000001000000004d53205348656c6c20446c67000000000000000000000000000000"
        "00ffffffffffffffffffffffffffffffffffffffffffffffffffff000000000000000000000000ffffffffff"), 1);
    const std::string farOff = FromHex(
        "0b50616e656c63726166744effff0000090043584672616d654f62464b564d02000b50616e656c63726166744e000000"
        "00000000000000000000000000000000000000464b564d01000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000120000000000ffff0000060043584c696e65464b564d0100054c696e"
        "65310a000000000000005a00000014000b5031616e656c63726166744e00000000000000000090010000000000000000"
        "000044656a6156752053616e730000000000000000000000000000000000000000000000000000000000ffffff000000"
        "00ffff00000b00435847726f7570496e666f00000000000000000000000000ffff00000a004358506f6c794c696e6546"
        "4b564d010009506f6c796c696e65310a000000180000005a0000002c000000000000000e000000000000000000000000"
        "00000090010000000000000000000044656a6156752053616e7300000000000000000000000000000000000000000000"
        "00000000000000ffffff000002000a000000180000005a0000002c000000058000000000000000000000000000ffff00"
        "0008004358426f72646572464b564d010007426f72646572310a000000300000005a00000044000000000000000e0000"
        "0000000000000000000000000090010000000000000000000044656a6156752053616e73000000000000000000000000"
        "0000000000000000000000000000000000ffffff00000000058000000000000000000000000000ffff00000500435841"
        "7263464b564d010004417263310a000000480000005a0000005c000000000000000e0000000000000000000000000000"
        "0090010000000000000000000044656a6156752053616e73000000000000000000000000000000000000000000000000"
        "0000000000ffffff00000000058000000000000000000000000000ffff000008004358436972636c65464b564d010008"
        "456c6c69707365310a000000600000005a00000074000000000000000e00000000000000000000000000000090010000"
        "000000000000000044656a6156752053616e730000000000000000000000000000000000000000000000000000000000"
        "ffffff00000000058000000000000000000000000000ffff00000600435854657874464b564d01000554657874310a00"
        "0000780000005a0000008c00000000000000120000000000000000000000000000009001000000000001000000004d53"
        "205348656c6c20446c6700000000000000000000000000000000000000000000000000000000ffffff00055465787431"
        "0000058000000000000000000000000000ffff00000600435852656374464b564d0100064672616d65310a0000009000"
        "00005a000000a400000000000000120000000000000000000000000000009001000000000001000000004d5320534865"
        "6c6c20446c6700000000000000000000000000000000000000000000000000000000ffffff00064672616d6531000005"
        "8000000000000000000000000000ffff0000080043584269746d6170464b564d0100074269746d6170310a000000a800"
        "00005a000000bc000000000000000e00000000000000000000000000000090010000000000000000000044656a615675"
        "2053616e730000000000000000000000000000000000000000000000000000000000ffffff0000000005800000000000"
        "0000000000000000ffff00000800435842746e527465464b564d010007427574746f6e310a000000c00000005a000000"
        "d400000000000000120000000000000000000000000000009001000000000001000000004d53205348656c6c20446c67"
        "00000000000000000000000000000000000000000000000000000000ffffff0007427574746f6e310000058000000000"
        "000000000000000000ffff000007004358436865636b464b564d01000c436865636b427574746f6e310a000000d80000"
        "005a000000ec00000000000000120000000000000000000000000000009001000000000001000000004d53205348656c"
        "6c20446c6700000000000000000000000000000000000000000000000000000000ffffff000c436865636b427574746f"
        "6e310000058000000000000000000000000000ffff000007004358526164696f464b564d01000c526164696f42757474"
        "6f6e310a000000f00000005a000000040100000000000012000000000000000000000000000000900100000000000100"
        "0000004d53205348656c6c20446c6700000000000000000000000000000000000000000000000000000000ffffff000c"
        "526164696f427574746f6e310000058000000000000000000000000000ffff000007004358436f6d626f464b564d0100"
        "09436f6d626f426f78310a000000080100005a0000001c01000000000000120000000000000000000000000000009001"
        "000000000001000000004d53205348656c6c20446c670000000000000000000000000000000000000000000000000000"
        "0000ffffff00000000058000000000000000000000000000ffff0000090043584c697374426f78464b564d0100084c69"
        "7374426f78310a000000200100005a000000340100000000000012000000000000000000000000000000900100000000"
        "0001000000004d53205348656c6c20446c6700000000000000000000000000000000000000000000000000000000ffff"
        "ff00000000058000000000000000000000000000ffff00000a004358456469744374726c464b564d0100084564697442"
        "6f78310a000000380100005a0000004c0100000000000012000000000000000000000000000000900100000000000100"
        "0000004d53205348656c6c20446c6700000000000000000000000000000000000000000000000000000000ffffff0000"
        "0000058000000000000000000000000000ffff0000080043584d4c45646974464b564d01000d4d756c74694564697442"
        "6f78310a000000500100005a000000640100000000000012000000000000000000000000000000900100000000000100"
        "0000004d53205348656c6c20446c6700000000000000000000000000000000000000000000000000000000ffffff0000"
        "0000058000000000000000000000000000ffff000008004358536c69646572464b564d010007536c69646572310a0000"
        "00680100005a0000007c010000000000000e00000000000000000000000000000090010000000000000000000044656a"
        "6156752053616e730000000000000000000000000000000000000000000000000000000000ffffff0000000005800000"
        "0000000000000000000000ffff0000090043585370696e6e6572464b564d0100085370696e6e6572310a000000800100"
        "005a00000094010000000000000e00000000000000000000000000000090010000000000000000000044656a61567520"
        "53616e730000000000000000000000000000000000000000000000000000000000ffffff000000000580000000000000"
        "00000000000000ffff00000800435847656e4f6378464b564d01000841637469766558310a000000980100005a000000"
        "ac010000000000000e00000000000000000000000000000090010000000000000000000044656a6156752053616e7300"
        "00000000000000000000000000000000000000000000000000000000ffffff0000000005800000000000000000000000"
        "0000ffff000008004358566965774f62010000008a02000020030000ffffff0000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00464b564d0000000000000000000000e4040000");
    add(FuzzTarget::FormFile, "object-far-off", farOff, 1);
    // The same with two corners near the end of the coordinate range: a shape's size overflowed.
    std::string farther = farOff;
    farther[639] = farther[783] = '\x80';
    add(FuzzTarget::FormFile, "corners-at-the-end-of-the-range", farther, 1);
    // Another variant: a text box whose left edge lies near the start of the range.
    std::string farText = farOff;
    const struct {
        size_t at;
        char byte;
    } textEdits[] = {{208, 0},  {209, 0},  {210, 0},  {211, 0},  {212, 0},  {213, 0},  {214, 14},
                     {215, 0},  {216, 0},  {217, 0},  {218, 0},  {219, 0},  {220, 0},  {1326, '\x8b'},
                     {1789, '\x80'}, {2063, 1}, {2064, 0}, {2065, 0}, {2066, 0}, {2067, 0}};
    for (const auto& e : textEdits) farText[e.at] = e.byte;
    add(FuzzTarget::FormFile, "text-box-at-the-start-of-the-range", farText, 1);
    // Form scripts: an unclosed block and a stray character are refused when read.
    add(FuzzTarget::FormScript, "unclosed-if", "If x Then\nMsgBox 1\n", 1);
    add(FuzzTarget::FormScript, "stray-character", "x = 1 @ 2", 1);
    // An endless loop over names nobody set runs to the step limit; each name was looked up by its
    // text on every pass, which took 10 to 23 s under the fuzzer (found by it; form_script_bench
    // times this loop and its kin).
    add(FuzzTarget::FormScript, "endless-while-on-unset-names", "While n < 2 : n = o + 1 : Wend", 0);
    // An object given to a property of its own (found by the fuzzer): the harness's objects, which
    // keep what they are given, held themselves and were never freed.
    add(FuzzTarget::FormScript, "object-in-its-own-property", "Set h = ViewHolder1\nh.Open = ViewHolder1\n", 0);
    // A text and an array that grow by one on every pass of an endless loop (found by the fuzzer: the
    // text's copies took 2.4 GB and 16 s under the sanitizers at 100,000 statements).
    add(FuzzTarget::FormScript, "text-growing-in-an-endless-loop", "Do While zn < 3\nn = n & 1\nLoop\n", 0);
    add(FuzzTarget::FormScript, "array-growing-in-an-endless-loop", "Do\ni = i + 1\nReDim Preserve a(i)\nLoop\n", 0);
    // An array made anew, one item larger, on every pass (found by the fuzzer: 129 s under the
    // sanitizers): the items a statement makes count as steps towards the limit.
    add(FuzzTarget::FormScript, "array-made-anew-in-an-endless-loop", "Do\ni = i + 1\nReDim Pavrsreee (i)\nLoop\n", 0);
    // One 16-MB text copied into the items of an array (a form of 507 bytes, made by hand: 1.6 GB
    // held after 1.5 s, and 400 copies ended the program with an allocation failure): the bytes the
    // values hold together stop the script.
    add(FuzzTarget::FormScript, "array-of-copies-of-a-long-text", "Dim a(400)\ns = Space(16000000)\nFor i = 0 To 400\n  a(i) = s\nNext\n", 0);
    // The currency rename of the system data file: a header whose currency room leaves the file, or a
    // file shorter than its header, is refused and left as it was.
    add(FuzzTarget::SysFilesCurrency, "header-cut-at-100", SmallSysFilesWithCurrencies(2, 140).substr(0, 100), 1);
    add(FuzzTarget::SysFilesCurrency, "room-for-3-records-of-2", SmallSysFilesWithCurrencies(3, 140), 1);
    add(FuzzTarget::SysFilesCurrency, "currencies-at-200", SmallSysFilesWithCurrencies(2, 200), 1);
    add(FuzzTarget::SysFilesCurrency, "currencies-at-minus-8", SmallSysFilesWithCurrencies(2, -8), 1);
    add(FuzzTarget::SysFilesCurrency, "capacity-0x7fffffff", SmallSysFilesWithCurrencies(0x7FFFFFFF, 140), 1);
    add(FuzzTarget::SysFilesCurrency, "no-currency-entry", WithInt(SmallSysFilesWithCurrencies(2, 140), 40, 6), 1);
    // A documentation announcing more annotations than its notes file holds notes is refused: the
    // sheet read one note per annotation, past the end of the notes, without end (found by the fuzzer).
    for (auto& [name, bytes] : DocumentationFilesSeeds()) {
        if (bytes.size() < 2) continue;
        const size_t notes = static_cast<uint8_t>(bytes[0]) | (static_cast<size_t>(static_cast<uint8_t>(bytes[1])) << 8);
        const size_t annotations = 2 + notes + 372 + 304;
        if (annotations + 4 > bytes.size()) continue;
        add(FuzzTarget::DocumentationFiles, "annotations-2000000000", WithInt(bytes, annotations, 2000000000), 1);
        break;
    }
    // A report file cut inside the condition record its summary names passed the report window's
    // checks, and the report, which cannot lay it out, left the user told that the spreadsheet was
    // not installed (found by the fuzzer).
    for (auto& [name, bytes] : SimReportFileSeeds())
        if (name == "stopped-while-writing") add(FuzzTarget::SimReportFile, "cut-inside-the-condition-record", bytes.substr(0, 31255), 1);
    // A second external process of a name was written as a new one: its name is kept unpadded in
    // the tasks' table and the duplicate check compared it blank-filled (found by the fuzzer).
    add(FuzzTarget::DataImportWriter, "external-process-named-twice",
        std::string("\x06\x01\x00\x09\x09\x09", 6) + "Name\nCheck\nCheck\n", 0);
    // An application's flag (Inheritance, offered field 4) from a yes/no field: the one-byte code was
    // copied into its four-byte column with the three bytes behind it (found by the fuzzer).
    add(FuzzTarget::DataImportWriter, "application-flag-from-a-yes-no-field",
        std::string("\x13\x00\x04\x09\x09\x09", 6) + "I\r\nyes\r\n", 0);
    // A unit's head from a number field (offered field 1) and its name from another (offered field
    // 0): the wizard refuses a number for a reference, and reads a number for a name as its text;
    // written without those rules, the numbers 12 and 12 went in as two units of one name (found by
    // the fuzzer). Refused, as the wizard refuses it.
    add(FuzzTarget::DataImportWriter, "unit-head-and-name-from-number-fields",
        std::string("\x00\x00\x01\x00\x09\x09", 6) + "Head,Name\n5,12\n7,12\n", 1);
    // Received XML whose start tags pass their bounds (1000 attributes): the parser compares each
    // attribute with all before it, and a tag of 64,000 held each reader for seconds (a workbook of
    // 121 KB 4.5 to 7 s, a process XML document of 631 KB 25 s, a model XML file of 312 KB 5 s, made
    // by hand). Refused before the parser reads them, by each reader of such files; also an entity
    // whose text is such a tag, and a workbook part of comments past the bound of the nodes the
    // reader counts (a part of 120 MB of them held it for 7 to 9 s and took 3 GB).
    std::string wide;
    for (int i = 0; i < 1001; ++i) wide += " a" + std::to_string(i) + "=\"\"";
    add(FuzzTarget::Workbook, "row-of-1001-attributes",
        WorkbookOfOneSheet("<worksheet><sheetData><row" + wide + "><c><v>1</v></c></row></sheetData></worksheet>"), 1);
    std::string comments;
    for (int i = 0; i < 1625000; ++i) comments += "<!---->";
    add(FuzzTarget::Workbook, "comments-past-the-node-bound", WorkbookOfOneSheet("<worksheet>" + comments + "<sheetData/></worksheet>"), 1);
    const std::string wideProcess = "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n<BRVL><Processes><Process><ProcessName Name=\"P\"/>"
                                "<TaskObjects><TaskObject><TaskName Name=\"T\"" + wide + "/></TaskObject></TaskObjects></Process></Processes></BRVL>\n";
    add(FuzzTarget::ProcessXml, "task-name-of-1001-attributes", wideProcess, 1);
    add(FuzzTarget::ProcessXmlImport, "task-name-of-1001-attributes", wideProcess, 1);
    const std::string model = "<Model><Class Name=\"C\"" + wide + "/></Model>";
    add(FuzzTarget::ModelXmlImport, "class-of-1001-attributes", model, 1);
    add(FuzzTarget::ModelXmlReaders, "class-of-1001-attributes", model, 1);
    add(FuzzTarget::RuleSetXml, "rule-set-of-1001-attributes", "<RuleSet Name=\"s\"" + wide + "/>", 1);
    add(FuzzTarget::XmlFile, "element-of-1001-attributes", "<r" + wide + "/>", 1);
    std::string entity;
    for (int i = 0; i < 3334; ++i) entity += " a" + std::to_string(i) + "=''";
    add(FuzzTarget::XmlFile, "entity-of-a-tag-of-3334-attributes", "<!DOCTYPE r [<!ENTITY e \"<t" + entity + "/>\">]><r>&e;</r>", 1);
    const std::string schema = "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><xsd:element name=\"Order\"" + wide + "/></xsd:schema>";
    add(FuzzTarget::BoSchema, "element-of-1001-attributes", schema, 1);
    add(FuzzTarget::BoSchemaFile, "element-of-1001-attributes", schema, 1);
    return found;
}
