// The activity statements: PROGRAM_ACTIVITY, PROCESS_ACTIVITY and BLOCK in both dialects.
#include "libs/wfexport/kvl_process_writers.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_conditions.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/kvl_text.h"
#include "libs/wfexport/space_window.h"
#include "libs/wfmodel/topology.h"
#include "platform/win32/bytes.h"
#include "shared/diagramkit/kit_grid.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

// These releases switch on single parts of the later dialect: 30300 brings expirations, and 30302
// the connectors of the global container. An export for 30301 therefore has the first but not the
// second.
constexpr int32_t kExpirationRelease = 30300;
constexpr int32_t kGlobalConnectorRelease = 30302;

// The element record's fields that the statements read.
namespace act {
// These are byte offsets into the element record. Byte reads a single byte and Int reads four, so
// each offset must go with the right reader: startMode and exitMode are neighbouring bytes, while
// unitKey fills 444 to 447, right up to starterSource. starterKey begins at the odd offset 449, so
// it cannot be read through an aligned integer pointer.
constexpr size_t exitCondition = 400;
constexpr size_t priority = 408;
constexpr size_t startMode = 416;
constexpr size_t exitMode = 417;
constexpr size_t prioritySource = 442;
constexpr size_t unitSource = 443;
constexpr size_t unitKey = 444;
constexpr size_t starterSource = 448;
constexpr size_t starterKey = 449;
constexpr size_t textId = 454;
constexpr size_t startCondition = 567;
constexpr size_t priorityMember = 607;
constexpr size_t synchronisation = 625;
constexpr size_t processReference = 645;
constexpr size_t processMember = 646;
}  // namespace act

// The pointer leads into the node's own element buffer, so it is good only as long as that buffer
// is.
const uint8_t* Record(const CKvlActivity* a) { return a->node->element.data(); }
uint8_t Byte(const CKvlActivity* a, size_t at) { return Record(a)[at]; }
int32_t Int(const CKvlActivity* a, size_t at) { return bytes::load_i32(Record(a), at); }

std::string Signature(const CKvlActivity* a) {
    return "(" + KvlStructureName(a->input) + "," + KvlStructureName(a->output) + ")";
}

bool IsProgram(const CKvlActivity* a) { return a->kind == CKvlActivity::Program; }
// Process activities and blocks share one kind, and IsBlock is what separates them.
bool IsProcessActivity(const CKvlActivity* a) { return a->kind == CKvlActivity::ProcessOrBlock && !a->IsBlock(); }

// Gives null when the activity has no enclosing process or that process has no window; WriteLayout
// passes the result on as it is.
CKitGrid* ActivityGrid(const CKvlActivity* a) {
    const CKvlProcess* p = a->node->enclosing;
    return p != nullptr && p->window != nullptr ? p->window->grid() : nullptr;
}

// Only the condition value 1 gives AT_LEAST_ONE; every other value is written as ALL. A start mode
// other than 0 or 1 writes no line, whatever the condition is.
void WriteStartLine(const CKvlActivity* a, HFILE file) {
    const bool atLeastOne = Byte(a, act::startCondition) == 1;
    const std::string when = atLeastOne ? " WHEN AT_LEAST_ONE CONNECTOR TRUE" : " WHEN ALL CONNECTORS TRUE";
    switch (Byte(a, act::startMode)) {
    case 0: WriteKvlLine(file, "\tSTART MANUAL" + when); break;
    case 1: WriteKvlLine(file, "\tSTART AUTOMATIC" + when); break;
    default: break;
    }
}

// The exit condition's text, cut and with its double quotes doubled; empty without one.
std::string ExitConditionText(const CKvlActivity* a) {
    // A condition needs both signs: a value in the record and a slot in the view that holds the
    // text.
    if (Int(a, act::exitCondition) == 0 || a->node->conditionSlot < 0) return {};
    std::string text = CopyConditionSlot(a->view, a->node->conditionSlot);
    // In the worst case every character is a quote and doubles, hence twice the slot size and one
    // more for the end. The copy stops one short of the slot size, so the zeroed buffer always
    // ends the text. The five characters A="x" become the seven of A=""x"".
    std::vector<char> buffer(2 * kKvlConditionSlotBytes + 1, 0);
    std::memcpy(buffer.data(), text.data(), std::min(text.size(), kKvlConditionSlotBytes - 1));
    DoubleConditionQuotes(buffer.data(), static_cast<int32_t>(kKvlConditionSlotBytes));
    return buffer.data();
}

