// The schema files of a structure: mode 0 the business-object schema, mode 1 the message schema.
// Both are XML Schema documents that compile as written: every prefix a reference uses is declared
// on the schema element, the schema of each child structure is imported once and ahead of the
// declarations, and a message field that refers to a child carries the reference alone. Names that
// would give an invalid schema, or a file name outside the folder, are refused before anything is
// written. A structure that contains itself (directly or through its children) is written once.
#include "libs/integration/bo_structure.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/schema_names.h"

#include "outside/norrow/norrow.h"
#include "platform/win32/files.h"
#include "platform/win32/strings.h"
#include "platform/xmldom/xmldom.h"

#include <cstdio>
#include <set>
#include <vector>

namespace {

// Only a start for the parser: it supplies the XML declaration, and Start replaces its root
// element with the schema element.
constexpr const char* kSchemaTemplate = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?> \r\n <Projects> \r\n </Projects>";
constexpr const char* kXmlSchemaNamespace = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kBoPath = "/halvent/lumbranes/2002/BOSchema/";

// Structures whose files are being written by the current call chain.
std::set<const CBoStructure*>& StructuresInProgress() {
    // One set serves the whole module, so the nested WriteBoSchema calls for children see the
    // structures their callers are still writing.
    static std::set<const CBoStructure*> structures;
    return structures;
}

std::string Decimal(int32_t value) { return std::to_string(value); }

bool FolderExists(const std::string& folder) {
    // A plain file of that name does not count as a folder.
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Builds one schema document; a DOM step that fails marks the whole document failed.
class SchemaDocument {
public:
    // The codec is held by reference and must outlive this object; the folder is copied.
    SchemaDocument(CBoSchemaCodec& codec, const std::string& folder) : codec_(codec), folder_(folder) {}

    // Has to succeed before another method is used, since they all rely on the document and root
    // made here.
    bool Start() {
        document_ = IXMLDOMDocument::Create();
        if (!document_ || !document_.loadXML(kSchemaTemplate)) return false;
        root_ = document_.createElement((codec_.prefix + "schema").c_str());
        // Puts the schema element in place of the template's root; the XML declaration ahead of it
        // stays.
        if (!root_ || FAILED(document_.putref_documentElement(root_))) return false;
        Attribute(root_, "elementFormDefault", "qualified");
        // The declared prefix is fixed, so it agrees with the element names only because
        // WriteBoSchema sets the codec's prefix to "xsd:" first.
        Attribute(root_, "xmlns:xsd", kXmlSchemaNamespace);
        return !failed_;
    }

    // A null parent gives a null element without a new failure. When one step fails, the calls
    // that build on it therefore do nothing, and failed_ still remembers the first fault, so
    // callers need no check after each step.
    IXMLDOMElement Append(IXMLDOMNode parent, const std::string& name) {
        if (!parent || name.empty()) return IXMLDOMElement();
        IXMLDOMElement element = document_.createElement(name.c_str());
        if (!element || !parent.appendChild(element)) {
            failed_ = true;
            return IXMLDOMElement();
        }
        return element;
    }
    IXMLDOMElement AppendXsd(IXMLDOMNode parent, const char* name) { return Append(parent, codec_.prefix + name); }

    void Attribute(IXMLDOMElement& element, const std::string& name, const std::string& value) {
        // An empty value leaves the attribute out altogether, so a field without a default gets no
        // "default" attribute.
        if (!element || name.empty() || value.empty()) return;
        if (FAILED(element.setAttribute(name.c_str(), _variant_t(value.c_str())))) failed_ = true;
    }
    void Text(IXMLDOMElement& element, const std::string& text) {
        if (!element || text.empty()) return;
        if (FAILED(element.put_text(text.c_str()))) failed_ = true;
    }

    // The child schema with that namespace: its prefix declared on the root, its import once, ahead
    // of every declaration.
    void Import(const std::string& prefix, const std::string& uri, const std::string& location) {
        // The declaration is set on each call, even when the import exists already; setting the
        // same attribute again merely replaces it.
        Attribute(root_, "xmlns:" + prefix, uri);
        // A schema may not import its own target namespace, so a structure that refers to itself
        // gets no import. For others the set lets the first call through only: two fields with the
        // same child give one import element.
        if (uri == ownNamespace_ || !imported_.insert(uri).second) return;
        IXMLDOMElement element = document_.createElement((codec_.prefix + "import").c_str());
        if (!element) {
            failed_ = true;
            return;
        }
        Attribute(element, "namespace", uri);
        Attribute(element, "schemaLocation", location);
        // XML Schema wants imports ahead of the declarations. The marked node is the first
        // declaration, so imports found while fields are being written still land before it. With
        // no node marked, insertBefore would append at the end.
        if (!root_.insertBefore(element, firstDeclaration_)) failed_ = true;
    }
    // Must run before the body is written, because Import compares against this value.
    void SetOwnNamespace(const std::string& uri) {
        ownNamespace_ = uri;
        Attribute(root_, "targetNamespace", uri);
    }
    void MarkFirstDeclaration(const IXMLDOMNode& node) {
        // Later calls change nothing; the first declaration stays the place where imports are
        // inserted.
        if (!firstDeclaration_) firstDeclaration_ = node;
    }

    IXMLDOMDocument& document() { return document_; }
    IXMLDOMElement& root() { return root_; }
    CBoSchemaCodec& codec() { return codec_; }
    const std::string& folder() const { return folder_; }
    bool failed() const { return failed_; }

private:
    CBoSchemaCodec& codec_;
    std::string folder_;
    IXMLDOMDocument document_;
    IXMLDOMElement root_;
    IXMLDOMNode firstDeclaration_;
    // Namespaces that already have their import element in this document.
    std::set<std::string> imported_;
    std::string ownNamespace_;
    // Set by a failing DOM step and never cleared, so one test after the body covers the whole
    // build.
    bool failed_ = false;
};

// ---- Mode 0: the business-object schema ---------------------------------------------------------

void WriteBoAttributeElement(SchemaDocument& schema, IXMLDOMElement& sequence, CBoField& field) {
    IXMLDOMElement element = schema.AppendXsd(sequence, "element");
    // A child object has element content, for which XML Schema allows no default value.
    if (field.SchemaTypeCode != 7) schema.Attribute(element, "default", field.DefaultValue);
    schema.Attribute(element, "name", field.Name);
    // A required field needs no attribute because the XML Schema default is 1. ReadField relies on
    // the same rule in the other direction.
    if (!field.Required) schema.Attribute(element, "minOccurs", "0");
    IXMLDOMElement annotation = schema.AppendXsd(element, "annotation");
    if (!field.Description.empty()) {
        IXMLDOMElement documentation = schema.AppendXsd(annotation, "documentation");
        schema.Text(documentation, field.Description);
    }
    IXMLDOMElement appinfo = schema.AppendXsd(annotation, "appinfo");
    // The "bx" prefix is declared on the root by WriteBoSchema before the body is built.
    IXMLDOMElement attribute = schema.Append(appinfo, "bx:boAttribute");
    if (!field.AppSpecificInfo.empty()) {
        IXMLDOMElement info = schema.Append(attribute, "bx:appSpecificInfo");
        schema.Text(info, field.AppSpecificInfo);
    }
    IXMLDOMElement attributeInfo = schema.Append(attribute, "bx:attributeInfo");
    schema.Attribute(attributeInfo, "isForeignKey", field.IsForeignKey == 1 ? "true" : "false");
    schema.Attribute(attributeInfo, "isKey", field.IsKey == 1 ? "true" : "false");
    const int32_t code = field.SchemaTypeCode;
    if (code == 6) schema.Attribute(attributeInfo, "textType", "LongText");
    // Date, dateTime and time share one text type. Codes 8 and 9 get no type or restriction in the
    // switch below, so the text type is all that the reader has to go by and they come back as
    // code 5.
    if (code == 5 || code == 8 || code == 9) schema.Attribute(attributeInfo, "textType", "Date");
    if (code == 7) {
        IXMLDOMElement child = schema.Append(attribute, "bx:childObjectInfo");
        schema.Attribute(child, "relationship", "Containment");
        schema.Attribute(child, "version", "1.0.0");
    }
    switch (code) {
    case 0:
    case 1:
    case 2:
    case 3: schema.Attribute(element, "type", schema.codec().SchemaTypeName(code)); break;
    // Plain strings, dates and long texts all become string restrictions; the text type written
    // above is what tells them apart again on reading.
    case 4:
    case 5:
    case 6: {
        IXMLDOMElement simple = schema.AppendXsd(element, "simpleType");
        IXMLDOMElement restriction = schema.AppendXsd(simple, "restriction");
        schema.Attribute(restriction, "base", schema.codec().prefix + "string");
        // A field without a length (a date, most often) takes texts of any length: a maximum of 0
        // would let no value validate.
        if (field.Length > 0) {
            IXMLDOMElement maxLength = schema.AppendXsd(restriction, "maxLength");
            schema.Attribute(maxLength, "value", Decimal(field.Length));
        }
        break;
    }
    case 7: {
        // Without a loaded child structure the child's name serves as its schema name.
        const std::string childSchema = field.ChildStructure ? field.ChildStructure->SchemaName : field.ChildName;
        // The reference below uses this prefix, so it has to be declared on the root. A child
        // named "Order" gives the import location "Order.xsd" and the reference "Order:Order".
        schema.Import(field.ChildName, BoNamespaceUri(childSchema), childSchema + ".xsd");
        IXMLDOMElement complex = schema.AppendXsd(element, "complexType");
        IXMLDOMElement inner = schema.AppendXsd(complex, "sequence");
        IXMLDOMElement reference = schema.AppendXsd(inner, "element");
        schema.Attribute(reference, "ref", field.ChildName + ":" + field.ChildName);
        if (field.ArrayFlag == 1) {
            schema.Attribute(reference, "maxOccurs", "unbounded");
            // In a complex type the attributes have to follow the sequence, so "size" is added
            // after it. Its default carries the array size, which ReadField takes back.
            IXMLDOMElement size = schema.AppendXsd(complex, "attribute");
            schema.Attribute(size, "name", "size");
            schema.Attribute(size, "type", schema.codec().prefix + "positiveInteger");
            // A positiveInteger cannot be 0, so an array without a positive size is written as 1.
            schema.Attribute(size, "default", Decimal(field.ArraySize > 0 ? field.ArraySize : 1));
        }
        // Writes the child's own file into the same folder. The parent goes on whatever the
        // result, which is false for a child that is still being written further up the call
        // chain; this ends the recursion for structures that contain each other.
        if (field.ChildStructure) schema.codec().WriteBoSchema(field.ChildStructure, schema.folder(), 0);
        break;
    }
    default: break;
    }
}

void WriteBoVerbEnumeration(SchemaDocument& schema, IXMLDOMElement& restriction, const CBoVerb& verb) {
    // The value is what the reader takes as the verb's name. The annotation below it carries the
    // verb's app info, and its element is present even when that text is empty.
    IXMLDOMElement enumeration = schema.AppendXsd(restriction, "enumeration");
    schema.Attribute(enumeration, "value", verb.Name);
    IXMLDOMElement annotation = schema.AppendXsd(enumeration, "annotation");
    IXMLDOMElement appinfo = schema.AppendXsd(annotation, "appinfo");
    IXMLDOMElement boVerb = schema.AppendXsd(appinfo, "boVerb");
    IXMLDOMElement info = schema.Append(boVerb, "bx:appSpecificInfo");
    schema.Text(info, verb.AppSpecificInfo);
}

void WriteBoSchemaBody(SchemaDocument& schema, CBoStructure& structure) {
    // This has to be the first element declaration in the document: the reader takes the
    // business-object name from the first one it finds and treats the later ones as possible
    // fields.
    IXMLDOMElement element = schema.AppendXsd(schema.root(), "element");
    // Must come before the fields are written, since a child field calls Import, which needs to
    // know where the declarations begin.
    schema.MarkFirstDeclaration(element);
    schema.Attribute(element, "name", structure.BoName);
    IXMLDOMElement annotation = schema.AppendXsd(element, "annotation");
    IXMLDOMElement appinfo = schema.AppendXsd(annotation, "appinfo");
    IXMLDOMElement definition = schema.Append(appinfo, "bx:boDefinition");
    schema.Attribute(definition, "version", "3.0.0");
    IXMLDOMElement info = schema.Append(definition, "bx:appSpecificInfo");
    schema.Text(info, structure.VerbList.AppSpecificInfo);
    IXMLDOMElement complex = schema.AppendXsd(element, "complexType");
    IXMLDOMElement sequence = schema.AppendXsd(complex, "sequence");
    // The fields go out by their Order value, which need not be the order in which the structure
    // stores them.
    for (CBoField* field : structure.FieldsInOrder()) WriteBoAttributeElement(schema, sequence, *field);
    // The verb attribute comes after the sequence, as XML Schema demands, and is restricted to the
    // listed verbs.
    IXMLDOMElement verb = schema.AppendXsd(complex, "attribute");
    schema.Attribute(verb, "name", "verb");
    schema.Attribute(verb, "use", "required");
    IXMLDOMElement simple = schema.AppendXsd(verb, "simpleType");
    IXMLDOMElement restriction = schema.AppendXsd(simple, "restriction");
    schema.Attribute(restriction, "base", schema.codec().prefix + "NMTOKEN");
    for (const auto& each : structure.VerbList.Verbs) WriteBoVerbEnumeration(schema, restriction, *each);
}

// ---- Mode 1: the message schema -----------------------------------------------------------------

void WriteMessageFieldElement(SchemaDocument& schema, IXMLDOMElement& sequence, CBoField& field) {
    IXMLDOMElement element = schema.AppendXsd(sequence, "element");
    const int32_t code = field.SchemaTypeCode;
    // In XML Schema an element carries either "ref" or "name", never both, so a child field takes
    // its name from the declaration it refers to.
    if (code == 7) {
        schema.Import(field.MessageName, MessageNamespaceUri(field.MessageName), field.MessageName + ".xsd");
        schema.Attribute(element, "ref", field.MessageName + ":" + field.MessageName);
    } else {
        schema.Attribute(element, "name", field.MessageName);
    }
    // An array size of 0 gives an optional single element, and 5 gives between 0 and 5
    // occurrences. A negative size writes neither attribute, which XML Schema reads as exactly
    // one.
    if (field.ArraySize == 0) {
        schema.Attribute(element, "minOccurs", "0");
        schema.Attribute(element, "maxOccurs", "1");
    } else if (field.ArraySize > 0) {
        schema.Attribute(element, "minOccurs", "0");
        schema.Attribute(element, "maxOccurs", Decimal(field.ArraySize));
    }
    const std::string& prefix = schema.codec().prefix;
    switch (code) {
    case 0: schema.Attribute(element, "type", prefix + "boolean"); break;
    case 1:
    case 2:
    case 3:
        schema.Attribute(element, "default", "0");
        schema.Attribute(element, "type", schema.codec().SchemaTypeName(code));
        break;
    case 4:
    case 6: {
        IXMLDOMElement simple = schema.AppendXsd(element, "simpleType");
        IXMLDOMElement restriction = schema.AppendXsd(simple, "restriction");
        schema.Attribute(restriction, "base", prefix + "string");
        IXMLDOMElement minLength = schema.AppendXsd(restriction, "minLength");
        schema.Attribute(minLength, "value", "0");
        IXMLDOMElement maxLength = schema.AppendXsd(restriction, "maxLength");
        schema.Attribute(maxLength, "value", Decimal(field.Length));
        break;
    }
    // Here the three date kinds get their real schema types. The names are put together on the
    // spot because SchemaTypeName returns "Date", "dateTime" and "time" without the prefix.
    case 5: schema.Attribute(element, "type", prefix + "date"); break;
    case 8: schema.Attribute(element, "type", prefix + "dateTime"); break;
    case 9: schema.Attribute(element, "type", prefix + "time"); break;
    case 7:
        // The child is written in message mode as well, so a whole tree of message schemas ends up
        // in one folder.
        if (field.ChildStructure) schema.codec().WriteBoSchema(field.ChildStructure, schema.folder(), 1);
        break;
    default: break;
    }
}

void WriteMessageSchemaBody(SchemaDocument& schema, CBoStructure& structure) {
    IXMLDOMElement element = schema.AppendXsd(schema.root(), "element");
    schema.MarkFirstDeclaration(element);
    schema.Attribute(element, "name", structure.MessageName);
    // The type is named through the message's own prefix, which WriteBoSchema declares on the root
    // with the target namespace. For message "CUST" and schema "Customer" the text is
    // "CUST:Customer_TYPE".
    schema.Attribute(element, "type", structure.MessageName + ":" + structure.SchemaName + "_TYPE");
    // The type sits beside the element, directly under the root, because only a top-level type can
    // be referred to by name.
    IXMLDOMElement complex = schema.AppendXsd(schema.root(), "complexType");
    schema.Attribute(complex, "name", structure.SchemaName + "_TYPE");
    IXMLDOMElement sequence = schema.AppendXsd(complex, "sequence");
    for (CBoField* field : structure.FieldsInOrder()) WriteMessageFieldElement(schema, sequence, *field);
}

std::string HresultMeaning(HRESULT code) {
    switch (code) {
    case E_FAIL: return "Unspecified error";
    case E_INVALIDARG: return "The parameter is incorrect.";
    case E_OUTOFMEMORY: return "Not enough storage is available to complete this operation.";
    default: return "Unknown error";
    }
}

void ShowSaveError(HRESULT code, const std::string& description) {
    char text[1024];
    // snprintf cuts a long description to the buffer and still terminates it. Going through
    // uint32_t keeps a negative HRESULT at eight digits, such as 80004005 for E_FAIL, even where
    // long has 64 bits.
    std::snprintf(text, sizeof text, "Error:\n Code = %08lx\n Code meaning = %s\n Error Description = %s\n Source = %s\n",
                  static_cast<unsigned long>(static_cast<uint32_t>(code)), HresultMeaning(code).c_str(),
                  description.c_str(), "XML DOM");
    ShowObjaraError(ObjaraHostWindow(), text);
}

}  // namespace

// Checks the structure, builds the document in memory and saves it last. Writing the body calls
// this method again for each child structure, so children are saved before their parent.
bool CBoSchemaCodec::WriteBoSchema(CBoStructure* structure, const std::string& folderGiven, int32_t mode) {
    // An earlier read may have left "xs:" in the codec, while the written schema declares only
    // "xsd".
    prefix = "xsd:";
    if (!structure || (mode != 0 && mode != 1)) return false;
    // The first stored field must be a key. If it is not, it is made one, which changes the
    // caller's structure and lasts beyond this call. Only a structure without fields is refused
    // here.
    if (!FirstFieldIsKey(structure)) {
        if (!structure->Fields.empty()) structure->Fields.front()->IsKey = 1;
        if (!FirstFieldIsKey(structure)) return false;
    }
    std::string refused;
    if (FindUnusableSchemaName(*structure, mode, &refused)) {
        ShowObjaraError(ObjaraHostWindow(), UnusableNameMessage(refused));
        return false;
    }
    // A second entry for the same structure is a cycle and returns without a message. After the
    // outer call has left, the structure may be written again, so a child shared by two parents is
    // written for each of them.
    if (!StructuresInProgress().insert(structure).second) return false;
    struct Leave {
        const CBoStructure* structure;
        // Runs on every later return, failures included; an entry left behind would block this
        // structure from being written again.
        ~Leave() { StructuresInProgress().erase(structure); }
    } leave{structure};

    std::string folder = folderGiven;
    if (folder.empty()) {
        // The buffer starts zeroed, so if nothing is filled in the folder stays empty and is
        // refused below.
        char buffer[256] = {};
        GetJyXSDPath(buffer, ObjaraHostWindow());
        folder = buffer;
    }
    if (folder.empty()) return false;
    // CreateDirectoryA makes only the last level of the path, so the parent folder must exist.
    if (!FolderExists(folder) && !CreateDirectoryA(folder.c_str(), nullptr)) return false;

    SchemaDocument schema(*this, folder);
    if (!schema.Start()) {
        ShowSaveError(E_FAIL, "The XML document could not be created.");
        return false;
    }
    std::string path;
    if (mode == 0) {
        path = folder + "\\" + structure->SchemaName + ".xsd";
        // The namespaces have to be set before the body, which compares against the own namespace
        // and uses the "bx" prefix.
        schema.SetOwnNamespace(BoNamespaceUri(structure->SchemaName));
        schema.Attribute(schema.root(), "xmlns:bx", BoNamespaceUri(""));
        WriteBoSchemaBody(schema, *structure);
    } else {
        path = folder + "\\" + structure->MessageName + ".xsd";
        const std::string uri = MessageNamespaceUri(structure->MessageName);
        schema.SetOwnNamespace(uri);
        // The message prefix is declared for the type reference in WriteMessageSchemaBody.
        schema.Attribute(schema.root(), "xmlns:" + structure->MessageName, uri);
        WriteMessageSchemaBody(schema, *structure);
    }
    // DOM failures are only collected during the build, so this test is what keeps an incomplete
    // document from being saved.
    if (schema.failed()) {
        ShowSaveError(E_FAIL, "The schema could not be built.");
        return false;
    }
    const HRESULT saved = schema.document().save(path.c_str());
    if (FAILED(saved)) {
        ShowSaveError(saved, "The file could not be written.");
        return false;
    }
    return true;
}
