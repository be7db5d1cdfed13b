// The texts and file names of the model XML import, each named once.
#pragma once

namespace xml_import_text {

constexpr const char* SchemaFile = "UmlaraSchema.xml";
constexpr const char* SchemaNotLoaded = "Error Loading Schema";
constexpr const char* FileNotLoaded = "Error Loading XML File";
// Followed by the parser's reason.
constexpr const char* DoesNotMatch = "This XML file does not match the UML model schema, so no model was read from it:\n";
// Followed by the version asked for.
constexpr const char* NoParser = "No XML parser is available for version ";

// The names a reader gives an element before its own name is read.
constexpr const char* DiagramPlaceholder = "t";

}  // namespace xml_import_text
