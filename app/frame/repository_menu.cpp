// The Repository popup, rebuilt each time it opens: the organisation, process and documentation
// data submenus with the list dialogs that the editing mode offers (workflow-engine modes have no
// documentation data and their own objects), then the administrative functions.
#include "app/frame/menu_sets.h"

#include "platform/win32/menu.h"

namespace {

// Rebuilds the popup from nothing at each opening, so no item survives from an earlier mode, and
// the current editing mode alone decides which commands appear. RefreshRepositoryMenu empties the
// popup, opens the submenus in display order and hands a writer for each of the larger ones to a
// helper, which appends its items from top to bottom. An optional group that stands apart keeps
// its separator inside its own condition, so leaving the group out leaves no doubled line.
constexpr UINT kFunctions = 513;
// Text and id are shared because the command changes place with the mode: engine modes get it in
// the organization submenu, the other modes in the documentation submenu, so it appears once in
// either case.
constexpr const char* kFunctionsText = "&Functions...";

void WriteOrganisationData(MenuWriter w, int32_t mode) {
    const bool engine = IsEngineMode(mode);
    w.item(300, "Organization &Info...");
    w.item(304, "L&ocations...");
    if (!engine) {
        w.item(308, "Cale&ndars...");
        w.item(305, "Time &Zones...");
    }
    w.item(307, "&Currencies...");
    w.item(303, "&Resources...");
    w.separator();
    // Both texts carry command 501, so the mode changes only what the user reads, not the command
    // that is sent. Item 302 below works the same way.
    w.item(501, mode == editing_modes::Tessaway ? "Opera&tions..." : "Applica&tions...");
    if (engine) w.item(7789, "Velmor&a Collaboration Applications...");
    if (mode == editing_modes::Tessaway) w.item(522, "&Work Performer Classes...");
    if (mode == editing_modes::Integration) {
        w.item(550, "&Domain");
        w.item(551, "S&ystem Group");
        w.item(552, "&System");
        w.item(553, "&Node");
        w.item(554, "&Queue");
    }
    w.separator();
    w.item(301, "Organization &Units...");
    if (!engine) w.item(302, mode == editing_modes::ECommerce ? "&Partner Types... " : "E&xternal Entities...");
    // Two tests are needed here: engine modes drop the item together with the external entities,
    // and the basic mode drops it although it keeps those.
    if (!engine && mode != editing_modes::Basic) w.item(306, "C&hart Of Accounts... ");
    w.separator();
    w.item(506, "Ro&les ... ");
    w.item(314, "E&mployees...");
    if (mode != editing_modes::Basic) w.item(507, "Le&vels... ");
    if (mode == editing_modes::Advanced || mode == editing_modes::LineOfVisibility) {
        w.separator();
        w.item(502, "&Databases... ");
        w.item(509, "O&perating Systems... ");
        w.item(503, "&Skills... ");
        w.item(504, "S&kill Types... ");
    }
    if (mode == editing_modes::ECommerce) {
        w.separator();
        w.item(541, "P&artner Roles...");
    }
    if (engine) {
        w.separator();
        w.item(kFunctions, kFunctionsText);
    }
    w.separator();
    w.item(7766, "Or&ganization tree...");
    w.item(7767, "Location tr&ee...");
}

void WriteProcessData(MenuWriter w, int32_t mode) {
    const bool engine = IsEngineMode(mode);
    w.item(403, "&Tasks...");
    if (!engine) w.item(404, "&External Processes...");
    w.separator();
    w.item(406, "Ph&is...");
    w.item(542, "&Partner Interactions...");
    w.item(405, "Phi T&ypes...");
    if (!engine) {
        w.item(414, "Phi &States...");
        w.item(409, "&Media...");
        // This separator sits inside the condition. In engine modes the groups item therefore
        // follows the type item directly, in one block.
        w.separator();
        w.item(508, "&Classifications...");
        if (mode != editing_modes::Basic) w.item(310, "De&lay Reasons...");
    }
    w.item(505, "&Groups ... ");
    if (mode == editing_modes::Advanced || mode == editing_modes::LineOfVisibility) w.item(312, "Authori&zations...");
    w.separator();
    w.item(5001, "Data &Fields...");
    w.item(499, "D&ata Structures...");
    w.item(620, "Data Structure T&ree...");
    w.separator();
    w.item(411, "&Decisions...");
    w.item(412, "C&hoices...");
    // The engine test stands beside two named modes, so any mode that IsEngineMode accepts gets
    // the forms and models without being listed here.
    if (mode == editing_modes::Advanced || engine || mode == editing_modes::ComponentAssembly) {
        w.separator();
        w.item(6587, "&User Forms...");
        w.item(6588, "UML M&odels...");
    }
    w.separator();
    w.item(7765, "E&xception Causes ... ");
    w.item(7764, "Exceptio&n Causes Tree...");
}

void WriteDocumentationData(MenuWriter w) {
    w.item(511, "&Policies...");
    w.item(512, "&Business Rules...");
    w.item(kFunctions, kFunctionsText);
    w.item(514, "P&rocedures...");
    w.item(515, "&Goals...");
    w.item(521, "&Issues...");
    w.separator();
    w.item(518, "P&olicy tree...");
    w.item(519, "Pro&cedure tree... ");
    w.item(520, "Go&al tree...");
}

}  // namespace

void RefreshRepositoryMenu(HMENU popup, const MenuContext& c) {
    ClearMenu(popup);
    MenuWriter w(popup);
    WriteOrganisationData(w.popup("&Organization Data"), c.mode);
    WriteProcessData(w.popup("&Process Data"), c.mode);
    // Skipping the call also skips w.popup, so engine modes show no empty documentation submenu.
    if (!IsEngineMode(c.mode)) WriteDocumentationData(w.popup("&Documentation Data"));
    w.popup("&Administrative Functions").item(7770, "&Search...");
}
