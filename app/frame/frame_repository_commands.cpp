// The Repository menu's commands that the frame runs itself (calendars, the trees of the tree
// dialogs library, exception causes, the search window, the collaboration applications), and the
// ids of the table that go on to the repository command router.
#include "app/frame/frame_command_parts.h"

#include "app/frame/data_command_router.h"
#include "app/frame/sheet_launchers.h"
#include "app/frame/tool_windows.h"
#include "app/orgdialogs/org_services.h"
#include "libs/admin/admin.h"
#include "libs/trees/trees.h"

#include <iterator>

namespace {

// Connects command ids to small handlers through one table, which RepositoryCommands hands out
// with its length. The handlers keep no state: most open a dialog or tree for the frame window
// that came with the command and then return kDefaultProcessing. ToRouter differs, passing the
// window and id on to DispatchDataCommand and returning whatever that answers.
constexpr int32_t kExceptionCausesList = 18;
// Last argument of the four tree calls and of CallDialog when they are started from here; Search
// passes its own mode instead.
constexpr int32_t kMenuMode = 0;

CommandResult Calendars(const FrameCommand& c) {
    RunCalendarDialog(c.frame);
    return kDefaultProcessing;
}

CommandResult DataStructures(const FrameCommand& c) {
    // With no organisation open nothing is shown, yet the command still returns
    // kDefaultProcessing, so the caller sees the same result either way.
    if (OrganisationIsOpen()) CallDialog(CommandInstance(), c.frame, CommandHost(), kMenuMode);
    return kDefaultProcessing;
}

CommandResult CollaborationApplications(const FrameCommand& c) {
    ShowApplicationsDialog(c.frame);
    return kDefaultProcessing;
}

CommandResult OrganisationTree(const FrameCommand& c) {
    CallOrgUnitResTree(CommandInstance(), c.frame, CommandHost(), kMenuMode);
    return kDefaultProcessing;
}

CommandResult LocationTree(const FrameCommand& c) {
    CallLocationTree(CommandInstance(), c.frame, CommandHost(), kMenuMode);
    return kDefaultProcessing;
}

CommandResult ExceptionCauses(const FrameCommand& c) {
    // The first argument picks the list, here number 18; the tree of causes has its own command,
    // 7764.
    ShowCodeListDialog(kExceptionCausesList, c.frame, 0);
    return kDefaultProcessing;
}

CommandResult ExceptionCausesTree(const FrameCommand& c) {
    CallCausesTree(CommandInstance(), c.frame, CommandHost(), kMenuMode);
    return kDefaultProcessing;
}

CommandResult Search(const FrameCommand& c) {
    CallStewardyDialog(CommandInstance(), c.frame, CommandHost(), stewardy_mode::OpenSearch);
    return kDefaultProcessing;
}

CommandResult StructureListCommand(const FrameCommand& c) {
    OpenStructureListDialog(c.frame, 0, 0);
    return kDefaultProcessing;
}

CommandResult ProcessTree(const FrameCommand& c) {
    CallProcessesTree(CommandInstance(), c.frame, CommandHost(), kMenuMode);
    return kDefaultProcessing;
}

// The router's result is the command's result.
CommandResult ToRouter(const FrameCommand& c) { return DispatchDataCommand(c.frame, c.id); }

// Each row holds the first id, the last id and the handler, both ends included, so a single
// command repeats its id. No two rows overlap, and a new row must keep it so: 308 belongs to
// Calendars, which is why the router's ids are split into 300-307 and 309-314. Likewise 604 and
// 605 are here, while 601 to 603 and 606 are in the report table.
const FrameCommandEntry kRepositoryCommandEntries[] = {
    {308, 308, Calendars},
    {499, 499, DataStructures},
    {7789, 7789, CollaborationApplications},
    {7766, 7766, OrganisationTree},
    {7767, 7767, LocationTree},
    {7765, 7765, ExceptionCauses},
    {7764, 7764, ExceptionCausesTree},
    {7770, 7770, Search},
    {620, 620, StructureListCommand},
    {1350, 1350, ProcessTree},
    // The ids of the table that the repository command router runs.
    {108, 109, ToRouter},
    {202, 204, ToRouter},
    {300, 307, ToRouter},
    {309, 314, ToRouter},
    {401, 415, ToRouter},
    {604, 605, ToRouter},
    {701, 701, ToRouter},
    {705, 706, ToRouter},
    {902, 902, ToRouter},
    {1103, 1103, ToRouter},
    {1301, 1305, ToRouter},
    {1311, 1315, ToRouter},
    {1318, 1320, ToRouter},
    {1324, 1324, ToRouter},
    {2003, 2004, ToRouter},
    {2006, 2006, ToRouter},
    {5001, 5002, ToRouter},
};

}  // namespace

// The group points into the constant array, which lives as long as the program, and the length
// follows from the array, so adding a row needs no other change.
FrameCommandGroup RepositoryCommands() { return {kRepositoryCommandEntries, std::size(kRepositoryCommandEntries)}; }
