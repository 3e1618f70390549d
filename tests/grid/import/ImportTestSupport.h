// A grid without a window and a temporary folder for the files an import test writes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "grid/AdvGrid.h"

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char T[] = "/tmp/quenlow-import-XXXXXX";
    ASSERT_NE(mkdtemp(T), nullptr);
    Dir = T;
    G = std::make_unique<TAdvStringGrid>(nullptr);
  }
  void TearDown() override {
    G.reset();
    std::error_code E;
    std::filesystem::remove_all(Dir, E);
  }
  std::string Write(const std::string& Name, const std::string& Bytes) {
    const std::string P = Dir + "/" + Name;
    std::ofstream(P, std::ios::binary) << Bytes;
    return P;
  }
  // Every cell as "c,r=text" lines, to compare a whole grid before and after.
  static std::string Snapshot(TAdvStringGrid& Grid) {
    std::string S = std::to_string(Grid.GetColCount()) + "x" + std::to_string(Grid.GetRowCount()) + "\n";
    for (int r = 0; r < Grid.GetRowCount(); ++r)
      for (int c = 0; c < Grid.GetColCount(); ++c)
        if (!Grid.GetCells(c, r).empty()) S += std::to_string(c) + "," + std::to_string(r) + "=" + Grid.GetCells(c, r) + "\n";
    return S;
  }
  std::string Dir;
  std::unique_ptr<TAdvStringGrid> G;
};
