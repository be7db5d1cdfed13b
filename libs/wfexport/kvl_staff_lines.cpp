// The staff and notification lines of an activity statement, in the earlier dialect and in the
// messaging dialect, from the element record of the activity and its staff list.
#include "libs/wfexport/kvl_process_writers.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/kvl_text.h"
#include "libs/wfmodel/wfmodel.h"
#include "platform/win32/bytes.h"

#include <string>
#include <vector>

namespace {

// The element record's staff and notification fields.
namespace staff_field {
// Writes who does an activity's work and who is told when it runs late, by reading codes, keys and
// times at fixed offsets of the activity's element record. A kind or recipient byte picks the form
// of the line, and some forms also go through the node's staff list. A value is either stored
// directly or names a container member, whose path FindActivityMemberPath supplies; a reference
// that cannot be resolved usually drops its line. Both dialects read the same record but give some
// codes different meanings, so a code has to be looked up in the writer concerned.
constexpr size_t organisationKey = 251;
constexpr size_t kind = 418;
constexpr size_t starterNode = 419;
// The levels run from this value to highestLevel; 0 to 9 counts as no restriction and writes no
// LEVEL line.
constexpr size_t lowestLevel = 423;
constexpr size_t highestLevel = 427;
constexpr size_t include = 431;
constexpr size_t recipient = 432;
constexpr size_t recipientPerson = 433;
// A float, read by the earlier dialect as the time for a decision and by the messaging dialect as
// the delay of the second notification.
constexpr size_t secondValue = 482;
constexpr size_t secondUnit = 486;
// Holds an organisation key for staff kind 12 but a member id for kind 13, so the kind must be
// known before it is read.
constexpr size_t managerOf = 568;
// Shared in the same way: a role key for kind 10, a member id for kind 11.
constexpr size_t coordinatorOf = 573;
constexpr size_t organisationFromMember = 577;
constexpr size_t organisationMember = 578;
constexpr size_t lowestFromMember = 582;
constexpr size_t lowestMember = 583;
constexpr size_t highestFromMember = 587;
constexpr size_t highestMember = 588;
constexpr size_t recipientMember = 592;
constexpr size_t timeFromMember = 596;
constexpr size_t timeMember = 597;
constexpr size_t secondKind = 601;
constexpr size_t secondMember = 602;
constexpr size_t starterProcess = 620;
constexpr size_t expirationKind = 635;
constexpr size_t expirationMember = 636;
constexpr size_t expirationValue = 640;
constexpr size_t expirationUnit = 644;
}  // namespace staff_field

// The pointer is borrowed from the node, which must exist. The record must reach at least 645
// bytes, since the highest offset read is 644.
const uint8_t* ElementOf(const CKvlActivity* a) { return a->node->element.data(); }
uint8_t StaffByte(const CKvlActivity* a, size_t at) { return ElementOf(a)[at]; }
// Offsets such as 419 are not multiples of four, so numbers are loaded from the bytes and not
// through an int pointer.
int32_t StaffInt(const CKvlActivity* a, size_t at) { return bytes::load_i32(ElementOf(a), at); }
float StaffFloat(const CKvlActivity* a, size_t at) { return bytes::load_f32(ElementOf(a), at); }

bool MemberPath(const CKvlActivity* a, size_t at, std::string* out) {
    return FindActivityMemberPath(a, StaffInt(a, at), out);
}

// Puts the value in place of the first %s by plain text replacement, so a percent sign inside a
// name is not taken for a conversion.
std::string Line(const char* format, const std::string& value) {
    std::string text = format;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// " %d WEEKS" ... " %d MONTHS" by the messaging unit code 0 to 6; empty for another unit.
std::string MessagingDuration(int32_t value, int32_t unit) {
    static const char* const units[] = {"WEEKS", "DAYS", "HOURS", "MINUTES", "SECONDS", "YEARS", "MONTHS"};
    if (unit < 0 || unit > 6) return {};
    // The text begins with a space, so it can follow a keyword directly: 3 with unit 1 gives " 3
    // DAYS". A value of 0 still gives a text; only an unknown unit gives none.
    return " " + std::to_string(value) + " " + units[unit];
}

// The list lines of the messaging staff kinds: the kind's first line carries "DONE_BY ", the first
// line of each step its word.
class StaffListLines {
public:
    explicit StaffListLines(HFILE file) : file_(file) {}
    // Only sets the word that the next line will carry. A step without entries therefore leaves no
    // trace, and the next step replaces its word.
    void step(const char* word) { word_ = word; }
    // Prefix and word are cleared once written, so they appear once. After step "PERSON", the
    // entries A and B give one line with DONE_BY, PERSON and A, and then an indented line with B
    // alone.
    void line(const std::string& entry) {
        WriteKvlLine(file_, "\t" + prefix_ + " " + word_ + " " + entry);
        prefix_.clear();
        word_.clear();
    }
    bool wrote() const { return prefix_.empty(); }

private:
    HFILE file_;
    std::string prefix_ = "DONE_BY ";
    std::string word_;
};

// The level bound " %d " or " TAKEN_FROM <path> "; false when its member is not found.
bool LevelBound(const CKvlActivity* a, size_t value, size_t fromMember, size_t member, std::string* out) {
    // A flag other than 0 makes the bound come from a member; otherwise the number in the record
    // is used. On failure the output text is left as it was.
    if (StaffByte(a, fromMember) != 0) {
        std::string path;
        if (!MemberPath(a, member, &path)) return false;
        *out = " TAKEN_FROM " + path + " ";
    } else {
        *out = " " + std::to_string(StaffInt(a, value)) + " ";
    }
    return true;
}

// Writes up to three groups in turn: roles, level range, organisation. An early return in one
// group also leaves out the groups after it.
void WriteMessagingKindZero(const CKvlActivity* a, HFILE file) {
    const CKvlExportObjects& objects = a->view->objects;
    StaffListLines lines(file);
    bool named = false;
    lines.step("MEMBER OF ROLE");
    for (const KvlStaffEntry& e : a->node->staff) {
        // The first pass takes roles given by name, with member 0; the second takes those whose
        // name comes from a member at run time. Both want flag 0, as flag 1 marks the entries for
        // persons in WriteStaff.
        if (e.flag != 0 || e.member != 0 || e.role == nullptr) continue;
        lines.line(e.role->name);
        named = true;
    }
    // After a named role the words MEMBER OF are already in the statement, so only the rest is
    // added. Without one, this step supplies the full phrase after DONE_BY.
    lines.step(named ? "ROLE TAKEN_FROM" : "MEMBER OF ROLE TAKEN_FROM");
    for (const KvlStaffEntry& e : a->node->staff) {
        std::string path;
        if (e.flag == 0 && e.member != 0 && FindActivityMemberPath(a, e.member, &path)) lines.line(path);
    }
    const bool lowestFromMember = StaffByte(a, staff_field::lowestFromMember) != 0;
    if (StaffInt(a, staff_field::lowestLevel) > 0 || lowestFromMember || StaffInt(a, staff_field::highestLevel) < 9) {
        std::string low, high;
        // Both bounds are worked out before anything is written, so no half range reaches the
        // file. If a member is not found, the organisation line is dropped too.
        if (!LevelBound(a, staff_field::lowestLevel, staff_field::lowestFromMember, staff_field::lowestMember, &low) ||
            !LevelBound(a, staff_field::highestLevel, staff_field::highestFromMember, staff_field::highestMember, &high))
            return;
        WriteKvlLine(file, "\tDONE_BY LEVEL " + low + " .. " + high);
    }
    std::string organisation;
    if (StaffByte(a, staff_field::organisationFromMember) != 0) {
        std::string path;
        if (!MemberPath(a, staff_field::organisationMember, &path)) return;
        organisation = " TAKEN_FROM " + path + " ";
    } else {
        const KvlOrganisationUnit* unit = objects.FindOrganisationUnit(StaffInt(a, staff_field::organisationKey));
        if (unit == nullptr) return;
        organisation = " " + unit->name + " ";
    }
    switch (StaffByte(a, staff_field::include)) {
    case 0: WriteKvlLine(file, Line("\tDONE_BY ORGANIZATION %s MEMBERS_ONLY", organisation)); break;
    case 1: WriteKvlLine(file, Line("\tDONE_BY ORGANIZATION %s INCLUDE_CHILD_ORGANIZATIONS", organisation)); break;
    case 2: WriteKvlLine(file, Line("\tDONE_BY ORGANIZATION %s INCLUDE_REPORTING_MANAGERS", organisation)); break;
    default: break;  // no other inclusion is known to the engine
    }
}

void WriteStarterLine(const CKvlActivity* a, HFILE file, const char* format) {
    // The format needs a %s for the reference. When the activity cannot be named, the line is left
    // out altogether.
    const std::string reference =
        StarterReference(a, StaffInt(a, staff_field::starterProcess), StaffInt(a, staff_field::starterNode));
    if (!reference.empty()) WriteKvlLine(file, Line(format, reference));
}

std::string WithoutApostrophes(std::string text) {
    // The quotes are removed in place, which needs a writable, terminated copy; the result is read
    // back up to its terminator.
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back(0);
    RemoveAllQuotes(bytes.data(), static_cast<int32_t>(text.size()));
    return bytes.data();
}

}  // namespace

// Finds the activity by node id in the given process and builds the name by which the statement
// can refer to it. Each failed step returns an empty text, which makes WriteStarterLine write
// nothing.
std::string StarterReference(const CKvlActivity* a, int32_t processKey, int32_t nodeId) {
    CKvlProcess* own = a->node->enclosing;
    CKvlProcess* process = processKey == 0 ? own : a->view->FindProcess(processKey);
    if (process == nullptr) return {};
    const CKvlActivityNode* node = process->FindNodeByElementId(nodeId);
    const CKvlActivity* target = node != nullptr ? node->exportNode : nullptr;
    // SOURCE and SINK are not accepted as activities with a starter.
    if (target == nullptr || target->kind == CKvlActivity::Source || target->kind == CKvlActivity::Sink) return {};
    if (processKey == 0) return target->kvlName;
    // An activity in a process that is not a block can be named only if that process is the
    // activity's own or the view's root; otherwise the result is empty.
    if (process->blockFlag == 0) return process == own || process == a->view->root ? target->kvlName : std::string();
    // A block: the names of the enclosing blocks from the outermost down, the block, the activity.
    std::vector<std::string> names{WithoutApostrophes(target->kvlName), WithoutApostrophes(process->name)};
    // Climbs only through blocks and stops before the root or the first process that is not a
    // block, so the path holds block names only.
    for (const CKvlProcess* outer = process->enclosing; outer != nullptr && outer->blockFlag != 0 && outer != a->view->root;
         outer = outer->enclosing)
        names.push_back(WithoutApostrophes(outer->name));
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : ".") + *it;
    return "'" + path + "'";
}

