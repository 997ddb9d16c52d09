# Run by CPack on the staged files before a package is made: for the
# Debian package, does what Debian's packaging tools do to a package's
# files. Manual pages and the changelog are compressed with gzip -9n (no
# name or time stamp, so the package is the same from build to build), and
# the executables lose the sections that only the build needs, .comment and
# .note, as dh_strip removes them.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

file(GLOB_RECURSE pages "${root}/*.[1-9]")
list(FILTER pages INCLUDE REGEX "/share/man/man[1-9]/[^/]+\\.[1-9]$")
file(GLOB_RECURSE changelogs "${root}/*/changelog")
list(FILTER changelogs INCLUDE REGEX "/share/doc/[^/]+/changelog$")
foreach(file IN LISTS pages changelogs)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()

if(NOT CPACK_SIBEXPAND_STRIP)
  set(CPACK_SIBEXPAND_STRIP strip)
endif()
file(GLOB programs "${root}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_SIBEXPAND_STRIP} --remove-section=.comment --remove-section=.note
                          ${program}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_SIBEXPAND_STRIP} ${program} failed")
  endif()
endforeach()
