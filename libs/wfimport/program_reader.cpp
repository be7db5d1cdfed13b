// The programs of a KVL file: read from the parse tree, their structures and working directories
// resolved, and written as program (table 3), structure-link (table 60) and platform (table 44) records.
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/condition_compiler.h"
#include "libs/wfimport/import_long_text.h"

#include "libs/wfimport/import_process.h"
#include "libs/wfimport/import_records.h"
#include "libs/wfimport/import_text.h"
#include "outside/norrow/norrow.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

namespace {

// WritePrograms leaves the program of this name out when OnlyNoopActivitiesUse finds no activity
// of another name that runs it.
constexpr char kNoopProgram[] = "TWCINTERNALNOOP";
// A type's position here is the code stored for it, EXE 0 up to PIF 5, so reordering the list
// would change the bytes written to the platform records.
constexpr const char* kFileTypes[] = {"EXE", "DLL", "COM", "CMD", "BAT", "PIF"};
constexpr size_t kPathWidth = 256;
constexpr uint8_t kWindowsNtPlatform = 5;

int32_t FileTypeIndex(const std::string& text) {
    const std::string upper = Upper(text);
    // The bound must match the length of kFileTypes. A text that is not in the list gives -1,
    // which callers must turn into something else before they cast to a byte.
    for (int32_t i = 0; i < 6; ++i)
        if (upper == kFileTypes[i]) return i;
    return -1;
}

// Zero means the production does not open a platform. ReadProgramDefinition relies on that to tell
// openers from the clauses that follow them. The kinds do not follow the order of the productions:
// 100 gives 1, but 98 gives 6.
int32_t PlatformKindOf(int32_t opener) {
    switch (opener) {
    case 100: return 1;
    case 95: return 2;
    case 96: return 3;
    case 97: return 4;
    case 99: return 5;
    case 98: return 6;
    default: return 0;
    }
}

// Blocks that name the same kind again add to one platform entry instead of making a second. The
// reference points into the vector, so a later call that adds a platform can invalidate it. Take
// it afresh after each opener.
ImportPlatform& PlatformOfKind(ImportProgram& program, int32_t kind, int32_t& counter) {
    for (ImportPlatform& p : program.platforms)
        if (p.kind == kind) return p;
    ImportPlatform platform;
    // The counter is shared with the working directories and mappings numbered in ResolvePrograms,
    // because their records go to the same table and the ids must not collide.
    platform.recordId = ++counter;
    platform.kind = kind;
    program.platforms.push_back(platform);
    return program.platforms.back();
}

// The clause numbers of the three families differ only by their base: Windows 115, Orvios 140, Unix 155.
void ReadPlatformClause(ImportPlatform& p, const CParseNode* c) {
    const int32_t n = c->production;
    // For example, 118, 143 and 158 take the bases 115, 140 and 155. Each leaves 3, the working
    // directory.
    const int32_t base = n >= 155 ? 155 : n >= 140 ? 140 : 115;
    switch (n - base) {
    case 0: p.parameter = FirstChildText(c); return;
    case 1: p.path = FirstChildText(c); return;
    case 2: p.entryPoint = FirstChildText(c); return;
    case 3: p.workingDirectory = FirstChildText(c); return;
    case 4: p.environment = FirstChildText(c); return;
    case 5: p.inheritEnvironment = 1; return;
    case 6: p.inheritEnvironment = 0; return;
    default: break;
    }
    // Beyond offset 6 the families no longer run in step: 128 is 13 past its base, while its
    // counterpart 167 is 12 past. These cases therefore compare the full number.
    switch (n) {
    case 122:
    case 162:
        // The child's production follows directly on the clause's own: under 122, child 123 gives
        // style 0 and 124 gives 1. Without a child the style keeps its earlier value.
        if (c->firstChild) p.windowStyle = static_cast<uint8_t>(c->firstChild->production - n - 1);
        return;
    case 128:
    case 167: p.foreground = 1; return;
    case 130: p.noAutoClose = 0; return;
    case 131: p.noAutoClose = 1; return;
    case 132:
    case 147:
    case 169: p.fenced = 1; return;
    case 134:
    case 149:
    case 171: p.keepLoaded = 1; return;
    case 136:
    case 151:
    case 173: p.dllV2 = 1; return;
    default: return;
    }
}

}  // namespace

