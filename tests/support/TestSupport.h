// Paths shared by the tests: the fixtures folder and the folder for pictures and other output.
#pragma once

#include <string>

inline std::string FixturePath(const std::string& name) { return std::string(QUENLOW_FIXTURES) + "/" + name; }
inline std::string OutputPath(const std::string& name) { return std::string(QUENLOW_TEST_OUTPUT) + "/" + name; }
