// The one join of a stored file name to a folder. The separators are looked for in the name as the
// file layer will read it (converted from the code page), so that a double-byte character whose
// second byte is a backslash stays one character and a plain name of such a code page passes.
#include "app/documents/stored_names.h"

#include "app/base/file_texts.h"
#include "app/base/message_boxes.h"
#include "app/documents/organisation_files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "shared/records/org_model_records.h"

namespace pr = records::process_record;

namespace {

constexpr size_t kShownNameChars = 80;

}  // namespace

bool IsPlainStoredName(std::string_view name, size_t maxChars) {
    if (name.empty() || name.size() > maxChars) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    if (name.back() == '.' || name.back() == ' ') return false;
    return CodePageToUtf8(name).find_first_of("/\\:") == std::string::npos;
}

std::string StoredNamePath(const std::string& folder, std::string_view name, size_t maxChars) {
    if (!IsPlainStoredName(name, maxChars)) return {};
    return JoinFolder(folder, std::string(name));
}

std::string OrgStoredPath(std::string_view name, size_t maxChars) {
    return StoredNamePath(Organisation().folder, name, maxChars);
}

std::string RefusedNameLine(const std::string& record, std::string_view name) {
    std::string shown;
    for (char c : name.substr(0, kShownNameChars)) shown += static_cast<unsigned char>(c) < ' ' ? '?' : c;
    if (name.size() > kShownNameChars) shown += "...";
    return record + ": \"" + shown + "\"";
}

std::string ProcessRecordText(const uint8_t* processRecord) {
    return std::string(file_text::kProcessRecord) + " \"" + records::RecordView(processRecord, pr::size).get(pr::name) + "\"";
}

std::string RefusedProcessLine(const uint8_t* processRecord) {
    return RefusedNameLine(ProcessRecordText(processRecord), records::RecordView(processRecord, pr::size).get(pr::file_name));
}

void PlanProcessFileCopy(const uint8_t* processRecord, const std::string& targetFolder, std::vector<FileCopyPaths>& copies,
                         std::vector<std::string>& refused) {
    const std::string name = records::RecordView(processRecord, pr::size).get(pr::file_name);
    const std::string from = OrgStoredPath(name, kProcessFileNameChars);
    if (from.empty())
        refused.push_back(RefusedProcessLine(processRecord));
    else
        copies.emplace_back(from, StoredNamePath(targetFolder, name, kProcessFileNameChars));
}

void ShowRefusedNames(const std::string& heading, const std::vector<std::string>& lines) {
    std::string text = heading;
    for (const std::string& line : lines) text += "\n" + line;
    ShowErrorBox(0, text.c_str(), 0, MB_OK | MB_ICONSTOP);
}
