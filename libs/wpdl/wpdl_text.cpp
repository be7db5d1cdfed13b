// The text of every WPDL record, line by line. The indentation, spacing and value forms are this
// program's own and fixed: readers of earlier exports compare them.
#include "libs/wpdl/wpdl_text.h"

#include <iterator>
#include <string>

namespace {

constexpr char kWhiteSpace[] = " \t\r\n";

// Text of nothing but white space gives an empty string; blanks at the start are kept.
std::string TrimRight(std::string_view text) {
    const size_t end = text.find_last_not_of(kWhiteSpace);
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string Tabs(int count) { return std::string(static_cast<size_t>(count), '\t'); }

// Tabs, the literal, and the value; `tabAfter` puts one tab between literal and value.
void Line(WpdlWriter& out, int tabs, std::string_view literal, bool tabAfter = false, std::string_view value = {}) {
    // The value goes out exactly as given, so callers quote it first where the record needs
    // quotes. With tabAfter false, the literal has to bring its own padding.
    std::string line = Tabs(tabs);
    line += literal;
    if (tabAfter) line += '\t';
    line += value;
    out.WriteWpdlLine(line);
}

}  // namespace

std::string MakeWpdlIdentifier(std::string_view name) {
    const size_t first = name.find_first_not_of(kWhiteSpace);
    // A blank name gives an empty identifier. Leaving here also guarantees at least one character
    // for the id[0] test below.
    if (first == std::string_view::npos) return {};
    // For " 2nd step ", first is 1 and the last non-blank is at 8, so 8 characters are taken: "2nd
    // step". The loop makes it "2nd_step" and the digit rule "_2nd_step".
    std::string id(name.substr(first, name.find_last_not_of(kWhiteSpace) - first + 1));
    for (char& c : id)
        if (c == ' ') c = '_';
    if (id[0] >= '0' && id[0] <= '9') id.insert(id.begin(), '_');
    return id;
}

// Wraps the text in double quotes after trimming its right end. A double quote inside becomes
// three characters, itself between single quotes, so it can't be taken for the closing one: a"b
// gives "a'"'b". Blank text gives "".
std::string QuoteWpdlText(std::string_view text) {
    std::string quoted = "\"";
    for (char c : TrimRight(text)) {
        if (c == '"')
            quoted += "'\"'";
        else
            quoted += c;
    }
    return quoted + "\"";
}

// Uses the local time zone and pads nothing with zeros, so 5 March 2024, 09:07:02 becomes
// "2024-3-5 9:7:2". tm_year counts from 1900 and tm_mon from 0, hence the two additions.
std::string FormatWpdlDate(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday) + " " + std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) +
           ":" + std::to_string(local.tm_sec);
}

void WriteWpdlBanner(WpdlWriter& out, std::string_view title, int level) {
    // Level 2 gives 14 equals signs on each side of the title and level 3 gives 22. The level must
    // be at least 1, because 0 would turn -2 into a huge size_t.
    const std::string rule(static_cast<size_t>(8 * level - 2), '=');
    out.WriteWpdlLine("//" + rule + std::string(title) + rule);
}

void WriteWpdlHeader(WpdlWriter& out) {
    // The slash and asterisks here and the asterisks and slash at the end make the lines between
    // them a block comment.
    out.WriteWpdlLine("/" + std::string(53, '*'));
    out.WriteWpdlLine("Source         : Norvik Velmora Kestrelle");
    out.WriteWpdlLine("Target         : WFMC");
    out.WriteWpdlLine("Target Version : 1.0");
    out.WriteWpdlLine(std::string(54, '*') + "/");
}

// ---- The model and the organisation's records ----

void CPdlModel::Write(WpdlWriter& out) const {
    Line(out, 1, "MODEL ", true, identifier);
    Line(out, 2, "WPDL_VERSION ", true, QuoteWpdlText("1.0"));
    Line(out, 2, "VENDOR\t  ", true, QuoteWpdlText("Norvik Velmora Kestrelle:4.2.3"));
    Line(out, 2, "CREATED\t  ", true, FormatWpdlDate(created));
    Line(out, 2, "NAME\t     ", true, QuoteWpdlText(name));
    // Participants, applications and data come before the processes, whose activities refer to
    // participants and applications by identifier. A banner is written even when its list is
    // empty.
    WriteWpdlBanner(out, "Participants", 2);
    participants.writeAll(out);
    WriteWpdlBanner(out, "Applications", 2);
    applications.writeAll(out);
    WriteWpdlBanner(out, "Relevant Data", 2);
    data.writeAll(out);
    WriteWpdlBanner(out, "Processes", 2);
    workflows.writeAll(out);
    Line(out, 1, "END_MODEL");
}

