# Mends in a package built by wixl 0.101 what it writes wrongly or cannot write:
# - HKMU as registry root 4 instead of -1 (the user's or the machine's by ALLUSERS);
# - the two custom actions that fill "Apps & features" placed last, after the product is
#   registered, whatever the source asks, and the removal of an older version placed at one
#   build here and at another there: it comes right after InstallValidate, as WiX puts it; the
#   per-machine folders, placed at one build first and at another after FileCost, are put just
#   before CostFinalize;
# - the summary's language, 1033 whatever the product's;
# - the older versions to replace: Windows Installer compares only the first three parts of a
#   version, so a package that raises only the build number would be installed beside the older
#   one. The upgrade row takes its own version too (VersionMaxInclusive 512, MigrateFeatures 1);
# - the Japanese texts: wixl stores texts in code page 0, where Japanese cannot be written, and
#   crashes when given another; the database is given code page 932 and the texts set after;
# - the size "Apps & features" shows: ARPSIZE, the files' sum in KiB (Windows Installer also
#   computes its own; Wine 8 writes 0 as the entry's EstimatedSize whatever the package says);
# - dialogs (dialogs/*.idt): a progress bar while it installs, and a closing box that says it is
#   done, was cancelled or failed, where wixl writes no dialog at all;
# - the programs' folder on the PATH, which wixl cannot write: an environment entry put in the
#   user's PATH by a component for per-user installs, and in the system's by one for
#   per-machine installs, each removed again on uninstall (the "-" of its name), and the two
#   actions that write and remove them;
# - the times and the package code: the summary gets the release's time, and a package code
#   drawn from the finished package's bytes, so that the same sources give the same package and
#   any change gives another code.
# cmake -DMSI=FILE -DVERSION=V -DWORK=FOLDER -DMSIBUILD=PROGRAM -DMSIINFO=PROGRAM -DDIALOGS=FOLDER
#       -DSOURCE_DATE_EPOCH=SECONDS -P mend_msi.cmake
cmake_minimum_required(VERSION 3.25)
function(check status what)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}) on ${MSI}")
  endif()
endfunction()

function(import name content)
  file(WRITE ${WORK}/${name}.idt "${content}")
  execute_process(COMMAND ${MSIBUILD} ${MSI} -i ${WORK}/${name}.idt RESULT_VARIABLE status)
  check("${status}" "msibuild -i ${name}.idt")
endfunction()

function(export name result)
  execute_process(COMMAND ${MSIINFO} export ${MSI} ${name} OUTPUT_VARIABLE table RESULT_VARIABLE status)
  check("${status}" "msiinfo export ${name}")
  set(${result} "${table}" PARENT_SCOPE)
endfunction()

# msibuild reads the summary's times in the local time zone: the release's time is given in UTC.
set(ENV{TZ} UTC)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
import(_ForceCodepage "\r\n932\t_ForceCodepage\r\n")

# The files' sum, from the File table's sizes.
export(File files)
string(REGEX MATCHALL "\t[0-9]+\t\t\t[0-9]+\t[0-9]+\r?\n" rows "${files}")
set(bytes 0)
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\t([0-9]+)\t.*" "\\1" size "${row}")
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR kibibytes "(${bytes} + 1023) / 1024")
if(bytes EQUAL 0)
  message(FATAL_ERROR "no file sizes in the File table of ${MSI}:\n${files}")
endif()

# Called directly, not through a function: "x64;1041" is one argument, not a CMake list.
execute_process(COMMAND ${MSIBUILD} ${MSI}
    -q "UPDATE Registry SET Root = -1 WHERE Root = 4"
    -q "UPDATE InstallExecuteSequence SET Sequence = 1001 WHERE Action = 'InstallLocation'"
    -q "UPDATE InstallExecuteSequence SET Sequence = 1002 WHERE Action = 'HelpLink'"
    -q "UPDATE InstallExecuteSequence SET Sequence = 1401 WHERE Action = 'RemoveExistingProducts'"
    -q "UPDATE InstallExecuteSequence SET Sequence = 901 WHERE Action = 'PerMachineFolder'"
    -q "UPDATE InstallExecuteSequence SET Sequence = 902 WHERE Action = 'PerMachineStartMenu'"
    -q "UPDATE InstallUISequence SET Sequence = 901 WHERE Action = 'PerMachineFolder'"
    -q "UPDATE InstallUISequence SET Sequence = 902 WHERE Action = 'PerMachineStartMenu'"
    -q "UPDATE Shortcut SET Description = '.ai ファイルや .eps ファイルを書き出したソフトのバージョンを表示します' WHERE Shortcut = 'StartMenuShortcut'"
    -q "UPDATE Registry SET Value = 'AI/EPS ファイル' WHERE `Key` = 'Software\\Classes\\Orvanta.File' AND Name IS NULL"
    -q "UPDATE LaunchCondition SET Description = '新しいバージョンの Orvanta が既にインストールされています。' WHERE Condition = 'NOT WIX_DOWNGRADE_DETECTED'"
    -q "INSERT INTO Property (Property, Value) VALUES ('ARPSIZE', '${kibibytes}')"
    -s "Orvanta ${VERSION}" "Orvanta team" "x64;1041"
  RESULT_VARIABLE status)
