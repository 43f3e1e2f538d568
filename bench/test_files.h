// The benchmark's test files, made on demand so that no large file is kept in the tree.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvanta::bench {

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "orvanta_bench: %s\n", what.c_str());
  std::exit(1);
}

// Writes `size` pseudo-random bytes (every byte value, so the marker's letters come up as often
// as any other) with the header at `header_at`, or nowhere when it is negative.
void MakeFile(const char* path, std::size_t size, long long header_at);

// Writes a sparse file of `size` bytes that starts with the header: only its first page is on the
// disk, the rest reads as zeros.
void MakeSparse(const char* path, std::size_t size);

// Writes a file laid out as the drawing program saves a PDF-compatible .ai of about 1.4 MB: a
// PDF whose catalog leads to XMP metadata, one page with compressed content, and the program's
// private data, whose first block is the PostScript header a little over a third of the way in;
// with a valid cross-reference table, so that a metadata reader walks it as it walks a real one.
void MakeDrawing(const char* path);

// Makes a folder of `count` small drawings in folders of a hundred, as an archive holds them.
void MakeFolder(const std::string& folder, int count);

// Makes a tree of `count` drawings, .ai and .eps in turn, in folders of a hundred, each of a size
// from `smallest` to `largest` bytes drawn from a fixed seed, its header at its start.
void MakeTree(const std::string& folder, int count, std::size_t smallest, std::size_t largest);

}  // namespace orvanta::bench