// An exit mode above 1 writes nothing, even if a condition exists. With mode 1 and no condition
// text, the line is just EXIT AUTOMATIC.
void WriteExitLine(const CKvlActivity* a, HFILE file) {
    const uint8_t mode = Byte(a, act::exitMode);
    if (mode > 1) return;
    const std::string keyword = mode == 0 ? "\tEXIT MANUAL" : "\tEXIT AUTOMATIC";
    const std::string text = ExitConditionText(a);
    WriteKvlLine(file, text.empty() ? keyword : keyword + " WHEN \"" + text + "\"");
}

void WriteSupportTools(const CKvlActivity* a, HFILE file) {
    const std::vector<KvlProgram*>& programs = a->node->programs;
    // Entry 0 is the activity's main program and has its own PROGRAM line, so the support tools
    // start at 1. The keyword goes with entry 1, and later tools follow on lines of their own.
    for (size_t i = 1; i < programs.size(); ++i)
        if (programs[i] != nullptr) WriteKvlLine(file, (i == 1 ? "\tSUPPORT_TOOL " : "\t") + programs[i]->name);
}

void WriteLayout(const CKvlActivity* a, HFILE file) {
    int32_t x = 0, y = 0;
    // The position comes from the grid of the process that encloses the activity, so an arranged
    // grid changes the numbers written here.
    NodeLayoutPosition(ActivityGrid(a), a, &x, &y);
    std::array<char, 80> line{};
    // Releases up to and including FirstMessagingRelease take the form with equals signs, later
    // ones the form with blanks.
    std::snprintf(line.data(), line.size(),
                  a->view->releaseCode <= kvl_view::FirstMessagingRelease ? "\tLAYOUT   XPOS=%d   YPOS=%d" : "\tLAYOUT   XPOS %d   YPOS %d",
                  x, y);
    WriteKvlLine(file, line.data());
}

// The container initial values: the owner's data connectors that map one side only and carry a
// text, first into the input container (target side only, or source side only of a loop), then into
// the output container. A member given a value twice keeps the first.
void WriteContainerValues(HFILE file, const CKvlActivity* a) {
    const auto& connectors = a->node->dataConnectors;
    const bool earlier = a->view->releaseCode < kvl_view::FirstMessagingRelease;
    // The path on the mapped side: the target for kind 1, otherwise the source.
    const auto valuePath = [](const KvlDataConnector& c) {
        std::string source, target;
        DataConnectorPaths(c, &source, &target);
        return c.kind == 1 ? target : source;
    };
    for (const bool input : {true, false}) {
        bool headed = false;
        for (size_t i = 0; i < connectors.size(); ++i) {
            const KvlDataConnector& c = *connectors[i];
            // A loop turns the sides round. Kind 1 belongs to the input container without a loop
            // and to the output container with one, and kind 2 the other way about.
            const bool inputSide = (c.kind == 1 && !c.loop) || (c.kind == 2 && c.loop);
            const bool outputSide = (c.kind == 2 && !c.loop) || (c.kind == 1 && c.loop);
            // Besides connectors of the other side, this passes over those without a text and, for
            // earlier releases, all loops.
            if (!(input ? inputSide : outputSide) || c.mappingText.empty() || (earlier && c.loop)) continue;
            const std::string path = valuePath(c);
            bool given = false;
            // Only connectors before this one are searched, which is what makes the first value
            // win. If entries 0 and 3 have the same kind, loop flag and path, entry 3 is dropped.
            // An earlier entry without a text does not count as a value.
            for (size_t j = 0; j < i && !given; ++j) {
                const KvlDataConnector& e = *connectors[j];
                given = e.kind == c.kind && e.loop == c.loop && !e.mappingText.empty() && valuePath(e) == path;
            }
            if (given) continue;
            // The heading waits for the first value that is really written, so a container without
            // values gets no heading.
            if (!headed) WriteKvlLine(file, input ? "\t INPUT_CONTAINER" : "\t OUTPUT_CONTAINER");
            headed = true;
            const std::string& text = c.mappingText;
            // A text that is only a pair of quotes stands for an empty value. It is written as ''
            // and not as quotes inside quotes.
            const bool emptyQuotes = text == "\"\"" || text == "''";
            WriteKvlLine(file, "\t '" + path + "' INITIAL_VALUE '" + (emptyQuotes ? std::string() : text) + "'");
        }
    }
}

// Answers an empty text for an unknown field, which the callers take as a sign to leave the line
// out.
std::string DefinedInInput(const CKvlActivity* a, int32_t fieldId) {
    const KvlDataField* field = a->view->objects.FindDataField(fieldId);
    return field != nullptr ? field->kvlName + " DEFINED_IN INPUT_CONTAINER" : std::string();
}

