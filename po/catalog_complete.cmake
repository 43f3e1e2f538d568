# Checks a catalog against the programs' sources: every text they mark for translation is in it
# and translated (not fuzzy), and it holds no text the sources no longer have.
# Variables: XGETTEXT, MSGCMP, CATALOG, SOURCE_DIR, WORK.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# The programs' sources; tests are left out, so that a text only a test uses counts as gone.
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/app/*.cpp" "${SOURCE_DIR}/app/*.h"
  "${SOURCE_DIR}/tools/*.cpp" "${SOURCE_DIR}/tools/*.h"
  "${SOURCE_DIR}/header/*.cpp" "${SOURCE_DIR}/header/*.h"
  "${SOURCE_DIR}/messages/*.cpp" "${SOURCE_DIR}/messages/*.h")
list(FILTER sources EXCLUDE REGEX "(^|/)test/")
execute_process(
  COMMAND "${XGETTEXT}" --language=C++ --qt --from-code=UTF-8 -k --keyword=Translated --keyword=ToTranslate
          --output=${WORK}/sources.pot ${sources}
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/sources.pot")
  message(FATAL_ERROR "xgettext failed (${status}), or the sources mark no text:\n${errors}")
endif()
# Each text of the sources has its translation in the catalog...
execute_process(COMMAND "${MSGCMP}" "${CATALOG}" "${WORK}/sources.pot"
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "texts of the sources that ${CATALOG} does not translate:\n${errors}")
endif()
# ... and each text of the catalog is still in the sources.
execute_process(COMMAND "${MSGCMP}" --use-untranslated "${WORK}/sources.pot" "${CATALOG}"
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "texts of ${CATALOG} that the sources no longer have:\n${errors}")
endif()
message(STATUS "${CATALOG} translates every text of the sources, and only those")