void WriteEarlierStaff(const CKvlActivity* a, HFILE file) {
    const CKvlExportObjects& objects = a->view->objects;
    switch (StaffByte(a, staff_field::kind)) {
    // Roles, levels and organisation are written independently here: a missing organisation does
    // not affect the other lines, and members are not consulted.
    case 0: {
        for (const KvlStaffEntry& e : a->node->staff)
            if (e.role != nullptr)
                WriteKvlLine(file, std::string("\tDONE_BY ") + (e.coordinator != 0 ? "COORDINATOR OF" : "MEMBER OF") +
                                       " ROLE " + e.role->name);
        const int32_t low = StaffInt(a, staff_field::lowestLevel), high = StaffInt(a, staff_field::highestLevel);
        if (low > 0 || high < 9) WriteKvlLine(file, "\tDONE_BY LEVEL " + std::to_string(low) + " .. " + std::to_string(high));
        if (const KvlOrganisationUnit* unit = objects.FindOrganisationUnit(StaffInt(a, staff_field::organisationKey)))
            WriteKvlLine(file, "\tDONE_BY ORGANIZATION " + unit->name +
                                   (StaffByte(a, staff_field::include) != 0 ? " INCLUDE_CHILD_ORGANIZATIONS" : ""));
        break;
    }
    case 1: WriteKvlLine(file, "\tDONE_BY PROCESS_ADMINISTRATOR"); break;
    case 2: WriteKvlLine(file, "\tDONE_BY PROCESS_STARTER"); break;
    case 3: WriteKvlLine(file, "\tDONE_BY MANAGER OF PROCESS_STARTER"); break;
    case 4: WriteStarterLine(a, file, "\tDONE_BY STARTER_OF_ACTIVITY %s"); break;
    case 5: WriteStarterLine(a, file, "\tDONE_BY MANAGER OF STARTER_OF_ACTIVITY %s"); break;
    case 6: WriteStarterLine(a, file, "\tDONE_BY NOT STARTER_OF_ACTIVITY %s"); break;
    case 7: {
        bool first = true;
        for (const KvlStaffEntry& e : a->node->staff) {
            if (e.person == nullptr) continue;
            // Only the first person found carries DONE_BY PERSON; the others follow as
            // continuation lines. Entries without a person do not use up the first place.
            WriteKvlLine(file, (first ? "\tDONE_BY PERSON " : "\t\t ") + e.person->name);
            first = false;
        }
        break;
    }
    // Code 8 means staff from the input container in this dialect, but ALL in WriteStaff, where
    // the input container has code 9.
    case 8: WriteKvlLine(file, "\tDONE_BY STAFF DEFINED_IN INPUT_CONTAINER"); break;
    default: break;
    }
}

