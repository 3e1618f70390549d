// Compiled once into each test program rather than inline at every caller: inlined at -O1, the
// concatenation of a literal folder and a name drew false out-of-bounds warnings from the
// compiler's string code.
#include "support/TestSupport.h"

#include <cctype>

std::string FixturePath(const std::string& name) { return std::string(QUENLOW_FIXTURES) + "/" + name; }
std::string OutputPath(const std::string& name) { return std::string(QUENLOW_TEST_OUTPUT) + "/" + name; }

std::string TestName(std::string Text) {
  for (char& C : Text)
    if (!isalnum(static_cast<unsigned char>(C))) C = '_';
  return Text;
}