// Writes the settings that program and process activities share. WriteActivity does not call it
// for blocks, whose start and exit lines come from WriteBlockPart.
void WriteActivityCommon(CKvlActivity* a, HFILE file) {
    WriteSupportTools(a, file);
    WriteStartLine(a, file);
    WriteExitLine(a, file);
    WriteNotification(a, file);
    if (a->view->releaseCode >= kExpirationRelease) WriteExpiration(a, file);
    // The source byte decides how the priority is given: 0 writes the number in the record, 1 the
    // path of a structure member, 2 a reference to the input container. A member found in neither
    // structure writes no line, and neither does another source value.
    switch (Byte(a, act::prioritySource)) {
    case 0: WriteKvlLine(file, "\tPRIORITY " + std::to_string(Int(a, act::priority))); break;
    case 1: {
        std::string path;
        if (FindActivityMemberPath(a, Int(a, act::priorityMember), &path)) WriteKvlLine(file, "\tPRIORITY TAKEN_FROM " + path);
        break;
    }
    case 2: WriteKvlLine(file, "\tPRIORITY DEFINED_IN INPUT_CONTAINER"); break;
    default: break;
    }
    WriteStaff(a, file);
}

// Writes what only program activities have. Without a main program the PROGRAM line is missing,
// but the lines after it are still considered.
void WriteProgramPart(CKvlActivity* a, HFILE file) {
    if (!a->node->programs.empty() && a->node->programs[0] != nullptr)
        WriteKvlLine(file, "\tPROGRAM " + a->node->programs[0]->name);
    // A value other than 0 or 1 writes no synchronization line.
    switch (Byte(a, act::synchronisation)) {
    case 0: WriteKvlLine(file, "\tSYNCHRONIZATION NESTED"); break;
    case 1: WriteKvlLine(file, "\tSYNCHRONIZATION CHAINED"); break;
    default: break;
    }
    if (Byte(a, act::unitSource) != 0) {
        if (const CServer* server = a->view->objects.FindServerObject(Int(a, act::unitKey)))
            WriteKvlLine(file, std::string("\tPROGRAM_EXECUTION_UNIT ") + server->getFullName().str());
    } else {
        std::string path;
        if (FindActivityMemberPath(a, Int(a, act::unitKey), &path)) WriteKvlLine(file, "\tPROGRAM_EXECUTION_UNIT TAKEN_FROM " + path);
    }
}

// Names the process to start, either by a structure member that will hold the name or directly.
// One of the two lines is always written, and without a started process the name between the
// quotes is empty.
void WriteProcessPart(CKvlActivity* a, HFILE file) {
    const CKvlProcess* started = a->StartedProcess();
    const std::string plain = "\tPROCESS '" + (started != nullptr ? started->name : std::string()) + "'";
    if (a->view->releaseCode >= 30300 && Byte(a, act::processReference) != 0) {
        std::string path;
        // Without the member in either structure the process is named plainly.
        if (FindActivityMemberPath(a, Int(a, act::processMember), &path) && !path.empty()) {
            WriteKvlLine(file, "\tPROCESS TAKEN_FROM " + path);
            return;
        }
    }
    WriteKvlLine(file, plain);
}

