// The KVL text primitives of the export.
#include "libs/wfexport/kvl_text.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfmodel/wfmodel.h"
#include "platform/win32/dbcs.h"
#include "platform/win32/files.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_element.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/hostclient/host_client.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Builds the pieces of KVL lines (quoted names, host texts, durations, coordinates, member paths)
// and writes finished lines to a file. Banners and host texts go through the string_view overload
// of WriteKvlLine, which fills the one shared buffer and hands over to the overload that writes
// it. The formatters only return strings or fill outputs. Buffer and failure code are shared by
// every caller, so one line must be written before the next is composed, and a failure stays noted
// until ResetKvlLineFailure.
constexpr UINT kNormaliseName = 1339;
constexpr DWORD kUnknownWriteFailure = 29;  // a write fault
constexpr int32_t kKvlNameRoom = 32;
constexpr size_t kNameCut = 33;
constexpr size_t kQuotedNameCut = 35;
constexpr int32_t kColumnWidth = 700;
constexpr int32_t kColumnOrigin = 9835;
constexpr int32_t kRowHeight = 300;
constexpr int32_t kRowOrigin = 9824;
constexpr int32_t kDescriptionLimit = 254;
constexpr int32_t kEnvironmentLimit = 1024;
constexpr int32_t kDocumentationLimit = 4096;

struct KvlLineState {
    std::array<char, kKvlLineBufferBytes> line{};
    DWORD failure = 0;
};

KvlLineState& LineState() {
    static KvlLineState state;
    return state;
}

struct HostTextKind {
    const char* keyword;
    UINT service;
    int32_t limit;
    bool semicolon;
};

// Kinds 0 and 5 share the default. Kind 4 differs from it only in the service asked, kind 3 only
// in the closing semicolon.
HostTextKind HostTextKindOf(int32_t kind) {
    switch (kind) {
    case 1: return {" %s ENVIRONMENT ", 1341, kEnvironmentLimit, false};
    case 2: return {"DOCUMENTATION", 1441, kDocumentationLimit, false};
    case 3: return {"DESCRIPTION", 1341, kDescriptionLimit, true};
    case 4: return {"DESCRIPTION", 1541, kDescriptionLimit, false};
    case 6: return {"DOCUMENTATION", 1441, kDocumentationLimit, true};
    default: return {"DESCRIPTION", 1341, kDescriptionLimit, false};
    }
}

// The host's text with its delimiter: apostrophes unless it holds one (its double quotes then
// turn into apostrophes and it goes between double quotes), cut at the limit.
std::string QuotedHostText(std::string text, int32_t limit, char* delimiter) {
    // The quote call edits bytes in place, so it gets a copy; an empty text skips it and keeps
    // apostrophes.
    std::vector<char> bytes(text.begin(), text.end());
    *delimiter = !bytes.empty() && RemoveAllQuotes2(bytes.data(), static_cast<int32_t>(bytes.size())) == 2 ? '"' : '\'';
    text.assign(bytes.begin(), bytes.end());
    // The limit covers the text without its delimiters. A 4096-byte DOCUMENTATION text with tab,
    // keyword, delimiters and semicolon makes 4114 bytes, which still fits the line buffer.
    CutAtCharacter(text, static_cast<size_t>(limit));
    return text;
}

// Fills the first %s only; the value must not be null.
std::string Replace(std::string format, const char* value) {
    const size_t at = format.find("%s");
    if (at != std::string::npos) format.replace(at, 2, value);
    return format;
}

}  // namespace

char* KvlLineBuffer() { return LineState().line.data(); }

int32_t WriteKvlLine(HFILE file) {
    // The line is copied out of the buffer before CR LF is added, so the line end takes no buffer
    // room.
    std::string line(KvlLineBuffer(), strnlen(KvlLineBuffer(), kKvlLineBufferBytes - 1));
    line += "\r\n";
    const UINT written = _lwrite(file, line.data(), static_cast<UINT>(line.size()));
    if (written != line.size()) {
        // Only the first failure is kept. A short write can leave GetLastError at 0, so 29 stands
        // in and KvlLineFailure still reports something other than 0.
        if (LineState().failure == 0) LineState().failure = GetLastError() != 0 ? GetLastError() : kUnknownWriteFailure;
        return written == static_cast<UINT>(HFILE_ERROR) ? 0 : static_cast<int32_t>(written);
    }
    return static_cast<int32_t>(written);
}

// Overwrites whatever was composed in the line buffer. At most 4503 bytes go in, and a zero byte
// inside the text ends the line early.
int32_t WriteKvlLine(HFILE file, std::string_view text) {
    const size_t n = std::min(text.size(), kKvlLineBufferBytes - 1);
    std::memcpy(KvlLineBuffer(), text.data(), n);
    KvlLineBuffer()[n] = 0;
    return WriteKvlLine(file);
}

