// The rules' XML readers under fuzzing. An input is the file; a file a reader takes is written
// again, read back and written once more, and both writings must be the same bytes: what the
// writers produce, the readers take whole. The seeds are the writers' own files, made from small
// sources read by the same readers.
#include "fuzz/rule_inputs.h"
#include "fuzz/fuzz_inputs.h"

#include "libs/rules/rules.h"
#include "libs/xmldom/xml_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Aborting makes a broken property stand out from the answers 0 and 1, which are both normal
// results of an input.
void RequireRuleProperty(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

// Truncation matters because RuleFileSeeds writes several sources to one path, and a shorter one
// must not keep the tail of a longer one. The stream closes on return, so the reader that follows
// finds the file complete.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    RequireRuleProperty(static_cast<bool>(out), "an input file can be written");
}

// The two loads take different routes: the first sets the name and then calls Load without a path,
// the second passes the path to Load.
int RunXmlFile(const std::string& folder, const std::string& input) {
    CXMLFile file;
    file.setName(input.c_str());
    if (!file.Load()) return 1;
    const std::string first = folder + "first.xml";
    RequireRuleProperty(file.SaveAs(first.c_str()) == 1, "a loaded file can be saved");
    CXMLFile again;
    // A name or comment that the code page cannot hold may not read back; what reads back is stable.
    if (!again.Load(first.c_str())) return 0;
    const std::string second = folder + "second.xml";
    RequireRuleProperty(again.SaveAs(second.c_str()) == 1, "a reloaded file can be saved");
    // The comparison is between the two writings, not with the input, whose spacing or encoding
    // may differ from what the writer produces.
    RequireRuleProperty(FuzzFileBytes(first) == FuzzFileBytes(second), "an XML file saved, loaded and saved keeps its bytes");
    return 0;
}

// Stricter than RunXmlFile: once the input is read, a failure to write it or to read the writing
// back breaks a property instead of ending the run quietly. Only the bytes are compared here,
// while RunMarkup also compares the sets themselves.
int RunRuleSetXml(const std::string& folder, const std::string& input) {
    CRuleSet set;
    if (!set.importXML(CString(input.c_str()))) return 1;
    const std::string first = folder + "first.xml";
    RequireRuleProperty(set.toXMLFile(first.c_str(), -1), "a read rule set can be written");
    CRuleSet again;
    RequireRuleProperty(again.importXML(CString(first.c_str())), "a written rule set reads back");
    const std::string second = folder + "second.xml";
    RequireRuleProperty(again.toXMLFile(second.c_str(), -1), "a reread rule set can be written");
    RequireRuleProperty(FuzzFileBytes(first) == FuzzFileBytes(second), "a rule set written, read and written keeps its bytes");
    return 0;
}

// Whether a condition of the set has an operand without expression: an SRML pattern's child that is
// no expression reads so, and the writer leaves such an operand out, so the set reads back without it.
bool HasOperandWithoutExpression(const CRuleSet& set) {
    for (int r = 0; r < set.getRulesCount(); ++r) {
        const CConditionPart* part = set.getRule(r)->getConditionPart();
        // A rule without a condition part gives a null root. Both casts below then give null too,
        // so the rule adds no conditions.
        const CAndOrCondition* root = part ? part->getAndOrCondition() : nullptr;
        std::vector<const CCondition*> conditions;
        if (auto* single = dynamic_cast<const CCondition*>(root)) conditions.push_back(single);
        // For an and group, its direct members that are conditions are collected; a member of
        // another kind is passed over.
        if (auto* all = dynamic_cast<const CAnd*>(root)) {
            for (int i = 0; i < all->getAndOrConditionsCount(); ++i)
                if (auto* member = dynamic_cast<const CCondition*>(all->getAndOrCondition(i))) conditions.push_back(member);
        }
        for (const CCondition* condition : conditions) {
            for (int e = 0; e < condition->getExpressionsCount(); ++e) {
                // Only functions have arguments to look at, so other expressions are skipped. A
                // function with two arguments, one of them holding 0 expressions, is enough for
                // the answer true.
                auto* function = dynamic_cast<const CFunction*>(condition->getExpression(e));
                if (!function) continue;
                for (int a = 0; a < function->getArgumentsCount(); ++a)
                    if (function->getArgument(a)->getExpressionsCount() == 0) return true;
            }
        }
    }
    return false;
}

