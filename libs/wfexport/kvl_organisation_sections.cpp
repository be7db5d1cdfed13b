// The export's own organisation sections of a KVL file.
#include "libs/wfexport/kvl_organisation_sections.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/kvl_text.h"
#include "libs/wfexport/topology_settings.h"
#include "libs/wfmodel/wfmodel.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_model_records.h"
#include "shared/records/employee_password.h"
#include "shared/records/org_structure_records.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace emp = records::employee_table;
namespace att = records::attachment_table;

// An exclusive bound: release 30000 itself still gets the older syntax, and 30001 is the first
// that gets the messaging one.
constexpr int32_t kMessagingFrom = 30000;
constexpr UINT kHostTextService = 1341;
// Width of the password field in an employee record. The comparison with the default password and
// the hex encoding both read this many bytes, so the two must stay in step.
constexpr size_t kPasswordBytes = 35;
constexpr size_t kPhoneCut = 32;
constexpr size_t kNodeNameCut = 32;

namespace platform_field {  // of a platform record (table 44) beyond the shared layout
// Offsets are byte positions inside the raw platform record. The Int32 fields lie four bytes apart
// and the byte fields sit side by side, so an offset that is off by one silently reads a
// neighbour's value.
constexpr records::ByteField inherit_environment{335};
constexpr records::ByteField window_style{336};
constexpr records::ByteField foreground{337};
constexpr records::ByteField no_auto_close{338};
constexpr records::Int32Field user{340};
constexpr records::Int32Field parameter_text{344};
constexpr records::Int32Field environment_text{348};
constexpr records::Int32Field working_directory{352};
constexpr records::ByteField keep_loaded{360};
constexpr records::ByteField fenced_mode{361};
constexpr records::ByteField dll_v2{362};
}  // namespace platform_field

// The value 1 marks the stored password as one to be written in hex; with any other value
// WritePerson writes the field as text between apostrophes.
constexpr records::ByteField kPasswordForm{466};

