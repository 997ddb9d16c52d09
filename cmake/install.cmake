# Installation and packaging: the tool, its manual page, the examples, the
# copyright file with the licence and the changelog; `cpack -G DEB` builds a
# Debian package of the same files.
include(GNUInstallDirs)

install(TARGETS sibexpand RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/doc/sibexpand.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${CMAKE_SOURCE_DIR}/packaging/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME sibexpand)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        PATTERN pedfile.dat EXCLUDE PATTERN datafile.dat EXCLUDE PATTERN pedcount.dat EXCLUDE)

set(SIBEXPAND_PACKAGE_CONTACT "The sibexpand developers <maintainers@sibexpand.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME sibexpand)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "expand affected sib pairs for a two-gene linkage analysis")
set(CPACK_PACKAGE_CONTACT "${SIBEXPAND_PACKAGE_CONTACT}")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_PACKAGE_DESCRIPTION
    "sibexpand reads a pedigree file, pedin.dat, and writes for every pair of
affected non-founders sixteen copies of its pedigree, each with two dummy
loci that fix one configuration of allele sharing at two susceptibility
genes. It asks for the locus order and the recombination fractions and
writes the pedigree, locus and pair count files of a linkage computation.")
find_program(SIBEXPAND_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SIBEXPAND_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
# Debian ships manual pages and changelogs compressed, and executables
# without the sections that only the build needs.
set(CPACK_SIBEXPAND_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debfiles.cmake)

include(CPack)
