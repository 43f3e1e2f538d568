# Mends in a package built by wixl 0.101 what it writes wrongly:
# - HKMU as registry root 4 instead of -1 (the user's or the machine's by ALLUSERS);
# - the two custom actions that fill "Apps & features" placed last, after the product is
#   registered, whatever the source asks, and the removal of an older version placed at one
#   build here and at another there: it comes right after InstallValidate, as WiX puts it;
# - the summary's language, 1033 whatever the product's;
# - the older versions to replace: Windows Installer compares only the first three parts of a
#   version, so a package that raises only the build number would be installed beside the older
#   one. The upgrade row takes its own version too (VersionMaxInclusive 512, MigrateFeatures 1).
# cmake -DMSI=FILE -DVERSION=V -DWORK=FOLDER -DMSIBUILD=PROGRAM -DMSIINFO=PROGRAM -P mend_msi.cmake
function(check status what)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}) on ${MSI}")
  endif()
endfunction()

# Called directly, not through a function: "x64;1041" is one argument, not a CMake list.
execute_process(COMMAND ${MSIBUILD} ${MSI}
    -q "UPDATE Registry SET Root = -1 WHERE Root = 4"
    -q "UPDATE InstallExecuteSequence SET Sequence = 1001 WHERE Action = 'InstallLocation'"
    -q "UPDATE InstallExecuteSequence SET Sequence = 1002 WHERE Action = 'HelpLink'"
    -q "UPDATE InstallExecuteSequence SET Sequence = 1401 WHERE Action = 'RemoveExistingProducts'"
    -s "Orvanta ${VERSION}" "Orvanta team" "x64;1041"
  RESULT_VARIABLE status)
check("${status}" "msibuild")

# The Upgrade table's attributes are part of its key, which SQL cannot change: the table is
# exported, mended and imported again.
execute_process(COMMAND ${MSIINFO} export ${MSI} Upgrade OUTPUT_VARIABLE table RESULT_VARIABLE status)
string(REPLACE "\t1\t\tWIX_UPGRADE_DETECTED" "\t513\t\tWIX_UPGRADE_DETECTED" mended "${table}")
if(NOT status EQUAL 0 OR mended STREQUAL table)
  message(FATAL_ERROR "no upgrade row to mend in ${MSI}:\n${table}")
endif()
file(WRITE ${WORK}/Upgrade.idt "${mended}")
execute_process(COMMAND ${MSIBUILD} ${MSI} -i ${WORK}/Upgrade.idt RESULT_VARIABLE status)
check("${status}" "msibuild -i Upgrade.idt")
