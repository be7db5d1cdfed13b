// The references in the conditions and end conditions of the current process: tasks named as
// prefixes, data fields, array indexes and the states of other activities.
#include "app/wfvalidation/validation_checks.h"

#include "app/base/message_boxes.h"
#include "app/calc/expression_services.h"
#include "app/diagram/model/flow_lookups.h"
#include "app/diagram/model/upstream_walks.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/wfvalidation/check_support.h"
#include "app/wfvalidation/validation_findings.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Strips blanks alone, so tabs stay. Text made of nothing but blanks gives an empty string.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Cuts to 35 characters before trimming, so a blank left at the cut goes too and the result may be
// shorter than 35.
std::string Name35(const std::string& s) { return Trim(s.substr(0, 35)); }

// A token that stood before a colon. A key of 0 means that no element matched and -1 marks a
// _BLOCK prefix; otherwise it is the element's key. An output of 0 means no output structure.
struct TaskRef {
    int32_t output = 0;
    int32_t key = 0;
    std::string name;
};
// A field token and how it was prefixed: mode 0 has no prefix, 1 follows a colon, 2 follows a
// period. The context is the key returned for the token before it, and an index of -1 means that
// no numeric index was written.
struct FieldRef {
    int32_t mode = 0;
    int32_t context = 0;
    int32_t key = 0;
    std::string name;
    int32_t category = 0;
    int32_t index = -1;
};
struct ExpressionRefs {
    std::vector<TaskRef> tasks;
    std::vector<FieldRef> fields;
};

// The element whose expressions are being checked; findings are filed under its key and kind.
struct Subject {
    int32_t key = 0;
    uint8_t kind = 0;
    std::string name;
    int32_t process = 0;
    std::vector<int32_t> outputs;  // the structures that unprefixed fields belong to
    // While false, CheckExpressionReferences passes over unprefixed fields that were found,
    // because there is nothing to compare them with.
    bool outputsKnown = false;
};

// Blank-pads or cuts the key to the given width before the lookup, since the key is handed over
// without its length. The result is emptied first, so a failed lock leaves no records from an
// earlier search.
bool FindElementsBy(int32_t field, std::string key, size_t width, RecordCopies& out) {
    key.resize(width, ' ');
    out.clear();
    RepoTableLock lock(15, field);
    if (lock.failed()) return false;
    return FindRecords(15, field, key.data(), out) == repo_status::Ok;
}

// Needs the text as rendered, because TokenizeExpression takes the _State words out of its own
// copy.
void CheckStateReferences(const std::string& text, const Subject& s, FindingList& list) {
    // Accepts _State only when an opening parenthesis follows, with or without blanks between, or
    // when the text ends there. A longer word such as _StateCode is passed over.
    auto stateAt = [&](size_t from) {
        for (size_t at = text.find("_State", from); at != std::string::npos; at = text.find("_State", at + 1)) {
            size_t next = at + 6;
            while (next < text.size() && text[next] == ' ') ++next;
            if (next >= text.size() || text[next] == '(') return at;
        }
        return std::string::npos;
    };
    size_t at = stateAt(0);
    if (at == std::string::npos) return;
    // The element itself is unsuitable here, so one finding covers the expression and the single
    // references are not looked at.
    if (IsActivityElement(s.key) == 0) {
        list.append(s.key, s.kind, Name35(s.name), "The Activity " + Name35(s.name) + " Cannot Contain _State Expression ");
        return;
    }
    for (; at != std::string::npos; at = stateAt(at + 6)) {
        const size_t close = text.find(')', at);
        const size_t q1 = text.find('"', at);
        std::string activity;
        // The quote must open before the closing parenthesis, or it belongs to something later in
        // the text. Without such a quote the name stays empty and is reported as invalid. In
        // _State("Approve") the name becomes Approve.
        if (q1 != std::string::npos && (close == std::string::npos || q1 < close)) {
            // With no closing quote the name runs to the end of the text, and Name35 then shortens
            // it.
            const size_t q2 = text.find('"', q1 + 1);
            activity = text.substr(q1 + 1, (q2 == std::string::npos ? text.size() : q2) - q1 - 1);
        }
        activity = Name35(activity);
        bool valid = false;
        RecordCopies found;
        if (!activity.empty() && FindElementsBy(81, activity, 35, found) && !found.empty()) {
            // The first record found decides, even if several elements share the name.
            const auto& e = found.front();
            const uint8_t kind = RecordByte(e, element_at::kKind);
            const bool activityKind = kind == element_kind::kTask || IsActivitySubProcess(e);
            // The activity must be a task or an activity sub-process, and must also precede the
            // element being checked.
            valid = activityKind && IsPrecedingActivity(s.key, s.kind, RecordInt(e, element_at::kKey)) != 0;
        }
        if (!valid) list.append(s.key, s.kind, activity, "The _State Activity " + activity + " is Invalid ");
    }
}

