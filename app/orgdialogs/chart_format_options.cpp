// The Gantt bar and time scale options of the Gantt chart windows: defaults, checks, set 1 loaded
// when a chart window is created, and the copying into the chart.
#include "app/orgdialogs/chart_format_options.h"

#include "app/base/drawing_text.h"
#include "app/orgdialogs/option_sets.h"
#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Carries option sets from the option tables into a chart window, using a packed block and an
// array of 68-byte font records as working buffers. Both load functions follow one path: set 1 is
// loaded or created from defaults, applied to the chart, and the tables are written back. Bars are
// copied straight into the memory block whose handle the window keeps; the time scale goes through
// a hook that must be installed first. Bar fonts are in list order but bar entries in block order,
// so code pairing the two must convert with BarBlockIndexOfListEntry.
constexpr int32_t kBarEntryBytes = 52;
// The set number follows the twelve bar entries: 12 * 52 = 624. The name at 632 has the last 40
// bytes of the 672-byte block.
constexpr int32_t kBarSetNumber = 624;
constexpr int32_t kBarsFor = 628;
constexpr int32_t kBarName = 632;
// A font record is an id (4 bytes), a text colour (4) and a LOGFONTA (60), 68 in all.
constexpr int32_t kFontBytes = 68;
constexpr int32_t kFontColour = 4;
constexpr int32_t kFontLog = 8;
constexpr int32_t kLogFontBytes = 60;
constexpr int32_t kSolidPattern = 10;
constexpr int32_t kEnglishLocale = 1033;
constexpr int32_t kDefaultSet = 1;
constexpr const char* kDefaultSetName = "default";
constexpr int32_t kBadHeight = 1138;

// Time scale block offsets.
constexpr int32_t kStartYear = 0, kEndYear = 4, kMinorWidth = 8, kMajorHeight = 12, kMinorHeight = 16;
constexpr int32_t kMajorUnit = 20, kMinorUnit = 24, kMajorLabel = 28, kMinorLabel = 32;
constexpr int32_t kMajorAlign = 36, kMinorAlign = 38, kMajorSeparator = 40, kMinorSeparator = 41, kHorizontalSeparator = 42;
// These four-byte fields start at odd offsets, so a normally aligned struct cannot be laid over
// the block; the bytes helpers read and write them.
constexpr int32_t kHorizontalColour = 43, kMajorColour = 47, kMinorColour = 51, kMajorFontId = 55, kMinorFontId = 59;
constexpr int32_t kScaleSetNumber = 63, kScaleName = 67;
constexpr UINT kAlignOrReset = 1224;

// The static is built on the first call, so installing hooks during static initialisation does not
// depend on the order in which files start up.
GanttChartHooks& Hooks() {
    static GanttChartHooks hooks;
    return hooks;
}

// With the empty hooks put back, ApplyTimeScaleOptions answers 1 until SetGanttChartHooks is
// called again.
const win32::ResetRegistration kResetChartHooks([] { Hooks() = GanttChartHooks{}; });

size_t FontAt(int32_t font) { return static_cast<size_t>(font) * kFontBytes; }

// The id field of a font in the bar block: font = list entry * 5 + text position.
size_t BarFontIdOffset(int32_t font) {
    // Font 17 is list entry 3, position 2. List entry 3 is block entry 6, so the id lies at 6 * 52
    // + 12 + 2 * 8 + 4 = 344; the final 4 steps over the field code in front of each id.
    const int32_t entry = BarBlockIndexOfListEntry(font / 5);
    return static_cast<size_t>(entry * kBarEntryBytes + 12 + (font % 5) * 8 + 4);
}
int32_t ReadBarFontId(const uint8_t* block, int32_t font) { return bytes::load_i32(block, BarFontIdOffset(font)); }
void WriteBarFontId(uint8_t* block, int32_t font, int32_t id) { bytes::store_i32(block, BarFontIdOffset(font), id); }

int32_t ReadScaleFontId(const uint8_t* block, int32_t font) { return bytes::load_i32(block, font == 0 ? kMajorFontId : kMinorFontId); }
void WriteScaleFontId(uint8_t* block, int32_t font, int32_t id) { bytes::store_i32(block, font == 0 ? kMajorFontId : kMinorFontId, id); }

// The view takes the caller's pointers and allocates nothing, so block and fonts must outlive it.
// The two functions are needed because the font ids are scattered over the bar entries.
OptionSetBuffers BarBuffers(uint8_t* block, uint8_t* fonts) {
    OptionSetBuffers b;
    b.block = block;
    b.blockSize = kGanttBarOptionBytes;
    b.fonts = fonts;
    b.fontCount = kGanttBarFontCount;
    b.setNumberOffset = kBarSetNumber;
    b.nameOffset = kBarName;
    b.readFontId = ReadBarFontId;
    b.writeFontId = WriteBarFontId;
    return b;
}

