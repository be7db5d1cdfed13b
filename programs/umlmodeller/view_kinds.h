// The kinds of the control's objects that the modeller's views bind to model elements, as the
// control's shape sets of its diagram kinds give them. A bit means what the diagram kind's set says,
// so some values stand under two names (a use case and an activity are both 0x2).
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/win32/types.h"

#include <cstdint>

namespace view_kind {
// Class, use-case and component diagrams.
inline constexpr uint64_t kUseCase = 0x0000000000000002ull;
inline constexpr uint64_t kPackage = 0x0000000000001000ull;
inline constexpr uint64_t kNote = 0x0000000001000000ull;
inline constexpr uint64_t kClass = 0x0000000002000000ull;
inline constexpr uint64_t kActor = 0x0000000010000000ull;
inline constexpr uint64_t kTextField = 0x0008000000000000ull;
inline constexpr uint64_t kGeneralization = 0x0020000000000000ull;
inline constexpr uint64_t kAggregation = 0x0040000000000000ull;  // "Association 1"
inline constexpr uint64_t kAssociation = 0x0080000000000000ull;  // "Association 2"
inline constexpr uint64_t kDependency = 0x0200000000000000ull;
// Component elements: the kind of type t (0 to 4) is kComponent shifted left by t.
inline constexpr uint64_t kComponent = 0x0000020000000000ull;
inline constexpr uint64_t kDataBase = 0x0000200000000000ull;

// State and activity diagrams.
inline constexpr uint64_t kState = 0x0000000000000001ull;
inline constexpr uint64_t kActivity = 0x0000000000000002ull;
inline constexpr uint64_t kObject = 0x0000000000000004ull;  // an object instance
inline constexpr uint64_t kDecision = 0x0000000000000010ull;
inline constexpr uint64_t kStart = 0x0000000000000400ull;
inline constexpr uint64_t kEnd = 0x0000000020000000ull;
inline constexpr uint64_t kSwimlane = 0x0000000040000000ull;  // a lane's separator
inline constexpr uint64_t kToSelf = 0x0000000080000000ull;
inline constexpr uint64_t kHorizontalBar = 0x0000000100000000ull;
inline constexpr uint64_t kVerticalBar = 0x0000000200000000ull;
inline constexpr uint64_t kTransition = 0x0020000000000000ull;
inline constexpr uint64_t kObjectFlow = 0x0200000000000000ull;

// Collaboration and sequence diagrams.
inline constexpr uint64_t kCondition = 0x0000000000000010ull;
inline constexpr uint64_t kCollaborationObject = 0x0000000000000100ull;
inline constexpr uint64_t kSequenceObject = 0x0000000008000000ull;
inline constexpr uint64_t kConnector = 0x0080000000000000ull;  // "Conditional Connector"
inline constexpr uint64_t kAsynchronous = 0x0200000000000000ull;
inline constexpr uint64_t kSynchronous = 0x0800000000000000ull;
}  // namespace view_kind

// The kind of a component element's type, 0 to 4 (others count as 0).
inline uint64_t ComponentKindOfType(int type) { return view_kind::kComponent << (type >= 0 && type <= 4 ? type : 0); }
// The type of a component kind, -1 for another kind.
inline int ComponentTypeOfKind(uint64_t kind) {
    for (int type = 0; type <= 4; ++type)
        if (kind == ComponentKindOfType(type)) return type;
    return -1;
}
// A component element's type from its stereotype, compared byte for byte: "Subprogram" 1,
// "Package" 2, "Task" 3, "Data base" 4, anything else 0.
int ComponentTypeOfStereotype(const CString& stereotype);

class DropData;
// The OID a model-tree drag carries in the format (an archive holding one 32-bit integer); 0 when
// the data does not offer the format.
LONG DraggedOid(const DropData* data, int format);

// "actor" in any letter case.
inline bool IsActorStereotype(const CString& stereotype) { return stereotype.CompareNoCase("actor") == 0; }