// The value 10 asks for the type to be taken from the path; any other value is returned unchanged.
// With 10, "tools.cmd" gives 3. A path without a dot or with an unlisted type gives 0, the same
// code as EXE.
uint8_t FileTypeOfPath(const std::string& path, uint8_t given) {
    if (given != 10) return given;
    const size_t dot = path.find('.');
    if (dot == std::string::npos) return 0;
    const int32_t index = FileTypeIndex(path.substr(dot + 1, 3));
    return static_cast<uint8_t>(index < 0 ? 0 : index);
}

// A listed type in the last three characters wins over the given one: "run.bat" gives 4 even when
// 1 was given. Only when the ending is not listed does the given value count, through
// FileTypeOfPath.
uint8_t ImplementationKindOf(const std::string& path, uint8_t given) {
    // The ending is looked for in the first 255 characters, one fewer than the width of the path
    // field, so what follows in a longer path has no say here.
    const std::string stored = path.substr(0, kPathWidth - 1);
    if (stored.size() >= 3)
        if (const int32_t index = FileTypeIndex(stored.substr(stored.size() - 3)); index >= 0) return static_cast<uint8_t>(index);
    return FileTypeOfPath(path, given);
}

// Collects one program in a local object and adds it to programs_ at the end. Structures are kept
// by name only; ResolvePrograms later turns them into ids. A section without node 59 adds nothing
// and uses up no program id.
void ImportModel::ReadProgramDefinition(const CParseNode* section) {
    const CParseNode* node = ChildOf(section, 59);
    if (!node) return;
    ImportProgram program;
    program.id = NextProgramId();
    const CParseNode* header = ChildOf(node, 60);
    program.name = NameOf(header);
    const CParseNode* signature = ChildOf(header, 62);
    program.inputStructure = FirstChildText(ChildOf(signature, 64));
    program.outputStructure = FirstChildText(ChildOf(signature, 66));
    const CParseNode* body = ChildOf(node, 69);
    // Each clause simply assigns its field, so when one is repeated the last wins. Absent clauses
    // leave the defaults of ImportProgram.
    for (const CParseNode* c = ChildOf(body, 71) ? ChildOf(body, 71)->firstChild : nullptr; c; c = c->next) {
        switch (c->production) {
        case 72: program.description = FirstChildText(c); break;
        case 73: program.documentation = FirstChildText(c); break;
        case 74: program.structureSource = 0; break;
        case 76: program.unattended = 1; break;
        case 78: program.executionMode = 1; break;
        case 79: program.executionMode = 0; break;
        case 80: program.executionUser = 0; break;
        case 81: program.executionUser = 1; break;
        case 82: program.inputAccess = 1; break;
        case 83: program.inputAccess = 0; break;
        case 84: program.outputAccess = 1; break;
        case 85: program.outputAccess = 0; break;
        case 86: program.trusted = 1; break;
        default: break;
        }
    }
    for (const CParseNode* block = ChildOf(body, 90) ? ChildOf(body, 90)->firstChild : nullptr; block; block = block->next) {
        if (block->production == 94) {
            ReadExternalImplementation(program, block);
            continue;
        }
        // Within a block, an opener selects the platform and the clauses after it apply to that
        // one until the next opener. Clauses ahead of the first opener are skipped.
        ImportPlatform* platform = nullptr;
        for (const CParseNode* c = block->firstChild; c; c = c->next) {
            if (const int32_t kind = PlatformKindOf(c->production); kind != 0) {
                platform = &PlatformOfKind(program, kind, platformRecordCounter_);
            } else if (platform && (c->production == 113 || c->production == 114)) {
                // The values are positions in kFileTypes, 1 for DLL and 0 for EXE.
                // ImplementationKindOf falls back on them when the path has no listed ending.
                platform->kindGiven = c->production == 113 ? 1 : 0;
            } else if (platform && (c->production == 105 || c->production == 107 || c->production == 109)) {
                for (const CParseNode* clause = c->firstChild; clause; clause = clause->next) ReadPlatformClause(*platform, clause);
            }
        }
    }
    programs_.push_back(std::move(program));
}

