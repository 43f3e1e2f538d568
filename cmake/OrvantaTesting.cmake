# How a test is registered: one call for the command and its properties, and one for a
# GoogleTest program, whose cases CTest lists one by one where the program can run here.
include(GoogleTest)

# orvanta_add_test(NAME name COMMAND command... [TIMEOUT seconds] [ENVIRONMENT var=value...]
#                  [LABELS label...] [WORKING_DIRECTORY dir] [PROPERTIES property value...])
function(orvanta_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TIMEOUT;WORKING_DIRECTORY" "COMMAND;ENVIRONMENT;LABELS;PROPERTIES")
  if(arg_WORKING_DIRECTORY)
    add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  else()
    add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
  endif()
  set(properties "")
  if(arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  if(arg_LABELS)
    list(APPEND properties LABELS "${arg_LABELS}")
  endif()
  list(APPEND properties ${arg_PROPERTIES})
  if(properties)
    set_tests_properties(${arg_NAME} PROPERTIES ${properties})
  endif()
endfunction()

# The two locales the tests run under: Japanese, the interface's language, and English, the
# programs' own texts as written.
set(ORVANTA_LOCALE_ja ja_JP.UTF-8)
set(ORVANTA_LOCALE_en C.UTF-8)

# orvanta_add_gtest(target SOURCES source... [LIBRARIES library...] [OWN_MAIN] [TIMEOUT seconds]
#                   [LANGUAGE_RUNS prefix] [JAPANESE_ENVIRONMENT var=value...] [NO_REGISTRATION])
# Builds a GoogleTest program with the tests' support and the warnings, and registers it:
# - on this system, each of its cases is a test of its own;
# - cross-compiled, the whole program runs under the build's emulator (Wine), in its own folder,
#   once per locale: `target` in English and `target.ja_JP` in Japanese (with
#   JAPANESE_ENVIRONMENT), labelled windows; one start per locale, for each start under Wine
#   costs time and is a chance for Wine to fail on its own;
# - with LANGUAGE_RUNS, on either system, `prefix.ja` runs the suites named *InJapanese and
#   `prefix.en` those named *InEnglish, each in its language's locale;
# - with NO_REGISTRATION, its caller registers how it runs (on a display, from a script).
function(orvanta_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN;NO_REGISTRATION" "TIMEOUT;LANGUAGE_RUNS"
    "SOURCES;LIBRARIES;JAPANESE_ENVIRONMENT")
  add_executable(${target} ${arg_SOURCES})
  set(main GTest::gtest_main)
  if(arg_OWN_MAIN)
    set(main GTest::gtest)
  endif()
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} orvanta::test_support orvanta::warnings ${main})
  set(labels "")
  if(CMAKE_CROSSCOMPILING)
    set(labels windows)
  endif()
  if(arg_NO_REGISTRATION)
    return()
  elseif(arg_LANGUAGE_RUNS)
    set(suites_ja "*InJapanese.*")
    set(suites_en "*InEnglish.*")
    foreach(language IN ITEMS ja en)
      orvanta_add_test(NAME ${arg_LANGUAGE_RUNS}.${language}
        COMMAND ${target} --gtest_filter=${suites_${language}}
        ENVIRONMENT "LC_ALL=${ORVANTA_LOCALE_${language}};LANG=${ORVANTA_LOCALE_${language}};LANGUAGE="
        LABELS ${labels})
    endforeach()
  elseif(CMAKE_CROSSCOMPILING)
    set(timeout 300)
    if(arg_TIMEOUT)
      set(timeout ${arg_TIMEOUT})
    endif()
    orvanta_add_test(NAME ${target} COMMAND ${target}
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
      ENVIRONMENT "LC_ALL=${ORVANTA_LOCALE_en}" LABELS ${labels} TIMEOUT ${timeout})
    set(japanese "LC_ALL=${ORVANTA_LOCALE_ja}" ${arg_JAPANESE_ENVIRONMENT})
    orvanta_add_test(NAME ${target}.ja_JP COMMAND ${target}
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
      ENVIRONMENT "${japanese}" LABELS ${labels} TIMEOUT ${timeout})
  elseif(arg_TIMEOUT)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT ${arg_TIMEOUT})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()
