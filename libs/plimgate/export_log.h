// CExportLog: the export log of a Plim export, a text file that receives one line at a time and is
// opened and closed for each. Lines written before the log has a path are held and written, in
// order, as soon as it gets one, so that no counted problem is missing from the log.
#pragma once

#include "platform/mfc/cstring.h"

#include <vector>

class CExportLog {
public:
    CExportLog() = default;
    virtual ~CExportLog() = default;

    // An empty path disables the log (false); any other is kept trimmed and enables it (true),
    // and the lines held so far are written first.
    bool SetPath(CString path);
    const CString& Path() const { return m_path; }
    bool Enabled() const { return m_enabled; }
    // Appends the text as given (it brings its own line ends): true when written. While disabled the
    // text is held for the path to come and the answer is false; false when the file cannot be
    // opened.
    bool WriteLine(const CString& text);
    // Formats printf-style and writes the text.
    bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    size_t HeldLines() const { return m_held.size(); }

private:
    bool Append(const CString& text);

    CString m_path;
    bool m_enabled = false;
    std::vector<CString> m_held;
};