// A program has at most one external entry. A further block 94 keeps the id drawn by the first and
// overwrites the fields it names.
void ImportModel::ReadExternalImplementation(ImportProgram& program, const CParseNode* block) {
    ImportExternalPlatform& e = program.external;
    if (!program.hasExternal) {
        program.hasExternal = true;
        e.id = ++externalCounter_;
    }
    const CParseNode* clauses = ChildOf(block, 111);
    for (const CParseNode* c = clauses ? clauses->firstChild : nullptr; c; c = c->next) {
        switch (c->production) {
        case 177: e.service = FirstChildText(c); break;
        case 178: e.serviceType = FirstChildText(c); break;
        case 179: e.invocationType = FirstChildText(c); break;
        case 182: e.executable = FirstChildText(c); break;
        case 183: e.executableType = FirstChildText(c); break;
        case 180: e.localUser = 1; break;
        case 181: e.localUser = 0; break;
        case 184: e.securityChecking = 1; break;
        case 185: e.securityChecking = 0; break;
        case 189: e.mapping = 1; break;
        case 190: e.mapping = 0; break;
        default:
            // Productions 191 to 195 fill slots 0 to 4, so 193 goes to slot 2.
            if (c->production >= 191 && c->production <= 195) e.mappings[c->production - 191] = FirstChildText(c);
            break;
        }
    }
}

// Must run once, after the structures and programs are read and before WritePrograms, which uses
// the ids set here. A second run would draw new ids for directories and mappings. A structure that
// is not found gets id 0, and no link is written for it.
void ImportModel::ResolvePrograms() {
    for (ImportProgram& program : programs_) {
        const ImportDataItem* input = FindTypeByName(program.inputStructure, 4);
        const ImportDataItem* output = FindTypeByName(program.outputStructure, 4);
        program.inputStructureId = input ? input->id : 0;
        program.outputStructureId = output ? output->id : 0;
        for (ImportPlatform& p : program.platforms) {
            // The directory gets a record of its own in the platform table, hence an id from the
            // platform counter. If the last platform drew 3, the first directory gets 4. Zero
            // means there is none.
            p.workingDirectoryId = p.workingDirectory.empty() ? 0 : ++platformRecordCounter_;
            if (p.kind == kWindowsNtPlatform && IsIntegrationCommand(p.parameter)) program.integrationCommand = 1;
        }
        if (program.hasExternal)
            for (size_t i = 0; i < std::size(program.external.mappings); ++i)
                program.external.mappingIds[i] = program.external.mappings[i].empty() ? 0 : ++platformRecordCounter_;
    }
}

// Text that is empty after trimming is answered with false without asking the library.
bool IsIntegrationCommand(const std::string& text) {
    const std::string trimmed = TrimmedText(text);
    return !trimmed.empty() && IsLumbraneCommand(trimmed.c_str(), 0) != 0;
}

// Also true when no activity uses the program at all. One activity with a different name that runs
// it is enough for false, and its record is then kept.
bool ImportModel::OnlyNoopActivitiesUse() const {
    for (const ImportProcess* process : processList_)
        for (const auto& a : process->activities)
            if (a->programName == kNoopProgram && a->name != kNoopProgram) return false;
    return true;
}

