// The Processes section: each exported process once, at its last place in the list, with its
// header and body in the dialect of the release.
#include "libs/wfexport/kvl_process_writers.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_conditions.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/kvl_text.h"
#include "libs/wfexport/space_window.h"
#include "shared/diagramkit/kit_grid.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

// Writes the Processes section as text lines, in one of two dialects chosen by the view's release
// code. WriteProcessesSection selects the processes. Up to the first messaging release,
// WriteEarlierProcessHeader and the recursive WriteEarlierProcess do the work; above it,
// WriteProcessBody takes over and calls WriteProcessHeader itself. The writers read the already
// loaded export graph and reach names and keys through the process's view. The one outside state
// they touch is the host's current process, which WriteProcessSettingsOpen switches and then
// selects again.
constexpr char kEarlierWindow[] = "WINDOW  '4111 20 78 497 320 4119 0 0 0 0 100 -9108 9490 12 1 0'";
// From this release code on, the messaging dialect writes GLOBAL_CONTAINER lines; the header and
// the body of a block both test against it.
constexpr int32_t kGlobalContainerRelease = 30302;

// Null for a process without a window; the result is handed on as it is to NodeLayoutPosition and
// WriteControlStatement.
CKitGrid* GridOf(const CKvlProcess* process) {
    return process->window != nullptr ? process->window->grid() : nullptr;
}

// The format must hold exactly two %d conversions, x first and then y. With x 120 and y -40,
// "SOURCE XPOS = %d YPOS = %d" becomes "SOURCE XPOS = 120 YPOS = -40". Text beyond 95 characters
// would be cut by snprintf.
std::string Position(const CKvlProcess* process, const CKvlActivity* activity, const char* format) {
    int32_t x = 0, y = 0;
    NodeLayoutPosition(GridOf(process), activity, &x, &y);
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), format, x, y);
    return line.data();
}

// The export activities of a process in the order the walk reaches them along the connectors:
// each once every connector into it has been passed, from SOURCE on.
std::vector<CKvlActivity*> WalkOrder(CKvlProcess* process) {
    std::vector<CKvlActivity*> order;
    // Without a SOURCE the order is empty, so WriteEarlierProcess writes no activities or blocks,
    // only control statements and the END line.
    if (process->sourceExport == nullptr) return order;
    std::vector<CKvlActivity*> queue{process->sourceExport};
    std::vector<std::pair<CKvlActivity*, size_t>> arrivals;
    // The reference points into the vector and holds only until the next push_back, so the caller
    // uses it within the same expression.
    const auto arrived = [&arrivals](CKvlActivity* a) -> size_t& {
        for (auto& p : arrivals)
            if (p.first == a) return p.second;
        arrivals.push_back({a, 0});
        return arrivals.back().second;
    };
    // The queue grows while it is read, so it is walked by index; an iterator could be invalidated
    // by push_back.
    for (size_t i = 0; i < queue.size(); ++i) {
        CKvlActivity* a = queue[i];
        order.push_back(a);
        for (KvlControlConnector* c : a->outgoingConnectors) {
            if (c->to == nullptr) continue;
            // The test is for equality, so an activity is queued by its last incoming connector.
            // With two connectors into it, the first arrival gives 1 and nothing happens, the
            // second gives 2 and queues it. An activity with a connector from one the walk never
            // reaches does not get to its count and stays out of the order.
            if (++arrived(c->to) == c->to->incomingConnectors.size()) queue.push_back(c->to);
        }
    }
    return order;
}

