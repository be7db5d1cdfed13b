// The collaboration applications dialog (1002): the organisation's applications of the integration
// server, each tied to a collaboration, a verb and an input and output structure.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// The note of an application's collaboration attachment: "verb=" and the verb, then ";collab=" and
// the collaboration when there is one, both trimmed. False when it would be longer than the note
// holds (119 characters).
bool BuildCollaborationNote(const std::string& verb, const std::string& collaboration, std::string* note);
inline constexpr size_t kCollaborationNoteMost = 119;

int32_t RunApplicationsDialog(HWND owner);
