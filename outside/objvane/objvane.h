// The outside library Objvane: the UML object model. Model files are read as text (one element a
// line, below), the page's combo boxes are filled and selected through the window in the block.
//
// A model file: empty (a new model: only its root category "Model"), or a first line
// "PROCYRA-UML 1" and then, one a line, with ids above 0 and names to the line's end:
//   category <id> <parent id, 0 for the root> <name>
//   class <id> <category id> <name>
//   method <id> <class id> <name>
//   parameter <id> <method id> <name>
//   diagram <id> <category id> <kind 1 class, 2 use case, 3 collaboration, 4 sequence> <name>
// Blank lines and lines starting with '#' are skipped. A file of another kind does not open: a box
// names the line that is not understood.
#pragma once

#include <cstdint>

// The query block the calls take by value (49 bytes); unaligned fields through the byte helpers.
struct ObjvaneModelRecord {
    uint8_t bytes[49];
};
namespace objvane_field {
constexpr unsigned kWindow = 0;         // the page holding the combo boxes
constexpr unsigned kCombo = 4;          // the combo box to fill or select in
constexpr unsigned kSecondCombo = 8;    // the class combo of ListModelCatsClasses
constexpr unsigned kParamBlock = 16;    // movable block of 40-byte {int32 parameter, 36-byte name}
constexpr unsigned kPath = 20;          // address token of the model file's path
constexpr unsigned kCategory = 24;
constexpr unsigned kClass = 28;
constexpr unsigned kParameter = 32;
constexpr unsigned kMethod = 36;
constexpr unsigned kDiagram = 40;
constexpr unsigned kDiagramKind = 44;   // byte
constexpr unsigned kText = 45;          // address token of a 256-byte text buffer
}  // namespace objvane_field
constexpr unsigned kObjvaneModelPathField = objvane_field::kPath;
constexpr unsigned kObjvaneParamEntryBytes = 40;
constexpr unsigned kObjvaneTextBytes = 256;

extern "C" {
// Opens the model file of the path: its root category (non-zero), or 0 when the path is empty, the
// file cannot be read or created, or it is no model. A missing file is created empty.
int32_t OpenModel(ObjvaneModelRecord record);
// Ends one use of the model opened with the same path; 1.
int32_t CloseModel(ObjvaneModelRecord record);
// Fills the combo with the sub-categories of the block's category and the second combo with its
// classes (names, the values as item data), nothing selected.
void ListModelCatsClasses(ObjvaneModelRecord record);
// Fills the combo with a blank entry and the diagrams of the block's kind in its category.
void ListDiagrams(ObjvaneModelRecord record);
// Fills the combo with the methods of the block's class.
void ListClassMethods(ObjvaneModelRecord record);
// Writes the block's method's parameters into the parameter block, as many as it holds.
void ListMethodParams(ObjvaneModelRecord record);
// The number of parameters of the block's method (both).
int32_t GetMethodParamCount(ObjvaneModelRecord record);
int32_t GetParamCount(ObjvaneModelRecord record);
// The category of the block's class; the parent of its category (the root answers itself). 0 when
// unknown.
int32_t GetClassParent(ObjvaneModelRecord record);
int32_t GetCatParent(ObjvaneModelRecord record);
// The category's path ("Model::Sales") or the parameter's name into the text buffer: non-zero when
// written.
int32_t GetCatDescFull(ObjvaneModelRecord record);
int32_t GetParamDesc(ObjvaneModelRecord record);
// Select the block's class, method or diagram (of the block's kind) in the combo; an item not
// listed is added first. Non-zero when the model knows it.
int32_t GetClassDesc(ObjvaneModelRecord record);
int32_t GetMethodDesc(ObjvaneModelRecord record);
int32_t GetDiagDesc(ObjvaneModelRecord record);
// The name of the class, method or attribute (a method's parameter) of that id in the model file
// at `model` (an open model, or the file read for the question) into `out` (kObjvaneTextBytes,
// cleared first): non-zero when the model knows it.
int32_t GetClassDesc_ret(const char* model, int32_t classId, char* out);
int32_t GetMethodDesc_ret(const char* model, int32_t methodId, char* out);
int32_t GetAttributeDesc_ret(const char* model, int32_t attributeId, char* out);
// Tests: with `refuse` non-zero every OpenModel answers 0 until it is called with 0.
void ObjvaneRefuseOpenForTests(int32_t refuse);
}  // extern "C"
