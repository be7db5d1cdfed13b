// The namespaces of the schema files and the names a schema file may use: element, type and file
// names are XML names without a colon, which also keeps every file inside its folder.
#pragma once

#include "libs/integration/bo_structure.h"

#include <string>

// The fixed host of every namespace the schema files name; readers compare namespaces with it.
inline constexpr const char* kNamespaceHost = "http://www.procyra.org";

// The business-object namespace followed by the schema name ("" for the namespace itself).
std::string BoNamespaceUri(const std::string& schemaName);
// The message namespace of a message name.
std::string MessageNamespaceUri(const std::string& messageName);

// ASCII letters, digits, "_", "-" and ".", starting with a letter or "_".
bool IsSchemaName(const std::string& name);
// A verb: letters, digits, "_", "-", "." and ":", not empty.
bool IsSchemaToken(const std::string& name);

// True, with the name, when the schema of that mode cannot use a name of the structure.
bool FindUnusableSchemaName(const CBoStructure& structure, int32_t mode, std::string* name);
// The box text for such a name.
std::string UnusableNameMessage(const std::string& name);
