// The two compartments of a class box: its attributes and operations written as lines, and the
// lines the user typed read back into the class.
#pragma once

#include "platform/mfc/cstring.h"

class CMClass;
class CMOperation;

// "type : name" per attribute, lines joined by CR LF; one blank for none.
CString AttributeCompartment(const CMClass* cls);
// "return-type name" per operation with "(type name, ...)" when it has parameters; one blank for none.
CString OperationCompartment(const CMClass* cls);
CString OperationLine(const CMOperation* operation);

// Each line "type : name" or "name" (type "int"): attributes of those names take the type, new
// ones are added public; attributes not named are deleted.
void ParseAttributeText(CMClass* cls, const CString& text);
// Each line an operation. A line as the box shows an operation keeps that operation whole; a line
// "ret name(type a, ...)" is matched by name and takes the return type and parameters; any other
// line is an operation named by the whole line ("( )" appended without parentheses). Operations
// no line keeps are deleted.
void ParseOperationText(CMClass* cls, const CString& text);
