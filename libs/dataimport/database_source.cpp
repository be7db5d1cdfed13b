#include "libs/dataimport/database_source.h"

#include "platform/win32/files.h"

#include <fstream>

namespace {

constexpr uint64_t kMaxTableFileBytes = uint64_t{1} << 30;

}  // namespace

int32_t CDatabaseSource::Failed(const char* text) {
    status_ = 1;
    errorText_ = text;
    return 0;
}

std::optional<std::string> CDatabaseSource::TakeErrorText() {
    if (status_ == 0) return CImportSource::TakeErrorText();
    status_ = 0;
    return errorText_;
}

int32_t CDatabaseSource::Open() {
    Close();
    status_ = 0;
    if (!SelectFile()) return 0;
    return OpenChosenFile();
}

namespace {

// 0 read, 1 not there, 2 larger than a table file may be, 3 not readable.
int ReadBoundedFile(const std::string& path, std::vector<uint8_t>& into) {
    into.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return 1;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxTableFileBytes) return 2;
    in.seekg(0, std::ios::beg);
    into.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(into.data()), size)) {
        into.clear();
        return 3;
    }
    return 0;
}

}  // namespace

int32_t CDatabaseSource::OpenChosenFile() {
    bytes_.clear();
    opened_ = false;
    switch (ReadBoundedFile(FullPath(), bytes_)) {
        case 0: return ReadStructure();
        case 2: return Failed(kTableDamagedText);
        case 3: return Fail(kFileAccessError);
        default: return Fail(kOpenFileError);
    }
}

std::vector<uint8_t> CDatabaseSource::ReadBesideFile(const char* extension) const {
    std::string path = FullPath();
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    std::vector<uint8_t> content;
    if (ReadBoundedFile(MapWindowsPath(path + extension), content) != 0) content.clear();
    return content;
}