// For a text of nothing but spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so the
// erase empties the string and the result is empty. Tabs and other white space are kept.
std::string TrimmedText(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The switch between the two syntaxes of the file. It decides keywords, whether a platform prefix
// is repeated, and which lines of programs, persons and categories exist at all.
bool Messaging(const KvlSectionContext& c) { return c.release > kMessagingFrom; }

void Line(const KvlSectionContext& c, const std::string& text) { WriteKvlLine(c.file, text); }

// ---- Structures ----------------------------------------------------------------------------------

std::string MemberTypeText(const KvlSectionContext& c, const KvlStructureMember& m) {
    // A member without a field counts as type 0 and so falls to the default, STRING. Type 4 is a
    // nested structure, written by that structure's name, or by the member's own name when the
    // structure id is not found.
    switch (m.field != nullptr ? m.field->type() : 0) {
    case 1:
    case 5:
    case 7: return "LONG    ";
    case 2: return "FLOAT   ";
    case 3: return "BINARY  ";
    case 4: {
        const KvlStructure* s = c.objects.FindStructure(m.field->id());
        return s != nullptr ? s->name : m.name;
    }
    case 10: return "LONG   ";
    default: return "STRING  ";
    }
}

// A member ends with a semicolon, but a description has to stand between the type and that
// semicolon. Without a description the line is closed at once: an array of 5 with field type 1
// ends in "LONG    (5);".
void WriteMember(const KvlSectionContext& c, const KvlStructureMember& m) {
    std::string line = "\t '" + m.name + "' :\t" + MemberTypeText(c, m);
    if (m.arraySize != 0) line += "(" + std::to_string(m.arraySize) + ")";
    if (m.descriptionTextId == 0) {
        Line(c, line + ";");
        return;
    }
    Line(c, line);
    bool nothingWritten = true;
    // The result says which forms of the description exist. When both do, the first is written
    // with form 0 and the last call alone decides whether a semicolon is still owed.
    switch (HostTextKinds(m.descriptionTextId, c.host, false)) {
    case 1: nothingWritten = WriteHostTextLine(c.file, c.host, m.descriptionTextId, 3); break;
    case 2: nothingWritten = WriteHostTextLine(c.file, c.host, m.descriptionTextId, 6); break;
    case 3:
        WriteHostTextLine(c.file, c.host, m.descriptionTextId, 0);
        nothingWritten = WriteHostTextLine(c.file, c.host, m.descriptionTextId, 6);
        break;
    default: break;
    }
    // Reached with true when no description line came out, for instance when the id is set but the
    // host has no text for it. The member still needs its terminator, so it gets a line of its
    // own.
    if (nothingWritten) Line(c, "\t\t\t;");
}

// ---- Programs ------------------------------------------------------------------------------------

std::string PlatformPrefix(const KvlSectionContext& c, const KvlPlatform& p) {
    // An unknown platform kind leaves the name part empty, and the lines of the block are written
    // all the same.
    std::string prefix;
    switch (p.kind()) {
    case 1: prefix = Messaging(c) ? "WIN95" : "WINDOWS"; break;
    case 2: prefix = "ORVIOS"; break;
    case 3: prefix = "QUENIX"; break;
    case 4: prefix = "HPUX"; break;
    case 5: prefix = "WINNT"; break;
    case 6: prefix = "SOLARIS"; break;
    default: break;
    }
    if (Messaging(c)) {
        // Implementation 1 is a DLL; 0 and 2 to 5 are EXE; above 5 nothing is added. For kind 5
        // and implementation 0 a messaging release gets "WINNT EXE ", an older one just "WINNT".
        const uint8_t implementation = p.record.get(att::implementation_kind);
        if (implementation == 1) prefix += " DLL ";
        else if (implementation <= 5) prefix += " EXE ";
    }
    return prefix;
}

// One platform block: every line "\t<prefix> <keyword>", the prefix standing only at the head of the
// block for the messaging releases.
class PlatformBlock {
public:
    // Keeps references to the context and the platform, so both must outlive the block.
    // WriteProgram uses it as a temporary that is gone after write().
    PlatformBlock(const KvlSectionContext& c, const KvlPlatform& p) : c_(c), p_(p), prefix_(PlatformPrefix(c, p)) {}

    void write() {
        const uint8_t kind = p_.kind();
        if (kind == 3 || kind == 4 || kind == 6) writeUnix();
        else writeWindows();
    }

private:
    // `clears` says whether this line uses up the prefix. In a messaging release the lines after
    // it then start with a tab and a space, while in an older one clear() does nothing and the
    // prefix is repeated.
    void line(const std::string& rest, bool clears) {
        Line(c_, "\t" + prefix_ + " " + rest);
        if (clears) clear();
    }
    void clear() {
        if (Messaging(c_)) prefix_.clear();
    }
    // Implementations 0 and 4 are the ones that get a working directory, an environment and, in
    // the Windows form, a window style.
    bool started() const {
        const uint8_t implementation = p_.record.get(att::implementation_kind);
        return implementation == 0 || implementation == 4;
    }
    void parameter() {
        const int32_t id = p_.record.get(platform_field::parameter_text);
        if (id == 0) return;
        // A text that is blank after trimming writes no line, and the prefix is then kept for
        // whichever line comes next.
        const std::string text = TrimmedText(c_.host.noteText(kHostTextService, id));
        if (!text.empty()) line("PARAMETER '" + text + "'", true);
    }
    void path() {
        if (!p_.path.empty()) line("PATH_AND_FILENAME '" + p_.path + "'", true);
    }
    void workingDirectory(bool clears) {
        if (!started()) return;
        // The working directory is stored as the id of another platform record, whose path is the
        // folder. An id of 0 or one that is not found gives no line.
        const KvlPlatform* folder = c_.objects.FindPlatform(p_.record.get(platform_field::working_directory));
        if (folder != nullptr && p_.record.get(platform_field::working_directory) != 0)
            line("WORKING_DIRECTORY '" + folder->path + "'", clears);
    }
    bool environment() {
        const int32_t id = p_.record.get(platform_field::environment_text);
        // True when environment lines were really written. They go past line(), so the prefix is
        // handed over here and the caller has to clear it afterwards.
        return id != 0 && !WriteHostTextLine(c_.file, c_.host, id, 1, prefix_.c_str());
    }
    void inherit() {
        line(p_.record.get(platform_field::inherit_environment) != 0 ? "INHERIT ENVIRONMENT" : "DO NOT INHERIT ENVIRONMENT",
             false);
        // Whatever was written before, the prefix ends here for a messaging release, so the style
        // and the options that follow stand without it.
        clear();
    }

    // The order of the calls decides which line carries the prefix. In a messaging release with
    // path, no entry point and no parameter, the path line has "WINNT EXE " and INHERIT
    // ENVIRONMENT has none; without a path, the prefix moves on to the next line written.
    void writeWindows() {
        path();
        if (p_.record.get(att::implementation_kind) != 0 && !p_.entryPoint.empty())
            line("ENTRY_POINT '" + p_.entryPoint + "'", true);
        parameter();
        // Does not use up the prefix: when path, entry point and parameter are all missing, the
        // environment or INHERIT line after it carries the prefix once more.
        workingDirectory(false);
        if (started()) {
            if (environment()) clear();
            inherit();
            // Any value other than 1 to 3 is written as VISIBLE, so a started program has exactly
            // one STYLE line.
            switch (p_.record.get(platform_field::window_style)) {
            case 1: line("STYLE INVISIBLE", false); break;
            case 2: line("STYLE MINIMIZED", false); break;
            case 3: line("STYLE MAXIMIZED", false); break;
            default: line("STYLE VISIBLE", false); break;
            }
        }
        if (p_.record.get(platform_field::foreground) != 0) line("START FOREGROUND", false);
        if (p_.kind() == 2 && p_.record.get(platform_field::no_auto_close) != 0) line("NO AUTOCLOSE", false);
        // These three options belong to the DLL implementation, the same value 1 that gives the
        // prefix its DLL part.
        if (Messaging(c_) && p_.record.get(att::implementation_kind) == 1) {
            if (p_.record.get(platform_field::keep_loaded) != 0) line("KEEP_LOADED", false);
            if (p_.record.get(platform_field::fenced_mode) != 0) line("FENCED_MODE", false);
            if (p_.record.get(platform_field::dll_v2) != 0) line("DLL_V2_COMPATIBILITY", false);
        }
    }

    // Here the parameter comes before the path, the reverse of the Windows form, so in a messaging
    // release the PARAMETER line is the one that takes the prefix if there is one.
    void writeUnix() {
        parameter();
        path();
        workingDirectory(true);
        if (started()) {
            environment();  // the INHERIT line keeps the same prefix
            inherit();
        }
        if (!Messaging(c_) && p_.kind() == 3) line("APPLICATION_TYPE XWIN", false);
        if (!Messaging(c_)) {
            const int32_t user = p_.record.get(platform_field::user);
            // The user is written by name, so an id that is 0 or matches no exported person leaves
            // the line out.
            if (const KvlPerson* person = user != 0 ? c_.objects.FindPerson(user) : nullptr)
                line("USER_ID " + person->name, false);
        }
    }

    const KvlSectionContext& c_;
    const KvlPlatform& p_;
    std::string prefix_;
};

// Each setting has three states: 1 and 0 write opposite keywords, and any other value writes
// nothing, which leaves the setting unstated in the file.
void WriteAccessLines(const KvlSectionContext& c, const KvlProgram& p) {
    struct Choice {
        uint8_t value;
        const char* one;
        const char* zero;
    } const choices[] = {
        {p.inputContainerAccess, "\tINPUT_CONTAINER_ACCESS", "\tNO INPUT_CONTAINER_ACCESS"},
        {p.outputContainerAccess, "\tOUTPUT_CONTAINER_ACCESS", "\tNO OUTPUT_CONTAINER_ACCESS"},
        {p.executionUser, "\tEXECUTION_USER STARTER", "\tEXECUTION_USER AGENT"},
        {p.executionMode, "\tEXECUTION_MODE SAFE", "\tEXECUTION_MODE NORMAL"},
    };
    for (const Choice& ch : choices) {
        if (ch.value == 1) Line(c, ch.one);
        else if (ch.value == 0) Line(c, ch.zero);
    }
    if (p.trusted == 1) Line(c, "\tTRUSTED");
}

// The block between PROGRAM and END. Addresses belong to the older syntax, while access lines and
// external settings belong to the messaging one; platforms and the model link are written for
// both.
void WriteProgram(const KvlSectionContext& c, const KvlProgram& p) {
    Line(c, "PROGRAM " + p.name + "(" + KvlStructureName(p.input) + "," + KvlStructureName(p.output) + ")");
    if (p.descriptionTextId != 0) {
        WriteHostTextLine(c.file, c.host, p.descriptionTextId, 0);
        WriteHostTextLine(c.file, c.host, p.descriptionTextId, 2);
    }
    if (p.structureSource == 0) Line(c, "\tSTRUCTURES_FROM_ACTIVITY");
    if (p.unattended != 0) Line(c, "\tUNATTENDED");
    if (!Messaging(c)) {
        if (!p.tcpipAddress.empty()) Line(c, "\tTCPIP ADDRESS '" + p.tcpipAddress + "'");
        if (!p.appcAddress.empty()) Line(c, "\tAPPC ADDRESS '" + p.appcAddress + "'");
    } else {
        WriteAccessLines(c, p);
    }
    // The count is capped at the size of the platform array, and a slot inside the count may still
    // be null.
    for (int32_t i = 0; i < p.platformCount && i < KvlProgram::kMaximumPlatforms; ++i)
        if (p.platforms[static_cast<size_t>(i)] != nullptr) PlatformBlock(c, *p.platforms[static_cast<size_t>(i)]).write();
    if (Messaging(c) && p.settings != nullptr) WriteExternalSettings(*p.settings, c.file);
    // The model's name travels on a line that starts with //, inside the program's block and
    // before its END.
    if (const KvlModelLink* link = c.objects.FindModelLinkOfProgram(p.id))
        Line(c, "//&&< Model = \"" + link->modelName + "\">");
    Line(c, "END " + p.name);
}

// ---- Staff -----------------------------------------------------------------------------------------

// "\t<KEYWORD> '<text>'", or between double quotes when the text holds an apostrophe.
void WriteNameLine(const KvlSectionContext& c, const char* keyword, const std::string& value, bool alwaysDouble) {
    // An empty or blank value writes no line, so callers can pass optional fields without testing
    // them.
    const std::string text = TrimmedText(value);
    if (text.empty()) return;
    // The quote routine works on a writable copy, and the line is built from that copy after the
    // call, not from the trimmed text. A result above 1 selects the double quotes.
    std::vector<char> bytes(text.begin(), text.end());
    const bool apostrophe = RemoveAllQuotes2(bytes.data(), static_cast<int32_t>(bytes.size())) > 1;
    const std::string kept(bytes.begin(), bytes.end());
    const char delimiter = alwaysDouble || apostrophe ? '"' : '\'';
    Line(c, std::string("\t") + keyword + " " + delimiter + kept + delimiter);
}

std::string PhoneText(std::string phone) {
    CutAtCharacter(phone, kPhoneCut);
    return phone;
}

constexpr char kAuthorized[] = "\tAUTHORIZED_FOR ";

// Turns the flags of the person record into one line per authority. The keyword constant already
// ends in a space and `head` adds a second, so a line reads "AUTHORIZED_FOR  STAFF" with two
// spaces.
void WriteAuthorities(const KvlSectionContext& c, const KvlPerson& p) {
    const auto flag = [&](records::ByteField f) { return p.record.get(f) != 0; };
    const bool administrator = flag(emp::all_administration_functions);
    const std::string head = std::string(kAuthorized) + " ";
    if (flag(emp::employee_definition)) Line(c, head + "STAFF");
    if (flag(emp::process_definition)) Line(c, head + (Messaging(c) ? "PROCESS_MODELING" : "PROCESS"));
    // The two flags give at most one category line. A messaging release writes AS_ADMINISTRATOR
    // whenever the administration flag is set, with or without the process flag; an older release
    // ignores the administration flag and writes the plain line for the process flag.
    if (flag(emp::all_process_functions))
        Line(c, head + (Messaging(c) && administrator ? "PROCESS_CATEGORY ALL AS_ADMINISTRATOR" : "PROCESS_CATEGORY ALL"));
    else if (Messaging(c) && administrator)
        Line(c, head + "PROCESS_CATEGORY ALL AS_ADMINISTRATOR");
    if (flag(emp::all_work_items)) Line(c, head + (Messaging(c) ? "WORKITEMS_OF" : "WORKLIST_OF") + " ALL");
    // The older syntax ends here; the three authorities below are written for messaging releases
    // alone.
    if (!Messaging(c)) return;
    if (flag(emp::topology_authorization)) Line(c, head + "TOPOLOGY");
    if (flag(emp::authorization_definition)) Line(c, head + "AUTHORIZATION");
    if (flag(emp::operation_authorization)) Line(c, head + "OPERATION");
}

// Writes what concerns the person alone. Substitute and authorisations refer to other persons and
// categories and are left to WritePersonUpdates.
void WritePerson(const KvlSectionContext& c, const KvlPerson& p) {
    Line(c, "PERSON " + p.name);
    WriteHostTextLine(c.file, c.host, p.record.get(emp::long_text), 0);
    WriteNameLine(c, "PERSON_ID", p.record.get(emp::person_id), false);
    WriteNameLine(c, "FIRST_NAME", p.record.get(emp::first_name), false);
    WriteNameLine(c, "MIDDLE_NAME", p.record.get(emp::middle_name), false);
    WriteNameLine(c, "LAST_NAME", p.record.get(emp::last_name), false);
    WriteNameLine(c, "PHONE", PhoneText(p.record.get(emp::phone)), true);
    WriteNameLine(c, "SECOND_PHONE", PhoneText(p.record.get(emp::second_phone)), true);
    if (const int32_t level = p.record.get(emp::level); level != 0) Line(c, "\tLEVEL " + std::to_string(level));
    WriteAuthorities(c, p);
    if (Messaging(c)) {
        // The engine takes the password from the file; it goes nowhere else.
        if (p.record.get(kPasswordForm) == 1) Line(c, "\tPASSWORD " + EncodedPassword(p.record.data() + emp::password.offset));
        else Line(c, "\tPASSWORD '" + std::string(p.record.get(emp::password)) + "'");
        // Both states of the two absence flags are written out, so neither is left to a default of
        // the importing side.
        Line(c, p.record.get(emp::absent) != 0 ? "\tIS_ABSENT" : "\tIS_NOT_ABSENT");
        Line(c, p.record.get(emp::reset_absent) != 0 ? "\tRESET_ABSENT" : "\tDO NOT RESET_ABSENT");
        if (c.serverFlag) {
            if (!p.groupName.empty()) Line(c, "\tGROUP '" + p.groupName + "'");
            if (!p.systemName.empty()) Line(c, "\tSYSTEM '" + p.systemName + "'");
        }
    }
    Line(c, "END " + p.name);
}

// The members of a role or unit: "\tRELATED_PERSON" with the first, "\t\t " with each further one.
void WriteRelatedPersons(const KvlSectionContext& c, const std::vector<const KvlPerson*>& persons) {
    bool first = true;
    for (const KvlPerson* p : persons) {
        Line(c, (first ? "\tRELATED_PERSON " : "\t\t ") + p->name);
        first = false;
    }
}

// ---- Messaging -----------------------------------------------------------------------------------

const char* OperatingSystemName(uint8_t code) {
    static const char* const names[] = {"WIN95", "ORVIOS", "QUENIX", "HPUX", "WINNT", "MAINVAULT"};
    // Codes start at 1 and the table at 0: code 5 gives names[4], "WINNT". Code 0 and codes above
    // 6 give null, and the caller then leaves the line out.
    return code >= 1 && code <= 6 ? names[code - 1] : nullptr;
}

void WriteTextLines(const KvlSectionContext& c, int32_t textId) {
    if (textId == 0) return;
    WriteHostTextLine(c.file, c.host, textId, 0);
    WriteHostTextLine(c.file, c.host, textId, 2);
}

}  // namespace

