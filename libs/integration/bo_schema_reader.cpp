// The business-object schema reader: a schema file of the integration server, in either prefix, into
// a structure with its fields and verbs. Elements are looked up by tag name anywhere in the document;
// missing attributes give empty values. Names and lengths come from outside files, so a name that
// could not later serve as a schema or file name, or a length that is no small decimal, refuses the
// whole file before the list gains anything.
#include "libs/integration/bo_structure.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/schema_names.h"
#include "libs/integration/text_rules.h"

#include "platform/win32/files.h"
#include "platform/win32/strings.h"
#include "platform/xmldom/xmldom.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

// A missing attribute and an empty one both come back as empty text, so callers cannot tell them
// apart. A null node is accepted too, which lets the result of FirstDescendant be passed in
// without a check.
std::string GetAttributeText(const IXMLDOMNode& node, const char* name) {
    if (!node) return std::string();
    IXMLDOMNamedNodeMap attributes = node.attributes();
    IXMLDOMNode attribute = attributes.getNamedItem(name);
    return attribute ? attribute.text() : std::string();
}

// The search covers the whole subtree in document order, so a match several levels down counts as
// much as a direct child. A node that is no element converts to a null element and gives a null
// result.
IXMLDOMNode FirstDescendant(const IXMLDOMNode& node, const std::string& tag) {
    if (!node) return IXMLDOMNode();
    IXMLDOMElement element(node);
    if (!element) return IXMLDOMNode();
    IXMLDOMNodeList found = element.getElementsByTagName(tag.c_str());
    return found.length() > 0 ? found.item(0) : IXMLDOMNode();
}

std::string GetFirstDescendantText(const IXMLDOMNode& node, const std::string& tag) {
    IXMLDOMNode found = FirstDescendant(node, tag);
    return found ? found.text() : std::string();
}

std::string GetFirstDescendantAttribute(const IXMLDOMNode& node, const std::string& tag, const char* name) {
    return GetAttributeText(FirstDescendant(node, tag), name);
}

// A field, verb or business-object name from a file: something to show and store, never a path.
bool IsUsableReadName(const std::string& name) {
    if (name.empty()) return false;
    // The bytes are taken as unsigned so that those above 0x7F, as in UTF-8 letters, do not turn
    // negative and fall under the control-character test.
    for (unsigned char c : name)
        if (c < 0x20 || c == '/' || c == '\\') return false;
    return name != "." && name != "..";
}

// A decimal length of 0 up to the largest 32-bit value; anything else is refused.
bool ParseLength(const std::string& text, int32_t* length) {
    const std::string digits = TrimmedText(text);
    // Ten digits are enough for 2147483647 and keep strtoll far from overflow. Leading zeros count
    // towards the ten.
    if (digits.empty() || digits.size() > 10) return false;
    // A sign, a point or an inner blank fails here, so "-1" and "4 0" are refused while " 40 " was
    // already trimmed to "40". The cast is needed because isdigit is undefined for negative char
    // values.
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    const long long value = std::strtoll(digits.c_str(), nullptr, 10);
    // Ten digits can still be too large: 2147483648 passes the digit tests and is refused here. On
    // each refusal the caller's value stays as it was.
    if (value > INT32_MAX) return false;
    *length = static_cast<int32_t>(value);
    return true;
}

// Tells a field's own element from the others that the tag lookup returns. The inner element that
// points to a child carries "ref" and has no children, so it is not counted as a field. Elements
// written by WriteBoAttributeElement have at least an annotation below them and pass.
bool IsFieldElement(const IXMLDOMNode& node, const std::string& prefix) {
    if (!node || node.nodeName() != prefix + "element" || !node.hasChildNodes()) return false;
    if (!GetAttributeText(node, "ref").empty()) return false;
    return !SameTextNoCase(GetAttributeText(node, "name"), "ObjectEventId");
}

std::string CutTo30(const std::string& text) { return text.size() > 30 ? text.substr(0, 30) : text; }

