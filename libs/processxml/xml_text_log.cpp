#include "libs/processxml/xml_text_log.h"

#include "platform/win32/files.h"

TextLogFile::~TextLogFile() {
    if (file_) std::fclose(file_);
}

bool TextLogFile::Create(const std::string& path) {
    if (file_) std::fclose(file_);
    // Made without following a link at its name: the organisation's folder may have come from elsewhere.
    file_ = CreatePlainFileStream(path.c_str(), "w");
    return file_ != nullptr;
}

void TextLogFile::Write(const std::string& text) const {
    if (!file_) return;
    std::fputs(text.c_str(), file_);
    std::fflush(file_);
}

TextLogFile& LibraryTextLog() {
    static TextLogFile log;
    return log;
}
