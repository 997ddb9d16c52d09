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

# Every example carries consistent pedigree links, and the tool's
# pedfile.dat for it is the one derived by tests/refexpand.awk.
file(GLOB examples LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/examples/*)
foreach(example IN LISTS examples)
  if(IS_DIRECTORY ${example})
    get_filename_component(name ${example} NAME)
    add_test(NAME example.${name}.links
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/checklinks.sh ${example}/pedin.dat)
    add_test(NAME example.${name}.pedfile
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/refcheck.sh $<TARGET_FILE:sibexpand> ${example})
  endif()
endforeach()