// Takes out function words so that the tokenizer does not report them as undefined fields. They go
// only when an opening parenthesis follows, so a field called VALUE without one is kept. UPPER
// (Name) becomes (Name) with its leading blank.
void RemoveWords(std::string& text) {
    for (const char* word : {"_State", "SUBSTR", "UPPER", "LOWER", "VALUE"}) {
        const size_t n = std::strlen(word);
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
            size_t next = at + n;
            while (next < text.size() && text[next] == ' ') ++next;
            // After an erase the position stays, because the following text has moved up to it; a
            // word that is kept must be stepped over or the search would find it again without
            // end.
            if (next < text.size() && text[next] == '(') text.erase(at, n);
            else at += n;
        }
    }
    // Goes wherever it stands, with no parenthesis needed. The loop ends because each pass
    // shortens the text.
    for (size_t at = text.find("OTHERWISE"); at != std::string::npos; at = text.find("OTHERWISE")) text.erase(at, 9);
}

// Resolves a task prefix and returns its key, which the tokenizer passes on as the context of the
// next field. The token is read as a name, one separating character and a two-character number.
int32_t AddTaskReference(const std::string& raw, ExpressionRefs& refs) {
    const std::string token = Trim(raw);
    std::string upper = token;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    TaskRef ref;
    // A _BLOCK prefix, in upper or lower case, takes its output structure from the current
    // process's own record. Its key of -1 keeps it apart from undefined tasks and out of the path
    // test, which asks for a key above 0.
    if (upper.rfind("_BLOCK", 0) == 0) {
        ref.key = -1;
        std::vector<uint8_t> record(kProcessRecordSize, 0);
        if (ReadOpenProcessRecord(CurrentProcessId(), record.data()) == 0) ref.output = RecordInt(record, 448);
    } else if (token.size() >= 4) {
        // For Review_07 the number is 7 and the name is Review: the last two characters are the
        // number, and three are dropped from the end.
        const int number = std::atoi(token.substr(token.size() - 2).c_str());
        const std::string name = token.substr(0, token.size() - 3);
        RecordCopies found;
        // Elements may share a name, so the number has to match as well. If several match, the
        // last one stays.
        if (FindElementsBy(3, name, 235, found))
            for (const auto& e : found)
                if (std::atoi(FixedText(e, element_at::kNumber, 3).c_str()) == number) {
                    ref.key = RecordInt(e, element_at::kKey);
                    ref.output = RecordInt(e, element_at::kOutput);
                }
        ref.name = Name35(name);
    }
    // A token too short to be split still needs a name for the message that it is not defined.
    if (ref.key != -1 && ref.name.empty()) ref.name = Name35(token);
    // A known task is listed once however often it is used, so its findings do not repeat.
    // Undefined tasks share key 0 and are therefore added each time, which keeps their different
    // names.
    for (const TaskRef& t : refs.tasks)
        if (t.key == ref.key && ref.key != 0) return ref.key;
    refs.tasks.push_back(ref);
    return ref.key;
}

// The whole token must be consumed: 12.5 is a number, 12a is not, and neither is an empty string.
bool IsNumber(const std::string& t) {
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    return end != t.c_str() && *end == 0;
}

