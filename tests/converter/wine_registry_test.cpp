/*
 * Checks the Wine registry helpers in three parts: a value lookup in the text of a user.reg, the
 * mapping of a Windows path to a folder under a prefix's dosdevices links, and the full lookup
 * that reads user.reg from WINEPREFIX and resolves the result through those links. The second test
 * joins two temporary folders by a drive symlink and unsets WINEPREFIX at its end.
 */
#include "converter/pipeline/wine_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "source_fixture.h"

namespace ferrule {
namespace {

// The QuartoTools section shares the leading name and holds a wrong DataDir, so a match must take
// the whole key name; the lower-case header, the #time line and the \x escapes test
// case-insensitive keys, skipped metadata and decoded characters.
const char kUserReg[] =
    "WINE REGISTRY Version 2\r\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21\r\n"
    "\r\n"
    "[Software\\\\Corvane\\\\QuartoTools] 1700000000\r\n"
    "\"DataDir\"=\"C:\\\\wrong\\\\\"\r\n"
    "\r\n"
    "[Software\\\\corvane\\\\quarto] 1700000000\r\n"
    "#time=1d9\r\n"
    "\"Other\"=dword:00000001\r\n"
    "\"DataDir\"=\"C:\\\\Games\\\\Quarto \\x30b2\\x30fc\\x30e0\\\\\"\r\n"
    "\"Size\"=dword:00000010\r\n";

TEST(WineRegistry, FindsStringValues) {
  const struct {
    const char* key;
    const char* value;
    std::string expected;
  } cases[] = {
      {"Software\\Corvane\\Quarto", "DataDir", "C:\\Games\\Quarto ゲーム\\"},
      {"Software\\Corvane\\Quarto", "datadir", "C:\\Games\\Quarto ゲーム\\"},
      {"Software\\Corvane\\Quarto", "Size", ""},  // not a string
      {"Software\\Corvane\\Quarto", "Missing", ""},
      {"Software\\Corvane", "DataDir", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindRegistryString(kUserReg, c.key, c.value), c.expected) << c.key << " " << c.value;
  }
  // Drive letters go lower case under dosdevices, backslashes become slashes and the trailing
  // separator is dropped; a UNC path has no drive and maps to an empty string.
  EXPECT_EQ(MapWindowsPath("/p", "C:\\Games\\Quarto\\"), "/p/dosdevices/c:/Games/Quarto");
  EXPECT_EQ(MapWindowsPath("/p", "d:\\"), "/p/dosdevices/d:");
  EXPECT_EQ(MapWindowsPath("/p", "\\\\server\\share"), "");
}

TEST(WineRegistry, MapsThroughThePrefixDriveLinks) {
  testing::TempFolder prefix, drive;
  drive.Write("Games\\Quarto\\QUARTO.EXE", std::string("x"));
  std::filesystem::create_directories(prefix.path() + "/dosdevices");
  std::filesystem::create_directory_symlink(drive.path(), prefix.path() + "/dosdevices/c:");
  prefix.Write("user.reg", std::string("[Software\\\\Corvane\\\\Quarto] 1\n"
                                       "\"DataDir\"=\"C:\\\\Games\\\\Quarto\\\\\"\n"));
  setenv("WINEPREFIX", prefix.path().c_str(), 1);
  EXPECT_EQ(ReadWineRegistryPath("Software\\Corvane\\Quarto", "DataDir"),
            std::filesystem::canonical(drive.path() + "/Games/Quarto").string());
  // The drive folder holds no user.reg, so the lookup comes back empty.
  setenv("WINEPREFIX", drive.path().c_str(), 1);  // no user.reg there
  EXPECT_EQ(ReadWineRegistryPath("Software\\Corvane\\Quarto", "DataDir"), "");
  unsetenv("WINEPREFIX");
}

}  // namespace
}  // namespace ferrule