int RunMarkup(CRuleLanguage& language, const std::string& folder, const std::string& input) {
    // The language object is shared by all inputs of its kind. Without this clearing, errors left
    // by an earlier input could satisfy the check that a refused file gives its reason.
    language.getErrors().RemoveAll();
    // Load hands over a raw pointer that this function owns from here on; null means the file was
    // refused.
    std::unique_ptr<CRuleSet> set(language.Load(CString(input.c_str())));
    if (!set) {
        RequireRuleProperty(language.getErrors().GetSize() > 0, "a refused file gives its reason");
        return 1;
    }
    // A set read may break a rule of writing (a rule without label, for one): then nothing is written.
    const std::string first = folder + "first.rules";
    // The answer is still 0 because the input itself was read; only the writing was declined.
    if (!language.Save(set.get(), CString(first.c_str()))) return 0;
    std::unique_ptr<CRuleSet> again(language.Load(CString(first.c_str())));
    RequireRuleProperty(again != nullptr, "a written rule set reads back");
    const std::string second = folder + "second.rules";
    RequireRuleProperty(language.Save(again.get(), CString(second.c_str())), "a reread rule set can be written");
    // This must hold even for a set with an operand left out: the loss happens in the first
    // writing, so the second starts from the reduced set and gives the same bytes.
    RequireRuleProperty(FuzzFileBytes(first) == FuzzFileBytes(second), "a rule set written, read and written keeps its bytes");
    // The exception is judged on the first set, since that is where the operand can still be seen.
    // A set without such an operand must come back equal.
    RequireRuleProperty(again->Equals(set.get()) || HasOperandWithoutExpression(*set),
                        "a rule set written and read back is equal");
    // Checked on the reread set whatever the first one held, so an operand without expression
    // cannot survive a writing.
    RequireRuleProperty(!HasOperandWithoutExpression(*again), "a written rule set has no operand without expression");
    return 0;
}

}  // namespace

// The folder must end with a separator, as file names are appended to it directly. The input keeps
// its own name beside the first and second writings, so none overwrites another.
int RunRuleFileInput(RuleFileKind kind, const std::string& folder, const uint8_t* data, size_t size) {
    const std::string input = folder + "input.xml";
    WriteFileBytes(input, std::string(reinterpret_cast<const char*>(data), size));
    switch (kind) {
    case RuleFileKind::XmlFile: return RunXmlFile(folder, input);
    case RuleFileKind::RuleSetXml: return RunRuleSetXml(folder, input);
    // GetInstance gives the same language objects that RuleFileSeeds uses, so their state carries
    // over between calls.
    case RuleFileKind::Tovex: return RunMarkup(*CTovexLanguage::GetInstance(), folder, input);
    case RuleFileKind::Srml: return RunMarkup(*CSRMLLanguage::GetInstance(), folder, input);
    }
    // Reached only for a value outside the four kinds, which counts as a refused input.
    return 1;
}

namespace {

// The sources the seeds are made from: read by the program's readers, then written by its writers.
const char* const kRuleSetSource =
    "<RuleSet Name=\"Pricing &amp; more\" Direction=\"1\">"
    "<Rule><RuleLabel Name=\"cheap\"/><ActionPart><Action NotFlag=\"true\"><Function Name=\"buy\" Arity=\"1\">"
    "<Argument Name=\"what\" IsArray=\"true\"><Variable Name=\"X\" Type=\"string\" Reserved=\"r\"/></Argument></Function>"
    "</Action></ActionPart><ConditionPart><And><Condition><Operator Name=\"lt\" Arity=\"2\" OperatorType=\"lt\"><Argument>"
    "<Field Name=\"price\"><Constant Type=\"int\" Value=\"5\"/></Field></Argument></Operator></Condition>"
    "<Or><Condition NotFlag=\"true\"><Function Name=\"sold\"/></Condition><Condition><Function Name=\"rare\"/></Condition></Or>"
    "</And></ConditionPart></Rule>"
    "<Rule><RuleLabel Name=\"caf\xE9\"/><Priority Level=\"1\"/><ActionPart><Action><Function Name=\"sell\"/></Action>"
    "</ActionPart><ConditionPart/></Rule>"
    "<RulesPriority><Rule><RuleLabel Name=\"caf\xE9\"/></Rule><Rule><RuleLabel Name=\"cheap\"/></Rule></RulesPriority>"
    "<Mutex><Action><Function Name=\"buy\"/></Action><Action><Function Name=\"sell\"/></Action>"
    "<Condition><Function Name=\"open\"/></Condition></Mutex></RuleSet>";

// Covers a negated literal, an or group inside an and group, rules without a body, an overrides
// rule naming r1 and r2, and a mutex with a given part. The single byte E9 is a valid letter only
// under the ISO-8859-1 declaration that RuleFileSeeds puts in front.
const char* const kTovexSource =
    "<clp><clpname><functerm><lfunction name=\"Pricing&amp;Co\"/></functerm></clpname>"
    "<erule><rulelabel><functerm><lfunction name=\"r1\"/></functerm></rulelabel>"
    "<head><andh><cliteral cneg=\"yes\"><predicate name=\"buy\" arity=\"1\"/><largslist><lvariable name=\"X\"/></largslist>"
    "</cliteral><cliteral><predicate name=\"log\"/></cliteral></andh></head>"
    "<body><andb><fcliteral><predicate name=\"cheap\" arity=\"2\"/><largslist><lvariable name=\"X\"/><functerm>"
    "<lfunction name=\"greaterThan\" arity=\"2\"/><largslist><lvariable name=\"P\"/><functerm><lfunction name=\"5\"/></functerm>"
    "</largslist></functerm></largslist></fcliteral><orb><fcliteral cneg=\"yes\"><predicate name=\"sold\"/></fcliteral>"
    "<fcliteral><predicate name=\"caf\xE9\"/></fcliteral></orb></andb></body></erule>"
    "<erule><rulelabel><functerm><lfunction name=\"r2\"/></functerm></rulelabel><head><cliteral><predicate name=\"sell\"/>"
    "</cliteral></head></erule>"
    "<erule><rulelabel><functerm><lfunction name=\"emptyLabel\"/></functerm></rulelabel><head><cliteral>"
    "<predicate name=\"overrides\" arity=\"2\"/><largslist><functerm><lfunction name=\"r1\"/></functerm><functerm>"
    "<lfunction name=\"r2\"/></functerm></largslist></cliteral></head></erule>"
    "<mutex><opposers><ando><cliteral><predicate name=\"buy\"/></cliteral><cliteral><predicate name=\"sell\"/></cliteral>"
    "</ando></opposers><given><fcliteral><predicate name=\"open\"/></fcliteral></given></mutex></clp>";

// Mixes unary, binary and n-ary expressions with a plain and a negated condition, and has the
// actions modify, assert, assertobj and retract. The ampersand in the name makes the writer escape
// it again.
const char* const kSrmlSource =
    "<ruleset name=\"Orders &amp; more\"><rule name=\"r1\"><priority><constant type=\"int\" value=\"2\"/></priority>"
    "<conditionPart><simpleCondition className=\"Order\" objectVariable=\"o\"><binaryExp operator=\"gt\">"
    "<field name=\"total\"><variable name=\"o\"/></field><constant type=\"int\" value=\"100\"/></binaryExp></simpleCondition>"
    "<notCondition className=\"Customer\"><unaryExp operator=\"not\"><variable name=\"vip\"/></unaryExp></notCondition>"
    "</conditionPart><actionPart><modify><variable name=\"o\"/><assignment><field name=\"discount\"/><naryExp operator=\"add\">"
    "<variable name=\"d\"/><constant type=\"double\" value=\"0.5\"/></naryExp></assignment><bind name=\"b\">"
    "<constant type=\"string\" value=\"caf\xE9\"/></bind></modify><assert className=\"Invoice\"><assignment>"
    "<variable name=\"sum\"/><variable name=\"total\"/></assignment></assert><assertobj><variable name=\"x\"/></assertobj>"
    "<retract><variable name=\"o\"/></retract></actionPart></rule></ruleset>";

}  // namespace

