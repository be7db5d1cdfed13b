// Name rules of the schema files: one check before a file is written, so a refused structure leaves
// no file behind. Prefixes the schema itself declares ("xsd", "bx", anything starting with "xml")
// cannot name a child structure's namespace.
#include "libs/integration/schema_names.h"

#include <strings.h>

namespace {

// Builds namespace texts and tests names before a schema is written. Everything rests on plain
// ASCII checks, so the outcome does not depend on the locale; a prefix has to pass the name check
// and then further exclusions. FindUnusableSchemaName applies these checks to a whole structure
// and stops at the first name refused, which UnusableNameMessage turns into text for the user.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// "xsd" and "bx" are compared exactly, so "XSD" passes, while the "xml" test ignores case and
// refuses "XmlOrder" too.
bool IsUsablePrefix(const std::string& name) {
    if (!IsSchemaName(name)) return false;
    if (name == "xsd" || name == "bx") return false;
    return strncasecmp(name.c_str(), "xml", 3) != 0;
}

}  // namespace

std::string BoNamespaceUri(const std::string& schemaName) {
    return std::string(kNamespaceHost) + "/halvent/lumbranes/2002/BOSchema/" + schemaName;
}

std::string MessageNamespaceUri(const std::string& messageName) { return std::string(kNamespaceHost) + "/" + messageName; }

// "_2Order" passes and "2Order" does not, since digits, "-" and "." may not come first. A blank,
// slash or accented letter is refused anywhere.
bool IsSchemaName(const std::string& name) {
    if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == '_')) return false;
    for (char c : name)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

// Looser than IsSchemaName: any allowed character may come first, so "1:Create" passes.
bool IsSchemaToken(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_' && c != '-' && c != '.' && c != ':') return false;
    return true;
}

// Writes name only when it returns true, and stops at the first refusal, so later bad names show
// up only after that one is changed.
bool FindUnusableSchemaName(const CBoStructure& structure, int32_t mode, std::string* name) {
    // Returns true so that each check can store the name and leave in one statement.
    const auto refuse = [name](const std::string& text) {
        *name = text;
        return true;
    };
    // Mode 0 checks the business-object names and verbs; any other mode checks the message names.
    if (mode == 0) {
        if (!IsSchemaName(structure.SchemaName)) return refuse(structure.SchemaName);
        if (!IsSchemaName(structure.BoName)) return refuse(structure.BoName);
        for (const auto& field : structure.Fields) {
            if (!IsSchemaName(field->Name)) return refuse(field->Name);
            // A field of type 7 has a child structure whose name becomes a namespace prefix, so it
            // meets the stricter rule as well as the name rule above.
            if (field->SchemaTypeCode == 7 && !IsUsablePrefix(field->ChildName)) return refuse(field->ChildName);
            if (field->SchemaTypeCode == 7 && field->ChildStructure && !IsSchemaName(field->ChildStructure->SchemaName))
                return refuse(field->ChildStructure->SchemaName);
        }
        // Verbs are held to the token rule, so one with a colon is accepted.
        for (const auto& verb : structure.VerbList.Verbs)
            if (!IsSchemaToken(verb->Name)) return refuse(verb->Name);
        return false;
    }
    // The message name serves as a prefix itself, so a structure called "bx" is refused here.
    if (!IsUsablePrefix(structure.MessageName)) return refuse(structure.MessageName);
    if (!IsSchemaName(structure.SchemaName)) return refuse(structure.SchemaName);
    for (const auto& field : structure.Fields) {
        const bool child = field->SchemaTypeCode == 7;
        // The same name can pass or fail by field type: "xmlDate" is fine for a plain field but
        // not for a child structure.
        if (child ? !IsUsablePrefix(field->MessageName) : !IsSchemaName(field->MessageName)) return refuse(field->MessageName);
    }
    return false;
}

std::string UnusableNameMessage(const std::string& name) {
    return "The name \"" + name +
           "\" cannot be used in a schema file. A name starts with a letter or \"_\" and holds only letters, digits, "
           "\"_\", \"-\" and \".\"; no file was written.";
}
