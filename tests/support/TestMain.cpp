// Every test process gets its own home and config folders, so no test reads or writes the
// user's files, and the project's font configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "quenlow-test-XXXXXX").string();
  char* home = mkdtemp(tmpl.data());
  if (!home) return 2;
  setenv("HOME", home, 1);
  setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
  if (!getenv("FONTCONFIG_FILE"))
    setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 1);
  std::filesystem::create_directories(QUENLOW_TEST_OUTPUT);
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return rc;
}
