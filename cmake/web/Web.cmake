# The browser's build (cmake --preset web, through scripts/build_web): Emscripten's compiler with
# the libraries of build/web/deps, no threads, no server.
include(${CMAKE_CURRENT_LIST_DIR}/Dependencies.cmake)

# The game's code reports bad data by exceptions and catches them, so catching stays on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Emscripten's own SDL 1 (its headers and its JavaScript) stays out; SDL 2 comes from build/web/deps.
add_compile_options(-sUSE_SDL=0)
add_link_options(-sUSE_SDL=0)
# clang 14 finds coroutines only under std::experimental (engine/task/detail/Coroutine.h), and says so.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# A task that resumes the one awaiting it hands over control by a tail call (symmetric transfer);
# browsers have WebAssembly tail calls since 2023 (Chrome 112, Firefox 121, Safari 18.2).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# Only those transfers may be tail calls. clang 14's WebAssembly back end copies an argument passed by
# value (a Vec3) into the caller's frame, frees that frame and then tail-calls with a pointer into it:
# the callee's own locals land on the argument. A jump pad's landing point reached the runner through
# such a call (the this-adjusting thunk of a virtual override) with x overwritten by zero, so a run in
# the browser flew elsewhere than the same run natively. Plain calls keep every argument alive.
add_compile_options(-fno-optimize-sibling-calls)
# The strict set means GCC's -Wconversion, which leaves signedness alone; clang's also takes in
# -Wsign-conversion.
target_compile_options(tumbra_warnings_strict INTERFACE -Wno-sign-conversion)
# clang alone asks for override on every member of a class once one has it; GCC's build, the
# reference, does not.
add_compile_options(-Wno-inconsistent-missing-override)

# Each platform's own sources: the browser has fetch instead of curl's worker thread, and starts no
# server of its own (it talks to its page's origin).
set(TUMBRA_OTHER_PLATFORM_SOURCES "/engine/net/HttpClient\\.cpp$")

# tumbra_web_program(<target>): the game's link as the page loads it: a factory createTumbra(...)
# in tumbra.js, tumbra.wasm, and the game's data packed into tumbra.data, all in build/web/out.
function(tumbra_web_program target)
  set(out ${CMAKE_BINARY_DIR}/out)
  set(pre ${CMAKE_SOURCE_DIR}/cmake/web/pre.js)
  # The data is packed at the link: a changed or added file of data/ (the typefaces scripts/setup
  # copies in) links again, or tumbra.data would keep the old one.
  file(GLOB_RECURSE data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  list(FILTER data EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/data/backend/")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME tumbra SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${out}
                                             LINK_DEPENDS "${pre};${data}")
  target_link_options(${target} PRIVATE
    -sMODULARIZE=1 -sEXPORT_NAME=createTumbra -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2 -lGL -lEGL -lidbfs.js -sFORCE_FILESYSTEM=1
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
    "-sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,stringToUTF8,lengthBytesUTF8"
    # SDL's audio callback reaches the C side through dynCall (a file, so no shell reads its "$").
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library-functions.json"
    --pre-js ${pre}
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/data/backend")
endfunction()
