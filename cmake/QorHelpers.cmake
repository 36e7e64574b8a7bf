# Build helpers shared by every folder.

# Adds a folder when it exists yet; lets layers arrive one at a time.
function(qor_optional_subdirectory dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# qor_static_copy(target): a static archive of a library's sources compiled again,
# as target_static, for a program that must start in a few milliseconds (no
# dynamic loader, no shared library to map and relocate at each start). Made once,
# whichever folder asks first.
function(qor_static_copy target)
  if(TARGET ${target}_static)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  list(TRANSFORM sources PREPEND "${dir}/")
  add_library(${target}_static STATIC EXCLUDE_FROM_ALL ${sources})
endfunction()

# qor_link_static(program): links the program fully static (the C and C++
# runtimes too), dropping what it does not call. Under the sanitizers, whose
# runtimes need the shared C library, only the C++ runtime is linked in.
function(qor_link_static program)
  set_target_properties(${program} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  if(QOR_SANITIZE OR QOR_TSAN)
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc -no-pie -Wl,--gc-sections)
  else()
    target_link_options(${program} PRIVATE -static -no-pie -Wl,--gc-sections -Wl,-O1)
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
  # The trace channel's library is loaded by path on first use.
  add_dependencies(${T_NAME} Zlq310)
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

# qor_add_screenshots(NAME exe SOURCES a.cpp LIBS lib1 lib2 [DEPENDS component ...])
# A component's screenshot program: it fills its sample forms and saves each through
# formsqt::saveScreenshot (Platform/FormsQt/Screenshot.h). `make screenshots` (the
# target `screenshots`) runs every such program on the offscreen platform into
# QOR_SCREENSHOT_DIR; the tests run each once into the build folder, so that none rots.
# DEPENDS names the component libraries it creates by program identifier.
# What every program on the view needs in tests: the offscreen platform, a private
# runtime folder (Qt makes it), and the leak checker told about the font caches that
# live until exit.
set(QOR_QT_TEST_ENV QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime
    LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan-qt.supp)
set(QOR_SCREENSHOT_DIR "${CMAKE_SOURCE_DIR}/build/screenshots" CACHE PATH "Where `make screenshots` writes")
function(qor_add_screenshots)
  cmake_parse_arguments(S "" "NAME" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${S_NAME} ${S_SOURCES})
  target_link_libraries(${S_NAME} PRIVATE qorformsqt ${S_LIBS})
  if(S_DEPENDS)
    add_dependencies(${S_NAME} ${S_DEPENDS})
  endif()
  set(env QT_QPA_PLATFORM=offscreen QOR_REGISTRY_FILE=${QOR_REGISTRY_FILE}
      QOR_TEST_ROOT=${CMAKE_BINARY_DIR}/test-root ${QOR_QT_TEST_ENV})
  if(NOT TARGET screenshots)
    add_custom_target(screenshots)
  endif()
  add_custom_target(run_${S_NAME}
    COMMAND ${CMAKE_COMMAND} -E env ${env} QOR_SCREENSHOT_DIR=${QOR_SCREENSHOT_DIR} $<TARGET_FILE:${S_NAME}>
    DEPENDS ${S_NAME}
    COMMENT "Screenshots of ${S_NAME} into ${QOR_SCREENSHOT_DIR}"
    VERBATIM)
  add_dependencies(screenshots run_${S_NAME})
  if(QOR_TESTS)
    add_test(NAME ${S_NAME} COMMAND ${S_NAME})
    set_tests_properties(${S_NAME} PROPERTIES
      ENVIRONMENT "${env};QOR_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots-test"
      TIMEOUT 300)
  endif()
endfunction()

# qor_add_fuzz(NAME name SOURCES a.cpp LIBS lib1 lib2 INSTRUMENT lib1)
# A libFuzzer target, built only with QOR_FUZZ (clang). The INSTRUMENT libraries
# are compiled with coverage feedback too, so that the fuzzer sees inside the
# readers and not only the target's own file.
function(qor_add_fuzz)
  if(NOT QOR_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QOR_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;INSTRUMENT" ${ARGN})
  foreach(lib ${F_INSTRUMENT})
    get_target_property(flags ${lib} COMPILE_OPTIONS)
    if(NOT "-fsanitize=fuzzer-no-link" IN_LIST flags)
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  endforeach()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} -fsanitize=fuzzer)
endfunction()
