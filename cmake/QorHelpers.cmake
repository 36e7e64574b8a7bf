# Build helpers shared by every folder.

# Adds a folder when it exists yet; lets layers arrive one at a time.
function(qor_optional_subdirectory dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# qor_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable per unit, registered with CTest. Every test runs with
# the build's class registry and a private settings root, never the user's.
function(qor_add_test)
  if(NOT QOR_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main pthread)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QOR_REGISTRY_FILE=${QOR_REGISTRY_FILE};QOR_TEST_ROOT=${CMAKE_BINARY_DIR}/test-root"
    TIMEOUT 300)
endfunction()

# qor_register_component(target PROGIDS a.b c.d)
# A deliverable's library registers its classes after it is built, into the build's
# registry file, through the registration tool (the library's own register entry point).
function(qor_register_component target)
  cmake_parse_arguments(R "" "" "PROGIDS" ${ARGN})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND qorregsvr ${QOR_REGISTRY_FILE} $<TARGET_FILE:${target}>
    COMMENT "Registering ${target}"
    VERBATIM)
  add_dependencies(${target} qorregsvr)
endfunction()
