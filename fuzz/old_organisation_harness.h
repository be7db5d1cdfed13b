// The harness of older organisations through the conversion: the input is an organisation file in
// a folder whose process files an older program wrote; it is opened as the program opens one, the
// conversion agreed to, and the upgrade run. An open that refuses, and an upgrade that fails, leave
// every file of the folder as it was; an organisation that opens leaves a file that reopens, current
// and without a conversion. Seeds are the sample organisation rewritten as older programs wrote it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Rewrites a file's header as a program of the data version wrote it (tag "Ver").
std::string AsOlderFile(std::string file, int32_t version);
// 0 when the organisation opened (converted or as it was), 1 when it was refused; a broken property
// aborts. `older` is a folder of older process files (made by PrepareOlderProcessFiles), `folder` the
// one the input is opened in; both end with a separator. The server must be started.
int RunOldOrganisationInput(const std::string& older, const std::string& folder, const std::string& versionFolder,
                            const uint8_t* data, size_t size);
// Copies the sample's process files into `older` as version `version` wrote them.
void PrepareOlderProcessFiles(const std::string& sample, const std::string& older, int32_t version);
// The harness's entry: the input as an older organisation on the shared server, after the set-up.
int RunOldOrganisationFuzzInput(const uint8_t* data, size_t size);
