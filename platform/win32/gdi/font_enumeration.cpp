// The font enumeration: the families of the toolkit's font database as the Windows calls report
// them, and the styles of one family. Family names become face names in the active code page,
// cut to the 31 characters a LOGFONT holds.
#include "gdi/gdi_internal.h"

#include "platform/win32/strings.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHash>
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

// The records of every family (`family` empty) or of one family's styles, measured at the DC's
// scale. Measuring one costs a font match; the font lists of the diagram windows ask for every
// family and every style of each each time a window opens, so the records are kept while the
// toolkit's families, the code page and the scale stay the same.
std::vector<FamilyRecord> familyRecords(HDC hdc, const QString& family) {
    struct Kept {
        const QCoreApplication* app = nullptr;
        QStringList families;
        UINT codePage = 0;
        double scaleX = 0, scaleY = 0;
        QHash<QString, std::vector<FamilyRecord>> records;  // by family, "" for all
    };
    static Kept* kept = new Kept;  // on the heap: nothing of the toolkit is freed after it at exit
    const DeviceContext* dc = FindDc(hdc);
    const double scaleX = ScaleX(*dc), scaleY = ScaleY(*dc);
    QStringList families = QFontDatabase::families();
    if (kept->app != QCoreApplication::instance() || kept->families != families || kept->codePage != GetACP() ||
        kept->scaleX != scaleX || kept->scaleY != scaleY)
        *kept = Kept{QCoreApplication::instance(), std::move(families), GetACP(), scaleX, scaleY, {}};
    if (auto found = kept->records.constFind(family); found != kept->records.constEnd()) return *found;
    std::vector<FamilyRecord> records;
    const auto add = [&](const QString& name, LONG weight, bool italic) {
        FamilyRecord r;
        r.type = QFontDatabase::isScalable(name) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        r.lf = fontRecord(hdc, Utf8ToCodePage(name.toStdString()), weight, italic, charSetOf(name), &r.tm);
        records.push_back(r);
    };
    if (family.isEmpty()) {
        for (const QString& name : kept->families) add(name, FW_NORMAL, false);
    } else {
        for (const QString& style : QFontDatabase::styles(family))
            add(family, std::clamp(QFontDatabase::weight(family, style), 100, 900), QFontDatabase::italic(family, style));
    }
    kept->records.insert(family, records);
    return records;
}

}  // namespace
}  // namespace win32

using namespace win32;

int EnumFontFamiliesA(HDC hdc, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam) {
    if (!proc || !FindDc(hdc)) return 0;
    if (!FontsAvailable()) return 1;
    int answer = 1;
    QString name;
    if (family && *family) {
        name = familyNamed(family);
        if (name.isEmpty()) return answer;
    }
    for (const FamilyRecord& r : familyRecords(hdc, name)) {
        answer = proc(&r.lf, &r.tm, r.type, lParam);
        if (answer == 0) break;
    }
    return answer;
}
