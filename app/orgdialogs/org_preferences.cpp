// The organisation's preferences: named sets of display and input settings kept as kind-1 records
// of table 53, one of which (its number at byte 394 of the settings record) is the current set.
// Loading puts the current set into the program's working values, which the host settings serve to
// every date, time and number field of the program.
#include "app/orgdialogs/org_services.h"

#include "app/base/help_bar.h"
#include "app/documents/organisation_files.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/calendar/locale_date_formats.h"
#include "shared/records/org_model_records.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kKindField = 1;
constexpr uint8_t kPreferenceKind = 1;

// Offsets of the preference record.
constexpr int32_t kKind = 4;
constexpr int32_t kSetNumber = 5;
constexpr int32_t kCalendar = 45;
constexpr int32_t kDateSeparator = 46;
constexpr int32_t kDisplayDate = 47;
constexpr int32_t kInputDate = 48;
constexpr int32_t kTimeSeparator = 49;
constexpr int32_t kTimePicture = 50;
constexpr int32_t kHelpBar = 51;
constexpr int32_t kThousandSign = 60;
constexpr int32_t kDecimalSign = 61;
constexpr int32_t kCurrencySign = 62;
constexpr int32_t kFilter = 63;
constexpr int32_t kMainAccount = 64;
constexpr int32_t kSubAccount = 68;
constexpr int32_t kDurationUnit = 72;
constexpr int32_t kPrecision = 76;
constexpr int32_t kUnitsOfOutput = 80;
constexpr int32_t kAutosave = 85;
constexpr int32_t kEditingMode = 89;
constexpr int32_t kDefaultScale = 93;

struct PreferenceState {
    uint8_t record[kPreferenceRecordBytes] = {};
};

PreferenceState& PreferencesInstance() {
    static PreferenceState state;
    return state;
}

char LocaleChar(LCTYPE type, char fallback) {
    char buffer[8] = "";
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, type | LOCALE_NOUSEROVERRIDE, buffer, sizeof buffer) == 0 || !buffer[0])
        return fallback;
    return buffer[0];
}

// A new set's values.
void DefaultRecord(uint8_t* r) {
    std::memset(r, 0, kPreferenceRecordBytes);
    r[kKind] = kPreferenceKind;
    r[kCalendar] = 1;
    r[kDateSeparator] = static_cast<uint8_t>(LocaleChar(LOCALE_SDATE, '/'));
    r[kDisplayDate] = 0;
    r[kInputDate] = 1;
    r[kTimeSeparator] = static_cast<uint8_t>(LocaleChar(LOCALE_STIME, ':'));
    r[kTimePicture] = 1;
    r[kHelpBar] = 1;
    bytes::store_i32(r, 52, 1);
    bytes::store_i32(r, 56, 1);
    r[kThousandSign] = static_cast<uint8_t>(LocaleChar(LOCALE_STHOUSAND, ','));
    r[kDecimalSign] = static_cast<uint8_t>(LocaleChar(LOCALE_SDECIMAL, '.'));
    bytes::store_i32(r, kMainAccount, 6);
    bytes::store_i32(r, kSubAccount, 4);
    r[kDurationUnit] = 1;
    r[73] = 1;
    r[74] = 1;
    bytes::store_i32(r, kPrecision, LocaleChar(LOCALE_IDIGITS, '2') - '0');
    bytes::store_i32(r, kEditingMode, 5);
    r[kDefaultScale] = 8;
}

// The working values and the preference record both back at their defaults.
void ResetState() {
    ResetOrgValues();
    DefaultRecord(PreferencesInstance().record);
}

const win32::ResetRegistration kResetOrgPreferences(ResetState);

struct Init {
    Init() { DefaultRecord(PreferencesInstance().record); }
} const kInit;

// Chooses the set with the number among the kind-1 records of table 53; false when none.
bool FindPreferenceSet(int32_t setNumber, uint8_t* out, bool& anySet) {
    namespace option = records::option_chunk;
    anySet = false;
    const int32_t lock = LockRepoTable(option::table.number, kKindField);
    if (lock == repo_lock::Failed) return false;
    uint8_t key = kPreferenceKind;
    RepoReply found = RunRepoRequest(repo_op::FindAll, option::table.number, 0, kKindField, &key);
    ReleaseRepoTable(lock, option::table.number, kKindField);
    if (found.status != 0) return false;
    bool ok = false;
    if (auto* copies = static_cast<const uint8_t*>(GlobalLock(found.block))) {
        anySet = found.count > 0;
        for (int32_t i = 0; i < found.count && !ok; ++i) {
            const uint8_t* r = copies + static_cast<size_t>(i) * kPreferenceRecordBytes;
            if (bytes::load_u16(r, kSetNumber) == static_cast<uint16_t>(setNumber)) {
                std::memcpy(out, r, kPreferenceRecordBytes);
                ok = true;
            }
        }
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    return ok;
}

}  // namespace