void WriteProcessSettingsOpen(CKvlProcess* process, HFILE file) {
    CKvlExportView* view = process->view;
    const HostServiceClient& host = view->hostClient();
    // Remembered before the open and the select below, so that the host's selection can be put
    // back at the end.
    const int32_t current = host.RequestCurrentProcessId();
    std::array<uint8_t, 421> header{};
    const int32_t opened = host.RequestOpenProcess(process->processId, header.data(), 0, 1);
    host.RequestSelectCurrentProcess(process->processId);
    // The results 0 and 10 are handled differently: 10 leads to a separate read of the header, and
    // 0 alone is paired with a close further down. Any other result still goes on to write the
    // settings, which come from the process object.
    if (opened == 10) host.RequestReadProcessHeader(process->processId, header.data());
    // Writing the settings can ask the host for audit filter texts by id, so this stands after the
    // select and before the close.
    WriteProcessSettings(view, file, process->settings.data(), process->auditBlock.data(), view->releaseCode);
    if (opened == 0) host.RequestCloseProcess(process->processId);
    // Done last, after the close. An id of 0 means there was no current process to go back to.
    if (current != 0) host.RequestSelectCurrentProcess(current);
}

void WriteNotificationLine(CKvlProcess* process, HFILE file) {
    const CKvlExportObjects& objects = process->view->objects;
    // A member takes precedence over the fixed duration. If its path is found in neither
    // container, no line is written and the duration is not used in its place.
    if (process->notificationMember != 0) {
        std::string path;
        if ((process->inputContainer != nullptr &&
             FindMemberPath(*process->inputContainer, objects, process->notificationMember, 0, &path)) ||
            (process->outputContainer != nullptr &&
             FindMemberPath(*process->outputContainer, objects, process->notificationMember, 0, &path)))
            WriteKvlLine(file, "\tNOTIFICATION AFTER TAKEN_FROM " + path);
        return;
    }
    if (process->notificationDuration == 0) return;
    static const char* const kUnits[] = {"WEEKS", "DAYS", "HOURS", "MINUTES", "SECONDS", "YEARS", "MONTHS"};
    // The table holds units 0 to 6; the check keeps the index inside it, and a unit of 7 or more
    // writes nothing.
    if (process->notificationUnit >= std::size(kUnits)) return;
    WriteKvlLine(file, "\tNOTIFICATION AFTER  " + std::to_string(static_cast<int32_t>(process->notificationDuration)) + " " +
                           kUnits[process->notificationUnit]);
}

// The global container's initial values, table name and indexes.
void WriteGlobalContainerDetails(const CKvlProcess* process, HFILE file) {
    const CKvlExportObjects& objects = process->view->objects;
    bool headed = false;
    for (const KvlInitialValue& value : process->initialValues) {
        // The side number 2 goes with the global container, as 0 and 1 go with the input and
        // output containers in WriteProcessHeader.
        const std::string line = InitialValueLine(objects, value, process->globalContainer, 2);
        if (line.empty()) continue;
        // The heading waits for the first line that is not empty, so a container without initial
        // values leaves no bare heading.
        if (!headed) WriteKvlLine(file, "\tCONTAINER_INITIALS ");
        headed = true;
        WriteKvlLine(file, line);
    }
    if (!process->globalContainerText.empty()) WriteKvlLine(file, "\tTABLE_NAME '" + process->globalContainerText + "'");
    for (const KvlGlobalIndex& index : process->globalIndexes) {
        // rfind with position 0 is a prefix test: a name beginning with GC_ is written out, and
        // for other names the line is a plain INDEX.
        WriteKvlLine(file, index.name.rfind("GC_", 0) == 0 ? "\t\tINDEX INDEX_NAME '" + index.name + "'" : std::string("\t\tINDEX"));
        for (size_t i = 0; i < index.members.size(); ++i) {
            std::string path;
            if (process->globalContainer == nullptr ||
                !FindMemberPath(*process->globalContainer, objects, index.members[i], 0, &path))
                continue;
            WriteKvlLine(file, (i == 0 ? "\t\tRELATED_STRUCTURE_MEMBER " : "\t\t\t ") + path);
        }
    }
}

// A call of a sub-process that could not be opened never reaches here: it left its caller's graph
// when the loading found it refused (CKvlProcess::LeaveOutCall).
void WriteControlStatements(CKvlProcess* process, HFILE file) {
    for (const auto& c : process->exportConnectors) WriteControlStatement(c.get(), GridOf(process), file);
}

}  // namespace