OptionSetBuffers ScaleBuffers(uint8_t* block, uint8_t* fonts) {
    OptionSetBuffers b;
    b.block = block;
    b.blockSize = kTimeScaleOptionBytes;
    b.fonts = fonts;
    b.fontCount = kTimeScaleFontCount;
    b.setNumberOffset = kScaleSetNumber;
    b.nameOffset = kScaleName;
    b.readFontId = ReadScaleFontId;
    b.writeFontId = WriteScaleFontId;
    return b;
}

bool EnglishLocale() { return static_cast<int32_t>(GetSystemDefaultLCID()) == kEnglishLocale; }

// A font record: id 0, black, the given height, weight 500, Arial.
void DefaultFontRecord(uint8_t* font, int32_t height, bool arial) {
    // Clearing gives id 0 and colour 0 (black), and leaves width, angles and italic at zero in the
    // LOGFONTA part.
    std::memset(font, 0, kFontBytes);
    uint8_t* log = font + kFontLog;
    if (!arial) {
        LOGFONTA system{};
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
        // Only the face and its five matching properties come from the stock font; height and
        // weight are set below for both branches.
        std::memcpy(log + 28, system.lfFaceName, std::min<size_t>(sizeof system.lfFaceName, 32));
        log[23] = system.lfCharSet;
        log[24] = system.lfOutPrecision;
        log[25] = system.lfClipPrecision;
        log[26] = system.lfQuality;
        log[27] = system.lfPitchAndFamily;
    } else {
        log[23] = 1;
        log[24] = 4;
        log[25] = 0x20;
        log[26] = 2;
        log[27] = 0x22;
        std::strcpy(reinterpret_cast<char*>(log + 28), "Arial");
    }
    // In a LOGFONTA a negative height means character height, a positive one cell height. The
    // callers here pass -12 and -16.
    bytes::store_i32(log, 0, height);
    bytes::store_i32(log, 16, 500);
}

void StoreName(uint8_t* block, int32_t offset, const char* name) {
    // Clearing first and copying one character less than the field holds keeps the name
    // terminated, however long it is.
    std::memset(block + offset, 0, static_cast<size_t>(kOptionSetNameChars));
    std::strncpy(reinterpret_cast<char*>(block + offset), name, static_cast<size_t>(kOptionSetNameChars - 1));
}

// Set 1 of the kind into the buffers; when it cannot be loaded, the defaults stored as set 1.
void LoadSetOne(int32_t kind, OptionSetBuffers& buffers, void (*defaults)(uint8_t*, uint8_t*)) {
    OptionCounters counters;
    // The counters are scanned before the load because SaveOptionSet needs them if set 1 has to be
    // created.
    ScanOptionCounters(kind, counters);
    if (LoadOptionSet(kind, kDefaultSet, buffers) == 0) return;
    // The defaults functions clear the whole block, so the set number and name must be stored
    // after this call.
    defaults(buffers.block, buffers.fonts);
    bytes::store_i32(buffers.block, static_cast<size_t>(buffers.setNumberOffset), kDefaultSet);
    StoreName(buffers.block, buffers.nameOffset, kDefaultSetName);
    SaveOptionSet(kind, kDefaultSet, buffers, counters);
}

// Measures "HH" in the font on a temporary memory DC and adds two pixels, so a measured height of
// 16 gives a row of 18.
int32_t TextHeight(const uint8_t* font) {
    LOGFONTA log{};
    std::memcpy(&log, font + kFontLog, std::min<size_t>(sizeof log, kLogFontBytes));
    HDC dc = CreateCompatibleDC(0);
    HFONT handle = CreateFontIndirectA(&log);
    HGDIOBJ old = SelectObject(dc, handle);
    const SIZE size = MeasureText(dc, "HH", 2);
    // GDI cannot properly delete a font that is still selected, so the old one goes back in before
    // DeleteObject.
    SelectObject(dc, old);
    DeleteObject(handle);
    DeleteDC(dc);
    return size.cy + 2;
}

}  // namespace

OptionSetBuffers GanttBarSetBuffers(uint8_t* block, uint8_t* fonts) { return BarBuffers(block, fonts); }
OptionSetBuffers TimeScaleSetBuffers(uint8_t* block, uint8_t* fonts) { return ScaleBuffers(block, fonts); }

void SetGanttChartHooks(const GanttChartHooks& hooks) { Hooks() = hooks; }
const GanttChartHooks& InstalledGanttChartHooks() { return Hooks(); }