// Stores a field reference and returns its key, or 0 for a constant or an unknown name. That key
// becomes the context of a following token.
int32_t AddFieldReference(const std::string& raw, int32_t mode, int32_t context, ExpressionRefs& refs) {
    std::string token = Name35(Trim(raw));
    // Constants are not fields: numbers, quoted text and words beginning with NULL leave no
    // reference behind.
    if (token.empty() || IsNumber(token) || token[0] == '"' || token[0] == ')' || token.rfind("NULL", 0) == 0) return 0;
    FieldRef ref;
    ref.mode = mode;
    const size_t bracket = token.rfind('[');
    // Splits off a numeric index: Item[12] gives the name Item and the index 12. At least one
    // character must stand between the brackets, and an index that is not a number stays part of
    // the name.
    if (bracket != std::string::npos && token.back() == ']' && bracket + 2 < token.size() &&
        IsNumber(token.substr(bracket + 1, token.size() - bracket - 2))) {
        ref.index = std::atoi(token.substr(bracket + 1).c_str());
        token = Trim(token.substr(0, bracket));
    }
    ref.name = token;
    std::string padded = token;
    padded.resize(35, ' ');
    RecordCopies found;
    {
        RepoTableLock lock(58, 1);
        if (!lock.failed()) FindRecords(58, 1, padded.data(), found);
    }
    if (!found.empty()) {
        size_t pick = 0;
        // A name can have several records. If an earlier field is stored, the first record's
        // category is not 0 and it does not belong to the context, the second record is taken.
        // With no second record the key stays 0, which is reported as not defined.
        if (!refs.fields.empty() && RecordByte(found[0], 121) != 0 && context > 0 &&
            IsDataItemFree(context, RecordInt(found[0], 0)) == 1)
            pick = 1;
        if (pick < found.size()) {
            ref.key = RecordInt(found[pick], 0);
            ref.category = RecordByte(found[pick], 121);
        }
    }
    if (mode == 1) ref.context = refs.tasks.empty() ? 0 : context;
    else if (mode == 2) ref.context = refs.fields.empty() ? 0 : context;
    refs.fields.push_back(ref);
    return ref.key;
}

// Splits the text at delimiters and keywords, with lastKey carrying the link between tokens. If
// IsKeywordAt finds nothing in A_01:B.C, the colon stores task A with number 1, the period stores
// B with mode 1 and the task's key, and the end stores C with mode 2 and B's key.
ExpressionRefs TokenizeExpression(std::string text) {
    RemoveWords(text);
    ExpressionRefs refs;
    std::string token;
    char previous = 0;
    int32_t lastKey = 0;
    bool quoted = false;
    // Closes the token at a delimiter. A colon makes it a task and an opening parenthesis drops
    // it; otherwise it is a field whose mode comes from the delimiter before it, not the one that
    // ends it.
    auto finish = [&](char delimiter) {
        if (!Trim(token).empty()) {
            if (delimiter == ':') lastKey = AddTaskReference(token, refs);
            else if (delimiter != '(')
                lastKey = AddFieldReference(token, previous == ':' ? 1 : previous == '.' ? 2 : 0, lastKey, refs);
        }
        token.clear();
        // Set for an empty token too, so the next mode depends on the delimiter directly before
        // it.
        previous = delimiter;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Delimiters and keywords inside quotes do not split. The quote stays in the token, so
        // that AddFieldReference knows the text as a constant by its first character.
        if (c == '"') quoted = !quoted;
        if (!quoted && c != '"') {
            if (c == ',' || c == '.' || c == ':') {
                // A decimal point inside a number belongs to it.
                if (c == '.' && !token.empty() && IsNumber(Trim(token)) && i + 1 < text.size() &&
                    std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
                    token += c;
                    continue;
                }
                finish(c);
                continue;
            }
            if (IsKeywordAt(text.c_str(), static_cast<int32_t>(i))) {
                finish(c);
                // Skips the rest of a word's letters, or they would start the next token.
                if (std::isalpha(static_cast<unsigned char>(c)))
                    while (i + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[i + 1]))) ++i;
                continue;
            }
        }
        token += c;
    }
    // No delimiter follows the last token, so it is closed here.
    finish(0);
    return refs;
}

// Takes the largest size among the structures, so an index passes if one branch's array can hold
// it. Without structures the result is -1.
int32_t ArraySize(const std::vector<int32_t>& structures, int32_t field) {
    int32_t size = -1;
    for (int32_t s : structures) size = std::max(size, GetDataFieldOrStructLink(s, field));
    return size;
}

// Valid indexes run from 0 to size - 1: with a size of 5, index 4 passes and index 5 is reported.
// A field without an index is skipped.
void CheckIndex(const FieldRef& f, int32_t size, const Subject& s, FindingList& list) {
    if (f.index < 0) return;
    if (size < f.index || (size == f.index && size != -1))
        list.append(s.key, s.kind, Name35(s.name),
                    "The field " + Name35(f.name) + " array's index is " + std::to_string(f.index) + " while array size is " +
                        std::to_string(size));
}