void CKvlExportView::WriteProcessesSection(HFILE file, int32_t processId) {
    WriteSectionBanner(file, "Processes");
    KvlGraphMessage reset;
    reset.code = kvl_walk::ClearExportWalk;
    for (size_t i = 0; i < processes.size(); ++i) {
        CKvlProcess* process = processes[i].get();
        // Blocks get no entry of their own in the section; in the earlier dialect
        // WriteEarlierProcess writes them nested in the process that holds them.
        if (process->blockFlag != 0 || !process->loaded) continue;
        if (processId != 0 && process->processId != processId) continue;
        // Looks for the same id further down the list. For the ids 5, 7, 5 the first 5 is passed
        // over, and the output is 7 and then 5.
        bool later = false;
        for (size_t j = i + 1; j < processes.size(); ++j)
            if (processes[j]->processId == process->processId) later = true;
        // Applies only to a full export, where processId is 0; a request for one process skips
        // this test.
        if (processId == 0 && later) continue;
        // Called for both dialects, but it returns at once above the first messaging release, so
        // WriteProcessBody does not end up with a second header.
        WriteEarlierProcessHeader(process, file);
        if (releaseCode > kvl_view::FirstMessagingRelease) WriteProcessBody(process, file);
        else WriteEarlierProcess(process, file);
    }
}

void WriteEarlierProcessHeader(CKvlProcess* process, HFILE file) {
    CKvlExportView* view = process->view;
    if (view->releaseCode > kvl_view::FirstMessagingRelease) return;
    const HostServiceClient& host = view->hostClient();
    const CKvlExportObjects& objects = view->objects;
    // A block skips all of this and gets only its WINDOW line and the SOURCE and SINK positions.
    if (process->blockFlag == 0) {
        WriteKvlLine(file, "PROCESS '" + process->name + "' (" + KvlStructureName(process->inputContainer) + "," +
                               KvlStructureName(process->outputContainer) + ")");
        // A line needs both a key other than 0 and a successful lookup; the administrator, role
        // and organization below follow the same rule.
        if (const KvlOrganisationUnit* c = objects.FindOrganisationUnit(process->categoryId); c != nullptr && process->categoryId != 0)
            WriteKvlLine(file, "\t CATEGORY " + c->name);
        if (process->audit != 0) WriteKvlLine(file, "\tAUDIT");
        if (process->prompt != 0) WriteKvlLine(file, "\tPROMPT_AT_PROCESS_START");
        if (process->terminateOnError != 0) WriteKvlLine(file, "\tTERMINATE_ON_ERROR");
        if (process->staffInherited != 0) WriteKvlLine(file, "\tSTAFF_INHERITED");
        if (const KvlPerson* p = objects.FindPerson(process->administratorId); p != nullptr && process->administratorId != 0)
            WriteKvlLine(file, "\tPROCESS_ADMINISTRATOR " + p->name);
        if (const KvlRole* r = objects.FindRole(process->roleId); r != nullptr && process->roleId != 0)
            WriteKvlLine(file, "\tROLE " + r->name);
        if (const KvlOrganisationUnit* o = objects.FindOrganisationUnit(process->organisationId);
            o != nullptr && process->organisationId != 0)
            WriteKvlLine(file, "\tORGANIZATION " + o->name);
        if (process->notificationDuration != 0) {
            const std::string phrase = FormatProcessDuration(process->notificationDuration, process->notificationUnit);
            // An empty phrase from FormatProcessDuration leaves the whole line out, rather than a
            // DURATION without a value.
            if (!phrase.empty()) WriteKvlLine(file, "\tDURATION " + phrase + " THEN NOTIFY");
        }
        if (process->dataFromInput != 0) WriteKvlLine(file, "\tDATA FROM INPUT_CONTAINER");
        WriteHostTextLine(file, host, process->notesId, 4);
        WriteHostTextLine(file, host, process->notesId, 2);
        WriteKvlLine(file, "LAYOUT  GIVEN");
    }
    WriteKvlLine(file, kEarlierWindow);
    if (process->hasSourceLink && process->sourceExport != nullptr)
        WriteKvlLine(file, Position(process, process->sourceExport, "SOURCE XPOS = %d YPOS = %d"));
    if (process->hasSinkLink && process->sinkExport != nullptr)
        WriteKvlLine(file, Position(process, process->sinkExport, "SINK XPOS = %d YPOS = %d"));
}

