// Day and month names of the locales whose names the table does not write out, from the
// toolkit's locale data (UTF-8).
#include "kernel/locale_internal.h"

#include <QLocale>
#include <QString>

namespace win32 {

namespace {

QLocale localeNamed(const char* name) { return QLocale(QString::fromLatin1(name)); }

QLocale::FormatType qtFormatType(bool abbreviated) { return abbreviated ? QLocale::ShortFormat : QLocale::LongFormat; }

}  // namespace

// Days count from Monday in both.
std::string ToolkitDayName(const char* localeName, int day, bool abbreviated) {
    return localeNamed(localeName).standaloneDayName(day + 1, qtFormatType(abbreviated)).toStdString();
}

// The stand-alone form is the name of the month; the other is the one a date with a day uses.
std::string ToolkitMonthName(const char* localeName, int month, bool abbreviated, bool genitive) {
    QLocale l = localeNamed(localeName);
    QString name = genitive ? l.monthName(month + 1, qtFormatType(abbreviated))
                            : l.standaloneMonthName(month + 1, qtFormatType(abbreviated));
    return name.toStdString();
}

std::string ToolkitNativeLanguage(const char* localeName) {
    return localeNamed(localeName).nativeLanguageName().toStdString();
}

}  // namespace win32
