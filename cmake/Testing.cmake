include(GoogleTest)

# A ThreadSanitizer build compiles scripts/tsan.supp into every test program
# (tests/common/test_env.cpp), so a plain ctest, or a test program run by hand,
# reads the same suppressions as scripts/tsan.sh.
if(BRENVO_TSAN)
  set(BRENVO_TSAN_SUPP ${PROJECT_SOURCE_DIR}/scripts/tsan.supp)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRENVO_TSAN_SUPP})
  file(READ ${BRENVO_TSAN_SUPP} BRENVO_TSAN_SUPP_TEXT)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/tsan_suppressions.inc
       CONTENT "R\"supp(@BRENVO_TSAN_SUPP_TEXT@)supp\"\n" @ONLY)
endif()

# brenvo_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# Sanitizer options and the offscreen Qt platform come from tests/common/test_env.cpp.
function(brenvo_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/common/test_env.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(BRENVO_TSAN)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/tests/common/test_env.cpp TARGET_DIRECTORY ${name} APPEND PROPERTY
                 COMPILE_DEFINITIONS "BRENVO_TSAN_SUPPRESSIONS=\"${CMAKE_BINARY_DIR}/generated/tsan_suppressions.inc\"")
  endif()
  brenvo_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
