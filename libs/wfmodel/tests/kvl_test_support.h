// What the KVL writer tests share: a model whose nodes inherit every setting (so a test sees only
// what it sets), and the lines of a file written through one writer.
#pragma once

#include "libs/wfmodel/wfmodel.h"

#include <functional>
#include <string>
#include <vector>

// Marks every settings object of the node inherited: the node then writes no settings.
inline void InheritEverything(CGroupNode& node) {
    node.getGNSDefImport()->setInhertedFlag();
    node.getGNSOperation()->setInhertedFlag();
    node.getGNSSession()->setInhertedFlag();
    node.getGNSDefActivity()->setInhertedFlag();
    node.getGNSDefProcess()->setInhertedFlag();
    node.getGNSDefProgExecAgent()->setInhertedFlag();
    node.getGNSDefProg()->setInhertedFlag();
    for (int type = 0; type <= 3; ++type) node.getGNServerSetting(static_cast<SERVER_TYPE>(type))->setInhertedFlag();
}

// The file's lines, each of which must end in CR LF (a failure names the line that does not).
std::vector<std::string> KvlFileLines(const std::string& path);

// Writes through a writer on `path` (which it must open) and returns the file's lines.
std::vector<std::string> WriteKvl(const std::string& path, CWorkFlowModel& model,
                                  const std::function<void(CKVLMgr&)>& write);

// The lines from the first one equal to `first` up to the next one equal to `last`, both included.
std::vector<std::string> LinesBetween(const std::vector<std::string>& lines, const std::string& first,
                                      const std::string& last);
