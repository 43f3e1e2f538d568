# Makes the Windows string tables from a message catalog: a resource script with the source texts
# (English) and the translations, and the source texts' numbers for the lookup.
# Usage: cmake -DCATALOG=ja.po -DLANGUAGE=0x11 -DSUBLANGUAGE=0x01 -DRC=out.rc -DTABLE=out.cpp -P string_tables.cmake
cmake_minimum_required(VERSION 3.25)

file(READ "${CATALOG}" content)
# Comments go, but for the flags (#, fuzzy); obsolete entries (#~) are comments too.
string(REGEX REPLACE "\r" "" content "\n${content}\n")
string(REGEX REPLACE "\n#[^,\n][^\n]*" "" content "${content}")
string(REGEX REPLACE "\n#\n" "\n" content "${content}")
# The lines become a list: the characters that CMake's lists read specially are set aside first.
string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)
string(ASCII 4 backslash)
string(REPLACE "\\" "${backslash}" content "${content}")
string(REPLACE ";" "${semicolon}" content "${content}")
string(REPLACE "[" "${open_bracket}" content "${content}")
string(REPLACE "]" "${close_bracket}" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

set(sources)
set(translations)
set(field)
set(fuzzy OFF)
macro(finish_entry)
  if(DEFINED msgid AND NOT msgid STREQUAL "")
    # As msgfmt does, a fuzzy or empty translation leaves the source text.
    if(fuzzy OR msgstr STREQUAL "")
      set(msgstr "${msgid}")
    endif()
    list(APPEND sources "${msgid}")
    list(APPEND translations "${msgstr}")
  endif()
  unset(msgid)
  unset(msgstr)
  set(fuzzy OFF)
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^#,(.*)")
    if(CMAKE_MATCH_1 MATCHES "(^|[ ,])fuzzy([ ,]|$)")
      set(fuzzy ON)
    endif()
  elseif(line MATCHES "^msgid \"(.*)\"$")
    finish_entry()
    set(msgid "${CMAKE_MATCH_1}")
    set(field msgid)
  elseif(line MATCHES "^msgstr \"(.*)\"$")
    set(msgstr "${CMAKE_MATCH_1}")
    set(field msgstr)
  elseif(line MATCHES "^\"(.*)\"$")
    string(APPEND ${field} "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^(msgid_plural|msgstr\\[|msgctxt)")
    # A string table has no plural forms nor contexts: such a message needs another wording.
    message(FATAL_ERROR "${CATALOG}: the string tables cannot hold this entry: ${line}")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "${CATALOG}: unexpected line: ${line}")
  endif()
endforeach()
finish_entry()

list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "${CATALOG} holds no message")
endif()

# Catalog strings are C strings already; a resource script doubles its quotation marks instead.
macro(restore text out)
  set(${out} "${text}")
  string(REPLACE "${semicolon}" ";" ${out} "${${out}}")
  string(REPLACE "${open_bracket}" "[" ${out} "${${out}}")
  string(REPLACE "${close_bracket}" "]" ${out} "${${out}}")
  string(REPLACE "${backslash}" "\\" ${out} "${${out}}")
endmacro()
set(english "")
set(translated "")
set(entries "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  math(EXPR id "1000 + ${index}")
  list(GET sources ${index} source)
  list(GET translations ${index} translation)
  restore("${source}" source)
  restore("${translation}" translation)
  string(APPEND entries "    {\"${source}\", ${id}},\n")
  string(REPLACE "\\\"" "\"\"" source "${source}")
  string(REPLACE "\\\"" "\"\"" translation "${translation}")
  string(APPEND english "  ${id}, \"${source}\"\n")
  string(APPEND translated "  ${id}, \"${translation}\"\n")
endforeach()

get_filename_component(catalog_name "${CATALOG}" NAME)
file(WRITE "${RC}.new" "// Made from ${catalog_name} at build time: the programs' own texts, in English and translated.
#pragma code_page(65001)

LANGUAGE 0x09, 0x01
STRINGTABLE
BEGIN
${english}END

LANGUAGE ${LANGUAGE}, ${SUBLANGUAGE}
STRINGTABLE
BEGIN
${translated}END
")
file(WRITE "${TABLE}.new" "// Made from ${catalog_name} at build time: each source text and the number of its string.
#include \"message_table.h\"

namespace orvanta::messages {
namespace {

constexpr auto kSorted = SortedBySource(std::to_array<MessageEntry>({
${entries}}));

}  // namespace

const std::span<const MessageEntry> kMessageTable(kSorted);

}  // namespace orvanta::messages
")
# Unchanged outputs keep their times, so nothing is rebuilt for nothing.
file(COPY_FILE "${RC}.new" "${RC}" ONLY_IF_DIFFERENT)
file(COPY_FILE "${TABLE}.new" "${TABLE}" ONLY_IF_DIFFERENT)
file(REMOVE "${RC}.new" "${TABLE}.new")