check("${status}" "msibuild")

# The Upgrade table's attributes are part of its key, which SQL cannot change: the table is
# exported, mended and imported again.
export(Upgrade table)
string(REPLACE "\t1\t\tWIX_UPGRADE_DETECTED" "\t513\t\tWIX_UPGRADE_DETECTED" mended "${table}")
if(mended STREQUAL table)
  message(FATAL_ERROR "no upgrade row to mend in ${MSI}:\n${table}")
endif()
import(Upgrade "${mended}")

# "=" sets the variable, "-" removes the entry on uninstall, "*" names the system's variable;
# ";[~]" puts the entry before the value already there (Wine, removing an entry put after,
# leaves its separator behind).
import(Environment "Environment\tName\tValue\tComponent_\r\ns72\tl255\tL255\ts72\r\nEnvironment\tEnvironment\r\n\
UserPath\t=-PATH\t[INSTALLDIR];[~]\tUserPath\r\nMachinePath\t=-*PATH\t[INSTALLDIR];[~]\tMachinePath\r\n")
execute_process(COMMAND ${MSIBUILD} ${MSI}
    -q "UPDATE Component SET Condition = 'NOT ALLUSERS=1' WHERE Component = 'UserPath'"
    -q "UPDATE Component SET Condition = 'ALLUSERS=1' WHERE Component = 'MachinePath'"
    -q "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('RemoveEnvironmentStrings', '', 3300)"
    -q "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('WriteEnvironmentStrings', '', 5200)"
  RESULT_VARIABLE status)
check("${status}" "msibuild (environment)")

