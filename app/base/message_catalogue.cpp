// The message catalogue: the text of a numbered message from table 52, completed by its one argument
// (a name, "Source" or "Target", a number) and with "character(s)" worded as "byte(s)", since the
// limits the messages name are byte counts.
#include "app/base/catalogue_names.h"
#include "app/base/message_boxes.h"

#include "app/store/padded_texts.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "shared/records/system_records.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

namespace message = records::message_table;

constexpr int32_t kOutOfMemoryStatus = 13;
constexpr int32_t kOutOfMemoryMessage = 80;
constexpr int32_t kNoOrganisationMessage = 81;
constexpr int kTextTrim = 350;
constexpr int kShortTrim = 150;
constexpr size_t kElementNameLimit = 235;
constexpr size_t kOwnerLabelLimit = 35;

constexpr char kMissingMessage[] = "Message # ";
constexpr char kOrgPickerJoin[] = " of ";
constexpr char kShapeJoin[] = " Should be ";
constexpr char kClosing[] = " .";
constexpr char kSourceWord[] = " Source";
constexpr char kTargetWord[] = " Target";

std::string Formatted(const char* format, const char* text) {
    char out[1024];
    wsprintfA(out, format, text);
    return out;
}

std::string Formatted(const char* format, int32_t value) {
    char out[1024];
    wsprintfA(out, format, value);
    return out;
}

// TrimTrailingBlanks over a string of any length.
void TrimTrailing(std::string& text, int limit) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    TrimTrailingBlanks(buffer.data(), limit);
    text.assign(buffer.data());
}

std::string TrimmedName(std::string name, size_t limit) {
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    TrimName(buffer.data(), static_cast<int>(limit));
    return buffer.data();
}

// The text of the first record of number n that is a message, or "Message # n " when there is none.
std::string CatalogueText(int32_t n) {
    std::string text = kMissingMessage + Formatted(" %d ", n);
    int32_t lock = LockRepoTable(message::table.number, message::number_index);
    RepoReply reply = RunRepoRequest(repo_op::FindAll, message::table.number, 0, message::number_index, &n);
    if (reply.status == repo_status::Ok) {
        const size_t size = message::size.bytes;
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block))) {
            const size_t available = GlobalSize(reply.block) / size;
            const size_t count = std::min(static_cast<size_t>(reply.count), available);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* record = p + i * size;
                if (record[message::kind.offset] == message::menu_help_kind) continue;
                text = bytes::load_text(record, message::text.offset, message::text.width);
                TrimTrailing(text, kTextTrim);
                break;
            }
            GlobalUnlock(reply.block);
        }
        GlobalFree(reply.block);
    }
    if (lock != repo_lock::Failed) ReleaseRepoTable(lock, message::table.number, message::number_index);
    return text;
}

// Appends the argument-dependent part of message n (at most one rule matches).
void Complete(std::string& text, int32_t n, int32_t a) {
    using namespace catalogue_names;
    if (n == 70) {
        if (a != 0) {
            text += kOrgPickerJoin + OrgPickerLabel(a);
            TrimTrailing(text, kTextTrim);
        }
        text += kClosing;
    } else if (n == 40 || n == 172 || n == 189) {
        if (a != 0) {
            text += " " + ProcessName(a);
            TrimTrailing(text, kTextTrim);
        }
        text += kClosing;
    } else if (n == 311) {
        if (a != 0) {
            text += " " + ElementName(a);
            TrimTrailing(text, kTextTrim);
        }
        text += kClosing;
    } else if (n >= 901 && n <= 989) {
        if (a != 0) {
            text += "\r\n" + TrimmedName(ElementOwnName(a), kElementNameLimit) + " " + ElementSecondText(a);
            TrimTrailing(text, kTextTrim);
        }
        text += kClosing;
    } else if (n == 155) {
        text += Formatted(" %s ", a == 1 ? kSourceWord : a == 2 ? kTargetWord : " ");
    } else if (n == 0) {
        text += Formatted(" %d ", a);
    } else if (n == 720) {
        if (a == 0) return;
        text += DesignShapeLabel(a, 0) + kShapeJoin + DesignShapeLabel(a, 1).substr(0, kOwnerLabelLimit);
        TrimTrailing(text, kShortTrim);
    } else if (n == 739) {
        if (a != 0) {
            text += " " + ProcedureName(a);
            TrimTrailing(text, kShortTrim);
        }
        text += kClosing;
    }
}

// Rewrites the whole words " characters" and " character" as " bytes" and " byte": the text is cut
// before every blank, comma and full stop, and only a piece equal to one of the words is replaced.
std::string ReplaceCharacterUnits(const std::string& text) {
    static const std::string kPlural = " characters", kSingular = " character";
    auto isCut = [](char c) { return c == ' ' || c == ',' || c == '.'; };
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start + 1;
        while (end < text.size() && !isCut(text[end])) ++end;
        std::string piece = text.substr(start, end - start);
        if (piece == kPlural) piece = " bytes";
        else if (piece == kSingular) piece = " byte";
        out += piece;
        start = end;
    }
    return out;
}

}  // namespace

std::string FormatCatalogMessage(int32_t n, int32_t a) {
    if (n == 0 && a == kOutOfMemoryStatus) {
        // Without an organisation file every organisation table is "missing from its file": the
        // user is told that no organisation is open, not that memory ran short.
        n = RepoOrganisationAttached() ? kOutOfMemoryMessage : kNoOrganisationMessage;
        a = 0;
    }
    std::string text = CatalogueText(n);
    Complete(text, n, a);
    return ReplaceCharacterUnits(text);
}