void CPdlParticipant::Write(WpdlWriter& out) const {
    Line(out, 2, "PARTICIPANT  ", true, identifier);
    Line(out, 3, "NAME\t    ", true, QuoteWpdlText(name));
    if (!description.empty()) Line(out, 3, "DESCRIPTION  ", true, QuoteWpdlText(description));
    // These numbers differ from those of lookupKind: a role is 3 here but 1 there. Any other kind
    // leaves the TYPE line out.
    switch (participantKind) {
    case 0: Line(out, 3, "TYPE    ORGANISATIONAL_UNIT"); break;
    case 2: Line(out, 3, "TYPE    HUMAN"); break;
    case 3: Line(out, 3, "TYPE    ROLE"); break;
    default: break;
    }
    Line(out, 2, "END_PARTICIPANT");
}

void CPdlApplication::Write(WpdlWriter& out) const {
    Line(out, 2, "APPLICATION  ", true, identifier);
    Line(out, 3, "NAME\t    ", true, QuoteWpdlText(name));
    if (!description.empty()) Line(out, 3, "DESCRIPTION  ", true, QuoteWpdlText(description));
    if (!toolName.empty()) Line(out, 3, "TOOLNAME    ", true, QuoteWpdlText(toolName));
    // The trailing blanks belong to the fixed form of the line.
    Line(out, 2, "END_APPLICATION  ");
}

void CPdlData::Write(WpdlWriter& out) const {
    // Long, Variable Bool, Date and Cost have no WPDL type; structures never get here.
    static const char* const kTypes[] = {"TYPE  \t       STRING", "TYPE  \t       INTEGER", "TYPE\t       FLOAT",
                                         "TYPE\t       BOOLEAN",  nullptr,                  "TYPE\t       DATE",
                                         "TYPE\t       DATE"};
    Line(out, 2, "DATA  ", true, identifier);
    if (!name.empty()) Line(out, 3, "NAME\t       ", false, QuoteWpdlText(name));
    if (!description.empty()) Line(out, 3, "DESCRIPTION    ", false, QuoteWpdlText(description));
    // dataType is the index into kTypes: 1 gives INTEGER, 4 holds no text, and 7 or more lies past
    // the table. The last two cases write no TYPE line. The size test must come first, so that the
    // table isn't read past its end.
    if (dataType < std::size(kTypes) && kTypes[dataType] != nullptr) Line(out, 3, kTypes[dataType]);
    if (length != 0) Line(out, 3, "LENGTH\t       ", false, std::to_string(length));
    // Written as stored, without quotes or trimming, unlike the name and description.
    if (!defaultValue.empty()) Line(out, 3, "DEFAULT_VALUE  ", false, defaultValue);
    Line(out, 2, "END_DATA");
}

// ---- Processes ----

void CPdlWorkflow::Write(WpdlWriter& out) const {
    Line(out, 2, "WORKFLOW ", true, identifier);
    Line(out, 3, "NAME\t     ", true, QuoteWpdlText(name));
    if (!description.empty()) Line(out, 3, "DESCRIPTION  ", true, QuoteWpdlText(description));
    // Activities come before transitions, which name them by identifier. A sub-workflow reference,
    // by contrast, may name a workflow that is written further down.
    WriteWpdlBanner(out, "Activities", 3);
    activities.writeAll(out);
    WriteWpdlBanner(out, "Transitions", 3);
    transitions.writeAll(out);
    Line(out, 2, "END_WORKFLOW");
}

