# Helpers shared by the build: libraries from folders, embedded resources, test executables.

set(QUENLOW_ALL_LIBRARIES "" CACHE INTERNAL "")

# Sources compile in batches of a few files of one folder (unity builds): a batch parses the
# headers once and generates their inline code once, where files compiled one by one each pay for
# all of it; both builds compile about twice as fast. A file whose headers cannot share a batch
# with another's compiles on its own (quenlow_unity_apart).
function(quenlow_unity name)
  if(QUENLOW_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A type beside one of its file's unnamed namespace (a test beside its fixture) draws this
    # warning once the file is part of a batch: it is meant for headers that many units include.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Sources (relative to the project) that compile on their own, for the targets of the calling
# folder.
function(quenlow_unity_apart)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# A static library made of every .cpp in a folder (recursively). A folder without sources
# makes no target yet; libraries it stands on that do not exist yet are skipped.
function(quenlow_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  quenlow_unity(${name})
  if(QUENLOW_FUZZ)
    # The fuzzer must see the branches of the libraries, not only of its harness; whatever
    # links an instrumented library needs the coverage hooks.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${name} INTERFACE -fsanitize=fuzzer-no-link)
  endif()
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep} OR dep MATCHES "::")
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
  set(QUENLOW_ALL_LIBRARIES ${QUENLOW_ALL_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# Every file under resources/ except C++ sources is embedded; the first folder below
# resources/ is the resource type, the file name without extension (upper case) its name.
function(quenlow_resources name dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*)
  list(FILTER files EXCLUDE REGEX "\\.(cpp|h|md)$")
  set(out ${CMAKE_BINARY_DIR}/generated/resources_data.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}/${dir} -DOUT=${out}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding resources")
  add_library(${name} STATIC ${out})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# How the tests' own code is compiled. The optimized build is there to run the libraries as users
# get them; the tests' code needs no more than -O1, which compiles it a third faster. In the
# sanitizer build, every checked access of the undefined-behaviour checks keeps a static record,
# and the address checks guard each record as a global of its own, with a table entry that every
# test process registers, poisons and scans for leaks as it starts and ends: the tests' own code
# holds hundreds of thousands of them, a large part of each test's start. Its globals go
# unguarded (indexing its arrays stays checked by the undefined-behaviour checks); the libraries
# under test keep theirs.
function(quenlow_test_code_options name)
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  if(QUENLOW_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE --param=asan-globals=0)
  endif()
endfunction()

# A test executable from every .cpp under a folder of tests/, discovered by CTest.
function(quenlow_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp
                         ${PROJECT_SOURCE_DIR}/tests/support/TestSupport.cpp
                         ${PROJECT_SOURCE_DIR}/tests/support/FaultShimSupport.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Tests of a refusing machine run themselves again with the fault shim preloaded.
  if(TARGET quenlow_fault_shim)
    add_dependencies(${name} quenlow_fault_shim)
    target_compile_definitions(${name} PRIVATE QUENLOW_FAULT_SHIM="$<TARGET_FILE:quenlow_fault_shim>")
  endif()
  quenlow_unity(${name})
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep} OR dep MATCHES "::")
      target_link_libraries(${name} PRIVATE ${dep})
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  quenlow_test_code_options(${name})
  target_compile_definitions(${name} PRIVATE
    QUENLOW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUENLOW_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    QUENLOW_TEST_OUTPUT="${CMAKE_BINARY_DIR}/test-output")
  quenlow_discover_tests(${name} 20
    ENVIRONMENT "FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/platform/graphics/fonts.conf")
endfunction()

# The tests of a test program, listed as CTest starts: each suite runs in groups of up to
# GroupSize tests, a process of the program per group. Starting a test program costs far more
# than most of its tests (a sanitizer build registers millions of guarded records at each start),
# and a suite's tests run one after another in one process as a developer runs them. The
# remaining arguments are CTest properties of every group.
function(quenlow_discover_tests name group_size)
  get_property(executor TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}_groups")
  string(CONCAT content
    "if(EXISTS [==[$<TARGET_FILE:${name}>]==])\n"
    "  if(NOT EXISTS [==[${base}.cmake]==] OR NOT [==[${base}.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${name}>]==]\n"
    "     OR NOT [==[${base}.cmake]==] IS_NEWER_THAN [==[${PROJECT_SOURCE_DIR}/cmake/TestGroups.cmake]==])\n"
    "    set(TEST_EXECUTABLE [==[$<TARGET_FILE:${name}>]==])\n"
    "    set(TEST_EXECUTOR [==[${executor}]==])\n"
    "    set(GROUP_SIZE ${group_size})\n"
    "    set(TEST_PROPERTIES [==[${ARGN}]==])\n"
    "    set(CTEST_FILE [==[${base}.cmake]==])\n"
    "    include([==[${PROJECT_SOURCE_DIR}/cmake/TestGroups.cmake]==])\n"
    "  endif()\n"
    "  include([==[${base}.cmake]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
