# The Windows archive (`cpack -G ZIP`, made by scripts/windows-zip.sh): one
# folder, zorvik-<version>-windows-x86_64, holding zorvik.exe, README.txt and
# LICENSE. zorvik-radio works on POSIX pseudo-terminals and is not built for
# Windows, so the archive has no zorvik-radio.exe. README.txt is the parts of
# README.md that a Windows user needs, the ones between the marks
# "<!-- README.txt -->" and "<!-- /README.txt -->", with Windows line ends.

install(TARGETS zorvik RUNTIME DESTINATION .)

set(zorvik_readme_source ${PROJECT_SOURCE_DIR}/README.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zorvik_readme_source})
file(READ ${zorvik_readme_source} zorvik_readme)
set(zorvik_readme_text "")
set(zorvik_readme_start "<!-- README.txt -->\n")
set(zorvik_readme_end "<!-- /README.txt -->\n")
string(LENGTH "${zorvik_readme_start}" zorvik_start_length)
while(TRUE)
  string(FIND "${zorvik_readme}" "${zorvik_readme_start}" zorvik_at)
  if(zorvik_at EQUAL -1)
    break()
  endif()
  math(EXPR zorvik_at "${zorvik_at} + ${zorvik_start_length}")
  string(SUBSTRING "${zorvik_readme}" ${zorvik_at} -1 zorvik_readme)
  string(FIND "${zorvik_readme}" "${zorvik_readme_end}" zorvik_end)
  if(zorvik_end EQUAL -1)
    message(FATAL_ERROR "README.md: a \"${zorvik_readme_start}\" mark without its end")
  endif()
  string(SUBSTRING "${zorvik_readme}" 0 ${zorvik_end} zorvik_part)
  if(zorvik_readme_text)
    string(APPEND zorvik_readme_text "\n")
  endif()
  string(APPEND zorvik_readme_text "${zorvik_part}")
  string(SUBSTRING "${zorvik_readme}" ${zorvik_end} -1 zorvik_readme)
endwhile()
if(NOT zorvik_readme_text)
  message(FATAL_ERROR "README.md marks no part for README.txt")
endif()
string(REPLACE "\n" "\r\n" zorvik_readme_text "${zorvik_readme_text}")
file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${zorvik_readme_text}")
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zorvik)
set(CPACK_PACKAGE_VERSION ${ZORVIK_VERSION})
set(CPACK_PACKAGE_FILE_NAME zorvik-${ZORVIK_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