// The sub-task kinds come last in the list but sit at entries 3-5 of the block: list entry 3 gives
// 6, list entry 9 gives 3. An entry outside 0-11 gives 0, so the result can be used as an index
// without a further check.
int32_t BarBlockIndexOfListEntry(int32_t listEntry) {
    static const int32_t kBlockOfList[12] = {0, 1, 2, 6, 7, 8, 9, 10, 11, 3, 4, 5};
    return listEntry >= 0 && listEntry < 12 ? kBlockOfList[listEntry] : 0;
}

void SetDefaultGanttBarOptions(uint8_t* block, uint8_t* fonts) {
    // This also zeroes the field codes, font ids, "Bars for" value, set number and name;
    // LoadSetOne fills in the last two.
    std::memset(block, 0, kGanttBarOptionBytes);
    for (int32_t bar = 0; bar < kGanttBarKinds; ++bar) {
        const size_t at = static_cast<size_t>(bar * kBarEntryBytes);
        bytes::store_i32(block, at, 12);
        // Critical, normal and float bars of each group in colours that show on the white chart.
        static const COLORREF kDefaultBarColours[3] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 128, 0)};
        bytes::store_u32(block, at + 4, kDefaultBarColours[bar % 3]);
        bytes::store_i32(block, at + 8, kSolidPattern);
    }
    const bool arial = EnglishLocale();
    // All 60 fonts are alike, so the difference between list order and block order does not matter
    // here.
    for (int32_t font = 0; font < kGanttBarFontCount; ++font) DefaultFontRecord(fonts + FontAt(font), -12, arial);
}

// Walks the bars in list order because the fonts are stored that way. For list entry 3 the source
// is block entry 6 at 312, the target is 8 + 6 * 352 = 2120, and the fonts are 15 to 19.
int32_t ApplyGanttBarOptions(HWND chart, const uint8_t* block, const uint8_t* fonts) {
    const HGLOBAL handle = chart ? static_cast<HGLOBAL>(GetWindowLongA(chart, kChartBarBlockLong)) : 0;
    auto* target = handle ? static_cast<uint8_t*>(GlobalLock(handle)) : nullptr;
    if (!target) return 1;
    bytes::store_i32(target, 0, bytes::load_i32(block, kBarsFor));
    for (int32_t list = 0; list < kGanttBarKinds; ++list) {
        const int32_t bar = BarBlockIndexOfListEntry(list);
        const uint8_t* from = block + bar * kBarEntryBytes;
        uint8_t* to = target + 8 + bar * kChartBarBarBytes;
        std::memcpy(to, from, 12);
        for (int32_t position = 0; position < 5; ++position) {
            const uint8_t* font = fonts + FontAt(list * 5 + position);
            uint8_t* label = to + 12 + position * 68;
            // The chart's label holds the font itself instead of an id: field code at 0, LOGFONTA
            // at 4, text colour at 64, 68 bytes in all.
            std::memcpy(label, from + 12 + position * 8, 4);
            std::memcpy(label + 4, font + kFontLog, kLogFontBytes);
            std::memcpy(label + 64, font + kFontColour, 4);
        }
    }
    GlobalUnlock(handle);
    return 0;
}

int32_t LoadGanttBarOptions(HWND chart) {
    if (!OptionTablesLoaded()) return 1;
    std::vector<uint8_t> block(kGanttBarOptionBytes), fonts(static_cast<size_t>(kGanttBarFontCount * kFontBytes));
    OptionSetBuffers buffers = BarBuffers(block.data(), fonts.data());
    LoadSetOne(option_set_kind::GanttBars, buffers, SetDefaultGanttBarOptions);
    const int32_t applied = ApplyGanttBarOptions(chart, block.data(), fonts.data());
    // The tables are written back even if the chart had no block, since LoadSetOne may just have
    // added set 1.
    WriteBackOptionTables();
    return applied;
}

// Blanks around the number are dropped and a null text counts as empty. " 12 " gives 12, while
// "1.5", "+5" and "101" are refused; on refusal the height is left untouched.
int32_t ReadBarHeightText(const char* text, int32_t* height) {
    std::string t = text ? text : "";
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
    size_t start = 0;
    while (start < t.size() && std::isspace(static_cast<unsigned char>(t[start]))) ++start;
    t = t.substr(start);
    // At most nine digits are let through, so the largest value, 999999999, still fits the int
    // that atoi returns.
    if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return kBadHeight;
    const int32_t value = std::atoi(t.c_str());
    if (value < 2 || value > 100) return kBadHeight;
    *height = value;
    return 0;
}

