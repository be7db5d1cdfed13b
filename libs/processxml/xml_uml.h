// The UML exchange of the process XML library: a process XML document handed to the transformer
// program, which turns it into a UML file for the UML modeller (export) or a UML file into a process
// XML document that is then imported like any other (import).
#pragma once

#include "platform/win32/types.h"

#include <string>

// Drive, folder and name of the path without its extension, followed by "_zelt.xml".
std::string MakeIntermediateName(const std::string& path);
// The transformer: the user's setting [Process XML] "Transformer" of WIN.INI, else "transformer"
// beside the program.
std::string TransformerProgram();
// Runs the transformer with the arguments kind, direction, input and output, the caller's frame
// disabled (its messages still dispatched) until it ends. True when it ran and ended with 0;
// otherwise the user is told "Execution Failed".
bool RunTransformer(const std::string& input, const std::string& output, const std::string& direction, const std::string& kind);
// The UML export and import entries' work.
void ExportToUml(HINSTANCE instance, HWND host);
void ImportFromUml(HINSTANCE instance, HWND host);