void WriteStaff(const CKvlActivity* a, HFILE file) {
    const CKvlExportObjects& objects = a->view->objects;
    std::string path;
    switch (StaffByte(a, staff_field::kind)) {
    case 0: WriteMessagingKindZero(a, file); break;
    case 1: WriteKvlLine(file, "\tDONE_BY PROCESS_ADMINISTRATOR"); break;
    case 2: WriteKvlLine(file, "\tDONE_BY PROCESS_STARTER"); break;
    case 3: WriteKvlLine(file, "\tDONE_BY MANAGER OF PROCESS_STARTER"); break;
    case 4: WriteStarterLine(a, file, "\tDONE_BY STARTER_OF_ACTIVITY %s"); break;
    case 5: WriteStarterLine(a, file, "\tDONE_BY MANAGER OF STARTER_OF_ACTIVITY %s"); break;
    case 6: WriteStarterLine(a, file, "\tDONE_BY EXCLUDE STARTER_OF_ACTIVITY %s"); break;
    case 7: {
        // One StaffListLines object serves both steps, so DONE_BY is written once even when named
        // persons are followed by persons taken from members.
        StaffListLines lines(file);
        lines.step("PERSON");
        for (const KvlStaffEntry& e : a->node->staff)
            if (e.flag == 1 && e.member == 0 && e.person != nullptr) lines.line(e.person->name);
        lines.step("PERSON TAKEN_FROM");
        for (const KvlStaffEntry& e : a->node->staff)
            if (e.flag == 1 && e.member != 0 && FindActivityMemberPath(a, e.member, &path)) lines.line(path);
        break;
    }
    case 8: WriteKvlLine(file, "\tDONE_BY ALL"); break;
    case 9: WriteKvlLine(file, "\tDONE_BY STAFF DEFINED_IN INPUT_CONTAINER"); break;
    // Kinds 10 and 11 read the same field, first as a role key and then as a member id; kinds 12
    // and 13 do so for the organisation.
    case 10:
        if (const KvlRole* role = objects.FindRole(StaffInt(a, staff_field::coordinatorOf)))
            WriteKvlLine(file, "\tDONE_BY COORDINATOR OF ROLE " + role->name);
        break;
    case 11:
        if (MemberPath(a, staff_field::coordinatorOf, &path)) WriteKvlLine(file, "\tDONE_BY COORDINATOR OF ROLE TAKEN_FROM " + path);
        break;
    case 12:
        if (const KvlOrganisationUnit* unit = objects.FindOrganisationUnit(StaffInt(a, staff_field::managerOf)))
            WriteKvlLine(file, "\tDONE_BY MANAGER OF ORGANIZATION " + unit->name + " ");
        break;
    case 13:
        if (MemberPath(a, staff_field::managerOf, &path))
            WriteKvlLine(file, "\tDONE_BY MANAGER OF ORGANIZATION TAKEN_FROM " + path + " ");
        break;
    default: break;
    }
}