// Writes a block's window settings, its conditions and then its whole content. Without a process
// behind the block only the two WINDOW lines are written, and WriteActivity still closes the
// statement.
void WriteBlockPart(CKvlActivity* a, HFILE file) {
    CKvlProcess* block = a->StartedProcess();
    WriteKvlLine(file, "WINDOW VIEW_REFERENCE_POINT XPOS -9108 YPOS 9490");
    WriteKvlLine(file, "WINDOW PAPERSIZE WIDTH 20000 HEIGHT 20000");
    if (block == nullptr) return;
    const HostServiceClient& host = a->view->hostClient();
    // A notes id of 0 means there are no notes, so the host is not asked for texts.
    if (block->notesId != 0) {
        WriteHostTextLine(file, host, block->notesId, 4);
        WriteHostTextLine(file, host, block->notesId, 2);
    }
    switch (Byte(a, act::startCondition)) {
    case 1: WriteKvlLine(file, "\tSTART WHEN AT_LEAST_ONE CONNECTOR TRUE"); break;
    case 2: WriteKvlLine(file, "\tSTART WHEN ALL CONNECTORS TRUE"); break;
    default: break;
    }
    if (Int(a, act::exitCondition) != 0) {
        const std::string text = ExitConditionText(a);
        WriteKvlLine(file, text.empty() ? "\tEXIT " : "\tEXIT WHEN \"" + text + "\"");
    }
    WriteKvlLine(file, "\tWINDOW SHOW ALL CONNECTORS");
    WriteKvlLine(file, "\tWINDOW SHOW NO  CONDITIONS");
    // The positions are looked up in the block's own grid, not in the grid where the block itself
    // stands. The format is filled with x and y in that order, so each one passed in must hold
    // exactly two %d.
    const auto position = [block](const CKvlActivity* pseudo, const char* format) {
        int32_t x = 0, y = 0;
        NodeLayoutPosition(block->window != nullptr ? block->window->grid() : nullptr, pseudo, &x, &y);
        std::array<char, 80> line{};
        std::snprintf(line.data(), line.size(), format, x, y);
        return std::string(line.data());
    };
    if (block->hasSourceLink && block->sourceExport != nullptr)
        WriteKvlLine(file, position(block->sourceExport, "SOURCE 1 XPOS  %d YPOS  %d"));
    if (block->hasSinkLink && block->sinkExport != nullptr)
        WriteKvlLine(file, position(block->sinkExport, "SINK 1 XPOS  %d YPOS  %d"));
    // The body is written inside the statement, before WriteActivity adds the END line.
    WriteProcessBody(block, file);
}

// After the statement: the activity's loop and default connectors, those to the process's SINK and
// from its SOURCE, and with `global` those of the global container.
void WriteActivityDataConnectors(const CKvlActivity* a, HFILE file, bool global) {
    const CKvlProcess* p = a->node->enclosing;
    // With the activity at both ends, this call covers its own loop.
    WriteDataConnectors(file, a, a, 0);
    // Without an enclosing process there is no SOURCE or SINK to connect to, so the loop is all
    // that is written.
    if (p == nullptr) return;
    if (a->node->dataToSink) WriteDataConnectors(file, a, p->sinkExport, 0);
    if (a->node->dataFromSource) WriteDataConnectors(file, p->sourceExport, a, 0);
    if (!global) return;
    // The last argument separates the two groups: 0 for the activity's ordinary connectors, 1 for
    // those of the global container.
    WriteDataConnectors(file, p->sourceExport, a, 1);
    WriteDataConnectors(file, a, p->sinkExport, 1);
}

}  // namespace

// Makes the mappings available outside this file for blocks that WriteEarlierActivity leaves open;
// the global container's connectors are not part of them.
void WriteBlockDataConnectors(const CKvlActivity* block, HFILE file) { WriteActivityDataConnectors(block, file, false); }

// Searches the input structure first and the output structure only if that fails, so a member
// found in both gives the input path. A structure may be null and is then skipped. Callers must
// test the result before they use the path.
bool FindActivityMemberPath(const CKvlActivity* a, int32_t member, std::string* out) {
    const CKvlExportObjects& objects = a->view->objects;
    return (a->input != nullptr && FindMemberPath(*a->input, objects, member, 0, out)) ||
           (a->output != nullptr && FindMemberPath(*a->output, objects, member, 0, out));
}

