# Installing and packaging: the programs go to bin/, their manual pages to
# share/man/man1/ (gzip-compressed, as Debian wants it, when gzip is there),
# and `cpack -G DEB` makes a Debian package of the same tree, with the
# copyright file, the Debian changelog and the lintian overrides Debian
# policy asks for.

# A Windows build makes a ZIP archive instead (cmake/windows-packaging.cmake).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-packaging.cmake)
  return()
endif()

include(GNUInstallDirs)

# The package's version: the program's own (ZORVIK_VERSION, from
# cmake/version.cmake) and the Debian revision of its packaging.
set(ZORVIK_DEBIAN_REVISION 1)
set(ZORVIK_DEBIAN_VERSION "${ZORVIK_VERSION}-${ZORVIK_DEBIAN_REVISION}")
set(ZORVIK_MAINTAINER "ZORVIK maintainers <zorvik@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

install(TARGETS zorvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

find_program(ZORVIK_GZIP gzip)
set(zorvik_man_dir ${PROJECT_BINARY_DIR}/man)

# A manual page: doc/<name>.1.in with the version filled in, at
# build/man/<name>.1, installed compressed when gzip is there.
function(zorvik_manual_page name)
  set(page ${zorvik_man_dir}/${name}.1)
  configure_file(${PROJECT_SOURCE_DIR}/doc/${name}.1.in ${page} @ONLY)
  if(ZORVIK_GZIP)
    # -n leaves the name and time out of the header, so the same page always
    # gives the same bytes.
    set(compressed ${zorvik_man_dir}/compressed/${name}.1)
    add_custom_command(
      OUTPUT ${compressed}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${zorvik_man_dir}/compressed
      COMMAND ${CMAKE_COMMAND} -E copy ${page} ${compressed}
      COMMAND ${ZORVIK_GZIP} -9 -n -f ${compressed}
      DEPENDS ${page}
      COMMENT "Compressing the manual page ${name}(1)"
      VERBATIM)
    add_custom_target(${name}_manual ALL DEPENDS ${compressed}.gz)
    install(FILES ${compressed}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()

zorvik_manual_page(zorvik)

# The radio program is defined in its own directory, which may be added
# before or after this file is included; the check runs once the whole top
# directory has been read, so the order does not matter.
function(zorvik_install_radio)
  set(programs zorvik)
  if(TARGET zorvik-radio)
    install(TARGETS zorvik-radio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    zorvik_manual_page(zorvik-radio)
    list(APPEND programs zorvik-radio)
  endif()
  # A stripped package also loses the compilers' names and versions (the
  # .comment section), which only take room; this runs after the programs
  # are installed and stripped.
  if(CMAKE_OBJCOPY)
    foreach(program IN LISTS programs)
      install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
          execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
            COMMAND_ERROR_IS_FATAL ANY)
        endif()" COMPONENT deb EXCLUDE_FROM_ALL)
    endforeach()
  endif()
endfunction()
cmake_language(DEFER CALL zorvik_install_radio)

# What Debian wants in /usr/share/doc/zorvik and /usr/share/lintian: the
# licence in the machine-readable copyright format, the packaging's
# changelog, compressed as the manual pages are, and the lintian overrides,
# each with its reason. Only the package gets these (the DEB component);
# `cmake --install` leaves them out.
set(zorvik_debian_source ${PROJECT_SOURCE_DIR}/packaging/debian)
set(zorvik_debian_build ${PROJECT_BINARY_DIR}/debian)
set(zorvik_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/zorvik)
configure_file(${zorvik_debian_source}/changelog.in ${zorvik_debian_build}/changelog @ONLY)
install(FILES ${zorvik_debian_source}/copyright DESTINATION ${zorvik_doc_dir}
        COMPONENT deb EXCLUDE_FROM_ALL)
# A zorvik that binds its library functions as they are called has the
# override for that too; one built with ZORVIK_BIND_NOW does not need it.
set(zorvik_override_sources ${zorvik_debian_source}/lintian-overrides)
file(READ ${zorvik_debian_source}/lintian-overrides zorvik_overrides)
if(zorvik_lazy_binding)
  list(APPEND zorvik_override_sources ${zorvik_debian_source}/lintian-overrides.lazy-binding)
  file(READ ${zorvik_debian_source}/lintian-overrides.lazy-binding zorvik_lazy_override)
  string(APPEND zorvik_overrides "\n${zorvik_lazy_override}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zorvik_override_sources})
file(WRITE ${zorvik_debian_build}/lintian-overrides "${zorvik_overrides}")
install(FILES ${zorvik_debian_build}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME zorvik
        COMPONENT deb EXCLUDE_FROM_ALL)
if(ZORVIK_GZIP)
  set(zorvik_changelog ${zorvik_debian_build}/compressed/changelog.Debian)
  add_custom_command(
    OUTPUT ${zorvik_changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zorvik_debian_build}/compressed
    COMMAND ${CMAKE_COMMAND} -E copy ${zorvik_debian_build}/changelog ${zorvik_changelog}
    COMMAND ${ZORVIK_GZIP} -9 -n -f ${zorvik_changelog}
    DEPENDS ${zorvik_debian_build}/changelog
    COMMENT "Compressing the Debian changelog"
    VERBATIM)
  add_custom_target(zorvik_debian_changelog ALL DEPENDS ${zorvik_changelog}.gz)
  install(FILES ${zorvik_changelog}.gz DESTINATION ${zorvik_doc_dir}
          COMPONENT deb EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvik)
set(CPACK_PACKAGE_VERSION ${ZORVIK_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZORVIK_DEBIAN_REVISION})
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
# The radio's directory comes before this file in CMakeLists.txt, so its
# target is known here.
if(TARGET zorvik-radio)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\n"
    "zorvik-radio, a virtual Kenwood TS-440 on a pseudo-terminal, stands in for\n"
    "the radio, for trying zorvik, Hamlib's rigctl and scripts without one.")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZORVIK_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ runtime libraries the binaries link, with the versions they
# need, worked out by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# One package: the default install, and then the Debian files' component.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};deb;/")
include(CPack)