// Collects the trimmed names of the persons whose stored password equals the default one, in the
// order of the export list. The list is empty when nobody matches.
std::vector<std::string> PersonsWithDefaultPassword(const CKvlExportObjects& objects) {
    const std::string standard = DefaultEmployeePassword();
    std::vector<std::string> names;
    for (const auto& p : objects.persons) {
        // The stored bytes, encoded or not, up to the first zero.
        const std::string password = bytes::load_text(p->record.data(), emp::password.offset, kPasswordBytes);
        if (password == standard) names.push_back(bytes::load_trimmed(p->record.data(), emp::name.offset, emp::name.width));
    }
    return names;
}

std::string EncodedPassword(const uint8_t* field) {
    // Drops the zero padding at the end but keeps at least one byte; a zero between other bytes is
    // kept too. Bytes 41 0A followed by zeros give "%410A".
    size_t length = kPasswordBytes;
    while (length > 1 && field[length - 1] == 0) --length;
    std::string text = "%";
    // Two hex digits and the terminating zero.
    char hex[3];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", field[i]);
        text += hex;
    }
    return text;
}

// Returns a shortened copy and leaves the stored name alone. NODE and END have to carry the same
// name, so WriteQueueManagersAndNodes calls this once and uses the result for both.
std::string NodeName(const std::string& name) {
    std::string cut = name;
    CutAtCharacter(cut, kNodeNameCut);
    return cut;
}

