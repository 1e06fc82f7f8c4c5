# Helpers shared by the folders of the storybook module and their tests.
#
# Every storybook folder builds one object library with sb_folder(); the module
# and every test executable link the objects of all folders, so that load-time
# registrations are never dropped by the linker.

set(SB_ROOT ${CMAKE_SOURCE_DIR})

# The libraries every storybook object may call.
add_library(sb_deps INTERFACE)
target_include_directories(sb_deps INTERFACE ${SB_ROOT}/storybook)
target_link_libraries(sb_deps INTERFACE
  selk
  sb_tinyxml
  PkgConfig::LUA PkgConfig::SIGCPP PkgConfig::GLIBMM PkgConfig::BOX2D
  PkgConfig::GLES1 PkgConfig::EGL
  ZLIB::ZLIB PNG::PNG JPEG::JPEG Freetype::Freetype Boost::headers
  Threads::Threads ${CMAKE_DL_LIBS} m)

# Links a module with --no-undefined: an unresolved symbol would only fail
# when the host loads the module. Under clang's sanitizers the runtime lives in
# the program that loads the module, so those builds leave the check out.
function(sb_no_undefined target)
  if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (SB_SANITIZE OR SB_FUZZ)))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# Links a program at a fixed address. A test program holds every storybook
# object; as a position-independent executable it had about a million
# relocations to apply at each start, a quarter of a short test's time.
function(sb_fixed_address target)
  target_link_options(${target} PRIVATE -no-pie)
endfunction()

# sb_folder(NAME src...): the object library sb_NAME of one storybook folder.
function(sb_folder name)
  if(NOT ARGN)
    return()
  endif()
  add_library(sb_${name} OBJECT ${ARGN})
  target_link_libraries(sb_${name} PUBLIC sb_deps)
  set_property(GLOBAL APPEND PROPERTY SB_OBJECT_LIBS sb_${name})
endfunction()

# The whole CMakeLists.txt of a storybook folder: sb_glob_folder(NAME) builds
# its .c and .cpp files as sb_NAME and adds its subfolders that have a
# CMakeLists.txt of their own.
macro(sb_glob_folder name)
  file(GLOB _sb_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  sb_folder(${name} ${_sb_sources})
  sb_add_subfolders(${CMAKE_CURRENT_SOURCE_DIR})
endmacro()

# The main of every test program, compiled once.
function(sb_test_main)
  if(NOT TARGET sb_test_main)
    add_library(sb_test_main OBJECT ${SB_ROOT}/tests/TestMain.cpp)
    target_link_libraries(sb_test_main PUBLIC GTest::gtest)
  endif()
endfunction()

# sb_test(NAME src...): a GoogleTest executable NAME_tests over all storybook
# objects; its tests are listed by ctest as NAME.Suite.Case.
function(sb_test name)
  if(NOT ARGN)
    return()
  endif()
  sb_test_main()
  add_executable(${name}_tests ${ARGN})
  target_link_libraries(${name}_tests PRIVATE storybook_objects GTest::gtest GTest::gmock sb_test_main)
  target_include_directories(${name}_tests PRIVATE ${SB_ROOT}/tests)
  target_compile_definitions(${name}_tests PRIVATE
    SB_SOURCE_DIR="${SB_ROOT}" SB_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}" SB_BINARY_DIR="${CMAKE_BINARY_DIR}")
  sb_fixed_address(${name}_tests)
  sb_test_suites(${name}_tests ${name})
endfunction()

# sb_test_suites(TARGET PREFIX): ctest runs the GoogleTest executable TARGET
# (built with tests/TestMain.cpp) once per test suite, as PREFIX.Suite, in
# the executable's folder: the program loads once and runs each case of the
# suite in a process forked from it. The list is made when the executable is
# linked, so new test files and suites need no edit here.
function(sb_test_suites target prefix)
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXECUTABLE=$<TARGET_FILE:${target}> -D PREFIX=${prefix}
            -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -D OUTPUT=${listed} -D CASE_TIMEOUT=300
            -P ${SB_ROOT}/cmake/TestSuites.cmake
    BYPRODUCTS ${listed}
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [==[${listed}]==])\n"
    "  include([==[${listed}]==])\n"
    "else()\n"
    "  add_test([==[${prefix}.NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# The whole CMakeLists.txt of a test folder: sb_glob_tests(NAME) builds every
# *Test.cpp of the folder (and of its subfolders) into NAME_tests. Subfolders at
# any depth with a CMakeLists.txt of their own are added too: they build test
# executables that need their own main (name their sources other than *Test.cpp).
macro(sb_glob_tests name)
  file(GLOB_RECURSE _sb_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  sb_test(${name} ${_sb_tests})
  file(GLOB_RECURSE _sb_test_dirs CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt)
  list(REMOVE_ITEM _sb_test_dirs CMakeLists.txt)
  list(SORT _sb_test_dirs)
  foreach(_sb_dir ${_sb_test_dirs})
    get_filename_component(_sb_dir ${_sb_dir} DIRECTORY)
    add_subdirectory(${_sb_dir})
  endforeach()
endmacro()

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
function(sb_add_subfolders dir)
  file(GLOB children RELATIVE ${dir} ${dir}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(sub ${child} DIRECTORY)
    add_subdirectory(${dir}/${sub})
  endforeach()
endfunction()
