// Fonts: a LOGFONT becomes a Qt font at the DC's scale (negative height: character height in
// pixels, positive: cell height, face names of the classic Windows fonts and the generic names
// mapped to the DejaVu families), and text metrics as TEXTMETRIC reports them. Without the GUI
// application no font engine exists: metrics then come from the LOGFONT alone and text is not drawn.
#include "gdi/gdi_internal.h"

#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace win32 {
namespace {

constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kSerif = "DejaVu Serif";
constexpr const char* kMono = "DejaVu Sans Mono";
constexpr int kDefaultCell = 16;  // lfHeight 0
// A height from a damaged file may be near the end of the int range; a cell of more pixels than
// this is drawn as this, so that metrics and the rectangles made from them stay in range.
constexpr double kMostCellPixels = 16384;

// The font's cell height in device pixels, with the sign of lfHeight (negative: the em height).
double CellPixels(const LOGFONTA& lf, double pixelScale) {
    const double h = (lf.lfHeight == 0 ? kDefaultCell : lf.lfHeight) * pixelScale;
    return std::clamp(h, -kMostCellPixels, kMostCellPixels);
}

QString familyFor(const LOGFONTA& lf) {
    // The generic names ("Serif", "Sans Serif", "Monospace") are aliases the font list offers, which
    // the toolkit would otherwise draw in its default sans face whatever they name.
    static const char* const sans[] = {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Microsoft Sans Serif",
                                       "Arial", "Helvetica", "System", "Tahoma", "Verdana", "Segoe UI",
                                       "Small Fonts", "Arial Narrow", "Century Gothic", "Sans Serif", "Sans",
                                       "sans-serif", "SansSerif"};
    static const char* const serif[] = {"Times New Roman", "Times", "MS Serif", "Georgia", "Roman", "Book Antiqua",
                                        "Garamond", "Bookman Old Style", "Serif"};
    static const char* const mono[] = {"Courier New", "Courier", "Fixedsys", "Terminal", "Lucida Console",
                                       "Consolas", "Modern", "Monospace", "Mono", "Monospaced"};
    std::string face = bytes::load_text(lf.lfFaceName, 0, LF_FACESIZE);
    for (const char* n : sans)
        if (strcasecmp(face.c_str(), n) == 0) return kSans;
    for (const char* n : serif)
        if (strcasecmp(face.c_str(), n) == 0) return kSerif;
    for (const char* n : mono)
        if (strcasecmp(face.c_str(), n) == 0) return kMono;
    if (!face.empty() && FontsAvailable()) {
        QString name = QString::fromStdString(CodePageToUtf8(face));
        if (QFontDatabase::hasFamily(name)) return name;
    }
    BYTE family = lf.lfPitchAndFamily & 0xF0;
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN) return kMono;
    if (family == FF_ROMAN) return kSerif;
    return kSans;
}

QFont baseFont(const LOGFONTA& lf) {
    QFont f(familyFor(lf));
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    f.setKerning(false);
    if (lf.lfQuality == NONANTIALIASED_QUALITY) f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Cell height (ascent + descent) per pixel of character height, per family and style.
double cellRatio(const QFont& f) {
    static QHash<QString, double> cache;
    QString key = f.key();
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    QFont probe(f);
    probe.setPixelSize(100);
    QFontMetricsF fm(probe);
    double r = (fm.ascent() + fm.descent()) / 100.0;
    if (r <= 0) r = 1.0;
    cache.insert(key, r);
    return r;
}

}  // namespace

bool FontsAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

namespace {

QFont makeQtFont(const LOGFONTA& lf, double pixelScale) {
    QFont f = baseFont(lf);
    double h = CellPixels(lf, std::fabs(pixelScale));
    double em = h < 0 ? -h : h / cellRatio(f);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(em))));
    if (lf.lfWidth != 0) {
        double avg = QFontMetricsF(f).averageCharWidth();
        double wanted = std::min(std::fabs(static_cast<double>(lf.lfWidth)) * std::fabs(pixelScale), kMostCellPixels);
        if (avg > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * wanted / avg)), 1, 4000));
    }
    return f;
}

}  // namespace

ScaledFont::ScaledFont(const LOGFONTA& lf, double pixelScale, UINT codePage)
    : font(makeQtFont(lf, pixelScale)), metrics(font), logFont(lf), scale(pixelScale), codePage(codePage) {
    ascent = metrics.ascent();
    descent = metrics.descent();
    leading = metrics.leading();
    averageX = metrics.horizontalAdvance(QLatin1Char('x'));
    maxWidth = metrics.maxWidth();
    fixedPitch = QFontInfo(font).fixedPitch();
    advances.fill(-1);
    glyphs.fill(~0u);
}

double ScaledFont::Advance(unsigned char c) {
    double& a = advances[c];
    if (a < 0) {
        const char ch = static_cast<char>(c);
        a = std::round(metrics.horizontalAdvance(QString::fromStdString(CodePageToUtf8(std::string_view(&ch, 1)))));
    }
    return a;
}

quint32 ScaledFont::Glyph(unsigned char c) {
    quint32& g = glyphs[c];
    if (g == ~0u) {
        g = 0;
        const char ch = static_cast<char>(c);
        const QString text = QString::fromStdString(CodePageToUtf8(std::string_view(&ch, 1)));
        // Shaping may treat other characters on their own (ignorable, spacing or fallback fonts).
        if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() <= 0x7E) {
            if (!raw.isValid()) raw = QRawFont::fromFont(font);
            const QList<quint32> found = raw.glyphIndexesForString(text);
            if (found.size() == 1) g = found[0];
        }
    }
    return g;
}

