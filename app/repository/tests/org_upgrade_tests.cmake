# The records every organisation carries and the data-version upgrade of an opened organisation
# (included from CMakeLists.txt); no window is made.
procyra_add_test(org_upgrade_tests
  default_records_test.cpp
  org_upgrade_steps_test.cpp
  process_upgrade_test.cpp
)
target_link_libraries(org_upgrade_tests PRIVATE app_testing app_repository)
