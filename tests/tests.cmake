# The tests of the built tool from the shell, each a script under tests/:
# the end-to-end cases, the console and pedin.dat as streams, the folders'
# layers, what users get besides the run, and the handover to the linkage
# programs.

# End-to-end cases: each folder of tests/cases is one complete run of the
# built tool in a fresh directory.
file(GLOB cases LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/cases/*)
foreach(case IN LISTS cases)
  if(IS_DIRECTORY ${case})
    get_filename_component(name ${case} NAME)
    add_test(NAME e2e.${name}
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/runcase.sh $<TARGET_FILE:sibexpand> ${case})
  endif()
endforeach()

# The folders of src/ include one another in layers, without a cycle.
add_test(NAME layers COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checklayers.sh ${CMAKE_SOURCE_DIR}/src)

# The console and pedin.dat as pipes, devices and short memory.
add_test(NAME prompts
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkprompts.sh $<TARGET_FILE:sibexpand>
                 ${CMAKE_SOURCE_DIR}/examples/study)
add_test(NAME pedinstreams
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkpedinstreams.sh $<TARGET_FILE:sibexpand>
                 ${CMAKE_SOURCE_DIR}/examples/study $<BOOL:${SIBEXPAND_SANITIZE}>)

# Tests of what users get besides the run itself: the manual page, the
# installation, the Debian package, and the shipped examples.
add_test(NAME manpage
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkman.sh
                 ${CMAKE_SOURCE_DIR}/doc/sibexpand.1 ${PROJECT_VERSION})
add_test(NAME install
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkinstall.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
add_test(NAME package COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkpackage.sh ${CMAKE_BINARY_DIR})
set_tests_properties(manpage package PROPERTIES SKIP_RETURN_CODE 77)
# Both install from the build tree, which notes what it installed there.
set_tests_properties(install package PROPERTIES RESOURCE_LOCK buildtree)

# Every example draws no finding from `sibexpand --check`, the tool's pedfile.dat
# for it is the one derived by tests/refexpand.awk, and a real linkage
# program (fastlink's unknown and linkmap; skipped where they are missing)
# accepts every copy. A folder holding a file named `mistakes` shows faults
# on purpose and is held to none of this.
file(GLOB examples LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/examples/*)
foreach(example IN LISTS examples)
  if(IS_DIRECTORY ${example} AND NOT EXISTS ${example}/mistakes)
    get_filename_component(name ${example} NAME)
    add_test(NAME example.${name}.check COMMAND sibexpand --check WORKING_DIRECTORY ${example})
    add_test(NAME example.${name}.pedfile
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/refcheck.sh $<TARGET_FILE:sibexpand> ${example})
    add_test(NAME example.${name}.downstream
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkdownstream.sh $<TARGET_FILE:sibexpand> ${example})
    set_tests_properties(example.${name}.downstream PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endforeach()

# The Genotypes findings of `sibexpand --check` on planted studies name
# exactly the pedigrees in which fastlink's unknown finds an
# incompatibility (skipped where unknown is missing).
add_test(NAME genotypes.unknown
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkunknown.sh $<TARGET_FILE:sibexpand>)
set_tests_properties(genotypes.unknown PROPERTIES SKIP_RETURN_CODE 77)

# What each warning says the linkage programs do with a fault (a loop, a
# parent without a record, the sexes, a half-typed genotype, a Mendel
# error and the rest) is what fastlink's unknown and linkmap do with the
# tool's output for it (skipped where they are missing).
add_test(NAME linkage.findings
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checklinkage.sh $<TARGET_FILE:sibexpand>
                 ${CMAKE_SOURCE_DIR}/tests/linkage)
set_tests_properties(linkage.findings PROPERTIES SKIP_RETURN_CODE 77)

# A pre-link file made from the study by dropping columns 5, 6, 7 and 9
# and filled by `sibexpand --fill-links --pre` holds up downstream too,
# with 0 in every proband column.
add_test(NAME prelink.downstream
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkprelink.sh $<TARGET_FILE:sibexpand>
                 ${CMAKE_SOURCE_DIR}/examples/study)
set_tests_properties(prelink.downstream PROPERTIES SKIP_RETURN_CODE 77)

# The study with its persons numbered 100 to 999, each filling its field
# in pedfile.dat: the same lines but for the numbers, and the same
# likelihoods from fastlink's unknown and linkmap (skipped where they are
# missing).
add_test(NAME widenumbers.downstream
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkwidenumbers.sh $<TARGET_FILE:sibexpand>
                 ${CMAKE_SOURCE_DIR}/examples/study)
set_tests_properties(widenumbers.downstream PROPERTIES SKIP_RETURN_CODE 77)

# A report page whose pedin.dat trailers hold markup, quotes and bytes that
# are not UTF-8 shows them as text and runs none of them, in headless
# chromium; and --report into a full tmpfs or under a file size limit
# leaves no FILE. Skipped where the build has no --report, or chromium,
# node, its modules or mount are missing.
add_test(NAME browser.hostile
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkhostile.sh $<TARGET_FILE:sibexpand> ${CMAKE_SOURCE_DIR})
add_test(NAME report.full
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkreportfull.sh $<TARGET_FILE:sibexpand> ${CMAKE_SOURCE_DIR})
set_tests_properties(browser.hostile report.full PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)

# What --split, --collect and --report leave on disk when a signal, a full
# disk, a file size limit or a second process stops them, and how they
# take links at the names they write.
add_test(NAME handover.interrupted
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkinterrupted.sh $<TARGET_FILE:sibexpand>
                 ${CMAKE_SOURCE_DIR}/examples/cohort)

# The report pages of the study and the mistakes example in Debian's
# headless chromium (skipped where chromium, node or the node modules of
# tests/browser are missing).
add_test(NAME browser.report
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkbrowser.sh $<TARGET_FILE:sibexpand> ${CMAKE_SOURCE_DIR})
set_tests_properties(browser.report PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)

# The tests of --split and --collect with the real programs and faults on
# a real disk: the larger example through Debian's fastlink and make, and
# through a one-node Slurm cluster that the test starts (every test that
# starts a cluster takes the lock `cluster`); each skips with 77 where
# what it needs is missing.
set(handover_tests ${CMAKE_SOURCE_DIR}/tests/handover)
set(handover_example ${CMAKE_SOURCE_DIR}/examples/cohort)
add_test(NAME handover.fastlink
         COMMAND bash ${handover_tests}/fastlink.sh $<TARGET_FILE:sibexpand> ${handover_example})
add_test(NAME handover.slurm
         COMMAND bash ${handover_tests}/slurm.sh $<TARGET_FILE:sibexpand> ${handover_tests}/failing)
add_test(NAME handover.failing
         COMMAND bash ${handover_tests}/failing.sh $<TARGET_FILE:sibexpand> ${handover_tests}/failing)
set_tests_properties(handover.slurm PROPERTIES RESOURCE_LOCK cluster TIMEOUT 600)
foreach(fault fulldisk filesize signal race args)
  add_test(NAME handover.faults.${fault}
           COMMAND bash ${handover_tests}/faults.sh $<TARGET_FILE:sibexpand> ${handover_example} ${fault})
endforeach()
set_tests_properties(handover.fastlink handover.slurm handover.failing handover.faults.fulldisk
                     handover.faults.race PROPERTIES SKIP_RETURN_CODE 77)

# The whole walk of a study through unknown and linkmap to --mls; skips
# with 77 where they or make are missing.
add_test(NAME mls.walk
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/mls/walk.sh $<TARGET_FILE:sibexpand>
                 ${CMAKE_SOURCE_DIR}/examples/study)
set_tests_properties(mls.walk PROPERTIES SKIP_RETURN_CODE 77)
