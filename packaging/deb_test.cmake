# Builds the Debian source and binary packages of this tree the Debian way (debian_build.sh, its
# suites left out: they are this build's own) and checks the package's fields, its files and its
# orvanta-scan. Variables: SOURCE_DIR, OUT, EXAMPLES, VERSION.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${OUT}")
cmake_host_system_information(RESULT processors QUERY NUMBER_OF_LOGICAL_CORES)
set(ENV{DEB_BUILD_OPTIONS} "nocheck parallel=${processors}")
set(ENV{DEB_BUILD_PROFILES} nocheck)
execute_process(COMMAND bash "${SOURCE_DIR}/packaging/debian_build.sh" "${SOURCE_DIR}" "${OUT}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the Debian build failed (${status}):\n${output}")
endif()
file(GLOB debs "${OUT}/orvanta_${VERSION}_*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one orvanta_${VERSION}_*.deb in ${OUT}, found: ${debs}\n${output}")
endif()

function(field name result)
  execute_process(COMMAND dpkg-deb --field "${debs}" ${name}
    RESULT_VARIABLE status OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --field ${name} failed")
  endif()
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

field(Package package)
field(Version version)
field(Depends depends)
if(NOT package STREQUAL "orvanta" OR NOT version STREQUAL VERSION)
  message(FATAL_ERROR "package ${package} version ${version}")
endif()
# The dependencies come from the binaries: the C++ runtime and Qt.
set(needed libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6)
string(REGEX REPLACE " \\([^)]*\\)" "" names "${depends}")
string(REPLACE ", " ";" names "${names}")
foreach(package IN LISTS needed)
  if(NOT package IN_LIST names)
    message(FATAL_ERROR "Depends lacks ${package}: ${depends}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb --contents "${debs}" OUTPUT_VARIABLE contents)
execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE MULTIARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
set(expected
  ./usr/bin/orvanta-scan
  ./usr/lib/${MULTIARCH}/orvanta/orvanta-scan-archives.so
  ./usr/share/applications/orvanta.desktop
  ./usr/share/metainfo/org.orvanta.orvanta.metainfo.xml
  ./usr/share/icons/hicolor/32x32/apps/orvanta.png
  ./usr/share/icons/hicolor/scalable/apps/orvanta.svg
  ./usr/share/man/man1/orvanta-scan.1.gz
  ./usr/share/man/ja/man1/orvanta-scan.1.gz
  ./usr/share/locale/ja/LC_MESSAGES/orvanta.mo
  ./usr/share/doc/orvanta/copyright
  ./usr/share/doc/orvanta/changelog.gz
  ./usr/share/doc/orvanta/examples/sample.ai
  ./usr/bin/orvanta
  ./usr/share/man/man1/orvanta.1.gz
  ./usr/share/man/ja/man1/orvanta.1.gz)
foreach(file IN LISTS expected)
  string(FIND "${contents}" " ${file}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${file}:\n${contents}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb --extract "${debs}" "${OUT}/root" RESULT_VARIABLE status)
set(ENV{LC_ALL} C.UTF-8)
execute_process(COMMAND "${OUT}/root/usr/bin/orvanta-scan" --json "${EXAMPLES}/sample.eps"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(want "{\"path\":\"${EXAMPLES}/sample.eps\",\"pathBytes\":null,\"entry\":null,\"entryBytes\":null,\"found\":true,\"fileVersion\":\"Adobe Illustrator(R) 8.0\",\"creatorVersion\":\"8\",\"error\":null,\"errorKind\":null}\n")
if(NOT status EQUAL 0 OR NOT output STREQUAL want)
  message(FATAL_ERROR "packaged orvanta-scan: status ${status}\n${output}${errors}\nwanted:\n${want}")
endif()
# -z: the packaged program finds the packaged archive reader.
include("${CMAKE_CURRENT_LIST_DIR}/scan_zip_check.cmake")
check_scan_reads_a_zip("${OUT}/root/usr/bin/orvanta-scan" "${OUT}/zip" "${EXAMPLES}" "packaged orvanta-scan")
# The programs and orvanta-scan's archive reader are hardened in full: linked with immediate
# binding, read-only relocations, and built with the fortified functions.
foreach(program IN ITEMS bin/orvanta-scan bin/orvanta lib/${MULTIARCH}/orvanta/orvanta-scan-archives.so)
  execute_process(COMMAND readelf --dynamic --program-headers --wide "${OUT}/root/usr/${program}"
    OUTPUT_VARIABLE elf)
  execute_process(COMMAND readelf --dyn-syms --wide "${OUT}/root/usr/${program}" OUTPUT_VARIABLE symbols)
  if(NOT elf MATCHES "GNU_RELRO" OR NOT elf MATCHES "BIND_NOW" OR NOT symbols MATCHES "__[a-z_]+_chk@")
    message(FATAL_ERROR "${program} is not hardened:\n${elf}")
  endif()
endforeach()
message(STATUS "${debs}: Depends: ${depends}")
