# tumbra_module(<target> [LIBS <libs...>])
# A static library made of every .cpp below the calling folder; an interface library while the
# folder has no sources yet. Headers are included from the repository root ("engine/...") and
# from src/ ("core/...").
function(tumbra_module target)
  cmake_parse_arguments(M "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${M_LIBS})
    target_compile_definitions(${target} PUBLIC
      TUMBRA_SOURCE_DATA_DIR="${TUMBRA_SOURCE_DATA_DIR}"
      TUMBRA_VERSION="${PROJECT_VERSION}")
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${M_LIBS})
    target_compile_definitions(${target} INTERFACE
      TUMBRA_SOURCE_DATA_DIR="${TUMBRA_SOURCE_DATA_DIR}"
      TUMBRA_VERSION="${PROJECT_VERSION}")
  endif()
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
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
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