void CPdlActivity::Write(WpdlWriter& out) const {
    Line(out, 3, "ACTIVITY ", true, identifier);
    if (!name.empty()) Line(out, 4, "NAME \t        ", false, QuoteWpdlText(name));
    if (!description.empty()) Line(out, 4, "DESCRIPTION    ", false, QuoteWpdlText(description));
    if (implementation) implementation->Write(out);
    // References are written from the target's identifier at this moment, so an identifier changed
    // after linking but before writing still matches everywhere.
    if (performer != nullptr) Line(out, 4, "PERFORMER    ", false, performer->identifier);
    // Any value other than 0 or 1 drops the line; an untouched activity has 0 for both and writes
    // AND twice.
    if (split == 0 || split == 1) Line(out, 4, split == 0 ? "SPLIT            AND" : "SPLIT            XOR");
    if (join == 0 || join == 1) Line(out, 4, join == 0 ? "JOIN             AND" : "JOIN             XOR");
    Line(out, 3, "END_ACTIVITY");
}

void CPdlRoute::Write(WpdlWriter& out) const { Line(out, 4, "ROUTE"); }

// One tab fewer than the lines around it.
void CPdlNoImplementation::Write(WpdlWriter& out) const { Line(out, 3, "IMPLEMENTATION   NO"); }

// The two modes are tested separately, so one may be written without the other; -1 leaves its line
// out.
void CPdlModedImplementation::WriteModes(WpdlWriter& out) const {
    if (startMode == 0 || startMode == 1)
        Line(out, 4, startMode == 0 ? "START_MODE       MANUAL" : "START_MODE       AUTOMATIC");
    if (finishMode == 0 || finishMode == 1)
        Line(out, 4, finishMode == 0 ? "FINISH_MODE      MANUAL" : "FINISH_MODE      AUTOMATIC");
}

void CPdlToolImplementation::Write(WpdlWriter& out) const {
    Line(out, 4, "IMPLEMENTATION   APPLICATIONS");
    WriteModes(out);
    // Without an application the record still says APPLICATIONS and only the TOOL line is missing.
    if (application != nullptr) Line(out, 4, "TOOL             ", false, application->identifier);
}

void CPdlSubflowImplementation::Write(WpdlWriter& out) const {
    Line(out, 4, "IMPLEMENTATION   WORKFLOW");
    WriteModes(out);
    // A sub-process that could not be loaded leaves the activity marked as a workflow, with no
    // reference line.
    if (workflow != nullptr) Line(out, 4, "WORKFLOW SYNCHR  ", false, workflow->identifier);
}

void CPdlTransition::Write(WpdlWriter& out) const {
    Line(out, 3, "TRANSITION ", true, identifier);
    if (!name.empty()) Line(out, 4, "NAME         ", false, QuoteWpdlText(name));
    if (!description.empty()) Line(out, 4, "DESCRIPTION  ", false, QuoteWpdlText(description));
    // Both ends are read without a null test, unlike an activity's performer, so a transition must
    // have both activities set before it is written.
    Line(out, 4, "FROM         ", false, from->identifier);
    Line(out, 4, "TO           ", false, to->identifier);
    Line(out, 3, "END_TRANSITION ");
}

// ---- Activity implementations ----

CPdlToolImplementation& CPdlActivity::setToolImplementation(const CPdlApplication* application) {
    auto tool = std::make_unique<CPdlToolImplementation>(application);
    // The reference is taken before the move, which leaves the local pointer empty. The object
    // itself stays where it is, so the reference holds until the activity's implementation is
    // replaced again.
    CPdlToolImplementation& made = *tool;
    implementation = std::move(tool);
    return made;
}

// A null workflow is accepted and shows only when the record is written. The returned reference
// lets the caller set the start and finish modes, which begin at -1.
CPdlSubflowImplementation& CPdlActivity::setSubflowImplementation(const CPdlWorkflow* workflow) {
    auto sub = std::make_unique<CPdlSubflowImplementation>(workflow);
    CPdlSubflowImplementation& made = *sub;
    implementation = std::move(sub);
    return made;
}

// Overwrites split and join as well, so values meant to differ from XOR and AND must be set after
// this call.
void CPdlActivity::setRoute() {
    implementation = std::make_unique<CPdlRoute>();
    split = 1;
    join = 0;
}

// Leaves split and join alone, so an activity that was a route before keeps its XOR split.
void CPdlActivity::setNoImplementation() { implementation = std::make_unique<CPdlNoImplementation>(); }
