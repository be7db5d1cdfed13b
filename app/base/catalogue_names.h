// The names that complete catalogue messages: a process, an element and its number text, a procedure,
// an organisation picker's label and a design shape's labels. Each gives the empty text when the
// record is missing or the table cannot be read; none shows a message.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// The record of an open process as that process keeps it (its own copy holds its current name);
// 0 when the process is open.
using OpenProcessRecordReader = int32_t (*)(int32_t id, uint8_t* record);
// Installed by the process files, which keep the open processes, when they are linked in; without
// it every process is named as the organisation's process table names it.
void SetOpenProcessRecordReader(OpenProcessRecordReader reader);
bool IsOpenProcessRecordReaderInstalled();

// The labels of a design shape (variant 0 the type name of its row, 1 the row's owner name) into a
// buffer of at least 300 bytes. Installed by the organisation dialogs, which know the design rows;
// without it a shape has no label.
using DesignShapeLabeler = void (*)(int32_t shapeIndex, int32_t variant, char* buffer);
void SetDesignShapeLabeler(DesignShapeLabeler labeler);
bool IsDesignShapeLabelerInstalled();

namespace catalogue_names {

// Name of process `id` (table 45): "NONE" for -1, empty for 0 or a missing process.
std::string ProcessName(int32_t id);
// Display name of element `key` of the current process (table 15): its name, or for a go-to
// element (kind 10) its target text.
std::string ElementName(int32_t key);
// The element's own name, also for a go-to element.
std::string ElementOwnName(int32_t key);
// The element's second text (its number text).
std::string ElementSecondText(int32_t key);
// Name of procedure `key` (table 78); empty for 0.
std::string ProcedureName(int32_t key);
// Label of an organisation picker (300, 400, 419, 500, 820); empty for other ids.
std::string OrgPickerLabel(int32_t pickerId);
// Labels an organisation picker (its label control has the picker's id) and names its button, for
// the pickers 300, 400, 419, 500 and 820; other ids change nothing.
void SetOrgPickerLabels(HWND dialog, int32_t pickerId, int32_t buttonId);
// Label of a design shape: variant 0 the type name of its row, variant 1 the row's owner name.
std::string DesignShapeLabel(int32_t shapeIndex, int variant);

}  // namespace catalogue_names
