// The style table and the scale of a Plim export: the 26 style entries found by name in the
// model's "Appearance" profile, and the screen's twips per pixel.
#include "libs/plimgate/view_styles.h"

#include "libs/plimgate/plim_calls.h"
#include "platform/mfc/ui/winapp.h"
#include "platform/mfc/ui/wnd.h"
#include "platform/win32/gdi.h"

#include <algorithm>

namespace {

constexpr DISPID kModelProfiles = 105;
constexpr DISPID kProfileElements = 18;
constexpr DISPID kStyleName = 35;
constexpr DISPID kStyleListAttach = 5;
constexpr DISPID kViewStyleList = 12;
constexpr int kTwipsPerInch = 1440;

}  // namespace

const char* const CPlimViewStyles::kStyleNames[kSlotCount] = {
    "CommonViewAppearance", "ViewAppearance", "UnnamedViewAppearance", "TextViewAppearance",
    "TextlessViewAppearance", "SwimmingPoolViewAppearance", "SynchroStateViewAppearance",
    "PseudoStateViewAppearance", "DiagramAppearance", "DiagramAppearanceStatechart", "DiagramViewAppearance",
    "ClassifierViewAppearance", "SubSystemViewAppearance", "SignalReceptionViewAppearance",
    "classifierNodeViewAppearance", "classifierNodeInstanceViewAppearance", "classifierComponentViewAppearance",
    "classifierComponentInstanceViewAppearance", "ClassShapeAppearance", "ConnectorViewAppearance",
    "GenericShapeAppearance", "GeneralRelationshipAppearance", "CompositeViewAppearance",
    "SubmachineStateViewAppearance", "MessageViewAppearance", "ClassifierEnumerationViewAppearance"};

CPlimViewStyles::CPlimViewStyles() {
    // The screen of the modeller's main window (the screen itself when it has none).
    CWnd* main = AfxGetMainWnd();
    const HWND window = main ? main->m_hWnd : HWND{0};
    HDC dc = GetDC(window);
    const int x = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
    const int y = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(window, dc);
    ComputeFactors(x, y);
}

CPlimViewStyles::CPlimViewStyles(int pixelsPerInchX, int pixelsPerInchY) { ComputeFactors(pixelsPerInchX, pixelsPerInchY); }

CPlimViewStyles::~CPlimViewStyles() {
    if (m_loaded) ReleaseStyles();
    for (ToolObject& slot : m_slots) slot.ReleaseDispatch();
}

void CPlimViewStyles::ComputeFactors(int pixelsPerInchX, int pixelsPerInchY) {
    auto factor = [](int perInch, int unknown) {
        const int twips = perInch > 0 ? kTwipsPerInch / perInch : unknown;
        return twips < 5 || twips > 25 ? 15 : twips;
    };
    m_twipsX = factor(pixelsPerInchX, 19);
    m_twipsY = factor(pixelsPerInchY, 13);
    m_positionScale = 2 * std::max(m_twipsX, m_twipsY);
}

int CPlimViewStyles::LoadStyles(ToolObject umlModel) {
    ToolObject profiles = CallTool(umlModel, kModelProfiles);
    ToolObject appearance;
    for (int i = 1; i <= PlimCount(profiles) && IsNone(appearance); ++i) {
        ToolObject member = PlimMember(profiles, i);
        if (GetToolText(member, plim_dispid::BaseName).CompareNoCase("Appearance") == 0) appearance = member;
    }
    if (IsNone(appearance)) return 1;
    ToolObject profile = PlimFace(appearance, "UMLProfile");
    ToolObject styles = CallTool(profile, kProfileElements);
    // Distinct slots are counted: a name given twice fills one slot, not two.
    std::array<bool, kSlotCount> filled{};
    for (int i = 1; i <= PlimCount(styles); ++i) {
        ToolObject member = PlimMember(styles, i);
        ToolObject style = PlimFace(member, "UMLStyle");
        const CString name = GetToolText(style, kStyleName);
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (name.CompareNoCase(kStyleNames[slot]) != 0) continue;
            m_slots[static_cast<size_t>(slot)] = member;
            filled[static_cast<size_t>(slot)] = true;
            break;
        }
    }
    const int count = static_cast<int>(std::count(filled.begin(), filled.end(), true));
    if (count < kSlotCount) return 10 + count;
    m_loaded = true;
    return 0;
}

int CPlimViewStyles::ReleaseStyles() {
    for (ToolObject& slot : m_slots) slot.ReleaseDispatch();
    m_loaded = false;
    return 0;
}

void CPlimViewStyles::ApplyStyles(ToolObject& view, std::initializer_list<Slot> slots) {
    ToolObject list = CallTool(view, kViewStyleList);
    int position = 1;
    for (Slot slot : slots) {
        list.InvokeHelper(kStyleListAttach, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_DISPATCH VTS_I2,
                          Style(slot).m_lpDispatch, position++);
    }
}
