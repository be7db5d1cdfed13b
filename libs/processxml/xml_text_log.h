// The library's text log: the file the connector-loop check made for the last loop it found. Later
// lines (the trace of decisions and choices read by an import) are appended to it; before the
// check has made one, the log is inactive and every line is dropped.
#pragma once

#include <cstdio>
#include <string>

class TextLogFile {
public:
    TextLogFile() = default;
    ~TextLogFile();
    TextLogFile(const TextLogFile&) = delete;
    TextLogFile& operator=(const TextLogFile&) = delete;

    // Makes or empties the plain file at `path` (a link at the name is refused) and takes it as the
    // log; false, and the log inactive, when it cannot be made (the last error says why).
    bool Create(const std::string& path);
    bool Active() const { return file_ != nullptr; }
    // Appends the text, at once on the disk's way (nothing when inactive).
    void Write(const std::string& text) const;
    template <class... Args>
    void Printf(const char* format, Args... args) const {
        if (!Active()) return;
        char text[1024];
        std::snprintf(text, sizeof text, format, args...);
        Write(text);
    }

private:
    std::FILE* file_ = nullptr;
};

// The one log of the library.
TextLogFile& LibraryTextLog();
