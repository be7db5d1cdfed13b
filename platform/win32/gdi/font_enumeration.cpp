// The font enumeration: the families of the toolkit's font database as the Windows calls report
// them, and the styles of one family. Family names become face names in the active code page,
// cut to the 31 characters a LOGFONT holds.
#include "gdi/gdi_internal.h"

#include "platform/win32/strings.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <vector>

namespace win32 {
namespace {

constexpr LONG kEnumCellHeight = 16;

BYTE charSetOf(const QString& family) {
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    if (systems.contains(QFontDatabase::Latin)) return ANSI_CHARSET;
    if (systems.contains(QFontDatabase::Symbol)) return SYMBOL_CHARSET;
    return DEFAULT_CHARSET;
}

// The record of one font, its width and metrics measured on the caller's DC.
LOGFONTA fontRecord(HDC hdc, const std::string& face, LONG weight, bool italic, BYTE charSet, TEXTMETRICA* tm) {
    LOGFONTA lf;
    lf.lfHeight = kEnumCellHeight;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
    std::memcpy(lf.lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1));
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    *tm = TEXTMETRICA{};
    GetTextMetricsA(hdc, tm);
    SelectObject(hdc, old);
    DeleteObject(font);
    lf.lfWidth = tm->tmAveCharWidth;
    return lf;
}

QString familyNamed(const std::string& face) {
    const QString wanted = QString::fromStdString(CodePageToUtf8(face));
    for (const QString& family : QFontDatabase::families())
        if (family.compare(wanted, Qt::CaseInsensitive) == 0) return family;
    return QString();
}

struct FamilyRecord {
    LOGFONTA lf;
    TEXTMETRICA tm;
    DWORD type;
};

// Every family's record measured at the DC's scale. Measuring a family costs a font match; the font
// lists of the diagram windows ask for all families each time a window opens, so the records of the
// last scale are kept while the toolkit's families and the code page stay the same.
std::vector<FamilyRecord> allFamilies(HDC hdc) {
    struct Kept {
        const QCoreApplication* app = nullptr;
        QStringList families;
        UINT codePage = 0;
        double scaleX = 0, scaleY = 0;
        std::vector<FamilyRecord> records;
    };
    static Kept* kept = new Kept;  // on the heap: nothing of the toolkit is freed after it at exit
    const DeviceContext* dc = FindDc(hdc);
    const double scaleX = ScaleX(*dc), scaleY = ScaleY(*dc);
    QStringList families = QFontDatabase::families();
    if (kept->app == QCoreApplication::instance() && kept->families == families && kept->codePage == GetACP() &&
        kept->scaleX == scaleX && kept->scaleY == scaleY)
        return kept->records;
    std::vector<FamilyRecord> records;
    records.reserve(static_cast<size_t>(families.size()));
    for (const QString& name : families) {
        FamilyRecord r;
        const std::string face = Utf8ToCodePage(name.toStdString());
        r.type = QFontDatabase::isScalable(name) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        r.lf = fontRecord(hdc, face, FW_NORMAL, false, charSetOf(name), &r.tm);
        records.push_back(r);
    }
    *kept = Kept{QCoreApplication::instance(), std::move(families), GetACP(), scaleX, scaleY, records};
    return records;
}

}  // namespace
}  // namespace win32

using namespace win32;

int EnumFontFamiliesA(HDC hdc, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam) {
    if (!proc || !FindDc(hdc)) return 0;
    if (!FontsAvailable()) return 1;
    int answer = 1;
    TEXTMETRICA tm;
    if (!family || !*family) {
        for (FamilyRecord& r : allFamilies(hdc)) {
            answer = proc(&r.lf, &r.tm, r.type, lParam);
            if (answer == 0) break;
        }
        return answer;
    }
    const QString name = familyNamed(family);
    if (name.isEmpty()) return answer;
    const std::string face = Utf8ToCodePage(name.toStdString());
    const DWORD type = QFontDatabase::isScalable(name) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
    for (const QString& style : QFontDatabase::styles(name)) {
        const LONG weight = std::clamp(QFontDatabase::weight(name, style), 100, 900);
        const LOGFONTA lf = fontRecord(hdc, face, weight, QFontDatabase::italic(name, style), charSetOf(name), &tm);
        answer = proc(&lf, &tm, type, lParam);
        if (answer == 0) break;
    }
    return answer;
}
