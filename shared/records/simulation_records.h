// Records that the simulation engine and the simulation tables library both read and write.
#pragma once

#include <cstdint>

// The animation block (26 bytes, little-endian, packed) handed to the tables library for each
// movement: the diagram window's device context, the item count (1 to 10), the restore mode, the
// address token of the locked item array, the item array's handle, the call kind (1 set-up, 0
// move), the speed (unaligned; -1 no animation) and the one-at-a-time flag.
namespace animation_block {
constexpr uint32_t size = 26;
constexpr uint32_t dc = 0;
constexpr uint32_t count = 4;
constexpr uint32_t restore_mode = 8;
constexpr uint32_t items_address = 12;
constexpr uint32_t items = 16;
constexpr uint32_t call_kind = 20;
constexpr uint32_t speed = 21;
constexpr uint32_t one_at_a_time = 25;
}  // namespace animation_block

// One item of the array (76 bytes, up to 10 in a 760-byte block): the image's bitmap, the size it
// is stretched to, the point count (1 to 7), 7 points x then y, and the stay flag.
namespace animation_item {
constexpr uint32_t size = 76;
constexpr uint32_t most = 10;
constexpr uint32_t bitmap = 0;
constexpr uint32_t width = 4;
constexpr uint32_t height = 8;
constexpr uint32_t point_count = 12;
constexpr uint32_t points = 16;
constexpr uint32_t most_points = 7;
constexpr uint32_t stay = 72;
}  // namespace animation_item

// The run's figures handed to the tables window (16 bytes, movable memory that belongs to the
// tables library from the call on): task count, handle of the task records, resource count,
// handle of the resource records.
namespace sim_data_block {
constexpr uint32_t size = 16;
constexpr uint32_t task_count = 0;
constexpr uint32_t tasks = 4;
constexpr uint32_t resource_count = 8;
constexpr uint32_t resources = 12;
}  // namespace sim_data_block

// One task of the run (302 bytes): number, name, row colour, durations in seconds (32-bit), cost,
// number completed and throughput (floats), and the queue figures.
namespace sim_task_result {
constexpr uint32_t size = 302;
constexpr uint32_t number = 0;
constexpr uint32_t name = 8;
constexpr uint32_t name_bytes = 250;
constexpr uint32_t colour = 258;
constexpr uint32_t total = 262;
constexpr uint32_t working = 266;
constexpr uint32_t a_blocked = 270;
constexpr uint32_t r_blocked = 274;
constexpr uint32_t cost = 278;           // float
constexpr uint32_t completed = 282;      // float
constexpr uint32_t throughput = 286;     // float
constexpr uint32_t max_queue = 290;
constexpr uint32_t average_queue = 294;
constexpr uint32_t queue_duration = 298;  // seconds
}  // namespace sim_task_result

// One resource or organisation unit of the run (320 bytes).
namespace sim_resource_result {
constexpr uint32_t size = 320;
constexpr uint32_t number = 0;
constexpr uint32_t availability = 4;  // float
constexpr uint32_t name = 16;
constexpr uint32_t name_bytes = 236;
constexpr uint32_t unit_name = 252;
constexpr uint32_t unit_name_bytes = 36;
constexpr uint32_t colour = 288;
constexpr uint32_t max_used = 292;    // float
constexpr uint32_t busy = 296;        // seconds
constexpr uint32_t idle = 300;        // seconds
constexpr uint32_t utilisation = 304; // float, percent
constexpr uint32_t rst = 308;         // float
constexpr uint32_t idle_cost = 312;   // float
constexpr uint32_t total_cost = 316;  // float
}  // namespace sim_resource_result

// One job's result (364 bytes, valid during the job message only): name, id, parent id, kind
// (1 job, 2 sub-job, 3 repetition), start and end texts, eight durations in seconds (cycle,
// process, working, A-blocked, R-blocked, transfer, external, total blocked) and the cost.
namespace sim_job_result {
constexpr uint32_t size = 364;
constexpr uint32_t name = 0;
constexpr uint32_t name_bytes = 236;
constexpr uint32_t id = 236;
constexpr uint32_t parent = 240;
constexpr uint32_t kind = 244;
constexpr uint32_t start = 248;
constexpr uint32_t end = 288;
constexpr uint32_t date_bytes = 40;
constexpr uint32_t durations = 328;  // 8 x 32-bit
constexpr uint32_t cost = 360;       // float
}  // namespace sim_job_result

// The single-table library's table record (276 bytes): column count, cell count, handle of the
// 37-byte column names, handle of the open cell file, the file's path.
namespace unitab_record {
constexpr uint32_t size = 276;
constexpr uint32_t columns = 0;
constexpr uint32_t cells = 4;
constexpr uint32_t names = 8;
constexpr uint32_t file = 12;
constexpr uint32_t path = 16;
constexpr uint32_t path_bytes = 260;
constexpr uint32_t name_bytes = 37;
}  // namespace unitab_record

// A cell of a result table's cell file (272 bytes, row by row): the text (NUL-terminated, at most
// 263 characters, ending with a blank), the text colour and the background colour.
namespace sheet_cell {
constexpr uint32_t size = 272;
constexpr uint32_t text = 0;
constexpr uint32_t text_bytes = 264;
constexpr uint32_t text_colour = 264;
constexpr uint32_t background = 268;
}  // namespace sheet_cell
