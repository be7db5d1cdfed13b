// The export log: each line appended to the end of the file, which is opened and closed for it and
// never truncated, so a crash loses at most the line being written.
#include "libs/plimgate/export_log.h"

#include <cstdarg>
#include <cstdio>

bool CExportLog::SetPath(CString path) {
    path.Trim();
    if (path.IsEmpty()) {
        m_path.Empty();
        m_enabled = false;
        return false;
    }
    m_path = path;
    m_enabled = true;
    std::vector<CString> held;
    held.swap(m_held);
    for (const CString& line : held) Append(line);
    return true;
}

bool CExportLog::WriteLine(const CString& text) {
    if (!m_enabled) {
        m_held.push_back(text);
        return false;
    }
    return Append(text);
}

bool CExportLog::Append(const CString& text) {
    std::FILE* file = std::fopen(static_cast<const char*>(m_path), "a");
    if (!file) return false;
    std::fwrite(static_cast<const char*>(text), 1, static_cast<size_t>(text.GetLength()), file);
    std::fflush(file);
    std::fclose(file);
    return true;
}

bool CExportLog::Printf(const char* format, ...) {
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    return WriteLine(text);
}
