# Sources that belong to the other platform's build; natively, the browser's own (cmake/web/Web.cmake
# names the native-only ones for the browser's build).
if(NOT DEFINED TUMBRA_OTHER_PLATFORM_SOURCES)
  set(TUMBRA_OTHER_PLATFORM_SOURCES "/engine/net/Fetch[A-Za-z]*\\.cpp$")
endif()

# tumbra_module(<target> [DIR <folder>] [LIBS <libs...>])
# A static library made of every .cpp below the folder (the calling folder by default); an interface
# library while the folder has no sources yet, so later work slots in. Headers are included from the
# repository root ("engine/...").
function(tumbra_module target)
  cmake_parse_arguments(M "" "DIR" "LIBS" ${ARGN})
  if(NOT M_DIR)
    set(M_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${M_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "${TUMBRA_OTHER_PLATFORM_SOURCES}")
  if(srcs)
    add_library(${target} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} ${scope} ${M_LIBS})
  target_compile_definitions(${target} ${scope}
    TUMBRA_SOURCE_DATA_DIR="${TUMBRA_SOURCE_DATA_DIR}"
    TUMBRA_VERSION="${PROJECT_VERSION}")
endfunction()

# tumbra_test(<name> [DIR <folder>] [THREADED] LIBS <libs...>): one GoogleTest program of every .cpp
# in the folder (the calling folder by default). THREADED programs test code that runs threads; they
# carry the CTest label "threaded" and are what the target tumbra_threaded_tests builds, so that a
# ThreadSanitizer build compiles and runs only them.
function(tumbra_test name)
  cmake_parse_arguments(T "THREADED" "DIR" "LIBS" ${ARGN})
  if(NOT T_DIR)
    set(T_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  # GoogleTest's main unless the folder brings its own.
  set(own_main FALSE)
  foreach(src ${srcs})
    file(STRINGS ${src} mains REGEX "^int main\\(")
    if(mains)
      set(own_main TRUE)
    endif()
  endforeach()
  if(NOT own_main)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE TUMBRA_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(properties TIMEOUT 300)
  if(T_THREADED)
    list(APPEND properties LABELS threaded)
    if(NOT TARGET tumbra_threaded_tests)
      add_custom_target(tumbra_threaded_tests)
    endif()
    add_dependencies(tumbra_threaded_tests ${name})
  endif()
  if(TUMBRA_SANITIZE STREQUAL "thread")
    list(APPEND properties ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
