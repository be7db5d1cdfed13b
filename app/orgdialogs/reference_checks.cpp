// Checks of the organisation's reference data, kept apart from their dialogs so that each rule is
// one routine; the dialogs show the numbers these give.
#include "app/orgdialogs/reference_checks.h"

#include "app/base/number_input.h"
#include "app/store/padded_texts.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Checks typed reference data and, where it is accepted, puts it into the form in which it is
// stored. Most checks trim the caller's buffer, return a message number at the first rule broken,
// and otherwise write the trimmed, padded or filled text back into the same buffer, which must
// therefore have room for the full width. The key and currency routines read the repository under
// a table lock that lasts until they return.
const char kOrgNameTooLong[] = "The length of the Organization Name should not exceed 34 bytes";

namespace {

constexpr int32_t kAccountCodeLength = 15;
constexpr int32_t kCurrencyTable = 5;
constexpr int32_t kCurrencyBytes = 69;

// Takes off blanks only, so tabs stay. Null and all-blank text both give an empty string: for the
// latter the first erase already removes everything, and the npos case then erases nothing more.
std::string Trimmed(const char* text) {
    std::string t = text ? text : "";
    t.erase(0, t.find_first_not_of(' '));
    const size_t last = t.find_last_not_of(' ');
    t.erase(last == std::string::npos ? 0 : last + 1);
    return t;
}

// Empty text is not a number here, so callers that accept an empty part must deal with it first.
bool Digits(const std::string& t) { return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }); }

// Only the first character of the locale's separator is used; the fallback serves when the query
// fails or the separator is empty.
char LocaleSign(LCTYPE type, char fallback) {
    char text[8] = "";
    return GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, type, text, sizeof text) && text[0] ? text[0] : fallback;
}

// The callers compare the length with `width` before they come here; the copy itself has no limit.
void CopyPadded(char* out, const std::string& text, int width) {
    std::memcpy(out, text.c_str(), text.size() + 1);
    PadWithBlanks(out, width);
}

}  // namespace

bool IsKeyReferred(int32_t table, int32_t field, int32_t key) {
    const RepoTableLock lock(table, field);
    if (lock.failed()) return false;
    RepoReply reply = RunRepoRequest(repo_op::FindAll, table, 0, field, &key);
    // The block is freed at once because the answer needs nothing but the status and the count.
    if (reply.block) GlobalFree(reply.block);
    return reply.status == 0 && reply.count > 0;
}


// With 4 main and 3 sub digits, "12" and "5" become "1200" and "005", and 15 - 4 - 3 = 8 zeros in
// front give "000000001200005". `main` and `sub` need room for their digits and a terminator,
// `code` for 16 bytes as long as the digits add up to 15 or less.
int32_t BuildAccountCode(char* main, char* sub, int32_t mainDigits, int32_t subDigits, char* code) {
    std::string m = Trimmed(main);
    if (m.empty()) return 12;
    if (static_cast<int32_t>(m.size()) > mainDigits) return 13;
    if (!Digits(m)) return 15;
    m.resize(static_cast<size_t>(mainDigits), '0');
    // A main part of zeros alone, such as "000", counts as missing, like an empty one.
    if (std::atoll(m.c_str()) == 0) return 12;
    std::string s = Trimmed(sub);
    if (s.empty()) s.assign(static_cast<size_t>(subDigits), '0');
    if (static_cast<int32_t>(s.size()) > subDigits) return 13;
    if (!Digits(s)) return 15;
    s.insert(0, static_cast<size_t>(subDigits) - s.size(), '0');
    // The buffers are rewritten only after both parts have passed, so a refused pair stays as
    // typed.
    std::memcpy(main, m.c_str(), m.size() + 1);
    std::memcpy(sub, s.c_str(), s.size() + 1);
    const std::string full = std::string(static_cast<size_t>(std::max(0, kAccountCodeLength - mainDigits - subDigits)), '0') + m + s;
    std::memcpy(code, full.c_str(), full.size() + 1);
    return 0;
}

