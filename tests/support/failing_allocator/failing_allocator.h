// A replacement of the program's allocation functions that makes a chosen allocation fail, for
// tests that must see every allocation point survive running out of memory.
#pragma once

#include <cstddef>

namespace orvanta::test::allocation {

// Makes the nth allocation from now fail (counting from 1); with `andAfter`, every later one too,
// as when memory is really exhausted. Covers operator new in all its forms and, with `cToo`
// outside AddressSanitizer builds, malloc, calloc and realloc, which the C library's own calls
// use too.
void FailAt(std::size_t n, bool andAfter, bool cToo);

// Returns true when malloc, calloc and realloc can be made to fail in this build.
bool CoversC();

// A program started with ORVANTA_REFUSE_NEW_FROM_START in its environment refuses every
// operator new from its first, before main and before any static initialiser runs, until Disarm.
inline constexpr const char* kRefuseFromStartVariable = "ORVANTA_REFUSE_NEW_FROM_START";

// Lets every allocation succeed again.
void Disarm();

// Returns how many allocations were asked for since FailAt.
std::size_t Count();

// Returns true when an allocation was refused since FailAt.
bool Refused();

}  // namespace orvanta::test::allocation
