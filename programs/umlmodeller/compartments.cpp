// The attribute and operation compartments of a class box, written from the class and read back.
#include "programs/umlmodeller/compartments.h"
#include "programs/umlmodeller/view_kinds.h"

#include "libs/umlmodel/umlmodel.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kLineBlanks = " \r\n\t";

CString TrimmedLine(CString text) {
    text.TrimLeft(kLineBlanks);
    text.TrimRight(kLineBlanks);
    return text;
}

// The lines of the text split at every CR or LF, empty ones left out.
std::vector<CString> Lines(const CString& text) {
    std::vector<CString> lines;
    const std::string whole = static_cast<const char*>(text);
    size_t start = 0;
    while (start <= whole.size()) {
        const size_t end = whole.find_first_of("\r\n", start);
        const std::string line = whole.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty()) lines.emplace_back(line.c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

CString JoinLines(const std::vector<CString>& lines) {
    if (lines.empty()) return " ";
    CString joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) joined += "\r\n";
        joined += lines[i];
    }
    return joined;
}

// "type name" split at the last blank; without a blank the whole text is the name.
void SplitTypeAndName(const CString& text, CString* type, CString* name) {
    const CString trimmed = TrimmedLine(text);
    const int blank = trimmed.FindOneOf(" \t") < 0 ? -1 : std::max(trimmed.ReverseFind(' '), trimmed.ReverseFind('\t'));
    if (blank < 0) {
        *type = "";
        *name = trimmed;
        return;
    }
    *type = TrimmedLine(trimmed.Left(blank));
    *name = TrimmedLine(trimmed.Mid(blank + 1));
}

// An operation line as the box writes one: return type, name and parameters.
struct OperationForm {
    CString returnType;
    CString name;
    std::vector<std::pair<CString, CString>> parameters;  // (type, name)
};

// A line "ret name(type a, type b)" with a return type or parameters; false for any other line.
bool ParseOperationForm(const CString& line, OperationForm* form) {
    const int open = line.Find('(');
    const int close = line.ReverseFind(')');
    if (open <= 0 || close < open || TrimmedLine(line.Mid(close + 1)).GetLength() != 0) return false;
    SplitTypeAndName(line.Left(open), &form->returnType, &form->name);
    const CString inside = TrimmedLine(line.Mid(open + 1, close - open - 1));
    if (inside.GetLength() != 0) {
        int start = 0;
        while (start <= inside.GetLength()) {
            int comma = inside.Find(',', start);
            if (comma < 0) comma = inside.GetLength();
            CString type, name;
            SplitTypeAndName(inside.Mid(start, comma - start), &type, &name);
            if (name.IsEmpty()) return false;
            form->parameters.emplace_back(type, name);
            start = comma + 1;
        }
    }
    if (form->name.IsEmpty() || form->name.FindOneOf("(), ") >= 0) return false;
    return form->returnType.GetLength() != 0 || !form->parameters.empty();
}

bool SameParameters(const CMOperation* operation, const OperationForm& form) {
    if (operation->getParametersCount() != static_cast<int>(form.parameters.size())) return false;
    for (int i = 0; i < operation->getParametersCount(); ++i) {
        const CMParameter* parameter = operation->getParameterAt(i);
        if (parameter->getType() != form.parameters[i].first || parameter->getName() != form.parameters[i].second)
            return false;
    }
    return true;
}

// The operation takes the form's return type and parameters; parameters that stay keep the rest
// of what they hold.
void ApplyForm(CMOperation* operation, const OperationForm& form) {
    operation->setReturnType(form.returnType);
    if (SameParameters(operation, form)) return;
    const int wanted = static_cast<int>(form.parameters.size());
    while (operation->getParametersCount() > wanted)
        operation->deleteParameter(operation->getParameterAt(operation->getParametersCount() - 1));
    for (int i = 0; i < wanted; ++i) {
        CMParameter* parameter =
            i < operation->getParametersCount() ? operation->getParameterAt(i) : operation->addNewParameter(form.parameters[i].second);
        if (!parameter) continue;
        parameter->setName(form.parameters[i].second);
        parameter->setType(form.parameters[i].first.IsEmpty() ? CString("int") : form.parameters[i].first);
    }
}

}  // namespace

