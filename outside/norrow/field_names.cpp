// The integration-server side of data fields, structures and applications. This version knows no
// integration server: names are left as the records carry them, new structures get no verbs, and no
// application belongs to the server.
#include "outside/norrow/norrow.h"

#include "platform/win32/bytes.h"

namespace {

struct WriteJyCalls {
    int32_t count = 0;
    int32_t lastKey = 0;
};

WriteJyCalls& JyCalls() {
    static WriteJyCalls calls;
    return calls;
}

}  // namespace

extern "C" int32_t Write_jy(uint8_t* record) {
    ++JyCalls().count;
    if (record) JyCalls().lastKey = bytes::load_i32(record, 0);
    return 0;
}

extern "C" int32_t NorrowWriteJyCalls() { return JyCalls().count; }

extern "C" int32_t NorrowLastWriteJyKey() { return JyCalls().lastKey; }

extern "C" void ResetNorrowForTests() { JyCalls() = WriteJyCalls{}; }

extern "C" int32_t WriteStructJyName(uint8_t*) { return 0; }

extern "C" HGLOBAL CreateFieldDefaultVerbsRecs(int32_t, int32_t* count) {
    if (count != nullptr) *count = 0;
    return 0;
}

extern "C" int32_t IsLumbraneAppRec(const uint8_t*, HWND) { return 0; }
