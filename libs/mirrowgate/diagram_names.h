// Names for diagrams read from the modelling tool: a tool diagram's name is kept when no diagram of
// the model has it, otherwise it gets the first numbered form no diagram has, so two tool diagrams
// never end up merged into one model diagram.
#pragma once

#include "platform/mfc/cstring.h"

#include <vector>

class CMModel;

// Every diagram name of the model: the state/activity diagrams of each state model, then from the
// root package down the use-case, sequence and class diagrams of each package, then from the root
// component package down its component diagrams.
std::vector<CString> ModelDiagramNames(const CMModel* model);
// How many of the model's diagram names begin with the text (an empty text counts them all).
int CountDiagramsStartingWith(const CMModel* model, const CString& text);
// The first of name, name1, name2, ... that is not among the taken names.
CString FirstFreeDiagramName(const std::vector<CString>& taken, const CString& name);
// The same against the model's own diagrams.
CString FreeDiagramName(const CMModel* model, const CString& toolName);
