# Organisation and process files: container layouts, the process slot table, organisation and
# process open, new, close and save, and damaged files (included from CMakeLists.txt).
procyra_add_test(organisation_files_tests
  container_layout_test.cpp
  process_slots_test.cpp
  organisation_test.cpp
  process_files_test.cpp
  process_save_test.cpp
  process_undo_test.cpp
  round_trip_test.cpp
  damaged_files_test.cpp
)
target_link_libraries(organisation_files_tests PRIVATE file_bytes app_testing)
