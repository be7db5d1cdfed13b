// The cases of an expanded process: the decision tree over its decisions, the enumeration of every
// case into the cases file (368-byte records), their normalisation to a total of 100 and their
// order (most probable first), and the case table handed to the table window: a 276-byte record
// (+0 columns, +4 cells, +8 column names of 37 bytes, +12 the rows file, +16 its path) over a rows
// file of 272-byte cells.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

class CSimElement;
class CSimulationView;
struct SimCaseRecord;

namespace sim_cases {
constexpr int32_t kMostCounted = 32000;
}  // namespace sim_cases

// Where every case wave starts: the main process's Initial Task, or its first element.
CSimElement* CaseWaveStart(CSimulationView* view);
// Makes the hidden leader, carries the branch choices from the main process's first element
// (110) and clears what the wave left (112). False when the tree failed.
bool BuildDecisionTree(CSimulationView* view);
// Writes every case to the cases file at the path, normalised and indexed by probability; the
// number of cases (0 with the limit message when there are too many decisions).
int32_t EnumerateCases(CSimulationView* view, const std::string& casesPath);
// 100 times the product of the probabilities of the branches the case takes, a decision counted
// once however many places it holds.
float CaseProbability(CSimulationView* view, const SimCaseRecord& caseRecord);
// Reads the case of the sorted index; false when there is none.
bool ReadSortedCase(CSimulationView* view, int32_t index, SimCaseRecord& out);
// The case table of the first cases to show, over a rows file at the path (kept open by the view
// until it goes); 0 when nothing could be written.
HGLOBAL WriteCaseTable(CSimulationView* view, const std::string& rowsPath);
