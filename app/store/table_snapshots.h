// A working copy of one container's tables: the file as it is on disk, its directory and every
// table of the container's kind as it is in memory (records, counts, places in the file and the
// kinds and fields of its indexes). Restoring it puts file and memory back as they were, so a long
// change spread over many tables either completes or leaves the container untouched.
#pragma once

#include "shared/recordfiles/container_io.h"
#include "app/store/repo_state.h"

#include <cstdint>
#include <vector>

// What one index place held: the field, the kind and, for a file index, its image.
struct RepoIndexPlaceImage {
    int place = 0;
    int32_t offset = 0;
    int32_t length = 0;
    int32_t type = 0;
    RepoIndexKind kind = RepoIndexKind::Memory;
    std::vector<uint8_t> image;
    int32_t imageCount = 0;
};

struct RepoTableImage {
    int32_t table = 0;
    bool loaded = false;
    RepoTableEntry entry;             // records not owned here
    std::vector<uint8_t> block;       // the record block's bytes while loaded
    std::vector<RepoIndexPlaceImage> indexes;
};

struct RepoContainerSnapshot {
    char kind = 0;
    ContainerPlace place;
    std::vector<uint8_t> file;
    std::vector<RepoTableImage> tables;
    bool taken = false;
};

// Takes the working copy of the container of `kind` ('c' the organisation). 0, or 13 when the
// container is not attached, its file cannot be read or memory fails.
int TakeContainerSnapshot(char kind, RepoContainerSnapshot& out);
// Writes the file back whole and puts every table of the kind back as it was: tables loaded since
// are closed, the others get their records, counts and indexes back. 0, or 13 when the file cannot
// be written or memory fails (the tables are restored as far as they can be).
int RestoreContainerSnapshot(const RepoContainerSnapshot& snapshot);