// Makes two passes over the walk order: first the plain activities, then the blocks. Each block is
// written in full, by recursion, before the next one starts, so inner blocks nest to any depth.
void WriteEarlierProcess(CKvlProcess* process, HFILE file) {
    const std::vector<CKvlActivity*> order = WalkOrder(process);
    for (CKvlActivity* a : order)
        if (!a->IsBlock()) WriteEarlierActivity(a, file);
    for (CKvlActivity* a : order) {
        if (!a->IsBlock()) continue;
        // Relies on StartedProcess giving a process for each activity that IsBlock accepts, since
        // the result is used directly.
        CKvlProcess* block = a->StartedProcess();
        WriteEarlierActivity(a, file);
        WriteEarlierProcessHeader(block, file);
        WriteEarlierProcess(block, file);
        // Comes after the recursive call, and so after the block's own END line.
        WriteBlockDataConnectors(a, file);
    }
    WriteControlStatements(process, file);
    // A block is closed with its node's kvlName just as it stands, while a process name gets its
    // apostrophes here.
    if (process->blockFlag != 0 && process->exportNode != nullptr) WriteKvlLine(file, "END " + process->exportNode->kvlName);
    else WriteKvlLine(file, "END '" + process->name + "'");
}

void WriteProcessHeader(CKvlProcess* process, HFILE file) {
    CKvlExportView* view = process->view;
    const HostServiceClient& host = view->hostClient();
    const CKvlExportObjects& objects = view->objects;
    const bool globalContainer = view->releaseCode >= kGlobalContainerRelease;
    WriteKvlLine(file, "PROCESS '" + process->name + "' (" + KvlStructureName(process->inputContainer) + "," +
                           KvlStructureName(process->outputContainer) + ")");
    WriteKvlLine(file, "WINDOW VIEW_REFERENCE_POINT XPOS -8500 YPOS 9490");
    WriteKvlLine(file, "WINDOW PAPERSIZE WIDTH 20000 HEIGHT 20000");
    if (process->notesId != 0) {
        WriteHostTextLine(file, host, process->notesId, 4);
        WriteHostTextLine(file, host, process->notesId, 2);
    }
    if (globalContainer && process->globalContainerId != 0)
        WriteKvlLine(file, "\tGLOBAL_CONTAINER RELATED_STRUCTURE " + KvlStructureName(process->globalContainer) +
                               (process->globalContainerFlag == 0 ? " NO_QUERIES" : ""));
    if (globalContainer) WriteGlobalContainerDetails(process, file);
    // Cuts the text by position: YYYYMMDDhhmm becomes 'YYYY-MM-DD hh:mm'. Characters after the
    // twelfth are ignored, and a shorter text writes no line, which also keeps substr in range.
    if (process->validFrom.size() >= 12) {
        const std::string& v = process->validFrom;
        WriteKvlLine(file, "\tVALID_FROM '" + v.substr(0, 4) + "-" + v.substr(4, 2) + "-" + v.substr(6, 2) + " " + v.substr(8, 2) +
                               ":" + v.substr(10, 2) + "'");
    }
    if (const KvlOrganisationUnit* c = objects.FindOrganisationUnit(process->categoryId); c != nullptr && process->categoryId != 0)
        WriteKvlLine(file, "\t CATEGORY " + c->name);
    // Only 0 and 1 write a line; any other value says nothing about prompting.
    if (process->prompt == 0) WriteKvlLine(file, "\tDO NOT PROMPT_AT_PROCESS_START");
    else if (process->prompt == 1) WriteKvlLine(file, "\tPROMPT_AT_PROCESS_START");
    WriteProcessSettingsOpen(process, file);
    if (const KvlPerson* p = objects.FindPerson(process->administratorId); p != nullptr && process->administratorId != 0)
        WriteKvlLine(file, "\tPROCESS_ADMINISTRATOR " + p->name);
    if (const KvlRole* r = objects.FindRole(process->roleId); r != nullptr && process->roleId != 0)
        WriteKvlLine(file, "\tROLE " + r->name);
    if (const KvlOrganisationUnit* o = objects.FindOrganisationUnit(process->organisationId); o != nullptr && process->organisationId != 0)
        WriteKvlLine(file, "\tORGANIZATION " + o->name);
    WriteNotificationLine(process, file);
    // Goes through the same list once per side, 0 for input and 1 for output. InitialValueLine
    // gets the side and its container, and an empty result is skipped, so each heading appears
    // only with at least one value beneath it.
    for (const uint8_t side : {uint8_t{0}, uint8_t{1}}) {
        bool headed = false;
        for (const KvlInitialValue& value : process->initialValues) {
            const std::string line =
                InitialValueLine(objects, value, side == 0 ? process->inputContainer : process->outputContainer, side);
            if (line.empty()) continue;
            if (!headed) WriteKvlLine(file, side == 0 ? "\tINPUT_CONTAINER " : "\tOUTPUT_CONTAINER ");
            headed = true;
            WriteKvlLine(file, line);
        }
    }
    WriteKvlLine(file, "\tWINDOW SHOW ALL CONNECTORS");
    WriteKvlLine(file, "\tWINDOW SHOW NO  CONDITIONS");
    if (process->hasSourceLink && process->sourceExport != nullptr)
        WriteKvlLine(file, Position(process, process->sourceExport, "SOURCE 1 XPOS  %d YPOS  %d"));
    if (process->hasSinkLink && process->sinkExport != nullptr)
        WriteKvlLine(file, Position(process, process->sinkExport, "SINK 1 XPOS  %d YPOS  %d"));
    if (process->hasSinkDataLink && globalContainer) WriteKvlLine(file, "\tGLOBAL_CONTAINER 1 XPOS -9000 YPOS 9800");
}

