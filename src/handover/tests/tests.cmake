# The tests of --split and --collect with the real programs and faults on
# a real disk: the larger example through Debian's fastlink and make, and
# through a one-node Slurm cluster that the test starts (every test that
# starts a cluster takes the lock `cluster`); each skips with 77 where
# what it needs is missing.
set(handover_tests ${CMAKE_SOURCE_DIR}/src/handover/tests)
set(handover_example ${CMAKE_SOURCE_DIR}/examples/cohort)
add_test(NAME handover.fastlink
         COMMAND bash ${handover_tests}/fastlink.sh $<TARGET_FILE:sibexpand> ${handover_example})
add_test(NAME handover.slurm
         COMMAND bash ${handover_tests}/slurm.sh $<TARGET_FILE:sibexpand> ${handover_tests}/failing)
set_tests_properties(handover.slurm PROPERTIES RESOURCE_LOCK cluster TIMEOUT 600)
foreach(fault fulldisk filesize signal args)
  add_test(NAME handover.faults.${fault}
           COMMAND bash ${handover_tests}/faults.sh $<TARGET_FILE:sibexpand> ${handover_example} ${fault})
endforeach()
set_tests_properties(handover.fastlink handover.slurm handover.faults.fulldisk
                     PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME handover.failing
         COMMAND bash ${handover_tests}/failing.sh $<TARGET_FILE:sibexpand> ${handover_tests}/failing)
set_tests_properties(handover.failing PROPERTIES SKIP_RETURN_CODE 77)
