# The version as the program shows it, worked out once from project()'s
# numeric VERSION: major.minor and the patch number as a letter, 1 for "a"
# (1.1.3 is "1.1c"); patch 0 shows no letter. The result, ZORVIK_VERSION,
# goes into the program through the configured header zorvik_version.h, into
# the manual pages and into the Debian package.

set(zorvik_release_letters abcdefghijklmnopqrstuvwxyz)
if(PROJECT_VERSION_PATCH GREATER 26)
  message(FATAL_ERROR "patch number ${PROJECT_VERSION_PATCH} has no release letter (1 to 26)")
endif()
set(ZORVIK_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
if(PROJECT_VERSION_PATCH GREATER 0)
  math(EXPR zorvik_letter_index "${PROJECT_VERSION_PATCH} - 1")
  string(SUBSTRING ${zorvik_release_letters} ${zorvik_letter_index} 1 zorvik_release_letter)
  string(APPEND ZORVIK_VERSION ${zorvik_release_letter})
endif()

set(ZORVIK_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zorvik_version.h.in
               ${ZORVIK_GENERATED_DIR}/zorvik_version.h @ONLY)