void CheckExpressionReferences(const ExpressionRefs& refs, const Subject& s, FindingList& list) {
    const std::string object = Name35(s.name);
    auto add = [&](const std::string& message) { list.append(s.key, s.kind, object, message.substr(0, 171)); };
    for (const TaskRef& t : refs.tasks) {
        // The tests run from the basic to the specific and stop at the first that fails, so a task
        // gets at most one finding here.
        if (t.key == 0) add(t.name + " task is not defined");
        else if (t.output == 0) add(t.name + " task has no output structure");
        else if (t.key > 0 && !IsActivityUpstreamOf(s.key, s.kind, t.key))
            add(t.name + " task is not on the path preceding " + object);
    }
    for (const FieldRef& f : refs.fields) {
        if (f.key == 0) {
            add(Name35(f.name) + " field is not defined");
            continue;
        }
        if (f.mode == 0) {
            if (s.outputsKnown) {
                bool free = true;
                // Belonging to one of the structures is enough; the field counts as free only if
                // none of them holds it.
                for (int32_t o : s.outputs)
                    if (IsDataItemFree(o, f.key) == 0) free = false;
                if (f.category == 0 && free) add(Name35(f.name) + " field is not a member of def output container ");
                CheckIndex(f, ArraySize(s.outputs, f.key), s, list);
            }
        } else if (f.mode == 2 && f.context > 0) {
            // After a period, the field before it is the container. A context of 0 never gets
            // here, so an unknown container is reported once and not again for its members.
            if (IsDataItemFree(f.context, f.key) == 1)
                add(Name35(f.name) + " is not a member of " + Name35(DataFieldName(f.context)));
            CheckIndex(f, GetDataFieldOrStructLink(f.context, f.key), s, list);
        } else if (f.mode == 1 && f.context != 0 && (f.category == 0 || f.category == 2)) {
            int32_t structure = 0;
            std::string task;
            for (const TaskRef& t : refs.tasks)
                if (t.key == f.context) {
                    structure = t.output;
                    task = t.name;
                }
            // A task without an output structure was already reported in the loop above.
            if (structure == 0) continue;
            if (IsDataItemFree(structure, f.key) == 1)
                add("The field " + Name35(f.name) + " is not a member of the stucture " + Name35(DataFieldName(structure)) +
                    " in the output container of task " + task);
            CheckIndex(f, GetDataFieldOrStructLink(structure, f.key), s, list);
        }
    }
}

// Renders one expression and runs both checks on it. A key of 0 means that the element has none,
// and an expression that cannot be rendered is passed over without a finding.
void CheckOne(int32_t expression, const Subject& s, FindingList& list) {
    if (expression == 0) return;
    char text[1500] = {};
    if (!ExpressionToText(expression, text, nullptr, 0)) return;
    // The length is bounded by the buffer, so a text that fills it without a terminator is not
    // read past its end.
    const std::string rendered(text, strnlen(text, sizeof text));
    CheckStateReferences(rendered, s, list);
    CheckExpressionReferences(TokenizeExpression(rendered), s, list);
}

}  // namespace

// Returns kCheckNotRun when the elements cannot be read, so that a failed run is not taken for one
// with 0 findings.
int32_t CheckExpressions(FindingList& list) {
    if (CurrentProcessId() == 0) return 0;
    RecordCopies elements;
    if (!RecordsInOrder(15, 1, elements)) {
        ShowErrorBox(0, "Error reading data", 0, MB_ICONWARNING);
        return kCheckNotRun;
    }
    for (const auto& e : elements) {
        Subject s;
        s.key = RecordInt(e, element_at::kKey);
        s.kind = RecordByte(e, element_at::kKind);
        s.name = FixedText(e, element_at::kName, 236);
        s.process = RecordInt(e, element_at::kProcess);
        const int32_t end = RecordInt(e, element_at::kEnd), condition = RecordInt(e, element_at::kCondition);
        if (end == 0 && condition == 0) continue;
        if (s.kind == element_kind::kTask || s.kind == element_kind::kProcess) {
            // The element's own output structure serves as the container for the unprefixed fields
            // of its end condition.
            s.outputs = {RecordInt(e, element_at::kOutput)};
            s.outputsKnown = true;
            CheckOne(end, s, list);
        } else if (s.kind == element_kind::kDecision || s.kind == element_kind::kChoice) {
            // Fields without a prefix belong to the containers of the branches the element leads
            // to; a branch without an output structure tells nothing, and with none at all the
            // fields are left unchecked rather than all reported.
            for (const OutgoingChoice& choice : GetOutgoingChoicesById(s.key, s.kind))
                if (choice.structure != 0) s.outputs.push_back(choice.structure);
            s.outputsKnown = !s.outputs.empty();
            CheckOne(condition, s, list);
            if (s.kind == element_kind::kDecision) CheckOne(end, s, list);
        }
    }
    return list.count();
}
