// The Procedure Report: one procedure of the organisation (a kind-3 record of table 78) as an RTF
// document written into the open RTF file: its identification and texts, the procedures and
// business rules it refers to, its primary process and the other processes using it, the numbered
// steps of the process walked along the diagram's connectors (into sub-processes), and its inputs
// and outputs. The queries make the process they read current for the moment and restore the
// earlier one afterwards; a process that cannot be opened yields nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A phi at the start (inputs) or at the end (outputs) of the flow.
struct PhiReportRow {
    int32_t reserved = 0;  // left 0 by the phi lists
    std::string name;      // the phi use's name (36 bytes)
    int32_t noteKey = 0;   // of the phi (table 12)
};

// One row of the step table. Type is the element kind (0 none).
struct StepReportRow {
    std::string number;
    std::string name;
    uint8_t kind = 0;
    int32_t noteKey = 0;
    std::string next;
};

// Writes the whole report of `procedure` into the open RTF document; with a process id the steps,
// users, inputs and outputs come from that process, else from the procedure's primary process.
// Returns 0. The process that was current before is current again afterwards.
int32_t WriteProcedureReport(int32_t procedure, int32_t processId);

// The number texts of the procedure and its parents (table 79), outermost first, joined with "."
// and cut at 50 characters: at most the procedure and nine ancestors, and a parent met twice ends
// the path.
std::string ProcedureNumberPath(int32_t procedure);

// Queries on the current process's diagram.
// The phis with an object that have no incoming (flag 0) or no outgoing (flag 1) connector, in
// diagram order.
std::vector<PhiReportRow> BuildPhiReportRows(int32_t flag);
// The roles of the task and sub-process elements in the order of their left edges, each once (0
// for an element whose role is 0 or listed already), then the process's own role when it is not
// listed; empty when no element gave an entry.
std::vector<int32_t> ListProcedureUsers();
// The numbered steps of the current process and of its sub-processes.
std::vector<StepReportRow> BuildProcedureSteps();

// The lines of a note: the text split at every run of carriage returns and line feeds. A text made
// only of those characters is one line, unchanged.
std::vector<std::string> NoteLines(const std::string& text);