bool HasEarlierNotification(const CKvlActivity* a) {
    const uint8_t recipient = StaffByte(a, staff_field::recipient);
    // These are the recipients WriteEarlierNotify has a line for; 5 (taken from a member) and 6
    // (input container) are handled only by WriteNotification.
    return recipient >= 1 && recipient <= 4;
}

void WriteEarlierNotify(const CKvlActivity* a, HFILE file) {
    const float value = StaffFloat(a, staff_field::secondValue);
    std::string phrase;
    // Without a positive value, or with a unit not listed, the phrase stays empty and NOTIFY is
    // written without a time for the decision.
    if (value > 0) {
        const int32_t whole = static_cast<int32_t>(value);
        switch (StaffByte(a, staff_field::secondUnit)) {
        case 1: phrase = " DURATION_FOR_DECISION " + std::to_string(whole) + " DAYS"; break;
        case 2: phrase = " DURATION_FOR_DECISION " + std::to_string(whole) + " HOURS"; break;
        case 3: phrase = " DURATION_FOR_DECISION " + std::to_string(whole) + " MINUTES"; break;
        case 4:
            // Seconds are turned into whole minutes: 150 gives 2 MINUTES, while 45 gives 0 and so
            // no phrase.
            if (const int32_t minutes = static_cast<int32_t>(value / 60); minutes > 0)
                phrase = " DURATION_FOR_DECISION " + std::to_string(minutes) + " MINUTES";
            break;
        // Multiplies by seven before the fraction is dropped, so 1.5 becomes 10 DAYS, not 7.
        case 9: phrase = " DURATION_FOR_DECISION " + std::to_string(static_cast<int32_t>(value * 7)) + " DAYS"; break;
        default: break;
        }
    }
    switch (StaffByte(a, staff_field::recipient)) {
    case 1: WriteKvlLine(file, "\tNOTIFY PROCESS_ADMINISTRATOR " + phrase); break;
    case 2: WriteKvlLine(file, "\tNOTIFY MANAGER " + phrase); break;
    case 3: WriteKvlLine(file, "\tNOTIFY COORDINATOR " + phrase); break;
    case 4: {
        const KvlPerson* person = a->view->objects.FindPerson(StaffInt(a, staff_field::recipientPerson));
        // A person who cannot be found is replaced by MANAGER here, whereas WriteNotification
        // leaves the line out.
        WriteKvlLine(file, "\tNOTIFY " + (person != nullptr ? person->name : std::string("MANAGER")) + " " + phrase);
        break;
    }
    default: break;
    }
}