file(GLOB dialog_tables ${DIALOGS}/*.idt)
foreach(dialog_table IN LISTS dialog_tables)
  execute_process(COMMAND ${MSIBUILD} ${MSI} -i ${dialog_table} RESULT_VARIABLE status)
  check("${status}" "msibuild -i ${dialog_table}")
endforeach()
# The progress dialog comes up before the installation runs (ExecuteAction, 1300) and stays while
# it does; the others close the installation: -1 on success, -2 when cancelled, -3 on failure.
execute_process(COMMAND ${MSIBUILD} ${MSI}
    -q "INSERT INTO Property (Property, Value) VALUES ('DefaultUIFont', 'OrvantaText')"
    -q "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('ProgressDlg', '', 1299)"
    -q "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('ExitDialog', '', -1)"
    -q "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('UserExit', '', -2)"
    -q "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('FatalError', '', -3)"
  RESULT_VARIABLE status)
check("${status}" "msibuild (dialogs)")

# Each check reads the row back: a statement that matched nothing is no error to msibuild.
foreach(probe IN ITEMS "Shortcut;ファイルを書き出したソフト" "Registry;AI/EPS ファイル" "Property;ARPSIZE\t${kibibytes}"
                       "LaunchCondition;新しいバージョンの Orvanta" "InstallUISequence;ProgressDlg"
                       "Component;\tALLUSERS=1\t" "Environment;=-*PATH" "InstallExecuteSequence;WriteEnvironmentStrings")
  list(GET probe 0 name)
  list(GET probe 1 text)
  export(${name} rows)
  string(FIND "${rows}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name} of ${MSI} lacks '${text}':\n${rows}")
  endif()
endforeach()

# wixl adds rows and strings in an order of its own at each build, and the database keeps them
# in the order of their strings: the package is made again from scratch, its tables imported in
# name order with their rows sorted, then its streams (the cabinet) and its icon.
set(copy ${WORK}/copy)
file(MAKE_DIRECTORY ${copy}/Icon)
execute_process(COMMAND ${MSIINFO} tables ${MSI} OUTPUT_VARIABLE tables RESULT_VARIABLE status)
check("${status}" "msiinfo tables")
string(REPLACE "\n" ";" tables "${tables}")
list(FILTER tables EXCLUDE REGEX "^(_.*|)$")
list(SORT tables)
set(imports -i _ForceCodepage.idt)
foreach(name IN LISTS tables)
  export(${name} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REGEX MATCH "^[^\n]*\n[^\n]*\n[^\n]*\n" head "${text}")
  string(LENGTH "${head}" head_length)
  string(SUBSTRING "${text}" ${head_length} -1 rows)
  # A list's items are split at semicolons: the ones in the rows travel as a word of their own.
  string(REPLACE ";" "<semicolon>" rows "${rows}")
  string(REPLACE "\n" ";" rows "${rows}")
  list(REMOVE_ITEM rows "")
  list(SORT rows)
  if(name STREQUAL "Icon")
    # Its data column names a stream; an import takes it from a file in the folder Icon.
    set(icons)
    foreach(row IN LISTS rows)
      string(REGEX REPLACE "\t.*" "" icon "${row}")
      execute_process(COMMAND ${MSIINFO} extract ${MSI} Icon.${icon} OUTPUT_FILE ${copy}/Icon/${icon}
        RESULT_VARIABLE status)
      check("${status}" "msiinfo extract Icon.${icon}")
      list(APPEND icons "${icon}\t${icon}")
    endforeach()
    set(rows ${icons})
  elseif(name STREQUAL "Binary" AND rows)
    message(FATAL_ERROR "the package has a Binary table, which this step does not copy")
  endif()
  list(JOIN rows "\r\n" rows)
  string(REPLACE "\n" "\r\n" head "${head}")
  string(REPLACE "<semicolon>" ";" rows "${rows}")
  file(WRITE ${copy}/${name}.idt "${head}${rows}\r\n")
  list(APPEND imports -i ${name}.idt)
endforeach()
file(WRITE ${copy}/_ForceCodepage.idt "\r\n932\t_ForceCodepage\r\n")
execute_process(COMMAND ${MSIINFO} streams ${MSI} OUTPUT_VARIABLE streams RESULT_VARIABLE status)
check("${status}" "msiinfo streams")
string(REPLACE "\n" ";" streams "${streams}")
list(FILTER streams EXCLUDE REGEX "(^|[^A-Za-z])SummaryInformation$|^Icon\\.|^$")
list(SORT streams)
set(additions)
foreach(stream IN LISTS streams)
  execute_process(COMMAND ${MSIINFO} extract ${MSI} ${stream} OUTPUT_FILE ${copy}/stream.${stream}
    RESULT_VARIABLE status)
  check("${status}" "msiinfo extract ${stream}")
  list(APPEND additions -a ${stream} stream.${stream})
endforeach()
export(_SummaryInformation summary)
file(REMOVE ${MSI})
execute_process(COMMAND ${MSIBUILD} ${MSI} ${imports} ${additions} WORKING_DIRECTORY ${copy} RESULT_VARIABLE status)
check("${status}" "msibuild (the package made again)")

# The release's time in the summary, then a package code from the package with a fixed one.
execute_process(COMMAND date -u -d @${SOURCE_DATE_EPOCH} "+%Y/%m/%d %H:%M:%S"
  OUTPUT_VARIABLE release OUTPUT_STRIP_TRAILING_WHITESPACE)
function(set_summary code)
  string(REGEX REPLACE "\n9\t[^\r\n]*" "\n9\t{${code}}" text "${summary}")
  string(REGEX REPLACE "\n12\t[^\r\n]*" "\n12\t${release}" text "${text}")
  string(REGEX REPLACE "\n13\t[^\r\n]*" "\n13\t${release}" text "${text}")
  import(_SummaryInformation "${text}")
endfunction()
set_summary(00000000-0000-0000-0000-000000000000)
file(SHA256 ${MSI} digest)
string(UUID package_code NAMESPACE 56834FCE-289A-4FE5-9FEA-33304B41E4E2 NAME "${digest}" TYPE SHA1 UPPER)
set_summary(${package_code})
