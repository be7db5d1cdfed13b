// Names for diagrams read from the modelling tool: a tool diagram's name is followed by the number of
// the model's diagram names that begin with it (the name alone when none does); where that name is
// taken, the next number that is not, so two tool diagrams never end up merged into one model diagram.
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
// The name followed by k, the count of the taken names that begin with it (the name alone for 0),
// or, where that is taken, by the first number above k that gives a name not taken.
CString CountedDiagramName(const std::vector<CString>& taken, const CString& name);
// The same against the model's own diagrams.
CString FreeDiagramName(const CMModel* model, const CString& toolName);