DWORD KvlLineFailure() { return LineState().failure; }
void ResetKvlLineFailure() { LineState().failure = 0; }

void WriteSectionBanner(HFILE file, const char* name) {
    const std::string title = name != nullptr ? name : "";
    WriteKvlLine(file, "/*" + std::string(46, '='));
    // "Order" gets 25 spaces in front. The size test keeps the unsigned subtraction from wrapping
    // for names over 30 bytes, which go out unpadded.
    WriteKvlLine(file, std::string(title.size() < 30 ? 30 - title.size() : 0, ' ') + title);
    WriteKvlLine(file, std::string(48, '=') + "*/");
}

std::string MakeKvlName(const HostServiceClient& host, const std::string& name) {
    std::string quoted = "'" + name.substr(0, strnlen(name.c_str(), name.size()));
    // The opening apostrophe is already counted here: 33 leaves 32 bytes of name.
    CutAtCharacter(quoted, kNameCut);
    if (host.hostWindow() != 0) {
        std::array<char, 300> behind{};
        std::memcpy(behind.data(), quoted.data() + 1, quoted.size() - 1);
        // The host rewrites the name in place. SendMessageA returns only after the message is
        // handled, so a local buffer will do. Without a host window the name is just cut and
        // quoted.
        SendMessageA(host.hostWindow(), kNormaliseName, kKvlNameRoom, reinterpret_cast<LPARAM>(behind.data()));
        quoted = "'" + std::string(behind.data(), strnlen(behind.data(), kKvlNameRoom));
    }
    quoted += "'";
    CutAtCharacter(quoted, kQuotedNameCut);
    return quoted;
}

void MakeKvlName(const HostServiceClient& host, char* name) {
    if (name == nullptr) return;
    // The explicit std::string selects the other overload. The result can be longer than the
    // input: "Order" needs 8 bytes with its apostrophes and ending zero.
    const std::string quoted = MakeKvlName(host, std::string(name));
    std::memcpy(name, quoted.c_str(), quoted.size() + 1);
}

std::string KvlStructureName(const KvlStructure* s) {
    return s != nullptr && !s->name.empty() ? s->name : "'Default Data Structure'";
}

// Doubles into a separate string, since growing in place would overwrite unread bytes. With limit
// 8, a"b"c becomes a""b""c, 7 bytes plus the zero.
int32_t DoubleConditionQuotes(char* text, int32_t limit) {
    if (text == nullptr || limit <= 0) return 0;
    std::string doubled;
    for (int32_t i = 0; i < limit - 1 && text[i] != 0; ++i) {
        doubled += text[i];
        if (text[i] == '"') doubled += '"';
    }
    CutAtCharacter(doubled, static_cast<size_t>(limit - 1));
    std::memcpy(text, doubled.c_str(), doubled.size() + 1);
    return static_cast<int32_t>(doubled.size());
}

bool WriteHostTextLine(HFILE file, const HostServiceClient& host, int32_t textId, int32_t kind, const char* environment) {
    if (textId == 0) return true;
    const HostTextKind k = HostTextKindOf(kind);
    char delimiter = '\'';
    const std::string text = QuotedHostText(host.noteText(k.service, textId), k.limit, &delimiter);
    if (text.empty()) return true;
    const std::string keyword = kind == 1 ? Replace(k.keyword, environment != nullptr ? environment : "") : k.keyword;
    // The write's result is not looked at: a failed write also returns false and shows only in
    // KvlLineFailure.
    WriteKvlLine(file, "\t" + keyword + " " + delimiter + text + delimiter + (k.semicolon ? ";" : ""));
    return false;
}

void WriteActivityTexts(HFILE file, const HostServiceClient& host, int32_t textId) {
    if (textId == 0) return;
    const struct {
        const char* keyword;
        UINT service;
        // These are the values of kinds 4 and 2 in HostTextKindOf; a change there belongs here
        // too.
        int32_t limit;
    } lines[] = {{"DESCRIPTION", 1541, kDescriptionLimit}, {"DOCUMENTATION", 1441, kDocumentationLimit}};
    for (const auto& l : lines) {
        char delimiter = '\'';
        const std::string text = QuotedHostText(host.noteText(l.service, textId), l.limit, &delimiter);
        if (!text.empty()) WriteKvlLine(file, std::string("\t") + l.keyword + " " + delimiter + text + delimiter);
    }
}