// Fills the field from its element; false when the element carries something unusable.
bool ReadField(CBoSchemaCodec& codec, const IXMLDOMNode& node, const CBoStructureList& list, CBoField& field) {
    // The prefix was settled by ReadSchemaRoot before this call; each schema tag looked up below
    // depends on it.
    const std::string& p = codec.prefix;
    field.DefaultValue = GetAttributeText(node, "default");
    field.Name = GetAttributeText(node, "name");
    if (!IsUsableReadName(field.Name)) return false;
    const std::string minOccurs = GetAttributeText(node, "minOccurs");
    // XML Schema takes a missing minOccurs as 1, so the field is then required. "0" gives 0, "1"
    // gives 1, and text that is no number counts as 0.
    field.Required = minOccurs.empty() || std::atoi(minOccurs.c_str()) != 0 ? 1 : 0;
    field.Description = GetFirstDescendantText(node, p + "documentation");
    field.AppSpecificInfo = GetFirstDescendantText(node, "bx:appSpecificInfo");
    // An app info of "CUST;type=pcdata;" gives the message name "CUST". Without that marker the
    // first 30 characters of the field name stand in.
    std::string messageName = MessageNameFromAppInfo(field.AppSpecificInfo);
    if (messageName.empty()) messageName = CutTo30(field.Name);
    field.MessageName = TrimmedText(messageName);
    field.FieldName = field.MessageName;
    field.IsForeignKey = SameTextNoCase(GetFirstDescendantAttribute(node, "bx:attributeInfo", "isForeignKey"), "true");
    field.IsKey = SameTextNoCase(GetFirstDescendantAttribute(node, "bx:attributeInfo", "isKey"), "true");
    IXMLDOMNode maxLength = FirstDescendant(node, p + "maxLength");
    // An element without maxLength is accepted and the length keeps its initial value; one whose
    // value is unusable refuses the file.
    if (maxLength && !ParseLength(GetAttributeText(maxLength, "value"), &field.Length)) return false;

    const std::string textType = GetFirstDescendantAttribute(node, "bx:attributeInfo", "textType");
    std::string type = GetAttributeText(node, "type");
    if (type.empty()) {
        type = GetFirstDescendantAttribute(node, p + "restriction", "base");
        // The text type is more precise than the base. Long text is written as a string
        // restriction with textType "LongText", so base "xsd:string" gives way to "LongText" here,
        // and a date gives way to "Date" in the same manner.
        if (!type.empty() && !textType.empty()) type = textType;
    }
    // With no type, no restriction base and no text type, the element can only hold a child
    // object.
    if (type.empty() && textType.empty()) {
        IXMLDOMNode inner = FirstDescendant(node, p + "element");
        const std::string ref = GetAttributeText(inner, "ref");
        const size_t colon = ref.find(':');
        // A reference such as "Order:Order" gives the child name "Order"; without a colon the
        // whole text is the name.
        field.ChildName = colon == std::string::npos ? ref : ref.substr(colon + 1);
        if (!field.ChildName.empty() && !IsSchemaName(field.ChildName)) return false;
        field.SchemaTypeCode = 7;
        // The child is found only if its structure is already in the list, so children have to be
        // read before their parents. Otherwise the pointer is null and ChildName alone records the
        // link. The list keeps ownership.
        field.ChildStructure = FindStructureByBoName(list, field.ChildName);
        const std::string maxOccurs = GetAttributeText(inner, "maxOccurs");
        if (SameTextNoCase(maxOccurs, "unbounded")) field.ArrayFlag = 1;
        else if (maxOccurs.empty()) field.ArrayFlag = 0;
        if (field.ArrayFlag == 1) {
            // The member's array size is the default of the element's "size" attribute.
            field.ArraySize = 1;
            IXMLDOMNode size = FirstDescendant(node, p + "attribute");
            int32_t count = 0;
            if (size && SameTextNoCase(GetAttributeText(size, "name"), "size") &&
                ParseLength(GetAttributeText(size, "default"), &count) && count > 0)
                field.ArraySize = count;
        }
        return true;
    }
    // A date field the writer marks with its text type alone (dateTime and time) reads as a date.
    if (type.empty()) type = textType;
    field.SchemaTypeCode = codec.ParseSchemaTypeName(type);
    // Long text is kept as a plain string of length 255, which replaces a length taken from
    // maxLength above.
    if (field.SchemaTypeCode == 6) {
        field.SchemaTypeCode = 4;
        field.Length = 255;
    }
    return true;
}

