// Compiled once into each test program rather than inline at every caller, and the paths built by
// appending: inlined at -O1, the concatenation of a literal folder and a name drew false
// out-of-bounds warnings from the compiler's string code.
#include "support/TestSupport.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {

std::string InFolder(const char* folder, const std::string& name) {
  std::string path = folder;
  path += '/';
  path += name;
  return path;
}

}  // namespace

std::string FixturePath(const std::string& name) { return InFolder(QUENLOW_FIXTURES, name); }
std::string OutputPath(const std::string& name) { return InFolder(QUENLOW_TEST_OUTPUT, name); }

std::string TestName(std::string Text) {
  for (char& C : Text)
    if (!isalnum(static_cast<unsigned char>(C))) C = '_';
  return Text;
}

std::string HomeDir(const std::string& name) {
  const char* home = std::getenv("HOME");
  std::string d = std::string(home ? home : ".") + "/" + name;
  std::filesystem::create_directories(d);
  return d;
}
