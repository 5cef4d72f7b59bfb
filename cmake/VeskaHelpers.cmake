# Shared compile settings and small helpers for the layer folders.

add_library(veska_options INTERFACE)
target_include_directories(veska_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(veska_options INTERFACE -Wall -Wextra -Wno-unused-parameter
  $<$<CONFIG:Release>:-O3>)
if(VESKA_SANITIZE)
  target_compile_options(veska_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(veska_options INTERFACE -fsanitize=address,undefined)
endif()
if(VESKA_TSAN)
  target_compile_options(veska_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(veska_options INTERFACE -fsanitize=thread)
endif()

# The tests' environment under the sanitizers: tests of allocation failure ask for impossible
# sizes, for which either sanitizer must return null as the real allocator does instead of
# aborting; ThreadSanitizer also reads the suppressions of races that are not ours.
# A test that asserts nothing and only a sanitizer can fail says which in its name; the sanitizer
# builds run those with `ctest -R UnderAddressSanitizer` (VESKA_SANITIZE, which also runs UBSan)
# and `ctest -R UnderThreadSanitizer` (VESKA_TSAN), besides the whole suite.
set(VESKA_TEST_ENVIRONMENT "")
if(VESKA_SANITIZE)
  set(VESKA_TEST_ENVIRONMENT ENVIRONMENT "ASAN_OPTIONS=allocator_may_return_null=1")
elseif(VESKA_TSAN)
  set(VESKA_TEST_ENVIRONMENT ENVIRONMENT
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp:allocator_may_return_null=1")
endif()

# veska_link_juce(target)
# The target uses the project's one JUCE library (plugin/juce): it sees the modules' headers and
# the plug-in's JUCE settings and links the compiled modules. In the calling folder the modules'
# own sources are marked as headers, so that linking a module target compiles nothing there.
function(veska_link_juce target)
  target_link_libraries(${target} PRIVATE veska_juce ${VESKA_JUCE_MODULES} juce::juce_recommended_config_flags)
  if(NOT target STREQUAL "VESKA")
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:VESKA,COMPILE_DEFINITIONS>)
  endif()
  set_source_files_properties(${VESKA_JUCE_MODULE_SOURCES} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# veska_add_library(name DIRS dir... [DEPS target...])
# Collects every .cpp/.c file directly in the given folders (tests/ excluded).
function(veska_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC veska_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE veska_options ${ARG_DEPS})
  endif()
endfunction()

# veska_add_tests(name DIR dir [DEPS target...])
# One GoogleTest executable from every .cpp in the folder, registered with CTest.
function(veska_add_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT VESKA_BUILD_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE veska_options ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 ${VESKA_TEST_ENVIRONMENT})
endfunction()

# veska_add_fuzz_targets(KINDS kind... DEPS target...)
# One libFuzzer program veska_fuzz_<kind in lower case> from Fuzz<kind>.cpp of the calling folder
# per kind; the sanitizers and -fsanitize=fuzzer-no-link come from the fuzz build's flags.
function(veska_add_fuzz_targets)
  cmake_parse_arguments(ARG "" "" "KINDS;DEPS" ${ARGN})
  foreach(kind ${ARG_KINDS})
    string(TOLOWER ${kind} lower)
    add_executable(veska_fuzz_${lower} Fuzz${kind}.cpp)
    target_link_libraries(veska_fuzz_${lower} PRIVATE ${ARG_DEPS})
    target_link_options(veska_fuzz_${lower} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()