void WriteStructuresSection(const KvlSectionContext& c) {
    if (c.objects.structures.empty()) return;
    WriteSectionBanner(c.file, "Structures");
    for (const auto& s : c.objects.structures) {
        // Predefined structures and those that are an alias of another get no block. The banner is
        // already out by then, so it can stand over an empty section.
        if (s->predefined || s->alias != nullptr) continue;
        Line(c, "STRUCTURE " + s->name);
        WriteTextLines(c, s->descriptionTextId);
        for (const KvlStructureMember& m : s->members) WriteMember(c, m);
        Line(c, "END " + s->name);
    }
}

void WriteProgramsSection(const KvlSectionContext& c) {
    if (c.objects.programs.empty()) return;
    WriteSectionBanner(c.file, "Programs");
    for (const auto& p : c.objects.programs)
        if (p->exported) WriteProgram(c, *p);
}

// Does not test the release itself. WriteLevelsAndPersons writes a Levels section of its own for
// older releases, so calling both for such a release would give two.
void WriteMessagingLevels(const KvlSectionContext& c) {
    if (c.objects.levels.empty()) return;
    WriteSectionBanner(c.file, "Levels");
    for (const KvlLevel& level : c.objects.levels) {
        const std::string number = std::to_string(level.number);
        Line(c, "UPDATE LEVEL " + number);
        WriteHostTextLine(c.file, c.host, level.descriptionTextId, 0);
        // The name is written when it differs from the standard one: level 3 called "Level 3" gets
        // no NAME line, level 3 called "Expert" does.
        if (level.name != "Level " + number) Line(c, "\tNAME '" + level.name + "'");
        Line(c, "END " + number);
    }
}