// Writes one activity in the earlier dialect, where the lines come in a different order from
// WriteActivity. SOURCE and SINK write nothing, as they are not activities of their own.
void WriteEarlierActivity(CKvlActivity* a, HFILE file) {
    if (a->kind == CKvlActivity::Source || a->kind == CKvlActivity::Sink) return;
    const bool block = a->IsBlock();
    const HostServiceClient& host = a->view->hostClient();
    if (IsProgram(a)) WriteKvlLine(file, "PROGRAM_ACTIVITY " + a->kvlName + Signature(a));
    else WriteKvlLine(file, std::string(block ? "BLOCK" : "PROCESS_ACTIVITY") + " " + a->kvlName + Signature(a));
    const CKvlProcess* started = a->StartedProcess();
    // A process activity with a started process takes its texts from that process's notes; all
    // others use the text id in their own record.
    WriteActivityTexts(file, host, IsProcessActivity(a) && started != nullptr ? started->notesId : Int(a, act::textId));
    if (IsProgram(a) && !a->node->programs.empty() && a->node->programs[0] != nullptr)
        WriteKvlLine(file, "\tPROGRAM " + a->node->programs[0]->name);
    if (IsProcessActivity(a)) WriteKvlLine(file, "\tPROCESS '" + (started != nullptr ? started->name : std::string()) + "'");
    if (!block) WriteStartLine(a, file);
    WriteExitLine(a, file);
    // A duration of 0 means none. An empty phrase drops the line as well, and THEN is added only
    // when a notification follows to complete it.
    if (a->node->duration != 0) {
        const std::string phrase = FormatActivityDuration(a->node->duration, a->node->durationUnit);
        if (!phrase.empty() && HasEarlierNotification(a)) {
            WriteKvlLine(file, "\tDURATION " + phrase + " THEN");
            WriteEarlierNotify(a, file);
        } else if (!phrase.empty()) {
            WriteKvlLine(file, "\tDURATION " + phrase);
        }
    }
    if (IsProgram(a)) {
        // Only source 1 refers to the input container here; every other value writes the number in
        // the record.
        if (Byte(a, act::prioritySource) == 1) WriteKvlLine(file, "\tPRIORITY DEFINED_IN INPUT_CONTAINER");
        else WriteKvlLine(file, "\tPRIORITY " + std::to_string(Int(a, act::priority)));
    }
    WriteSupportTools(a, file);
    if (!block) WriteEarlierStaff(a, file);
    if (IsProcessActivity(a)) {
        CKvlExportObjects& objects = a->view->objects;
        // A source byte of 0 means the key names a server directly; otherwise it names a data
        // field of the input container. A key that finds nothing writes no line.
        if (Byte(a, act::unitSource) == 0) {
            if (KvlServerEntry* server = objects.FindServer(Int(a, act::unitKey))) WriteKvlLine(file, "\tSERVER " + server->name);
        } else if (const std::string defined = DefinedInInput(a, Int(a, act::unitKey)); !defined.empty()) {
            WriteKvlLine(file, "\tSERVER " + defined);
        }
        // The remote starter follows the same pattern as the server, with a person in place of the
        // server.
        if (Byte(a, act::starterSource) == 0) {
            if (const KvlPerson* person = objects.FindPerson(Int(a, act::starterKey)))
                WriteKvlLine(file, "\tREMOTE_STARTER " + person->name);
        } else if (const std::string defined = DefinedInInput(a, Int(a, act::starterKey)); !defined.empty()) {
            WriteKvlLine(file, "\tREMOTE_STARTER " + defined);
        }
    }
    WriteContainerValues(file, a);
    WriteLayout(a, file);
    // A block stops here without its END line and without its connectors, because its content has
    // still to follow; closing it is left to the caller.
    if (block) return;
    WriteKvlLine(file, "END " + a->kvlName);
    WriteActivityDataConnectors(a, file, false);
}

// Writes one activity in the later dialect, from the heading to END and the connectors after it.
// Kinds other than program, process and block write nothing.
void WriteActivity(CKvlActivity* a, HFILE file) {
    if (a->kind != CKvlActivity::Program && a->kind != CKvlActivity::ProcessOrBlock) return;
    const bool block = a->IsBlock();
    const char* keyword = IsProgram(a) ? "PROGRAM_ACTIVITY " : block ? "BLOCK" : "PROCESS_ACTIVITY ";
    WriteKvlLine(file, std::string(keyword) + " " + a->kvlName + Signature(a));
    WriteContainerValues(file, a);
    WriteLayout(a, file);
    // A block gets no texts, settings or common part here; WriteBlockPart writes its notes and
    // conditions from the process behind it.
    if (!block) {
        WriteActivityTexts(file, a->view->hostClient(), Int(a, act::textId));
        WriteActivitySettings(a->view, file, a->node->settings.data(), a->node->auditBlock.data());
        WriteActivityCommon(a, file);
    }
    if (IsProgram(a)) WriteProgramPart(a, file);
    else if (block) WriteBlockPart(a, file);
    else WriteProcessPart(a, file);
    // The object model has no statement of its own, so it is carried in lines that begin with //.
    // For each attribute the flag chooses between OUT and IN.
    if (const KvlObjectModelNotes& notes = a->node->objectModel; notes.present) {
        WriteKvlLine(file, "//&&<\tClass =  \"" + notes.className + "\">");
        WriteKvlLine(file, "//&&<\tMethod =  \"" + notes.methodName + "\">");
        for (const auto& [name, output] : notes.attributes)
            WriteKvlLine(file, "//&&<\tAttribute =  \"" + name + (output ? "\" OUT>" : "\" IN >"));
    }
    WriteKvlLine(file, "\tEND " + a->kvlName);
    // A block's own mappings follow its END as an activity's do.
    WriteActivityDataConnectors(a, file, a->view->releaseCode >= kGlobalConnectorRelease);
}