// Builds a plain text with '.' as the decimal sign and no grouping, then converts it: where '.' is
// the decimal sign, "1,234.5" becomes "1234.5". On a refusal `value` is left untouched.
int32_t ParseExchangeRate(const char* text, double* value, int32_t maxDecimals) {
    const char decimal = LocaleSign(LOCALE_SDECIMAL, '.');
    const char thousand = LocaleSign(LOCALE_STHOUSAND, ',');
    const std::string t = text ? text : "";
    std::string plain;
    bool point = false;
    int decimals = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            // With 2 decimals allowed, "1.234" is refused at its last digit.
            if (point && ++decimals > maxDecimals) return 35;
        } else if (c == decimal || c == '.') {
            if (i == 0 || point) return 32;
            point = true;
            plain += '.';
        } else if (c == thousand || c == ',') {
            // Three characters must follow: in "1,234" i is 1 and 1 + 3 is below the length 5,
            // while in "1,23" the sum 4 reaches the length and is refused.
            if (i == 0 || i + 3 >= t.size() || !Digits(t.substr(i + 1, 3))) return 33;
        } else {
            return 33;
        }
    }
    *value = plain.empty() ? 0 : std::atof(plain.c_str());
    return 0;
}

int32_t CheckCurrencySymbol(char* symbol) {
    const std::string t = Trimmed(symbol);
    if (t.empty()) return 32;
    if (t.size() > 4) return 33;
    const char decimal = LocaleSign(LOCALE_SDECIMAL, '.');
    const char thousand = LocaleSign(LOCALE_STHOUSAND, ',');
    for (char c : t)
        if ((c >= '0' && c <= '9') || c == decimal || c == thousand) return 32;
    CopyPadded(symbol, t, 4);
    return 0;
}

int32_t CheckExchangeRate(char* text, bool reference, double* value, bool* longText) {
    *value = 0;
    if (longText) *longText = false;
    const std::string t = Trimmed(text);
    if (t.empty()) return 34;
    if (t.size() >= 10) return 35;
    // The field is rewritten trimmed before the rate is parsed, so it stays trimmed even when a
    // later rule refuses it.
    std::memcpy(text, t.c_str(), t.size() + 1);
    double rate = 0;
    if (ParseExchangeRate(t.c_str(), &rate, 7) != 0) return 37;
    if (rate == 0) return 34;
    if (reference && rate != 1) return 151;
    if (rate > 10000) return 36;
    // Since ten characters are refused above, this is true for exactly nine, such as "1.2345678".
    if (longText) *longText = t.size() > 8;
    *value = rate;
    return 0;
}

