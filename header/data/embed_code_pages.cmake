# Writes OUTPUT, a C++ source holding INPUT (code-pages.bin) as the array orvanta::kCodePageTables.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Lines of 32 bytes, so that the file stays readable by tools.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Generated from header/data/code-pages.bin by embed_code_pages.cmake; do not edit.\n"
  "#include <cstddef>\n\nnamespace orvanta {\n"
  "extern const unsigned char kCodePageTables[${size}];\n"
  "extern const std::size_t kCodePageTablesSize;\n"
  "const std::size_t kCodePageTablesSize = ${size};\n"
  "alignas(2) const unsigned char kCodePageTables[${size}] = {\n${bytes}};\n}  // namespace orvanta\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