// A source that its reader or writer does not take leaves its seeds out without stopping the
// others, so the list can be shorter than expected. It is empty when no work folder can be made.
std::vector<RuleFileSeed> RuleFileSeeds() {
    std::vector<RuleFileSeed> seeds;
    std::string pattern = (std::filesystem::temp_directory_path() / "procyra-rule-seeds-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the buffer must be writable and holds the
    // real folder name only after this call. The unique name keeps processes running side by side
    // out of each other's files.
    if (!mkdtemp(pattern.data())) return seeds;
    const std::string work = pattern;
    const std::string source = work + "/source.xml";
    const std::string written = work + "/written.xml";

    // The declaration names the encoding of the E9 bytes in the source, which would not be valid
    // as UTF-8, the default for XML.
    WriteFileBytes(source, std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + kRuleSetSource);
    CRuleSet set;
    if (set.importXML(CString(source.c_str())) && set.toXMLFile(written.c_str(), -1)) {
        seeds.push_back({RuleFileKind::RuleSetXml, "rule-set", FuzzFileBytes(written)});
        // A rule set file is also plain XML, so the same bytes serve as a seed for the general XML
        // reader.
        seeds.push_back({RuleFileKind::XmlFile, "rule-set", FuzzFileBytes(written)});
    }
    // This writing passes 1250 where the others pass -1, and replaces the file whose earlier bytes
    // the seeds above have already taken. It serves the general XML reader only.
    if (set.toXMLFile(written.c_str(), 1250)) seeds.push_back({RuleFileKind::XmlFile, "rule-set-1250", FuzzFileBytes(written)});

    struct Markup {
        RuleFileKind kind;
        // Borrowed from GetInstance; the table does not own it and must not delete it.
        CRuleLanguage* language;
        const char* source;
        const char* name;
    };
    const Markup markups[] = {{RuleFileKind::Tovex, CTovexLanguage::GetInstance(), kTovexSource, "tovex"},
                              {RuleFileKind::Srml, CSRMLLanguage::GetInstance(), kSrmlSource, "srml"}};
    for (const Markup& m : markups) {
        WriteFileBytes(source, std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + m.source);
        std::unique_ptr<CRuleSet> read(m.language->Load(CString(source.c_str())));
        // Both languages write to the same path in turn, so the bytes have to be taken before the
        // next round.
        if (read && m.language->Save(read.get(), CString(written.c_str()))) {
            seeds.push_back({m.kind, m.name, FuzzFileBytes(written)});
            seeds.push_back({RuleFileKind::XmlFile, m.name, FuzzFileBytes(written)});
        }
    }
    std::error_code ignored;
    // The overload with an error code keeps a failed clean-up from throwing, which would lose the
    // seeds already made.
    std::filesystem::remove_all(work, ignored);
    return seeds;
}
