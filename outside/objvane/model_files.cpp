// Opening a UML model: the model file must exist or be creatable; the model's content is not read.
#include "outside/objvane/objvane.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"

namespace {

int32_t& RefuseOpen() {
    static int32_t refuse = 0;
    return refuse;
}

const char* ModelPathOf(const ObjvaneModelRecord& record) {
    return static_cast<const char*>(ResolveAddressToken(bytes::load_u32(record.bytes, kObjvaneModelPathField)));
}

}  // namespace

extern "C" int32_t OpenModel(ObjvaneModelRecord record) {
    const char* path = ModelPathOf(record);
    if (RefuseOpen() != 0 || path == nullptr || path[0] == 0) return 0;
    if (const DWORD attributes = GetFileAttributesA(path); attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : 1;
    const HFILE file = _lcreat(path, 0);
    if (file == HFILE_ERROR) return 0;
    _lclose(file);
    return 1;
}

extern "C" int32_t CloseModel(ObjvaneModelRecord) { return 1; }

extern "C" void ObjvaneRefuseOpenForTests(int32_t refuse) { RefuseOpen() = refuse; }
