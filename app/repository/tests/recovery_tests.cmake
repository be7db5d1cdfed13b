# Backups and temporary copies of a save, a save killed part way, the recovery of a temporary
# organisation, the progress window, the autosave, the start-up choice and the editing modes
# (included from CMakeLists.txt). The frame's test support brings the frame, its resources and
# the shared organisation fixtures.
procyra_add_test(recovery_tests COST 37
  recovery_fixture.cpp
  process_backups_test.cpp
  killed_save_test.cpp
  temp_org_recovery_test.cpp
  autosave_progress_test.cpp
  startup_mode_test.cpp
)
target_link_libraries(recovery_tests PRIVATE file_bytes frame_test_support ${CMAKE_DL_LIBS})
procyra_split_test(recovery_tests saves "*KilledSaveTest.*:*TempOrgTest.*:*TempOrgAnswerTest.*:RecoveryFixture.*:*BackupsTest.*")
