// The data connector statements of a pair of export activities: DATA FROM ... TO ... with a MAP
// line per member pair, DATA LOOP and DATA DEFAULT of an activity onto itself with their layout
// lines, and the global container's form.
#include "libs/wfexport/kvl_process_writers.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/kvl_text.h"
#include "libs/wfexport/space_window.h"
#include "libs/wfmodel/wfmodel.h"
#include "shared/diagramkit/kit_grid.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Joins the names with dots and adds an index where it is not negative: ORDER and LINE with
// indexes -1 and 2 give ORDER.LINE[2]. There may be no more than 30 members, the size of the index
// array; BuildSide keeps to its step limit when it fills them.
std::string PathText(const std::vector<const KvlStructureMember*>& members, const std::array<int32_t, 30>& indexes) {
    std::string path;
    for (size_t i = 0; i < members.size(); ++i) {
        if (i != 0) path += ".";
        path += members[i]->name;
        if (indexes[i] >= 0) path += "[" + std::to_string(indexes[i]) + "]";
    }
    // RemoveAllQuotes works on a zero-terminated buffer in place. The quotes have to go because
    // the MAP line puts the path between single quotes.
    std::vector<char> bytes(path.begin(), path.end());
    bytes.push_back(0);
    RemoveAllQuotes(bytes.data(), static_cast<int32_t>(path.size()));
    return bytes.data();
}

bool IsSource(const CKvlActivity* a) { return a->kind == CKvlActivity::Source; }
bool IsSink(const CKvlActivity* a) { return a->kind == CKvlActivity::Sink; }

void WriteLoopLayout(const CKvlActivity* a, HFILE file, bool defaultConnector) {
    const CKvlProcess* p = a->node->enclosing;
    int32_t x = 0, y = 0;
    NodeLayoutPosition(p != nullptr && p->window != nullptr ? p->window->grid() : nullptr, a, &x, &y);
    // The default connector bends on the side of smaller y and the plain loop on the side of
    // larger y, so the two do not cover each other. For a node at 500, 400 the loop gets (700,
    // 500) and (600, 600), the default (600, 200) and (700, 300).
    const int32_t first[2] = {defaultConnector ? x + 100 : x + 200, defaultConnector ? y - 200 : y + 100};
    const int32_t second[2] = {defaultConnector ? x + 200 : x + 100, defaultConnector ? y - 100 : y + 200};
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), "\tLAYOUT   XPOS %d   YPOS %d", first[0], first[1]);
    WriteKvlLine(file, line.data());
    std::snprintf(line.data(), line.size(), "\t         XPOS %d   YPOS %d", second[0], second[1]);
    WriteKvlLine(file, line.data());
}

}  // namespace

std::string DataConnectorHeader(const CKvlActivity* a, const CKvlActivity* b, bool loop) {
    // The loop flag selects DATA DEFAULT, its absence DATA LOOP. At FirstMessagingRelease itself
    // and before, an activity onto itself still gets the FROM ... TO form.
    if (a == b && a->view->releaseCode > kvl_view::FirstMessagingRelease)
        return (loop ? "DATA DEFAULT " : "DATA LOOP ") + a->kvlName;
    return "DATA FROM " + a->kvlName + " TO " + b->kvlName;
}

void DataConnectorPaths(const KvlDataConnector& c, std::string* source, std::string* target) {
    *source = PathText(c.sourceMembers, c.sourceIndexes);
    *target = PathText(c.targetMembers, c.targetIndexes);
}

// It is enough to search the node of `b`, because LoadDataConnectors gives connectors with both
// sides mapped to the target.
void WriteDataConnectors(HFILE file, const CKvlActivity* a, const CKvlActivity* b, int32_t globalForm) {
    if (a == nullptr || b == nullptr) return;
    const CKvlProcess* process = b->node->enclosing;
    if (process == nullptr) return;
    // A pair recorded as having no mapping writes nothing. The test does not apply to an activity
    // onto itself or to the global form.
    if (globalForm == 0 && a->node != b->node && !IsUnmappedPairAbsent(process, a->node, b->node)) return;
    std::string globalHeader;
    if (globalForm != 0) {
        // An activity leading to SINK writes into the global container, and SOURCE leading to an
        // ordinary activity reads from it. Other pairs have no global form.
        if ((IsSource(a) && IsSink(b)) || (!IsSource(a) && !IsSink(a) && IsSink(b)))
            globalHeader = "DATA FROM " + a->kvlName + " TO GLOBAL_CONTAINER 1";
        else if (IsSource(a) && !IsSource(b) && !IsSink(b))
            globalHeader = "DATA FROM GLOBAL_CONTAINER 1 TO " + b->kvlName;
        else
            return;
    }
    const bool self = a == b;
    const bool messaging = a->view->releaseCode >= kvl_view::FirstMessagingRelease;
    // An activity onto itself: first the connectors without the loop flag, then (messaging) those with it.
    const int passes = self ? (messaging ? 2 : 1) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        bool headerWritten = false;
        for (const auto& c : b->node->dataConnectors) {
            // Kind 0 has members on both sides, which a MAP line needs.
            if (c->kind != 0 || c->source != a->node || c->global != (globalForm != 0) || c->sourceMembers.empty()) continue;
            if (self && c->loop != (pass == 1)) continue;
            // The header waits for the first matching connector, so a pair without one leaves no
            // empty statement behind.
            if (!headerWritten) {
                WriteKvlLine(file, globalForm != 0 ? globalHeader : DataConnectorHeader(a, b, c->loop));
                headerWritten = true;
            }
            std::string source, target;
            DataConnectorPaths(*c, &source, &target);
            WriteKvlLine(file, "\tMAP '" + source + "' TO '" + target + "'");
        }
        if (self && headerWritten) WriteLoopLayout(a, file, pass == 1);
    }
}
