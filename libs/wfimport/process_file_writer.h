// Writes the imported processes: one process file "PPDAA%03d.prc" per process, block and referenced
// process, with its header, elements, staff, exit conditions, resources, decisions and links, data
// mappings, settings and laid-out diagram, and the organisation's records that go with them (the
// process list, task records, decisions and choices).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

class CTableFile;
class ImportModel;
class ImportProcess;
struct ImportStaffAssignment;

// A condition that did not convert: nothing of it is stored.
struct ConditionFailure {
    std::string process;
    std::string place;      // what the condition belongs to: `activity "A"` or `connector "A -> B"`
    std::string condition;  // its text as read
    int32_t code = 0;       // the conversion's error code
};

struct ProcessWriteContext {
    ImportModel& model;
    CTableFile& organisation;
    std::string folder;  // the folder the process files go to, with its trailing separator
    std::string organisationPath;
    std::function<void(const std::string& path)> beforeFileWrite;
    std::vector<ConditionFailure> failures;
};

// The valid-from date of a process header: "%04d%02d%02d" of the UTC date, always eight digits (a
// year past 9999 keeps its last four).
std::string FormatCreationDate(const std::tm& utc);

// "PPDAA001.prc"; four digits and more from 1000.
std::string ProcessFileName(int32_t number);

// Creates, before any staff or program record is written, the process categories and the
// support-tool programs that the processes name and the model does not hold, so that every id a
// process file or the process list names has its record.
void CollectProcessReferences(ImportModel& model);

void ResolveProcessReferences(ProcessWriteContext& context, ImportProcess& process);
// 0, or 1 when the file could not be written (the user has been told).
int WriteProcessFile(ProcessWriteContext& context, ImportProcess& process);

// The main program's staff code of element byte 418 that an assignment sets (each later assignment of
// an activity sets it again).
uint8_t StaffAssignmentCode(const ImportStaffAssignment& assignment);

// The summary of conditions that did not convert; empty when all did.
std::string ConditionFailureSummary(const std::vector<ConditionFailure>& failures);