// For a process this writes header, content and END. For a block it writes the content alone,
// without the PROCESS and END lines.
void WriteProcessBody(CKvlProcess* process, HFILE file) {
    CKvlExportView* view = process->view;
    if (process->blockFlag == 0) WriteProcessHeader(process, file);
    else if (view->targetByte >= 14 && process->hasSinkDataLink && view->releaseCode >= kGlobalContainerRelease)
        WriteKvlLine(file, "\tGLOBAL_CONTAINER 1 XPOS -9000 YPOS 9800");
    // Follows the order of the process's activity list, not the walk order of the earlier dialect;
    // nodes without an export activity are passed over.
    for (CKvlActivityNode* node : process->activities) {
        CKvlActivity* a = node->exportNode;
        if (a == nullptr) continue;
        if (a->kind == CKvlActivity::Source && view->targetByte >= 14) {
            // At targetByte 14 the connectors from SOURCE to SINK appear only in the global
            // container's form; above 14 the ordinary form follows as well.
            WriteDataConnectors(file, a, process->sinkExport, 1);
            if (view->targetByte > 14) WriteDataConnectors(file, a, process->sinkExport, 0);
        }
        if (a->kind == CKvlActivity::Program || a->kind == CKvlActivity::ProcessOrBlock) WriteActivity(a, file);
    }
    WriteControlStatements(process, file);
    if (process->blockFlag == 0) WriteKvlLine(file, "END '" + process->name + "'");
}