CString AttributeCompartment(const CMClass* cls) {
    std::vector<CString> lines;
    for (int i = 0; cls && i < cls->getAttributesCount(); ++i) {
        const CMAttribute* attribute = cls->getAttributeAt(i);
        lines.push_back(attribute->getType() + " : " + attribute->getName());
    }
    return JoinLines(lines);
}

CString OperationLine(const CMOperation* operation) {
    CString line = operation->getReturnType() + " " + operation->getName();
    if (operation->getParametersCount() > 0) {
        line += "(";
        for (int p = 0; p < operation->getParametersCount(); ++p) {
            const CMParameter* parameter = operation->getParameterAt(p);
            if (p) line += ", ";
            line += parameter->getType() + " " + parameter->getName();
        }
        line += ")";
    }
    return line;
}

CString OperationCompartment(const CMClass* cls) {
    std::vector<CString> lines;
    for (int i = 0; cls && i < cls->getOperationsCount(); ++i) lines.push_back(OperationLine(cls->getOperationAt(i)));
    return JoinLines(lines);
}

void ParseAttributeText(CMClass* cls, const CString& text) {
    if (!cls) return;
    std::vector<CString> names;
    for (const CString& line : Lines(text)) {
        CString type = "int";
        CString name = line;
        if (const int colon = line.Find(':'); colon >= 0) {
            type = line.Left(colon);
            name = line.Mid(colon + 1);
        }
        type = TrimmedLine(type);
        name = TrimmedLine(name);
        names.push_back(name);
        CMAttribute* attribute = nullptr;
        for (int i = 0; i < cls->getAttributesCount() && !attribute; ++i)
            if (cls->getAttributeAt(i)->getName() == name) attribute = cls->getAttributeAt(i);
        if (!attribute) {
            attribute = cls->addAttribute(name);
            if (!attribute) continue;
            attribute->setScope(1);
        }
        attribute->setType(type);
    }
    auto named = [&](const CString& name) {
        for (const CString& n : names)
            if (n == name) return true;
        return false;
    };
    for (int i = 0; i < cls->getAttributesCount();) {
        CMAttribute* attribute = cls->getAttributeAt(i);
        if (named(attribute->getName())) {
            ++i;
            continue;
        }
        cls->deleteAttribute(attribute);
        i = 0;
    }
}

void ParseOperationText(CMClass* cls, const CString& text) {
    if (!cls) return;
    std::vector<CMOperation*> kept;
    auto isKept = [&](const CMOperation* operation) {
        for (const CMOperation* k : kept)
            if (k == operation) return true;
        return false;
    };
    // The first operation not yet kept that the test picks.
    auto firstFree = [&](auto test) -> CMOperation* {
        for (int i = 0; i < cls->getOperationsCount(); ++i)
            if (CMOperation* operation = cls->getOperationAt(i); !isKept(operation) && test(operation)) return operation;
        return nullptr;
    };
    for (CString line : Lines(text)) {
        line = TrimmedLine(line);
        if (line.IsEmpty()) continue;
        // Left as the box shows it: the operation stays as it is.
        if (CMOperation* same = firstFree([&](const CMOperation* o) { return TrimmedLine(OperationLine(o)) == line; })) {
            kept.push_back(same);
            continue;
        }
        OperationForm form;
        if (ParseOperationForm(line, &form)) {
            CMOperation* operation = firstFree([&](const CMOperation* o) { return o->getName() == form.name; });
            if (!operation) {
                operation = cls->addOperation(form.name);
                if (!operation) continue;
                operation->setScope(1);
            }
            ApplyForm(operation, form);
            kept.push_back(operation);
            continue;
        }
        if (line.Find('(') < 0 && line.Find(')') < 0) line += "( )";
        CMOperation* operation = firstFree([&](const CMOperation* o) { return o->getName() == line; });
        if (!operation) {
            operation = cls->addOperation(line);
            if (!operation) continue;
            operation->setScope(1);
        }
        kept.push_back(operation);
    }
    for (int i = 0; i < cls->getOperationsCount();) {
        CMOperation* operation = cls->getOperationAt(i);
        if (isKept(operation)) {
            ++i;
            continue;
        }
        cls->deleteOperation(operation);
        i = 0;
    }
}

int ComponentTypeOfStereotype(const CString& stereotype) {
    if (stereotype == "Subprogram") return 1;
    if (stereotype == "Package") return 2;
    if (stereotype == "Task") return 3;
    if (stereotype == "Data base") return 4;
    return 0;
}