void ImportModel::WritePrograms(TableFileDesc* programs, TableFileDesc* links, TableFileDesc* platforms, TableFileDesc* external,
                                ImportLongTexts& texts) {
    const bool skipNoop = OnlyNoopActivitiesUse();
    for (const ImportProgram& program : programs_) {
        if (program.name == kNoopProgram && skipNoop) continue;
        // The general section and section 6: those the main program's notes page of a program shows
        // and the export reads.
        ImportRecord r(programs, 218);
        r.I32(0, program.id).Padded(4, 36, program.name).Byte(40, 3).I32(55, 1).I32(59, 1).Byte(84, program.structureSource);
        r.I32(85, texts.OfPair(program.description, program.documentation)).Byte(125, program.unattended).Byte(200, program.inputAccess).Byte(201, program.outputAccess);
        r.Byte(202, program.executionUser).Byte(203, program.executionMode).Byte(204, program.trusted);
        r.AppendTo(programs);
        // Index 0 is the input and 1 the output. The link record holds the side twice, counted
        // from one at offset 12 and from zero at offset 16.
        const int32_t structures[2] = {program.inputStructureId, program.outputStructureId};
        for (int32_t side = 0; side < 2; ++side) {
            if (structures[side] == 0) continue;
            ImportRecord link(links, 27);
            link.I32(0, ++structureLinkCounter_).I32(4, program.id).I32(8, structures[side]).I32(12, side + 1);
            link.Byte(16, static_cast<uint8_t>(side));
            link.AppendTo(links);
        }
        for (const ImportPlatform& p : program.platforms) {
            // Within the 1,500 bytes of a single long text.
            std::string parameter = p.parameter;
            // Works on a copy, since the programs are only read here and the platform keeps its
            // text as it was.
            CollapseDoubledQuotes(parameter);
            ImportRecord record(platforms, 369);
            record.I32(0, p.recordId).Text(4, kPathWidth, p.path).Byte(260, static_cast<uint8_t>(p.kind));
            record.Byte(261, ImplementationKindOf(p.path, p.kindGiven)).Text(262, 36, p.entryPoint);
            record.Byte(335, p.inheritEnvironment).Byte(336, p.windowStyle).Byte(337, p.foreground).Byte(338, p.noAutoClose);
            record.I32(344, texts.Of(parameter)).I32(348, texts.Of(p.environment));
            record.I32(352, p.workingDirectoryId).I32(356, program.id);
            record.Byte(360, p.keepLoaded).Byte(361, p.fenced).Byte(362, p.dllV2);
            record.AppendTo(platforms);
            if (p.workingDirectoryId == 0) continue;
            // This record fills just the id and the path field. The platform record points to it
            // through the id at offset 352.
            ImportRecord directory(platforms, 369);
            directory.I32(0, p.workingDirectoryId).Text(4, kPathWidth, p.workingDirectory);
            directory.AppendTo(platforms);
        }
        if (!program.hasExternal) continue;
        const ImportExternalPlatform& e = program.external;
        ImportRecord record(external, 160);
        // The fields are read back trimmed, not terminated: a text may fill its field.
        const auto field = [&record](size_t at, size_t width, const std::string& text) {
            record.Raw(at, reinterpret_cast<const uint8_t*>(text.data()), WholeCharacterBytes(text.data(), text.size(), width));
        };
        record.I32(0, e.id).I32(4, program.id);
        // The text fields adjoin: 8 plus 10 is 18, and so on up to 110, where the flag bytes
        // begin. A change to one width moves everything behind it.
        field(8, 10, e.service);
        field(18, 10, e.invocationType);
        field(28, 10, e.executable);
        field(38, 36, e.serviceType);
        field(74, 36, e.executableType);
        record.Byte(110, e.localUser).Byte(111, e.securityChecking).Byte(112, e.mapping);
        for (size_t i = 0; i < std::size(e.mappings); ++i) {
            // The id is written even when it is 0, so an empty slot keeps its place: slot 0 lies
            // at 113, slot 2 at 121. Only the text record is skipped for it.
            record.I32(113 + 4 * i, e.mappingIds[i]);
            if (e.mappingIds[i] == 0) continue;
            ImportRecord text(platforms, 369);
            text.I32(0, e.mappingIds[i]).Text(4, kPathWidth, e.mappings[i]);
            text.AppendTo(platforms);
        }
        record.AppendTo(external);
    }
}
