// Paths shared by the tests: the fixtures folder and the folder for pictures and other output;
// the name a row of a table gives its test; a folder in the home folder.
#pragma once

#include <string>

std::string FixturePath(const std::string& name);
std::string OutputPath(const std::string& name);
// Text as a test name: every character but letters and digits becomes '_'.
std::string TestName(std::string Text);
// A folder of that name in the home folder, made if missing.
std::string HomeDir(const std::string& name);
