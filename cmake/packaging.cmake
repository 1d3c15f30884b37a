# Installing and packaging: the programs go to bin/, the manual page to
# share/man/man1/ (gzip-compressed, as Debian wants it, when gzip is there),
# and `cpack -G DEB` makes a Debian package of the same tree.

include(GNUInstallDirs)

set(ZORVIK_PACKAGE_VERSION "1.1c")
set(ZORVIK_MAINTAINER "ZORVIK maintainers <zorvik@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

install(TARGETS zorvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The radio program is defined in its own directory, which may be added
# before or after this file is included; the check runs once the whole top
# directory has been read, so the order does not matter.
function(zorvik_install_radio)
  if(TARGET zorvik-radio)
    install(TARGETS zorvik-radio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
cmake_language(DEFER CALL zorvik_install_radio)

set(zorvik_manual_source ${PROJECT_SOURCE_DIR}/doc/zorvik.1)
find_program(ZORVIK_GZIP gzip)
if(ZORVIK_GZIP)
  # -n leaves the name and time out of the header, so the same page always
  # gives the same bytes.
  set(zorvik_manual ${CMAKE_BINARY_DIR}/man/zorvik.1)
  add_custom_command(
    OUTPUT ${zorvik_manual}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E copy ${zorvik_manual_source} ${zorvik_manual}
    COMMAND ${ZORVIK_GZIP} -9 -n -f ${zorvik_manual}
    DEPENDS ${zorvik_manual_source}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(zorvik_manual ALL DEPENDS ${zorvik_manual}.gz)
  install(FILES ${zorvik_manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${zorvik_manual_source} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvik)
set(CPACK_PACKAGE_VERSION ${ZORVIK_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZORVIK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "remote control for Kenwood-protocol HF transceivers over a serial port")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "ZORVIK sends one control command per run (frequency, mode, memory channel,\n"
  "RIT, XIT, split, scan, antenna tuner and more) to a Kenwood-protocol HF\n"
  "transceiver on a serial port at 4800 baud, 8N1. It is used by hand through\n"
  "a menu and numeric prompts, or unattended from scripts, cron jobs and\n"
  "packet BBS forward files, with every value on the command line and a\n"
  "meaningful exit status.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZORVIK_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ runtime libraries the binaries link, with the versions they
# need, worked out by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
