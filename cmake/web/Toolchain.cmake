# The toolchain of the web preset: Emscripten's own CMake toolchain, found beside the emcc on PATH
# (Debian's emscripten package, or any other install of it).
find_program(TUMBRA_EMCC emcc REQUIRED)
file(REAL_PATH ${TUMBRA_EMCC} emcc_real)
get_filename_component(emscripten_root ${emcc_real} DIRECTORY)
set(emscripten_toolchain ${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
if(NOT EXISTS ${emscripten_toolchain})
  message(FATAL_ERROR "No Emscripten toolchain beside ${emcc_real}: run scripts/setup web")
endif()
include(${emscripten_toolchain})
