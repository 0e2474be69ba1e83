# vt_add_test_suite(<name> [CONCURRENCY] [FAST] [DISPLAY] [APP none|core|gui|widgets]
#                   [SERIAL] [SOURCES files...] [LIBS targets...])
# One GoogleTest executable per area. Without SOURCES it takes every *.cpp beside its CMakeLists.
#   CONCURRENCY  the suite runs under ThreadSanitizer in CI (label "concurrency")
#   FAST         a quick unit suite, also run under ASan+UBSan (label "fast")
#   DISPLAY      needs an X display or OpenGL (label "display"; run under xvfb-run)
#   APP          which Qt application object the test main makes (default gui, offscreen platform; none
#                for code that must cope without one; app for the application's suites; desktop for
#                application suites on the X display, xcb); widgets suites also depend on the
#                application's generated resources
#   SERIAL       each case runs with no other test beside it: it needs the X display's keyboard focus,
#                which any window of a parallel test process on the same display can take
# Sanitizer trees build only the target vt_all_tests, so everything a suite reads at run time
# (fixtures, the engine bundle, the application's resources) is a dependency of the suite.
include(GoogleTest)
find_package(GTest REQUIRED)
# Qt's test library (keys and mouse events as the window system gives them) hands every suite that links it
# the suite's source and build folders as definitions, for QFINDTESTDATA, which no suite uses. They would
# make those suites' compiles differ between two checkouts, so only the library's own definition is kept.
find_package(Qt6 REQUIRED COMPONENTS Test)
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

add_custom_target(vt_all_tests)

function(vt_add_test_suite name)
  cmake_parse_arguments(A "CONCURRENCY;FAST;DISPLAY;SERIAL" "APP" "SOURCES;LIBS" ${ARGN})
  if(VT_TEST_SET STREQUAL "fast" AND NOT A_FAST)
    return()
  endif()
  if(VT_TEST_SET STREQUAL "concurrency" AND NOT A_CONCURRENCY)
    return()
  endif()
  if(NOT A_APP)
    set(A_APP gui)
  endif()
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vt_test_main_${A_APP} GTest::gtest GTest::gmock ${A_LIBS})
  add_dependencies(${name} vt_fixtures)
  if(TARGET vt_engine_bundle)
    add_dependencies(${name} vt_engine_bundle)
  endif()
  if(TARGET vt_app_resources AND A_APP STREQUAL "widgets")
    add_dependencies(${name} vt_app_resources)
  endif()
  add_dependencies(vt_all_tests ${name})
  # Suites are linked at a fixed address: an AddressSanitizer suite's executable otherwise carries some
  # 770,000 relocations (one for every instrumented global and string) that every test process applies
  # as it starts, a fifth of a short case's time. (Not under ThreadSanitizer, whose memory layout wants
  # position-independent programs; the application itself stays position-independent.)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Tsan")
    target_link_options(${name} PRIVATE -no-pie)
  endif()

  # One label per suite: CMake 3.25's test discovery passes only the first entry of a property list on.
  # The environment (fixture and resource folders) is compiled into the test main for the same reason;
  # scripts/test.sh exports the sanitizer options.
  if(A_CONCURRENCY)
    set(label concurrency)
  elseif(A_DISPLAY)
    set(label display)
  elseif(A_FAST)
    set(label fast)
  else()
    set(label unit)
  endif()
  set(serial)
  if(A_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT 300 ${serial})
endfunction()