// 1.5 is written as "1.5000000" and cut to "1.5"; 2 goes from "2.0000000" to "2." and then to "2".
std::string ExchangeRateText(double rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%.7f", rate);
    std::string out = text;
    const size_t point = out.find('.');
    if (point != std::string::npos) {
        while (out.size() > point + 1 && out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
        const char decimal = LocaleSign(LOCALE_SDECIMAL, '.');
        // The separator is replaced only if it is still there: for a whole number it has been
        // taken off and `point` equals the length.
        if (point < out.size()) out[point] = decimal;
    }
    return out;
}

int32_t CheckCurrencyDeletion(int32_t key) {
    if (key == 1) return 150;
    if (IsKeyReferred(3, 8, key)) return 332;
    if (IsKeyReferred(28, 7, key)) return 197;
    return 0;
}

int32_t CheckExternalEntityName(char* name) {
    const std::string t = Trimmed(name);
    if (t.empty()) return 2;
    if (t.size() > 35) return 3;
    CopyPadded(name, t, 35);
    // The comparison ignores case, so "all" is refused as well. By now the buffer already holds
    // the padded name.
    if (lstrcmpiA(t.c_str(), "ALL") == 0) return 161;
    return 0;
}

int32_t CheckOrgName(char* name) {
    const std::string t = Trimmed(name);
    // The name stands in the title of reports and in the exported documents: it may not be empty.
    if (t.empty()) {
        // Blanks alone are wiped, so the field is truly empty when the message comes.
        name[0] = 0;
        return 91;
    }
    if (t.size() > 34) return 1;
    CopyPadded(name, t, 34);
    return 0;
}

int32_t CheckMissionStatement(char* text) {
    const std::string t = Trimmed(text);
    if (t.size() > 34) return 3;
    CopyPadded(text, t, 34);
    return 0;
}

int32_t CheckDiscountRate(char* text, float* rate) {
    *rate = 0;
    const std::string t = Trimmed(text);
    if (t.empty()) return 0;
    // At most seven characters get past this line, which is why the 16-byte copy below is large
    // enough.
    if (t.size() >= 8) return 62;
    std::memcpy(text, t.c_str(), t.size() + 1);
    char copy[16];
    std::memcpy(copy, t.c_str(), t.size() + 1);
    double value = 0;
    if (ParseCurrencyAmount(copy, &value) != 0) return 140;
    *rate = static_cast<float>(value);
    return 0;
}

// Fills gaps first: {1, 2, 4} gives 3 and an empty list gives 1. Order and duplicates in `used`
// make no difference.
int32_t NextPreferenceSetNumber(const std::vector<int32_t>& used) {
    int32_t number = 1;
    while (std::find(used.begin(), used.end(), number) != used.end()) ++number;
    return number;
}

// Main and sub digits together must fit the 15 characters of an account code: with 5 sub digits,
// 10 main digits pass and 11 do not. Items without a rule here are accepted.
int32_t CheckPreferenceNumber(int32_t item, double value, int32_t mainDigits, int32_t subDigits) {
    switch (item) {
    case 12: return value >= 1 && value + subDigits <= 15 ? 0 : 1139;
    case 13: return value >= 1 && mainDigits + value <= 15 ? 0 : 1139;
    case 18: return value >= 1 && value <= 12 ? 0 : 1139;
    default: return 0;
    }
}

std::vector<CurrencyEntry> ListCurrencies() {
    std::vector<CurrencyEntry> out;
    const RepoTableLock lock(kCurrencyTable, 0);
    if (lock.failed()) return out;
    RepoReply reply = RunRepoRequest(repo_op::Access, kCurrencyTable, 0, 0, nullptr);
    if (reply.status != 0 || reply.count <= 0 || !reply.records || !reply.block) return out;
    const auto* order = static_cast<const int32_t*>(GlobalLock(reply.block));
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    // Nothing is read unless both blocks could be locked. `order` holds record numbers in index
    // order, so each one times the record size finds its record.
    for (int32_t i = 0; order && records && i < reply.count; ++i) {
        const uint8_t* r = records + static_cast<size_t>(order[i]) * kCurrencyBytes;
        CurrencyEntry e;
        e.key = bytes::load_i32(r, 0);
        // The lengths are limited to the field widths, 36 and 5 bytes, because a full field may
        // have no terminator.
        e.name = Trimmed(std::string(reinterpret_cast<const char*>(r + 4), strnlen(reinterpret_cast<const char*>(r + 4), 36)).c_str());
        e.symbol = Trimmed(std::string(reinterpret_cast<const char*>(r + 40), strnlen(reinterpret_cast<const char*>(r + 40), 5)).c_str());
        e.rate = bytes::load_f32(r, 45);
        e.locale = bytes::load_i32(r, 49);
        out.push_back(e);
    }
    if (records) GlobalUnlock(reply.records);
    if (order) GlobalUnlock(reply.block);
    // The names are compared byte by byte, so capitals come before small letters; equal names keep
    // their index order.
    std::stable_sort(out.begin(), out.end(), [](const CurrencyEntry& a, const CurrencyEntry& b) { return a.name < b.name; });
    return out;
}