void WriteLevelsAndPersons(const KvlSectionContext& c) {
    // The older syntax gets the fixed levels 0 to 9, whatever levels the export holds.
    if (!Messaging(c)) {
        WriteSectionBanner(c.file, "Levels");
        for (int32_t i = 0; i <= 9; ++i) {
            Line(c, "\tLEVEL " + std::to_string(i));
            Line(c, "\tEND   " + std::to_string(i));
        }
    }
    if (c.objects.persons.empty()) return;
    WriteSectionBanner(c.file, "Persons");
    for (const auto& p : c.objects.persons) WritePerson(c, *p);
}

// A second pass over the persons, because a substitute or the owner of a work list may stand later
// in the list than the person who refers to it. Each person gets an UPDATE block, even when there
// is nothing to put in it.
void WritePersonUpdates(const KvlSectionContext& c) {
    const char* workList = Messaging(c) ? "WORKITEMS_OF" : "WORKLIST_OF";
    for (const auto& p : c.objects.persons) {
        Line(c, "UPDATE PERSON " + p->name);
        if (const KvlPerson* substitute = c.objects.FindPerson(p->record.get(emp::substitute)))
            Line(c, "\tSUBSTITUTE " + substitute->name);
        for (const KvlAuthorisation& a : p->authorisations) {
            // A kind other than 0 grants the work items of one person, kind 0 a process category.
            // An id that is not among the exported objects drops that line.
            if (a.kind != 0) {
                if (const KvlPerson* owner = c.objects.FindPerson(a.ownerId))
                    Line(c, std::string("\t") + kAuthorized + " " + workList + " " + owner->name);
            } else if (const KvlOrganisationUnit* category = c.objects.FindOrganisationUnit(a.categoryId)) {
                Line(c, std::string(kAuthorized) + " PROCESS_CATEGORY " + category->name +
                            (a.administrator != 0 ? " AS_ADMINISTRATOR" : ""));
            }
        }
        Line(c, "END " + p->name);
    }
}

