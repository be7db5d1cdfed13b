// The preview's own copy of the appearance settings: one record per element kind and the line
// attributes, loaded from the drawing options dialog's record and font table and written back to
// them after every change, with the conversions between the dialog's codes and the preview's.
#pragma once

#include <array>
#include <cstdint>

namespace drawpreview {

// Element kinds of the sample.
enum PreviewElementKind : int32_t {
    kExternalEntity = 0,
    kPhi = 1,
    kExternalProcess = 2,
    kProcess = 3,
    kTask = 4,
    kSubTask = 5,
    kDecisionParameter = 6,
    kGoTo = 7,
    kChoice = 8,
    kAnnotation = 9,
    kRole = 10,
    kMultiInstance = 11,
    kActivityGroup = 12,
    kSubTaskItem = 13,
    kPartnerInteraction = 14,
    kJyTask = 15,
    kKroviTask = 16,
};
constexpr int32_t kKindCount = 17;
constexpr int32_t kSolidPattern = 6;

// Which caption a field code is read for; the decision parameter's codes differ by slot.
enum class FieldSlot { upper, lower, status };

using LogicalFont = std::array<uint8_t, 60>;

struct PreviewKindRecord {
    uint32_t colour = 0;
    int32_t pattern = 0;
    int32_t colourMode = 0;
    int32_t upperField = 0;
    int32_t lowerField = 0;
    LogicalFont upperFont{};
    uint32_t upperFontColour = 0;
    LogicalFont lowerFont{};
    uint32_t lowerFontColour = 0;
    std::array<int32_t, 4> statusFields{};
};

struct LineAttributes {
    uint32_t colour = 0;
    int32_t penStyle = 0;
    int32_t penWidth = 0;
};

enum LineKind : int32_t { kMarkedLine = 0, kUnmarkedLine = 1, kGridLine = 2 };

struct PreviewSettings {
    std::array<PreviewKindRecord, kKindCount> kinds{};
    std::array<LineAttributes, 3> lines{};
    uint32_t markedArrowColour = 0;
    uint32_t unmarkedArrowColour = 0;
    bool arrowheads = false;
    uint32_t background = 0;
    int32_t toolBarPosition = 1;  // 1 horizontal, 2 vertical, 3 pop-up
    bool statusBarHidden = false;
    static constexpr int32_t kArrowPenWidth = 2;

    // The record a kind is drawn and edited with: the Jy and Krovi tasks share the task's.
    PreviewKindRecord& Of(int32_t kind);
    const PreviewKindRecord& Of(int32_t kind) const;
};

// The addresses of the dialog's two buffers (1858 and 1768 bytes).
struct HostBuffers {
    uint8_t* record = nullptr;
    uint8_t* fonts = nullptr;
};

// Record item of a kind; kinds 15 and 16 count as 4. -1 outside 0-16.
int32_t ItemIndexOfKind(int32_t kind);

int32_t MapHostPattern(int32_t host);
int32_t MapPatternToHost(int32_t pattern);
int32_t MapHostColourMode(int32_t host, int32_t kind);
int32_t MapColourModeToHost(int32_t mode, int32_t kind);
int32_t MapHostFieldCode(int32_t host, int32_t kind, FieldSlot slot);
int32_t MapFieldCodeToHost(int32_t code, int32_t kind);

// Caption of a field code on the samples and in the status bar; nullptr draws nothing, "" a blank
// status field.
const char* SampleCaption(int32_t code, int32_t kind);
const char* StatusCaption(int32_t code, int32_t kind);

void LoadHostSettings(PreviewSettings& settings, const HostBuffers& host);
void WriteBackShapeItem(const PreviewSettings& settings, int32_t kind, const HostBuffers& host);
void WriteBackItemFonts(const PreviewSettings& settings, int32_t kind, const HostBuffers& host);
void WriteBackLine(const PreviewSettings& settings, int32_t line, const HostBuffers& host);
void WriteBackToolBarPosition(const PreviewSettings& settings, const HostBuffers& host);
void WriteBackBackground(const PreviewSettings& settings, const HostBuffers& host);
void WriteBackStatusBar(const PreviewSettings& settings, const HostBuffers& host);
void WriteBackArrowheads(const PreviewSettings& settings, const HostBuffers& host);

}  // namespace drawpreview