uint8_t* WorkingPreferenceRecord() { return PreferencesInstance().record; }

void ApplyPreferences() {
    uint8_t* r = PreferencesInstance().record;
    OrgWorkingValues& v = OrgValues();
    v.dateStyle = r[kDisplayDate];
    v.timeFormat = static_cast<int8_t>(r[kTimePicture]);
    v.dateTimeDisplay = static_cast<int8_t>(r[kInputDate]);
    v.dateSeparator = static_cast<char>(r[kDateSeparator]);
    r[kTimeSeparator] = static_cast<uint8_t>(LocaleChar(LOCALE_STIME, static_cast<char>(r[kTimeSeparator])));
    v.timeSeparator = static_cast<char>(r[kTimeSeparator]);
    // A calendar the system does not list falls back to the Gregorian one (1).
    bool listed = false;
    EnumerateCalendars();
    for (int32_t i = 0; i < EnumeratedCalendarCount(); ++i) listed |= EnumeratedCalendarId(i) == r[kCalendar];
    if (!listed) r[kCalendar] = 1;
    v.dateOrder = static_cast<int8_t>(r[kCalendar]);
    r[kDecimalSign] = static_cast<uint8_t>(LocaleChar(LOCALE_SDECIMAL, static_cast<char>(r[kDecimalSign])));
    r[kThousandSign] = static_cast<uint8_t>(LocaleChar(LOCALE_STHOUSAND, static_cast<char>(r[kThousandSign])));
    const int digits = LocaleChar(LOCALE_IDIGITS, '?') - '0';
    if (digits >= 0 && digits <= 9) bytes::store_i32(r, kPrecision, digits);
    v.decimalSeparator = static_cast<char>(r[kDecimalSign]);
    v.thousandsSeparator = static_cast<char>(r[kThousandSign]);
    v.digits = bytes::load_i32(r, kPrecision);
    v.currencySignAfter = r[kCurrencySign];
    v.mainAccountDigits = bytes::load_i32(r, kMainAccount);
    v.subAccountDigits = bytes::load_i32(r, kSubAccount);
    v.autosaveMinutes = bytes::load_i32(r, kAutosave);
    v.filterMode = r[kFilter];
    v.durationUnit = static_cast<int8_t>(r[kDurationUnit]);
    v.unitsOfOutput = r[kUnitsOfOutput];
    v.helpBar = r[kHelpBar];
    v.defaultScale = r[kDefaultScale];
    v.editingMode = bytes::load_i32(r, kEditingMode);
    // The bar follows the preference (once the frame has made it) and shows the mode's name anew.
    ToggleHelpBar();
    if (HWND helpBar = HelpBarWindow()) InvalidateRect(helpBar, nullptr, TRUE);
}

void LoadOrganizationPreferences() {
    uint8_t settings[kOrgSettingsBytes] = {};
    if (ReadOrgSettings(settings) != 0) {
        // Without an organisation (after a close or a failed open) the preferences go back to their
        // defaults, but the editing mode the user chose lives for the program run.
        const int32_t mode = OrgValues().editingMode;
        ResetState();
        bytes::store_i32(PreferencesInstance().record, kEditingMode, mode);
        ApplyPreferences();
        return;
    }
    OrgWorkingValues& v = OrgValues();
    v.currentCalendar = bytes::load_i32(settings, org_settings_prefs::kCalendar);
    v.currentCurrency = bytes::load_i32(settings, org_settings_prefs::kCurrency);
    v.codePage = bytes::load_i32(settings, org_settings_prefs::kCodePage);
    uint8_t chosen[kPreferenceRecordBytes];
    bool anySet = false;
    int32_t setNumber = bytes::load_i32(settings, org_settings_prefs::kPreferenceSet);
    bool found = FindPreferenceSet(setNumber, chosen, anySet);
    if (!anySet) return;
    if (!found) {
        bytes::store_i32(settings, org_settings_prefs::kPreferenceSet, 1);
        WriteOrgSettings(settings);
        found = FindPreferenceSet(1, chosen, anySet);
    }
    if (found) std::memcpy(PreferencesInstance().record, chosen, kPreferenceRecordBytes);
    ApplyPreferences();
}

void ResetOrgServicesForTests() {
    FreeBarOptionBuffers();
    FreeDrawOptionBuffers();
    ReleaseConvertedCurrencies();
    DestroyLinkCheckTree();
    ResetState();
}

void ApplyPreferenceRecord(const uint8_t* record) {
    std::memcpy(PreferencesInstance().record, record, kPreferenceRecordBytes);
    ApplyPreferences();
}