void WriteRolesSection(const KvlSectionContext& c) {
    if (c.objects.roles.empty()) return;
    WriteSectionBanner(c.file, "Roles");
    for (const auto& r : c.objects.roles) {
        Line(c, "ROLE " + r->name);
        WriteHostTextLine(c.file, c.host, r->descriptionTextId, 0);
        if (const KvlPerson* coordinator = c.objects.FindPerson(r->coordinatorId))
            Line(c, "\tCOORDINATOR " + coordinator->name);
        // The found persons are collected first, so that RELATED_PERSON stands with the first name
        // actually written even when earlier assignments point to persons that are not exported.
        std::vector<const KvlPerson*> members;
        for (const KvlRoleAssignment* a : r->assignments)
            if (const KvlPerson* p = c.objects.FindPerson(a->personId)) members.push_back(p);
        WriteRelatedPersons(c, members);
        Line(c, "END " + r->name);
    }
}

void WriteOrganizationsSection(const KvlSectionContext& c) {
    if (c.objects.units.empty()) return;
    WriteSectionBanner(c.file, "Organizations");
    for (const auto& u : c.objects.units) {
        // The list of units is shared: kind 0 is an organisation and kind 2 a process category,
        // which WriteProcessCategories picks out of the same list.
        if (u->kind != 0) continue;
        Line(c, "ORGANIZATION " + u->name);
        WriteHostTextLine(c.file, c.host, u->descriptionTextId, 0);
        if (const KvlPerson* manager = c.objects.FindPerson(u->managerId)) Line(c, "\tMANAGER " + manager->name);
        WriteRelatedPersons(c, std::vector<const KvlPerson*>(u->members.begin(), u->members.end()));
        Line(c, "END " + u->name);
    }
}

