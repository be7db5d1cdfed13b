// What repository object a diagram element stands for: the item code of its kind and the key of the
// object, as the change list records them.
#pragma once

#include <cstdint>

// The item code of an element kind: 4 and 19 give 11, 5 gives 10, 6 gives 1, 8 gives 8, 12 gives
// 9, 15 gives 27, every other kind 2.
int32_t ElementKindToItemCode(int32_t elementKind);
// The key of the repository object an element shows: for kind 6 the phi of the phi use with that
// key, for 4 and 19 the process (273), for 5 the unit (251), for 15 the activity group (470),
// otherwise the definition key (8); 0 when the record is missing.
int32_t GetElementObjectKey(int32_t elementKind, int32_t unused, int32_t elementKey);
