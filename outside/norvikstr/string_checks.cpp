// The checks of typed-in texts. Each refusal is told to the user here, with the reason, so that the
// callers can end their own checks without a message of their own.
#include "outside/norvikstr/norvikstr.h"

#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "shared/hostclient/library_host.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kCheckCaption = "Zelt Kestrelle Error";
// With the terminator this makes 256 bytes, the size of the dialog buffer below and the most that
// CheckEng writes to its caller's copy.
constexpr int32_t kMaxCheckedChars = 255;
constexpr int32_t kEnglishMode = 26;
constexpr size_t kShortNameChars = 8;
constexpr size_t kDatabaseNameChars = 8;

// Reasons of a refusal (positive, so that a caller adds them to 1000).
enum CheckReason : int32_t {
    kEmpty = 1,
    kTooLong = 2,
    kNotEnglish = 3,
    kBadFirst = 4,
    kBadCharacter = 5,
    kUnknownKind = 6,
};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes from 0x80 up fail on either kind of char: they are negative where it is signed and above
// 126 where it is not.
bool IsPrintableAscii(char c) { return c >= 32 && c <= 126; }
bool IsIdentifierChar(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; }

// Takes off blanks only, so a tab stays and is refused later. For "  ab " first is 2, the last
// non-blank is 3, and 2 characters are kept.
std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Programs of Windows platforms (and "any") cannot name these in paths.
bool IsWindowsPlatform(int32_t platform) { return platform == 0 || platform == 1 || platform == 5; }

// The first rule broken gives the reason: "1Queue" is a bad first character, "Queue Main" a bad
// character. The empty test must come before the look at text[0].
int32_t CheckIdentifier(const std::string& text, size_t limit) {
    if (text.empty()) return kEmpty;
    if (text.size() > limit) return kTooLong;
    if (!IsAsciiLetter(text[0])) return kBadFirst;
    for (char c : text)
        if (!IsIdentifierChar(c)) return kBadCharacter;
    return 0;
}

int32_t CheckPathText(const std::string& text, int32_t platform) {
    for (char c : text) {
        if (!IsPrintableAscii(c)) return kNotEnglish;
        // strchr also finds the terminating zero of its list, but a zero character has already
        // been refused by the test above.
        if (IsWindowsPlatform(platform) && std::strchr("<>\"|?*", c) != nullptr) return kBadCharacter;
    }
    return 0;
}

int32_t CheckKindText(const std::string& raw, int32_t platform, int32_t kind) {
    // The rules and length limits apply to the trimmed text, so blanks around a name do not count
    // against it.
    const std::string text = TrimBlanks(raw);
    switch (kind) {
    // A server may name no database; a name fits the servers' 8-character field.
    case norvikstr_kind::kDatabaseName: return text.empty() ? 0 : CheckIdentifier(text, kDatabaseNameChars);
    case norvikstr_kind::kObjectName: return CheckIdentifier(text, 35);
    case norvikstr_kind::kUserId:
        if (text.empty()) return kEmpty;
        if (text.size() > 32) return kTooLong;
        // Blanks at the ends are gone by now, so this refuses those inside, as in "j doe".
        for (char c : text)
            if (!IsPrintableAscii(c) || c == ' ') return kBadCharacter;
        return 0;
    case norvikstr_kind::kEnvironment:
        for (char c : text)
            if (!IsPrintableAscii(c)) return kNotEnglish;
        return 0;
    case norvikstr_kind::kPath:
        // Negative, so that the caller can tell it from a refusal and no box is shown for it.
        if (text.empty()) return kNorvikstrEmptyPath;
        return CheckPathText(text, platform);
    // An empty directory is accepted, unlike an empty path: the loop has nothing to refuse.
    case norvikstr_kind::kWorkingDirectory: return CheckPathText(text, platform);
    default: return kUnknownKind;
    }
}

const char* ReasonText(int32_t reason) {
    switch (reason) {
    case kEmpty: return "The text must not be empty.";
    case kTooLong: return "The text is too long.";
    case kNotEnglish: return "The text may hold only English letters, digits, blanks and signs.";
    case kBadFirst: return "The name must start with an English letter.";
    case kBadCharacter: return "The text holds a character that is not allowed here.";
    default: return "The text cannot be checked.";
    }
}

void TellRefusal(HWND owner, int32_t reason) {
    // Checks without a dialog of their own pass 0 and get the stored host window as the owner of
    // the box.
    if (owner == 0) owner = NorvikstrHostWindow();
    MessageBoxA(owner, ReasonText(reason), kCheckCaption, MB_OK | MB_ICONERROR);
}

}  // namespace

extern "C" int32_t _Validate_Platform_Attributes(HWND dialog, int32_t control, int32_t platform, int32_t kind,
                                                 int32_t report) {
    char text[kMaxCheckedChars + 1] = {};
    // A longer text arrives cut to 255 characters, and the check judges that part.
    GetDlgItemTextA(dialog, control, text, sizeof text);
    const int32_t result = CheckKindText(text, platform, kind);
    // Above 0 and not just non-zero, because the answer for an empty path is left to the caller.
    if (result > 0 && report != 0) TellRefusal(dialog, result);
    return result;
}

extern "C" int32_t CheckEng(const char* text, int32_t mode, char* work) {
    const std::string checked = text != nullptr ? std::string(text).substr(0, kMaxCheckedChars) : std::string();
    // Copied before the verdict, so the caller has the text after a refusal too.
    if (work != nullptr) std::memcpy(work, checked.c_str(), checked.size() + 1);
    // Another mode is refused at once, without a look at the text, because the loop runs only
    // while the result is 0.
    int32_t result = mode == kEnglishMode ? 0 : kUnknownKind;
    for (size_t i = 0; result == 0 && i < checked.size(); ++i)
        if (!IsPrintableAscii(checked[i])) result = kNotEnglish;
    if (result != 0) TellRefusal(0, result);
    return result;
}

extern "C" int32_t CheckShortObjectName(const char* text) {
    const int32_t result = CheckIdentifier(TrimBlanks(text != nullptr ? text : ""), kShortNameChars);
    if (result != 0) TellRefusal(0, result);
    return result;
}

extern "C" int32_t Check_Norvik_String(const char* text, int32_t room, char* error) {
    const std::string name = text ? TrimBlanks(text) : std::string();
    // A room of 10 allows 9 characters. Below 2 not even one fits, and the test also keeps a room
    // of 0 from turning into a huge limit when -1 becomes a size_t.
    const int32_t reason = room < 2 ? kTooLong : CheckIdentifier(name, static_cast<size_t>(room - 1));
    // An accepted name clears the caller's buffer, so its first byte tells the two outcomes apart.
    if (error) std::snprintf(error, 100, "%s", reason ? ReasonText(reason) : "");
    return reason;
}
