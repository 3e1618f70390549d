// Locales the tests run under. test.sh makes them with localedef into the build folder, where a
// test points LOCPATH itself; a test started without them makes the one it needs the same way, so
// users' locales are tried whatever the machine has installed.
#pragma once

#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The C library of this machine keeps a copy of LOCPATH's search list at every locale load and
// never frees it: not ours to report.
struct TLocaleLoadLeaks {
  TLocaleLoadLeaks() { __lsan_disable(); }
  ~TLocaleLoadLeaks() { __lsan_enable(); }
};
#else
struct TLocaleLoadLeaks {};
#endif

// Where the locales are looked up: LOCPATH when set, else the build folder's "locales".
inline std::string TestLocalePath() {
  const char* P = std::getenv("LOCPATH");
  if (P && *P) return P;
  return (std::filesystem::path(QUENLOW_TEST_OUTPUT).parent_path() / "locales").string();
}

inline bool LocaleLoads(const std::string& Name) {
  [[maybe_unused]] const TLocaleLoadLeaks Ignored;
  const locale_t L = newlocale(LC_ALL_MASK, Name.c_str(), locale_t(nullptr));
  if (L) freelocale(L);
  return L != locale_t(nullptr);
}

// Makes the locale Name ("tr_TR.UTF-8") loadable through LOCPATH. False with Why set when it
// cannot be had; Skip is then set when only localedef is missing.
inline bool HaveTestLocale(const std::string& Name, std::string& Why, bool& Skip) {
  namespace fs = std::filesystem;
  Skip = false;
  const std::string Dir = TestLocalePath();
  setenv("LOCPATH", Dir.c_str(), 1);
  // Made first and loaded once: the C library remembers a locale it did not find.
  const bool BuiltIn = Name == "C" || Name.rfind("C.", 0) == 0;
  if (BuiltIn || fs::is_directory(Dir + "/" + Name)) {
    if (LocaleLoads(Name)) return true;
    Why = "the locale " + Name + " does not load from " + Dir;
    return false;
  }
  if (std::system("command -v localedef >/dev/null 2>&1") != 0) {
    Skip = true;
    Why = "localedef is missing (package locales, tools/install-deps.sh): " + Name + " cannot be made";
    return false;
  }
  // Made beside its final place and renamed there, so tests running at once never read half of it.
  std::error_code Ec;
  fs::create_directories(Dir, Ec);
  const std::string Part = Dir + "/." + Name + "." + std::to_string(getpid());
  const std::string Source = Name.substr(0, Name.find('.'));
  const std::string Charset = Name.find('.') == std::string::npos ? "UTF-8" : Name.substr(Name.find('.') + 1);
  (void)std::system(("localedef -i '" + Source + "' -f '" + Charset + "' '" + Part + "' >/dev/null 2>&1").c_str());
  if (fs::is_directory(Part)) {
    fs::rename(Part, Dir + "/" + Name, Ec);
    fs::remove_all(Part, Ec);
  }
  if (LocaleLoads(Name)) return true;
  Why = "the locale " + Name + " could not be made with localedef into " + Dir;
  return false;
}

// The whole process in locale Name while it lives (LC_ALL, as a program's setlocale(LC_ALL, "")
// under LANG=Name sets it); the locale before is put back at the end.
class TInLocale {
 public:
  explicit TInLocale(const std::string& Name) {
    const char* Old = setlocale(LC_ALL, nullptr);
    Saved_ = Old ? Old : "C";
    [[maybe_unused]] const TLocaleLoadLeaks Ignored;
    Ok_ = setlocale(LC_ALL, Name.c_str()) != nullptr;
  }
  ~TInLocale() {
    [[maybe_unused]] const TLocaleLoadLeaks Ignored;
    setlocale(LC_ALL, Saved_.c_str());
  }
  TInLocale(const TInLocale&) = delete;
  TInLocale& operator=(const TInLocale&) = delete;
  bool Ok() const { return Ok_; }

 private:
  std::string Saved_;
  bool Ok_ = false;
};

// In a test: the locale can be had, or the test stops (skipped only without localedef).
#define REQUIRE_TEST_LOCALE(Name)                                 \
  do {                                                            \
    std::string Why_;                                             \
    bool Skip_ = false;                                           \
    if (!HaveTestLocale(Name, Why_, Skip_)) {                     \
      if (Skip_) GTEST_SKIP() << Why_;                            \
      FAIL() << Why_;                                             \
    }                                                             \
  } while (0)
