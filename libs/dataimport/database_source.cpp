#include "libs/dataimport/database_source.h"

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

int32_t CDatabaseSource::OpenChosenFile() {
    bytes_.clear();
    opened_ = false;
    std::ifstream in(FullPath(), std::ios::binary);
    if (!in) return Fail(kOpenFileError);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxTableFileBytes) return Failed(kTableDamagedText);
    in.seekg(0, std::ios::beg);
    bytes_.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes_.data()), size)) return Fail(kFileAccessError);
    return ReadStructure();
}
