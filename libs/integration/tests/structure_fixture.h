// A small organisation of data structures in the fake repository: Order (system manager name
// "OrderBO") holds the field A and the structure Line; Invoice holds Line too; Line ("LineBO") holds
// Qty; Empty has no members; a system structure is left out of every list.
#pragma once

#include <cstdint>
#include <string>

namespace fixture {
inline constexpr int32_t kOrder = 10;
inline constexpr int32_t kLine = 11;
inline constexpr int32_t kEmpty = 12;
inline constexpr int32_t kSystem = 13;
inline constexpr int32_t kInvoice = 14;
inline constexpr int32_t kA = 20;
inline constexpr int32_t kQty = 21;
}  // namespace fixture

// A table-58 record: key, name at 4, type byte at 40, category at 121, length at 122, message name
// at 126, system manager name at 166.
void PutDataField(int32_t key, const std::string& name, uint8_t type, const std::string& smName,
                  uint8_t category = 0, int32_t length = 0);
// A table-59 record: key, structure at 4, member data field at 8, position at 12, member message
// name at 17, member name at 61.
void PutMember(int32_t key, int32_t structure, int32_t member, int32_t position, const std::string& name);
void PutStructureFixture();
