# Process file names, Save Process As, the view tables, the process name dialog and the New, Open
# and Delete process commands (included from CMakeLists.txt). They run with the frame and its MDI
# client, as the commands do.
procyra_add_test(process_command_tests COST 28
  process_names_test.cpp
  view_tables_test.cpp
  process_name_dialog_test.cpp
  process_commands_test.cpp
  save_process_as_test.cpp
)
target_link_libraries(process_command_tests PRIVATE file_bytes frame_test_support)
if(TARGET viewfils_dat)
  add_dependencies(process_command_tests viewfils_dat)
endif()