void SetDefaultTimeScaleOptions(uint8_t* options, uint8_t* fonts) {
    std::memset(options, 0, kTimeScaleOptionBytes);
    const int32_t words[][2] = {{kStartYear, 1993}, {kEndYear, 1996}, {kMinorWidth, 70}, {kMajorHeight, 15}, {kMinorHeight, 15},
                                {kMajorUnit, 6},    {kMinorUnit, 5},  {kMajorLabel, 5},  {kMinorLabel, 1}};
    // The years and units chosen pass TimeScaleOptionErrors: 1993 to 1996, and major unit 6 is not
    // below minor unit 5. The two heights of 15 last only until ApplyTimeScaleOptions measures the
    // fonts.
    for (const auto& w : words) bytes::store_i32(options, static_cast<size_t>(w[0]), w[1]);
    // The alignments are two bytes each, at 36 and 38; a four-byte store to the first would
    // overwrite the second.
    bytes::store_u16(options, kMajorAlign, 6);
    bytes::store_u16(options, kMinorAlign, 6);
    options[kMajorSeparator] = 1;
    options[kMinorSeparator] = 1;
    options[kHorizontalSeparator] = 0;
    bytes::store_u32(options, kHorizontalColour, RGB(192, 192, 192));
    bytes::store_u32(options, kMajorColour, RGB(0, 128, 128));
    bytes::store_u32(options, kMinorColour, RGB(192, 192, 192));
    // Arial is used here whatever the locale, because ApplyTimeScaleOptions clears the face name
    // on other locales.
    DefaultFontRecord(fonts, -16, true);
    std::memcpy(fonts + kFontBytes, fonts, kFontBytes);
}

// Both messages can be returned together, 341 first; an empty list means the options are accepted.
// Equal units and equal years pass.
std::vector<int32_t> TimeScaleOptionErrors(const uint8_t* options) {
    std::vector<int32_t> errors;
    if (bytes::load_i32(options, kMajorUnit) < bytes::load_i32(options, kMinorUnit)) errors.push_back(341);
    const int32_t start = bytes::load_i32(options, kStartYear), end = bytes::load_i32(options, kEndYear);
    if (start <= 1984 || end <= 1984 || end < start) errors.push_back(342);
    return errors;
}

// 1985 is the first year that TimeScaleOptionErrors accepts, so stepping down from 1985 stays
// there.
int32_t SpinTimeScaleYear(int32_t year, int32_t step) { return std::max(1985, year + step); }

// Changes the caller's buffers: fonts lose weight and face off the English locale, and both
// heights are replaced. Without a chart or hook it returns before touching them.
int32_t ApplyTimeScaleOptions(HWND chart, uint8_t* options, uint8_t* fonts) {
    if (!chart || !Hooks().copyTimeScale) return 1;
    for (int32_t font = 0; font < kTimeScaleFontCount && !EnglishLocale(); ++font) {
        uint8_t* log = fonts + FontAt(font) + kFontLog;
        bytes::store_i32(log, 16, 0);
        log[23] = 1;
        std::memset(log + 28, 0, 32);
    }
    // Measured after the fonts are made neutral and before the hook copies the block, so the chart
    // receives heights that match the fonts it is given.
    bytes::store_i32(options, kMajorHeight, TextHeight(fonts));
    bytes::store_i32(options, kMinorHeight, TextHeight(fonts + kFontBytes));
    const int32_t yearChanged = Hooks().copyTimeScale(chart, options, fonts, fonts + kFontBytes) ? 1 : 0;
    SendMessageA(chart, kAlignOrReset, static_cast<WPARAM>(bytes::load_i32(options, kMinorUnit)), yearChanged);
    return 0;
}

// Runs the same load as LoadTimeScaleOptions but drops the buffers; only the set that LoadSetOne
// may store matters.
void EnsureDefaultTimeScaleSet() {
    if (!OptionTablesLoaded()) return;
    std::vector<uint8_t> options(kTimeScaleOptionBytes), fonts(static_cast<size_t>(kTimeScaleFontCount * kFontBytes));
    OptionSetBuffers buffers = ScaleBuffers(options.data(), fonts.data());
    LoadSetOne(option_set_kind::TimeScale, buffers, SetDefaultTimeScaleOptions);
    WriteBackOptionTables();
}

int32_t LoadTimeScaleOptions(HWND chart) {
    if (!OptionTablesLoaded()) return 1;
    std::vector<uint8_t> options(kTimeScaleOptionBytes), fonts(static_cast<size_t>(kTimeScaleFontCount * kFontBytes));
    OptionSetBuffers buffers = ScaleBuffers(options.data(), fonts.data());
    // A newly created set is saved here, before ApplyTimeScaleOptions alters the buffers.
    LoadSetOne(option_set_kind::TimeScale, buffers, SetDefaultTimeScaleOptions);
    const int32_t applied = ApplyTimeScaleOptions(chart, options.data(), fonts.data());
    WriteBackOptionTables();
    return applied;
}