std::shared_ptr<ScaledFont> ScaledFontFor(const LOGFONTA& lf, double pixelScale) {
    // Text calls come in runs with few fonts: the last ones made are kept, for the running
    // application only (kept on the heap so no font outlives the application at exit).
    struct Kept {
        std::vector<std::shared_ptr<ScaledFont>> fonts;  // most recently used first
        const QCoreApplication* app = nullptr;
    };
    constexpr size_t kKeptFonts = 16;
    static Kept* kept = new Kept;
    if (kept->app != QCoreApplication::instance()) {
        kept->fonts.clear();
        kept->app = QCoreApplication::instance();
    }
    const UINT codePage = GetACP();
    auto& fonts = kept->fonts;
    for (size_t i = 0; i < fonts.size(); ++i) {
        const ScaledFont& f = *fonts[i];
        if (f.scale == pixelScale && f.codePage == codePage && std::memcmp(&f.logFont, &lf, sizeof lf) == 0) {
            if (i != 0) std::rotate(fonts.begin(), fonts.begin() + static_cast<std::ptrdiff_t>(i),
                                    fonts.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return fonts.front();
        }
    }
    if (fonts.size() >= kKeptFonts) fonts.pop_back();
    fonts.insert(fonts.begin(), std::make_shared<ScaledFont>(lf, pixelScale, codePage));
    return fonts.front();
}

QFont QtFontFor(const LOGFONTA& lf, double pixelScale) { return ScaledFontFor(lf, pixelScale)->font; }

const LOGFONTA& SelectedFont(DeviceContext& dc) {
    if (const GdiObject* f = FindGdiObject(dc.st.font, GdiType::Font)) return f->font;
    return FindGdiObject(StockObject(SYSTEM_FONT))->font;
}

void TextMetricsFor(DeviceContext& dc, TEXTMETRICA* tm) {
    const LOGFONTA& lf = SelectedFont(dc);
    double sy = std::fabs(ScaleY(dc)), sx = std::fabs(ScaleX(dc));
    *tm = TEXTMETRICA{};
    double height, ascent, em, avg, maxWidth, leading = 0;
    bool fixed = (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
    if (FontsAvailable()) {
        std::shared_ptr<ScaledFont> f = ScaledFontFor(lf, sy);
        em = f->font.pixelSize();
        if (lf.lfHeight > 0) {
            height = std::lround(CellPixels(lf, sy));
            ascent = std::lround(height * f->ascent / (f->ascent + f->descent));
        } else {
            ascent = std::ceil(f->ascent);
            height = ascent + std::ceil(f->descent);
        }
        avg = f->averageX;
        maxWidth = f->maxWidth;
        leading = std::max(0.0, f->leading);
        fixed = f->fixedPitch;
    } else {
        double raw = CellPixels(lf, sy);
        if (raw < 0) {
            em = -raw;
            height = std::ceil(em * 1.17);
        } else {
            height = raw;
            em = height / 1.17;
        }
        ascent = std::lround(height * 0.8);
        avg = lf.lfWidth ? std::min(std::fabs(static_cast<double>(lf.lfWidth)) * sx, kMostCellPixels) : std::max(1.0, std::round(em * 0.5));
        maxWidth = avg * 2;
    }
    tm->tmHeight = static_cast<LONG>(std::lround(height / sy));
    tm->tmAscent = static_cast<LONG>(std::lround(ascent / sy));
    tm->tmDescent = tm->tmHeight - tm->tmAscent;
    tm->tmInternalLeading = std::max<LONG>(0, static_cast<LONG>(std::lround((height - em) / sy)));
    tm->tmExternalLeading = static_cast<LONG>(std::lround(leading / sy));
    tm->tmAveCharWidth = std::max<LONG>(1, static_cast<LONG>(std::lround(avg / sx)));
    tm->tmMaxCharWidth = std::max<LONG>(1, static_cast<LONG>(std::lround(maxWidth / sx)));
    tm->tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmDigitizedAspectX = dc.dpiX;
    tm->tmDigitizedAspectY = dc.dpiY;
    tm->tmFirstChar = 0x1E;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = lf.lfItalic ? 1 : 0;
    tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    BYTE family = lf.lfPitchAndFamily & 0xF0;
    if (family == FF_DONTCARE) family = fixed ? FF_MODERN : FF_SWISS;
    tm->tmPitchAndFamily = static_cast<BYTE>(family | TMPF_VECTOR | TMPF_TRUETYPE | (fixed ? 0 : TMPF_FIXED_PITCH));
    tm->tmCharSet = lf.lfCharSet;
}

}  // namespace win32

using namespace win32;

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !metrics) return FALSE;
    TextMetricsFor(*dc, metrics);
    return TRUE;
}

int GetTextFaceA(HDC hdc, int count, LPSTR face) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return 0;
    const LOGFONTA& lf = SelectedFont(*dc);
    std::string name = bytes::load_text(lf.lfFaceName, 0, LF_FACESIZE);
    if (name.empty()) name = familyFor(lf).toStdString();
    if (!face) return static_cast<int>(name.size()) + 1;
    if (count <= 0) return 0;
    size_t n = std::min(name.size(), static_cast<size_t>(count - 1));
    std::memcpy(face, name.data(), n);
    face[n] = '\0';
    return static_cast<int>(n) + 1;
}