// Builds the structure aside and hands it to the list as the last step, so each early return drops
// the partial result and leaves the list as it was. The prefix found here stays in the codec,
// where ReadField and ParseSchemaTypeName use it.
bool ReadSchemaRoot(CBoSchemaCodec& codec, IXMLDOMDocument& document, CBoStructureList& list, const CBoTreeItem& item) {
    codec.prefix = "xsd:";
    IXMLDOMNodeList elements = document.getElementsByTagName("xsd:element");
    // The DOM matches the tag as written, prefix included, so both spellings have to be tried.
    if (elements.length() == 0) {
        codec.prefix = "xs:";
        elements = document.getElementsByTagName("xs:element");
        if (elements.length() == 0) return false;
    }
    const std::string boName = GetAttributeText(elements.item(0), "name");
    // The name comparison ignores letter case, so "ORDER" is refused when "Order" is already
    // listed.
    if (!IsSchemaName(boName) || FindStructureByBoName(list, boName)) return false;

    auto structure = std::make_unique<CBoStructure>();
    structure->OverwriteState = item.OverwriteState;
    structure->StructureKey = item.StructureKey;
    structure->BoName = boName;
    IXMLDOMNode definition = document.getElementsByTagName("bx:boDefinition").item(0);
    structure->VerbList.AppSpecificInfo = GetFirstDescendantText(definition, "bx:appSpecificInfo");
    // For the structure the app info is the bare message name, as FormatAppInfo gives it in mode
    // 0, so no marker has to be cut off as it is for fields.
    std::string messageName = structure->VerbList.AppSpecificInfo;
    if (messageName.empty()) messageName = CutTo30(boName);
    structure->MessageName = TrimmedText(messageName);
    structure->StructureName = structure->MessageName;

    int32_t order = 0;
    // Element 0 is the business object itself and gave the name above; the fields start at 1.
    // Order counts accepted fields only, so skipped elements leave no gaps in 1, 2, 3.
    for (long i = 1; i < elements.length(); ++i) {
        IXMLDOMNode node = elements.item(i);
        if (!IsFieldElement(node, codec.prefix)) continue;
        auto field = std::make_unique<CBoField>();
        field->Order = ++order;
        if (!ReadField(codec, node, list, *field)) return false;
        structure->Fields.push_back(std::move(field));
    }
    // The writer puts enumerations only under the "verb" attribute, so a lookup over the whole
    // document finds the verbs in their written order.
    IXMLDOMNodeList enumerations = document.getElementsByTagName((codec.prefix + "enumeration").c_str());
    for (long i = 0; i < enumerations.length(); ++i) {
        auto verb = std::make_unique<CBoVerb>();
        verb->Name = GetAttributeText(enumerations.item(i), "value");
        if (!IsUsableReadName(verb->Name)) return false;
        verb->AppSpecificInfo = GetFirstDescendantText(enumerations.item(i), "bx:appSpecificInfo");
        structure->VerbList.Verbs.push_back(std::move(verb));
    }
    list.push_back(std::move(structure));
    return true;
}

}  // namespace

int32_t CBoSchemaCodec::ParseSchemaTypeName(const std::string& text) const {
    // The table is built on each call because its names depend on the current prefix. With "xs:"
    // the text "xs:int" gives 1, while "xsd:int" matches nothing and falls to 4, string. "Date"
    // and "LongText" have no prefix because they are text types.
    const std::pair<std::string, int32_t> names[] = {
        {prefix + "boolean", 0}, {prefix + "int", 1},  {prefix + "float", 2},        {prefix + "double", 3},
        {prefix + "string", 4},  {"Date", 5},          {"LongText", 6},              {prefix + "date", 5},
        {prefix + "dateTime", 8}, {prefix + "time", 9},
    };
    for (const auto& [name, code] : names)
        if (SameTextNoCase(text, name)) return code;
    return 4;
}

// Reads from memory and reports failure through the result alone, whereas ImportBoSchemaFile also
// shows messages.
bool CBoSchemaCodec::ReadBoSchemaXml(const std::string& text, CBoStructureList& list, const CBoTreeItem& item) {
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    if (!document || !document.loadXML(text.c_str())) return false;
    return ReadSchemaRoot(*this, document, list, item);
}

bool CBoSchemaCodec::ImportBoSchemaFile(const CBoTreeItem* item, CBoStructureList& list) {
    if (!item) return false;
    const HWND owner = ObjaraHostWindow();
    // The path is examined first so that a missing file or a folder gets its own message, apart
    // from the one for a file that does not parse.
    const DWORD attributes = GetFileAttributesA(item->Path.c_str());
    IXMLDOMDocument document;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ShowObjaraError(owner, LoadModuleString(3));
    } else {
        document = IXMLDOMDocument::Create();
        if (!document || !document.load(item->Path.c_str())) {
            ShowObjaraError(owner, LoadModuleString(1));
            // Dropping the document makes the test below treat a failed load like a file that was
            // never opened.
            document = IXMLDOMDocument();
        }
    }
    // The list gains the structure only when the whole file could be read.
    const size_t before = list.size();
    if (!document || !ReadSchemaRoot(*this, document, list, *item)) {
        list.resize(before);
        ShowObjaraError(owner, LoadModuleString(2));
        return false;
    }
    return true;
}
