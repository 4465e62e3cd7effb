# What a test target needs, given once here and applied by each test target in its own
# CMakeLists.txt: perukion_test_code for a library of test code, perukion_gtest for a GoogleTest
# program.

# The tests' own code runs once and checks; optimising it is half of its compile, while the
# program's code that it calls stays optimised as built. The precompiled header of test code is
# compiled with the same options (PrecompiledHeaders.cmake).
set(PERUKION_TEST_CODE_OPTIONS -O0)

# perukion_test_code(target [WINDOWS]): test code, unoptimised, with the precompiled header of
# tests (and of windows, for a target with Qt Widgets) in a build with PERUKION_PCH.
function(perukion_test_code target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "WINDOWS" "" "")
    target_compile_options(${target} PRIVATE ${PERUKION_TEST_CODE_OPTIONS})
    set(kind TESTS)
    if(ARG_WINDOWS)
        list(APPEND kind WINDOWS)
    endif()
    perukion_precompile(${target} ${kind})
endfunction()

# perukion_gtest(target [WINDOWS] [PROPERTIES name value...]): a GoogleTest program of test code
# whose tests ctest finds and runs offscreen in UTF-8; PROPERTIES adds test properties (COST,
# TIMEOUT).
function(perukion_gtest target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "WINDOWS" "" "PROPERTIES")
    set(kind)
    if(ARG_WINDOWS)
        set(kind WINDOWS)
    endif()
    perukion_test_code(${target} ${kind})
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8" ${ARG_PROPERTIES})
endfunction()
