# Installs the build into a fresh prefix, checks the installed files and runs the installed orvanta-scan.
# Variables: BUILD_DIR, PREFIX, EXAMPLES, WITH_APP (ON when the window program is built), APPSTREAMCLI.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

set(expected
  bin/orvanta-scan
  share/applications/orvanta.desktop
  share/metainfo/org.orvanta.orvanta.metainfo.xml
  share/icons/hicolor/32x32/apps/orvanta.png
  share/icons/hicolor/scalable/apps/orvanta.svg
  share/man/man1/orvanta-scan.1
  share/man/ja/man1/orvanta-scan.1
  share/locale/ja/LC_MESSAGES/orvanta.mo)
if(WITH_APP)
  list(APPEND expected bin/orvanta share/man/man1/orvanta.1 share/man/ja/man1/orvanta.1)
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# The development files are a component of their own, which a package of the programs leaves out.
file(GLOB_RECURSE package_config "${PREFIX}/lib*/orvantaConfig.cmake")
if(NOT EXISTS "${PREFIX}/include/orvanta/header.h" OR NOT package_config)
  message(FATAL_ERROR "the development files are not installed")
endif()
file(REMOVE_RECURSE "${PREFIX}.programs")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}.programs" --component Unspecified
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB_RECURSE development RELATIVE "${PREFIX}.programs" "${PREFIX}.programs/include/*" "${PREFIX}.programs/lib*/*")
# orvanta-scan's archive reader is the programs' own.
list(FILTER development EXCLUDE REGEX "^lib[^/]*(/[^/]+)?/orvanta/orvanta-scan-archives\\.so$")
if(NOT status EQUAL 0 OR development OR NOT EXISTS "${PREFIX}.programs/bin/orvanta-scan")
  message(FATAL_ERROR "the programs' component (${status}) holds development files: ${development}\n${output}")
endif()

# The hicolor folder name promises the size: the PNG's header must say 32 by 32.
file(READ "${PREFIX}/share/icons/hicolor/32x32/apps/orvanta.png" png_header LIMIT 24 HEX)
string(SUBSTRING "${png_header}" 32 16 png_size)
if(NOT png_size STREQUAL "0000002000000020")
  message(FATAL_ERROR "the 32x32 icon is not 32 by 32: ${png_header}")
endif()

set(ENV{LC_ALL} C.UTF-8)
execute_process(COMMAND "${PREFIX}/bin/orvanta-scan" "${EXAMPLES}/sample.ai" "${EXAMPLES}/no-header.eps"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(want "${EXAMPLES}/sample.ai\tAdobe Illustrator(R) 24.0\t24.1.2\n${EXAMPLES}/no-header.eps\t不明\t不明\n")
if(NOT status EQUAL 0 OR NOT output STREQUAL want OR NOT errors STREQUAL "")
  message(FATAL_ERROR "installed orvanta-scan: status ${status}\noutput:\n${output}\nerrors:\n${errors}\nwanted:\n${want}")
endif()
# -z: the installed program finds its installed archive reader.
# Under lib/ or, as Debian installs it, under lib/<multiarch triplet>/.
file(GLOB reader "${PREFIX}/lib*/orvanta/orvanta-scan-archives.so" "${PREFIX}/lib*/*/orvanta/orvanta-scan-archives.so")
if(NOT reader)
  message(FATAL_ERROR "orvanta-scan's archive reader is not installed")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/scan_zip_check.cmake")
check_scan_reads_a_zip("${PREFIX}/bin/orvanta-scan" "${PREFIX}.zip" "${EXAMPLES}" "installed orvanta-scan")

# The programs' own messages come from the installed catalog: Japanese in a Japanese locale,
# English in the C one; the shared texts above stay Japanese in both.
function(expect_message locale wanted)
  execute_process(COMMAND env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=${locale} ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT errors STREQUAL wanted)
    message(FATAL_ERROR "installed ${ARGN} under ${locale}: status ${status}\nerrors:\n${errors}\nwanted:\n${wanted}")
  endif()
endfunction()
set(usage "orvanta-scan [OPTION]... PATH...")
expect_message(ja_JP.UTF-8
  "orvanta-scan: PATH が指定されていません\n使い方: ${usage}\n詳しくは 'orvanta-scan --help' を実行してください。\n"
  "${PREFIX}/bin/orvanta-scan")
expect_message(C.UTF-8
  "orvanta-scan: no PATH given\nUsage: ${usage}\nTry 'orvanta-scan --help' for more information.\n"
  "${PREFIX}/bin/orvanta-scan")
if(WITH_APP)
  set(no_display env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${PREFIX}/bin/orvanta")
  expect_message(ja_JP.UTF-8
    "orvanta: ディスプレイがありません (DISPLAY も WAYLAND_DISPLAY も設定されていません)\n" ${no_display})
  expect_message(C.UTF-8 "orvanta: no display is available (DISPLAY and WAYLAND_DISPLAY are not set)\n"
    ${no_display})
endif()

# The installed tree as a software centre sees it: metainfo, desktop file and icons together.
execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate-tree failed (${status}):\n${output}")
endif()
message(STATUS "installed into ${PREFIX} and ran ${PREFIX}/bin/orvanta-scan")
