// The process property dialog and the element property dialogs. They come with the object property
// dialogs; until then they tell the user so and change nothing. An annotation's record needs no
// dialog and is made here.
#include "app/objectpages/object_dialogs.h"

#include "app/base/message_boxes.h"
#include "app/store/repository.h"
#include "shared/records/process_records.h"

namespace {

constexpr int32_t kAnnotationKind = 13;
constexpr int32_t kProcessElementTable = 15;

}  // namespace

void OpenProcessObjectDialog() { ShowNotAvailable(0, "The process information dialog"); }

int32_t OpenObjectPropertyDialog(HWND owner, int32_t kind, int32_t* textKey, int32_t* objectId, int32_t*, int32_t) {
    if (kind != kAnnotationKind) {
        ShowNotAvailable(owner, "The object property dialog");
        return 1;
    }
    namespace er = records::element_record;
    records::RecordBuffer r(er::size);
    const int32_t key = NextRepoKey(kProcessElementTable);
    r.set(er::key, key);
    r.set(er::name, "Annotation");
    r.set(er::kind, static_cast<uint8_t>(kAnnotationKind));
    r.set(er::long_text, textKey ? *textKey : 0);
    if (WriteRepoRecord(1, kProcessElementTable, r.data()) != 0) return 0;
    if (objectId) *objectId = key;
    return 0;
}
