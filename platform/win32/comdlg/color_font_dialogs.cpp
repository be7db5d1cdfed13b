// ChooseColor and ChooseFont: the caller's structure becomes a presenter request (its hook procedure
// first hears WM_INITDIALOG on the hidden stand-in dialog), and an OK answer is written back: the
// colour and the custom colours, or the LOGFONT, point size, colour and font type.
#include "comdlg/common_dialogs_internal.h"

#include <algorithm>
#include <cstring>

namespace win32 {

namespace {

// ChooseColorA and ChooseFontA run in the same order: clear the thread's error, validate the
// structure, fill a request, run the hook on a HookDialog, then ask the presenter. The caller's
// structure is written back after an accepted answer. A cancelled dialog returns FALSE with the
// error still 0, while a rejected structure returns FALSE with a code set. Font sizes travel in
// tenths of a point and are converted to and from LOGFONT pixel heights at this resolution.
constexpr int kDotsPerInch = 96;

// The sign of the height is dropped, and 48 (half the divisor) rounds to the nearest tenth: -16
// gives (11520 + 48) / 96 = 120, or 12 points. Height 0, the default size, becomes 10 points.
int pointsTenthsFromHeight(LONG height) {
    if (height == 0) return 100;
    long pixels = height < 0 ? -height : height;
    return static_cast<int>((pixels * 720 + kDotsPerInch / 2) / kDotsPerInch);
}

// The inverse of pointsTenthsFromHeight: 120 gives (11520 + 360) / 720 = 16, returned as -16. The
// negative sign makes GDI read it as character height, not cell height.
LONG heightFromPointsTenths(int tenths) {
    return -static_cast<LONG>((static_cast<long>(tenths) * kDotsPerInch + 360) / 720);
}

FontChoice choiceFromLogFont(const LOGFONTA& lf, const CHOOSEFONTA& cf) {
    FontChoice c;
    // strnlen stops at the array's end, so a face name that fills it without a terminator is not
    // read past.
    c.face = std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    c.pointSizeTenths = pointsTenthsFromHeight(lf.lfHeight);
    // Weight 0 means "don't care" in a LOGFONT; the presenter gets 400, normal weight, instead.
    c.weight = lf.lfWeight ? static_cast<int>(lf.lfWeight) : 400;
    c.italic = lf.lfItalic != 0;
    c.underline = lf.lfUnderline != 0;
    c.strikeOut = lf.lfStrikeOut != 0;
    c.charSet = lf.lfCharSet;
    c.color = cf.rgbColors;
    return c;
}

}  // namespace

}  // namespace win32

using namespace win32;

BOOL ChooseColorA(CHOOSECOLORA* cc) {
    SetCommonDialogError(0);
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLORA)) {
        SetCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    ColorDialogRequest request;
    request.owner = cc->hwndOwner;
    request.initial = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0;
    request.flags = cc->Flags;
    if (cc->lpCustColors) std::copy(cc->lpCustColors, cc->lpCustColors + 16, request.custom);
    LPCCHOOKPROC hook = (cc->Flags & CC_ENABLEHOOK) ? cc->lpfnHook : nullptr;
    // Lives until the function returns, so the hook's dialog is destroyed on the cancel path as
    // well.
    HookDialog hookDialog(HookDialog::Kind::Color, cc->hwndOwner, "Color", hook, reinterpret_cast<LPARAM>(cc));
    ColorDialogAnswer answer;
    // Seeded from the request, so a presenter that leaves the custom colours alone hands the
    // caller's own back.
    std::copy(request.custom, request.custom + 16, answer.custom);
    if (!CurrentPresenter().chooseColor(request, &answer)) return FALSE;
    cc->rgbResult = answer.color & 0x00FFFFFFu;
    if (cc->lpCustColors) std::copy(answer.custom, answer.custom + 16, cc->lpCustColors);
    return TRUE;
}

BOOL ChooseFontA(CHOOSEFONTA* cf) {
    SetCommonDialogError(0);
    if (!cf || cf->lStructSize != sizeof(CHOOSEFONTA)) {
        SetCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!cf->lpLogFont) {
        SetCommonDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
        SetCommonDialogError(CFERR_MAXLESSTHANMIN);
        return FALSE;
    }
    FontDialogRequest request;
    request.owner = cf->hwndOwner;
    request.flags = cf->Flags;
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT) request.initial = choiceFromLogFont(*cf->lpLogFont, *cf);
    // Set outside the branch above, so the colour reaches the presenter even when the LOGFONT is
    // not used.
    request.initial.color = cf->rgbColors;
    if (cf->Flags & CF_LIMITSIZE) {
        request.minPoints = cf->nSizeMin;
        request.maxPoints = cf->nSizeMax;
    }
    LPCFHOOKPROC hook = (cf->Flags & CF_ENABLEHOOK) ? cf->lpfnHook : nullptr;
    HookDialog hookDialog(HookDialog::Kind::Font, cf->hwndOwner, "Font", hook, reinterpret_cast<LPARAM>(cf));
    FontChoice chosen;
    // Repeats until the size fits the limits or the user cancels; a refused choice becomes the
    // next round's starting point.
    for (;;) {
        chosen = FontChoice{};
        if (!CurrentPresenter().chooseFont(request, &chosen)) return FALSE;
        if (!(cf->Flags & CF_LIMITSIZE)) break;
        // Rounded to whole points before the comparison: with a maximum of 12, 124 tenths counts
        // as 12 and passes, 125 counts as 13 and is refused.
        int points = (chosen.pointSizeTenths + 5) / 10;
        if (points >= cf->nSizeMin && points <= cf->nSizeMax) break;
        std::string text = "The size must be between " + std::to_string(cf->nSizeMin) + " and " +
                           std::to_string(cf->nSizeMax) + " points.";
        MessageBoxA(cf->hwndOwner, text.c_str(), "Font", MB_OK | MB_ICONWARNING);
        request.initial = chosen;
    }
    LOGFONTA& lf = *cf->lpLogFont;
    lf.lfHeight = heightFromPointsTenths(chosen.pointSizeTenths);
    // Width 0 lets the font mapper pick the width that suits the height.
    lf.lfWidth = 0;
    lf.lfWeight = chosen.weight;
    lf.lfItalic = chosen.italic ? 1 : 0;
    lf.lfUnderline = (cf->Flags & CF_EFFECTS) && chosen.underline ? 1 : 0;
    lf.lfStrikeOut = (cf->Flags & CF_EFFECTS) && chosen.strikeOut ? 1 : 0;
    lf.lfCharSet = chosen.charSet;
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    // Copies at most LF_FACESIZE - 1 bytes, so the last zero from the memset stays as terminator.
    std::memcpy(lf.lfFaceName, chosen.face.data(), std::min<size_t>(chosen.face.size(), LF_FACESIZE - 1));
    cf->iPointSize = chosen.pointSizeTenths;
    if (cf->Flags & CF_EFFECTS) cf->rgbColors = chosen.color & 0x00FFFFFFu;
    cf->nFontType = static_cast<WORD>(SCREEN_FONTTYPE | (chosen.weight >= 700 ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                                      (chosen.italic ? ITALIC_FONTTYPE : 0));
    return TRUE;
}
