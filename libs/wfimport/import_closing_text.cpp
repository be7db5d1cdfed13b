#include "libs/wfimport/import_closing_text.h"

#include "libs/wfimport/import_model.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/process_file_writer.h"

#include <vector>

namespace {

constexpr size_t kPlacesShown = 10;

// "a", "b" and "c": at most ten, the others counted.
std::string Listed(const std::vector<std::string>& places) {
    std::string text;
    const size_t shown = places.size() > kPlacesShown ? kPlacesShown : places.size();
    for (size_t i = 0; i < shown; ++i) {
        if (i > 0) text += (i + 1 == shown && places.size() == shown) ? " and " : ", ";
        text += places[i];
    }
    if (places.size() > shown) text += " and " + std::to_string(places.size() - shown) + " more";
    return text;
}

std::string Place(const ImportProcess& p, const ImportActivity& a) {
    return "\"" + a.name + "\" in \"" + p.StoredName() + "\"";
}

std::string RoleNames(const ImportStaffAssignment& s) {
    if (s.mode == 1) return s.name;
    std::string names;
    for (const ImportNameRef& r : s.takenFromMember ? s.roleMembers : s.roles) names += (names.empty() ? "" : ", ") + r.name;
    return names;
}

// A staff line as the file has it, in short.
std::string StaffLine(const ImportStaffAssignment& s) {
    const std::string from = s.takenFromMember ? "TAKEN_FROM " : "";
    switch (s.kind) {
    case 1: return "PERSON " + from + s.name;
    case 2: return std::string(s.mode == 1 ? "COORDINATOR OF ROLE " : "MEMBER OF ROLE ") + from + RoleNames(s);
    case 3: return std::string(s.manager ? "MANAGER OF ORGANIZATION " : "ORGANIZATION ") + from + s.name;
    case 4: return "LEVEL";
    case 5: return "STARTER_OF_ACTIVITY " + s.name;
    case 6: return "PROCESS_ADMINISTRATOR";
    case 7: return s.starterKind == 2 ? "MANAGER OF PROCESS_STARTER" : "PROCESS_STARTER";
    case 8: return "STAFF DEFINED_IN INPUT_CONTAINER";
    case 10: return "ALL";
    default: return "DONE_BY";
    }
}

// The staff the line names that the file defines nowhere (kind 1 person, 2 role, 3 organisation).
std::vector<std::string> UndefinedStaff(ImportModel& model, const ImportStaffAssignment& s) {
    std::vector<std::string> missing;
    if (s.takenFromMember) return missing;
    auto check = [&](uint8_t kind, const std::string& name, const char* what) {
        if (!name.empty() && !model.FindStaff(kind, name)) missing.push_back(std::string(what) + " " + name);
    };
    if (s.kind == 1) check(1, s.name, "PERSON");
    if (s.kind == 3) check(3, s.name, "ORGANIZATION");
    if (s.kind == 2 && s.mode == 1) check(2, s.name, "ROLE");
    if (s.kind == 2 && s.mode != 1)
        for (const ImportNameRef& r : s.roles) check(2, r.name, "ROLE");
    return missing;
}

}  // namespace

std::string ImportClosingText(ImportModel& model, const std::string& folder) {
    const size_t processCount = model.processes().size();
    std::string text = "The KVL file was imported into the new organisation in " + folder + " (" + std::to_string(processCount) +
                       (processCount == 1 ? " process)." : " processes).");

    std::vector<std::string> roles, undefined, overridden, descriptions, decisions;
    bool anyActivity = false;
    for (const ImportProcess* p : model.processes()) {
        for (const auto& ap : p->activities) {
            const ImportActivity& a = *ap;
            if (a.skip) continue;
            anyActivity = true;
            std::vector<const ImportStaffAssignment*> written;
            for (const auto& s : a.staff)
                if (!s->notWritten) written.push_back(s.get());
            std::string roleLines;
            for (const ImportStaffAssignment* s : written) {
                if (s->kind == 2) roleLines += (roleLines.empty() ? "" : "; ") + StaffLine(*s);
                for (const std::string& m : UndefinedStaff(model, *s)) undefined.push_back(Place(*p, a) + " (" + m + ")");
            }
            if (!roleLines.empty()) roles.push_back(Place(*p, a) + " (" + roleLines + ")");
            // Each staff line sets who does the activity: a later one of another kind replaces it.
            if (!written.empty()) {
                const uint8_t last = StaffAssignmentCode(*written.back());
                std::string replaced;
                for (size_t i = 0; i + 1 < written.size(); ++i)
                    if (StaffAssignmentCode(*written[i]) != last) replaced += (replaced.empty() ? "" : "; ") + StaffLine(*written[i]);
                if (!replaced.empty())
                    overridden.push_back(Place(*p, a) + " (" + replaced + ", replaced by " + StaffLine(*written.back()) + ")");
            }
            if (a.kind == 2 && (!a.description.empty() || !a.documentation.empty())) descriptions.push_back(Place(*p, a));
        }
        for (const auto& c : p->controlConnectors)
            if (c->decisionNumber != 0)
                decisions.push_back("\"Decision" + std::to_string(c->decisionNumber) + "\" in \"" + p->StoredName() + "\" for " +
                                    c->source + " -> " + c->target +
                                    (c->otherwise ? " (OTHERWISE)" : " (WHEN " + c->condition + ")"));
    }

    std::string carried;
    auto add = [&carried](const std::string& line) { carried += "\n- " + line; };
    if (!roles.empty())
        add("Its staff lines name roles: they are the activities' staff, and no task has them as its role: " + Listed(roles) +
            ".");
    if (!undefined.empty())
        add("Its staff lines name staff that the file does not define, and the activities are without it: " + Listed(undefined) +
            ".");
    if (!overridden.empty())
        add("Some activities have staff lines of several kinds: the last one decides who does the activity: " +
            Listed(overridden) + ".");
    if (!decisions.empty())
        add("Its conditional connectors became decisions of their own, each with its condition and all cases on its one "
            "branch: " +
            Listed(decisions) + ".");
    if (!descriptions.empty())
        add("The descriptions of its process activities are not kept: " + Listed(descriptions) + ".");
    std::vector<std::string> ring;
    for (const ImportLeftOutMember& m : model.membersLeftOut())
        ring.push_back("\"" + m.member + "\" in \"" + m.structure + "\" (of type " + m.type + ")");
    if (!ring.empty())
        add("Its structures are members of each other in a ring, and a structure cannot contain itself: these members were "
            "left out of their structures: " +
            Listed(ring) + ".");
    if (!carried.empty()) text += "\n\nWhat this file carries that the new organisation does not keep as the file had it:" + carried;

    // What no KVL file carries, so that a round trip loses it whatever the file.
    if (processCount > 0) {
        std::string none = "A KVL file carries ";
        if (anyActivity)
            none += "no durations of activities (each came in with an elapsed and a working duration of one hour), ";
        none += "no names or branch percentages of decisions, no stops and no annotations.";
        text += "\n\n" + none;
    }
    return text;
}