// Parents are set in blocks of their own, since a unit may come before its parent in the list. A
// unit without a parent, or whose parent is not exported, gets no block.
void WriteOrganizationUpdates(const KvlSectionContext& c) {
    for (const auto& u : c.objects.units) {
        if (u->kind != 0 || u->parentId == 0) continue;
        const KvlOrganisationUnit* parent = c.objects.FindOrganisationUnit(u->parentId);
        if (parent == nullptr) continue;
        Line(c, "UPDATE ORGANIZATION " + u->name);
        Line(c, "\tPARENT_ORGANIZATION " + parent->name);
        Line(c, "END " + u->name);
    }
}

void WriteProcessCategories(const KvlSectionContext& c) {
    if (!Messaging(c) || c.objects.units.empty()) return;
    WriteSectionBanner(c.file, "PROCESS_CATEGORYs");
    for (const auto& u : c.objects.units) {
        if (u->kind != 2) continue;
        Line(c, "PROCESS_CATEGORY " + u->name);
        Line(c, "END " + u->name);
    }
}

// One list holds both sorts, kind 1 for queue managers and kind 0 for nodes, and is walked twice
// to keep the sections apart. Both banners appear as soon as the list has an entry of either sort.
void WriteQueueManagersAndNodes(const KvlSectionContext& c) {
    const auto& list = c.objects.queueManagersAndNodes;
    if (list.empty()) return;
    WriteSectionBanner(c.file, "QUEUE_MANAGERs");
    for (const auto& q : list) {
        if (q->kind != 1) continue;
        Line(c, "QUEUE_MANAGER '" + q->name + "'");
        WriteTextLines(c, q->descriptionTextId);
        Line(c, "\tSYSTEM DRENNOR");
        Line(c, "\tQUEUE_MANAGER_NAME '" + q->queueManagerName + "'");
        for (const std::string& system : q->relatedSystems) Line(c, "\tRELATED_SYSTEM '" + system + "'");
        Line(c, "END '" + q->name + "'");
    }
    WriteSectionBanner(c.file, "NODEs");
    for (const auto& q : list) {
        if (q->kind != 0 || q->name.empty()) continue;
        const std::string name = NodeName(q->name);
        Line(c, "NODE '" + name + "'");
        WriteTextLines(c, q->descriptionTextId);
        // An operating system code without a name leaves the line out.
        if (const char* os = OperatingSystemName(q->operatingSystem)) Line(c, std::string("\tOPERATING_SYSTEM ") + os);
        for (const std::string& system : q->relatedSystems) Line(c, "\tRELATED_SYSTEM '" + system + "'");
        Line(c, "END '" + name + "'");
    }
}

