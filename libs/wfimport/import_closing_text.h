// The closing note of a KVL import: where the organisation was made, and what this file carried that
// the organisation does not keep as the file had it (the roles of its staff lines, staff it names
// but does not define, several staff kinds of one activity, its conditional connectors, the
// descriptions of process activities, the members left out of a ring of structures), with what no
// KVL file carries at all.
#pragma once

#include <string>

class ImportModel;

// After the model was written into `folder`: the conditional connectors know the decisions made
// for them by then.
std::string ImportClosingText(ImportModel& model, const std::string& folder);
