// The harnesses of the XML readers of the rules: an XML file through CXMLFile, a rule set XML file,
// a Tovex file and an SRML file, each written into `folder` and read as a user's file would be.
// Each answers 0 when its reader took the input, 1 when it refused it; a file taken and written
// again must read back and write the same bytes (a broken property aborts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class RuleFileKind { XmlFile, RuleSetXml, Tovex, Srml };

int RunRuleFileInput(RuleFileKind kind, const std::string& folder, const uint8_t* data, size_t size);

// Files each reader accepts, written by the program's own writers: {kind, name, bytes}.
struct RuleFileSeed {
    RuleFileKind kind;
    const char* name;
    std::string bytes;
};
std::vector<RuleFileSeed> RuleFileSeeds();
