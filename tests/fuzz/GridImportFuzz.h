// What the grid's import fuzz targets share: an application, the input written to a file of this
// process, and the cells as one text, to see that a refused import changed nothing.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

// Writes Data to Path (first starting the application); false when it cannot be written.
inline bool WriteFuzzFile(const std::string& Path, const uint8_t* Data, size_t Size) {
  static bool Ready = [] {
    if (!Application) ResetApplication();
    return true;
  }();
  (void)Ready;
  FILE* F = std::fopen(Path.c_str(), "wb");
  if (!F) return false;
  std::fwrite(Data, 1, Size, F);
  std::fclose(F);
  return true;
}

// A file of this process in /tmp (Name, the process number, Suffix), removed when the process ends.
inline std::string FuzzFilePath(const char* Name, const char* Suffix) {
  static std::string Path;
  Path = std::string("/tmp/") + Name + "-" + std::to_string(getpid()) + Suffix;
  std::atexit([] { unlink(Path.c_str()); });
  return Path;
}

// The first 64 rows (and MaxCols columns) with the grid's size.
inline std::string GridSnapshot(TAdvStringGrid& G, int MaxCols) {
  std::string S = std::to_string(G.GetColCount()) + "x" + std::to_string(G.GetRowCount()) + "\n";
  for (int r = 0; r < G.GetRowCount() && r < 64; ++r)
    for (int c = 0; c < G.GetColCount() && c < MaxCols; ++c) S += G.GetCells(c, r) + "\x1F";
  return S;
}
