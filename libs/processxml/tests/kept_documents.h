// The process XML documents the tests write: each is validated against the "Schema.xml" installed
// beside the programs through the DOM's schema collection, and a copy is kept for the xmllint check
// that ctest runs after the tests (folder PROCYRA_XML_DOCUMENTS; nothing is kept without it).
#pragma once

#include <string>
#include <vector>

// Validates the document at `path` (a test failure when it is not valid) and keeps it as `name`.
void ExpectValidAndKeep(const std::string& path, const std::string& name);
// The parse error's reason of validating the document at `path`; empty when it is valid.
std::string SchemaViolation(const std::string& path);
// The documents among `paths` that an outside validator refuses: xmllint, or python3-xmlschema
// through the tests' script. Each runs once over all of them; `output` takes what it said.
std::vector<std::string> RefusedByXmllint(const std::vector<std::string>& paths, std::string* output = nullptr);
std::vector<std::string> RefusedByXmlschema(const std::vector<std::string>& paths, std::string* output = nullptr);
