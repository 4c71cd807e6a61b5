# The web build's libraries: compiled by scripts/build_web from Debian's source packages into
# build/web/deps, and the header-only ones through a folder that holds only them. The targets carry
# the same names as the native build's, so the engine's and the game's folders link them unchanged.
set(TUMBRA_WEB_DEPS ${CMAKE_BINARY_DIR}/deps)
set(prefix ${TUMBRA_WEB_DEPS}/prefix)
if(NOT EXISTS ${prefix}/lib/libSDL2.a)
  message(FATAL_ERROR "The web build's libraries are not built: run scripts/build_web")
endif()

function(tumbra_web_library target)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;DEPENDS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(lib ${L_LIBS})
    list(APPEND files ${prefix}/lib/lib${lib}.a)
  endforeach()
  set(dirs ${prefix}/include)
  foreach(dir ${L_INCLUDES})
    list(APPEND dirs ${prefix}/include/${dir})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${files};${L_DEPENDS}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${dirs}")
endfunction()

tumbra_web_library(SDL2::SDL2 LIBS SDL2 INCLUDES SDL2)
tumbra_web_library(web_freetype LIBS freetype INCLUDES freetype2)
tumbra_web_library(PkgConfig::SDL2_TTF LIBS SDL2_ttf INCLUDES SDL2 DEPENDS web_freetype SDL2::SDL2)
tumbra_web_library(PkgConfig::SDL2_IMAGE LIBS SDL2_image INCLUDES SDL2 DEPENDS SDL2::SDL2)
tumbra_web_library(box2d::box2d LIBS box2d)
tumbra_web_library(fmt::fmt LIBS fmt)
tumbra_web_library(spdlog::spdlog LIBS spdlog DEPENDS fmt::fmt)
set_property(TARGET spdlog::spdlog APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS
  SPDLOG_COMPILED_LIB SPDLOG_FMT_EXTERNAL)
tumbra_web_library(PkgConfig::UTF8PROC LIBS utf8proc)
set_property(TARGET PkgConfig::UTF8PROC APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS UTF8PROC_STATIC)

foreach(target nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TUMBRA_WEB_DEPS}/headers)
endforeach()

# The page offers no SharedArrayBuffer, so nothing runs on a second thread; the standard library's
# mutexes and atomics still compile and do nothing.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