void WriteProgramExecutionAgents(const KvlSectionContext& c) {
    if (c.objects.programExecutionAgents.empty()) return;
    WriteSectionBanner(c.file, "PROGRAM EXECUTION AGENTs");
    for (const KvlExecutionAgent& agent : c.objects.programExecutionAgents) {
        const KvlPerson* p = c.objects.FindPerson(agent.personId);
        // An agent is tied to its person, so one whose person is not exported is skipped as a
        // whole.
        if (p == nullptr) continue;
        // The agent's name goes with it, so that an import gives the agent its name again.
        std::vector<char> bytes(agent.name.begin(), agent.name.end());
        // The added zero ends the text for the C-string read below and makes bytes[0] valid for an
        // empty name. The length passed on does not count it.
        bytes.push_back(0);
        RemoveAllQuotes(bytes.data(), static_cast<int32_t>(agent.name.size()));
        // The quotes are added just for a name that is not empty after the quote removal;
        // otherwise the two lines end right after the keyword and its space.
        const std::string name = bytes[0] != 0 ? "'" + std::string(bytes.data()) + "'" : std::string();
        Line(c, "//PROGRAM_EXECUTION_AGENT " + name);
        Line(c, "//\tRELATED_PERSON " + p->name);
        Line(c, "//END " + name);
    }
}
