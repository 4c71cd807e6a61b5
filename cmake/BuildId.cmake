# Run at every build (cmake -P): writes the header that names the commit the program is built from,
# with "-dirty" when the tree has changes, and leaves it untouched when that has not changed, so only
# its one user is compiled again. Variables: SOURCE_DIR, OUT.
execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT commit)
  set(commit "unknown")
endif()
set(text "// Made by cmake/BuildId.cmake at build time.\n#define TUMBRA_BUILD_COMMIT \"${commit}\"\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
