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

# The report pages of the study and the mistakes example in Debian's
# headless chromium (skipped where chromium, node or the node modules of
# tests/browser are missing).
add_test(NAME browser.report
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checkbrowser.sh $<TARGET_FILE:sibexpand> ${CMAKE_SOURCE_DIR})
set_tests_properties(browser.report PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