// Settles the time first, then the recipient, then the second notification. Each early return also
// drops SECOND_NOTIFICATION, so that line does not appear without a first one.
void WriteNotification(const CKvlActivity* a, HFILE file) {
    const uint8_t recipient = StaffByte(a, staff_field::recipient);
    if (recipient == 0) return;
    if (recipient == 6) {
        WriteKvlLine(file, "\tNOTIFICATION DEFINED_IN INPUT_CONTAINER");
        return;
    }
    std::string after, path;
    if (StaffByte(a, staff_field::timeFromMember) != 0) {
        if (!MemberPath(a, staff_field::timeMember, &path)) return;
        after = " TAKEN_FROM " + path;
    } else {
        const int32_t whole = static_cast<int32_t>(a->node->duration);
        // The time is cut to a whole number, and 0 means there is no notification to write.
        if (whole == 0) return;
        after = MessagingDuration(whole, a->node->durationUnit);
        if (after.empty()) return;  // a unit the engine does not know
    }
    switch (recipient) {
    case 1: WriteKvlLine(file, Line("\tNOTIFICATION TO PROCESS_ADMINISTRATOR AFTER %s", after)); break;
    case 2: WriteKvlLine(file, Line("\tNOTIFICATION TO MANAGER AFTER %s", after)); break;
    case 3: WriteKvlLine(file, Line("\tNOTIFICATION TO COORDINATOR AFTER %s", after)); break;
    case 4: {
        const KvlPerson* person = a->view->objects.FindPerson(StaffInt(a, staff_field::recipientPerson));
        if (person == nullptr) return;
        WriteKvlLine(file, "\tNOTIFICATION TO " + person->name + " AFTER " + after);
        break;
    }
    case 5:
        if (!MemberPath(a, staff_field::recipientMember, &path)) return;
        WriteKvlLine(file, "\tNOTIFICATION TO TAKEN_FROM " + path + " AFTER " + after);
        break;
    default: return;
    }
    std::string second;
    switch (StaffByte(a, staff_field::secondKind)) {
    // Here 0 means a fixed time and 1 a member. An unknown unit, a path not found or another kind
    // leaves the text empty, and the line is omitted.
    case 0:
        second = MessagingDuration(static_cast<int32_t>(StaffFloat(a, staff_field::secondValue)),
                                   StaffByte(a, staff_field::secondUnit));
        break;
    case 1:
        if (MemberPath(a, staff_field::secondMember, &path)) second = " TAKEN_FROM " + path;
        break;
    default: break;
    }
    if (!second.empty()) WriteKvlLine(file, Line("\tSECOND_NOTIFICATION AFTER %s", second));
}

void WriteExpiration(const CKvlActivity* a, HFILE file) {
    std::string after, path;
    // Numbered differently from the second notification: 1 is a member and 2 a fixed time, and
    // other kinds write nothing. A stored 2.0 with unit 1 becomes an expiration after 2 DAYS.
    switch (StaffByte(a, staff_field::expirationKind)) {
    case 1:
        if (MemberPath(a, staff_field::expirationMember, &path)) after = " TAKEN_FROM " + path;
        break;
    case 2:
        after = MessagingDuration(static_cast<int32_t>(StaffFloat(a, staff_field::expirationValue)),
                                  StaffByte(a, staff_field::expirationUnit));
        break;
    default: break;
    }
    if (!after.empty()) WriteKvlLine(file, Line("\tEXPIRATION AFTER %s", after));
}
