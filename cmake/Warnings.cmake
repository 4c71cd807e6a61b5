# The warning flags, in one place. tumbra_warnings applies to every target of the project;
# a target links tumbra_warnings_strict (PRIVATE) once its code is clean of shadowed names and
# narrowing conversions, so the stricter set spreads folder by folder.
add_library(tumbra_warnings INTERFACE)
target_compile_options(tumbra_warnings INTERFACE -Wall -Wextra -Werror
  # GCC 12 reports std::string concatenations as overlapping copies when optimising (GCC bug 105329).
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict>)
link_libraries(tumbra_warnings)

add_library(tumbra_warnings_strict INTERFACE)
target_compile_options(tumbra_warnings_strict INTERFACE -Wshadow -Wconversion)