std::string FormatProcessDuration(float value, int32_t unit) {
    const int32_t whole = static_cast<int32_t>(value);
    switch (unit) {
    // Weeks are multiplied before the fraction is dropped, so 1.5 weeks gives " 10 DAYS".
    case 0: return " " + std::to_string(static_cast<int32_t>(value * 7)) + " DAYS";
    case 1: return " " + std::to_string(whole) + " DAYS";
    case 2: return " " + std::to_string(whole) + " HOURS";
    case 3: return " " + std::to_string(whole) + " MINUTES";
    case 4: {
        // 150 seconds give " 2 MINUTES"; 59 give an empty string.
        const int32_t minutes = static_cast<int32_t>(value / 60);
        return minutes != 0 ? " " + std::to_string(minutes) + " MINUTES" : std::string();
    }
    default: return {};
    }
}

// Weeks are unit 9 here and 0 in FormatProcessDuration, so a 0 yields an empty string.
std::string FormatActivityDuration(float value, int32_t unit) {
    switch (unit) {
    case 1: return FormatProcessDuration(value, 1);
    case 2: return FormatProcessDuration(value, 2);
    case 3: return FormatProcessDuration(value, 3);
    case 4: return FormatProcessDuration(value, 4);
    case 9: return FormatProcessDuration(value, 0);
    default: return {};
    }
}

bool NodeLayoutPosition(const CKitGrid* grid, const CKitElement* element, int32_t* xpos, int32_t* ypos) {
    const CKitCell* cell = grid != nullptr ? grid->FindCellByElement(element) : nullptr;
    if (cell == nullptr) return false;
    // Column 2, row 3 gives XPOS -8435 and YPOS 8924; YPOS falls as rows go down.
    if (xpos != nullptr) *xpos = cell->column * kColumnWidth - kColumnOrigin;
    if (ypos != nullptr) *ypos = kRowOrigin - cell->row * kRowHeight;
    return true;
}

// Mind the order x1, y2, x2, y1: all are int32_t pointers, so the compiler won't notice a swap.
void ConnectorBendPoints(const CKitLink* route, int32_t* x1, int32_t* y2, int32_t* x2, int32_t* y1) {
    int32_t X = 0, Y1 = 0, Y2 = 0;
    if (route != nullptr && route->bendColumn >= 0) {
        float x = route->bendColumn;
        CKitLinkElement* link = route->element;
        // A bend beyond the target's column, or before the source's, is placed by that element's
        // SidePosition instead of the route's column.
        if (x > route->toColumn && route->to != nullptr && route->to->element != nullptr)
            x = static_cast<float>(route->to->column) + route->to->element->SidePosition(link, false);
        else if (x < route->fromColumn && route->from != nullptr && route->from->element != nullptr)
            x = static_cast<float>(route->from->column) + route->from->element->SidePosition(link, true);
        // Bend column 3 within the ends' columns, from row 1 to row 4, gives X -8085, Y1 9674 and
        // Y2 8774.
        X = static_cast<int32_t>((x - 0.5f) * kColumnWidth - kColumnOrigin);
        Y1 = static_cast<int32_t>(kRowOrigin - (route->fromRow - 0.5f) * kRowHeight);
        Y2 = static_cast<int32_t>(kRowOrigin - (route->toRow - 0.5f) * kRowHeight);
        // Equal heights mean a straight connector, so all outputs become 0.
        if (Y1 == Y2) X = Y1 = Y2 = 0;
        else if (X == 0) X = 1;  // a zero in an output always means that there is no bend
    }
    if (x1 != nullptr) *x1 = X;
    if (x2 != nullptr) *x2 = X;
    if (y1 != nullptr) *y1 = Y1;
    if (y2 != nullptr) *y2 = Y2;
}

bool FindMemberPath(const KvlStructure& structure, const CKvlExportObjects& objects, int32_t memberId, int32_t depth,
                    std::string* out) {
    const auto withoutQuotes = [](std::string text) {
        std::vector<char> bytes(text.begin(), text.end());
        // The added zero lets the result be read back as a C string.
        bytes.push_back(0);
        RemoveAllQuotes(bytes.data(), static_cast<int32_t>(text.size()));
        return std::string(bytes.data());
    };
    // Only the outermost call adds apostrophes; inner paths return bare, to be joined with dots.
    const auto enclose = [depth](const std::string& text) { return depth == 0 ? "'" + text + "'" : text; };
    for (const KvlStructureMember& m : structure.members) {
        if (m.field == nullptr) continue;
        if (m.field->id() == memberId) {
            if (out != nullptr) *out = enclose(withoutQuotes(m.name));
            return true;
        }
        // The depth bound ends the descent when structures contain each other in a circle.
        if (m.field->type() != 4 || depth > static_cast<int32_t>(objects.structures.size())) continue;
        const KvlStructure* inner = objects.FindStructure(m.field->id());
        std::string innerPath;
        if (inner != nullptr && FindMemberPath(*inner, objects, memberId, depth + 1, &innerPath)) {
            if (out != nullptr) *out = enclose(withoutQuotes(m.name + "." + innerPath));
            return true;
        }
    }
    return false;
}
