// The sections of the documentation data file: tasks, decisions, choices, process objects, external
// processes, external entities, go-tos, phis, resources and repository media, with the links of
// their elements, and the annotations' texts. Internal to subsystem 13.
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
constexpr size_t kProcessObjectBytes = 988;
constexpr size_t kExternalProcessBytes = 516;
constexpr size_t kPhiBytes = 549;
constexpr size_t kMediumBytes = 249;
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
// Sub-process elements, followed by their links; the notes of the process each stands for go to
// `notes`.
int32_t WriteProcessObjectSection(FILE* data, FILE* notes, const std::vector<std::vector<uint8_t>>& elements);
// External processes, followed by their links; their tasks' notes go to `notes`.
int32_t WriteExternalProcessSection(FILE* data, FILE* notes, const std::vector<std::vector<uint8_t>>& elements);
// The process's phi uses in the order of their phis; each phi's notes go to `notes`.
int32_t WritePhiSection(FILE* data, FILE* notes);
// The organisation's repository media (codes of kind 3).
int32_t WriteMediaSection(FILE* data);
// One text per annotation element into `notes`; answers the texts written.
int32_t WriteAnnotationTexts(FILE* notes, const std::vector<std::vector<uint8_t>>& elements);
// How many of the current process's phi uses and of the organisation's repository media there are:
// what the phi and media sections need room for.
size_t DocumentationPhiUseCount();
size_t DocumentationMediaCount();
