// The element sections of the documentation data file that the writer describes so far: tasks,
// decisions, choices, external entities, go-tos and resources, with the links of their elements.
// Internal to subsystem 13.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace documentation_sections {
constexpr size_t kLinkBytes = 1212;
constexpr size_t kDecisionBytes = 564;
constexpr size_t kChoiceBytes = 516;
constexpr size_t kExternalEntityBytes = 262;
constexpr size_t kGoToBytes = 271;
constexpr size_t kTaskBytes = 1421;
constexpr size_t kResourceBytes = 517;
}  // namespace documentation_sections

// The sections read each table once and keep it, with its key maps, until this is called: the
// writer calls it before and after each run, so that a run sees the tables as they stood at its start.
void ForgetDocumentationTables();
// The whole-table reads the sections have made since start-up.
int32_t DocumentationTableReads();

// The current process's elements (table 15 record images) in table order.
std::vector<std::vector<uint8_t>> CurrentProcessElements();
// An element's name cut at `width` and trimmed, with "\" and its number text when that is not 0.
std::string ElementDisplayName(const uint8_t* element, size_t width);
// The text padded to `width`, cut there and trimmed of trailing blanks.
std::string CutAndTrimText(const std::string& text, size_t width);

// Each writes its section for the elements and answers the records written (a record that could
// not be written is not counted).
// Tasks are followed by their links and resource lines, and write their notes to `notes`.
int32_t WriteTaskSection(FILE* data, FILE* notes, const std::vector<std::vector<uint8_t>>& elements);
int32_t WriteResourceSection(FILE* data, const std::vector<std::vector<uint8_t>>& elements);
int32_t WriteDecisionSection(FILE* data, const std::vector<std::vector<uint8_t>>& elements);
int32_t WriteChoiceSection(FILE* data, const std::vector<std::vector<uint8_t>>& elements);
int32_t WriteExternalEntitySection(FILE* data, const std::vector<std::vector<uint8_t>>& elements);
int32_t WriteGoToSection(FILE* data, const std::vector<std::vector<uint8_t>>& elements);
