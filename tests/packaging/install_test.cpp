// The programs as a reader gets them: installed under a prefix, and unpacked
// from the Debian package. Each installed tree is run as a new user would run
// it: the converter writes into the per-user home by default, and the player
// plays the sample game from there with the plug-ins of the install.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../converter/source_fixture.h"
#include "../story/sample_game_run.h"
#include "common/install_layout.h"

namespace fs = std::filesystem;
using sample_game::ReadText;
using sample_game::RunCommand;

namespace {

const std::string kBuild = VELVIN_BINARY_DIR;
const std::string kPackaging = VELVIN_PACKAGING_DIR;

// A folder of the test's own, removed at the end.
struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "velvin-install-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// Runs a command with its standard output and error in one file; the exit code.
int RunLogged(const std::string& command, const fs::path& log) {
  return RunCommand(command + " >" + log.string() + " 2>&1");
}

TEST(InstallLayout, PerUserFolderFollowsTheBaseDirectoryRules) {
  const struct {
    const char* xdg;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/x/data", "/home/r", "/x/data/velvin/"},
      {"/x/data/", "/home/r", "/x/data/velvin/"},
      {nullptr, "/home/r", "/home/r/.local/share/velvin/"},
      {"", "/home/r", "/home/r/.local/share/velvin/"},
      {"relative/data", "/home/r", "/home/r/.local/share/velvin/"},  // ignored
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserDataFolder(c.xdg, c.home), c.folder)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(InstallLayout, AnInstallIsToldByItsPluginFolder) {
  Scratch s;
  fs::create_directories(s.path / "usr/bin");
  fs::create_directories(s.path / "usr/lib/velvin");
  fs::create_directories(s.path / "build/bin");
  fs::create_directories(s.path / "bin-not/lib/velvin");
  const std::string root = s.path.string();
  EXPECT_TRUE(IsInstalledLayout(root + "/usr/bin/"));
  EXPECT_TRUE(IsInstalledLayout(root + "/usr/bin"));
  EXPECT_EQ(InstalledLibraryFolder(root + "/usr/bin/"), root + "/usr/lib/velvin/");
  EXPECT_FALSE(IsInstalledLayout(root + "/build/bin/"));  // a build tree
  EXPECT_FALSE(IsInstalledLayout(root + "/bin-not/"));
  EXPECT_EQ(InstalledLibraryFolder(root + "/bin-not/"), "");
}

// Checks one installed tree whose prefix is `prefix`: its files, both
// programs' versions, the converter's default output and the player on the
// sample game from a per-user home, with the install's own plug-ins.
void CheckInstalledTree(const fs::path& prefix, const fs::path& scratch) {
  for (const char* file :
       {"bin/velvin", "bin/ferrule", "lib/velvin/Corvine.ovl", "lib/velvin/Sablefin.ovl",
        "lib/velvin/gogo.dll", "share/applications/net.velvin.velvin.desktop",
        "share/applications/net.velvin.ferrule.desktop",
        "share/metainfo/net.velvin.velvin.metainfo.xml",
        "share/icons/hicolor/scalable/apps/velvin.svg",
        "share/icons/hicolor/48x48/apps/velvin.png",
        "share/icons/hicolor/256x256/apps/ferrule.png", "share/man/man6/velvin.6.gz",
        "share/man/man1/ferrule.1.gz", "share/doc/velvin/README.md",
        "share/doc/velvin/LICENSE"}) {
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  }
  const std::string bin = (prefix / "bin").string();
  const fs::path log = scratch / "log.txt";
  for (const char* program : {"velvin", "ferrule"}) {
    ASSERT_EQ(RunLogged(bin + "/" + program + " --version", log), 0) << ReadText(log);
    EXPECT_EQ(ReadText(log), std::string(program) + " " VELVIN_PROJECT_VERSION "\n");
  }

  // The converter, without --output, writes where the installed player looks.
  ferrule::testing::TempFolder game;
  ferrule::testing::BuildSmallGame(game);
  const fs::path converterHome = scratch / "converter-user";
  fs::create_directories(converterHome);
  ASSERT_EQ(RunLogged("env -u XDG_DATA_HOME HOME=" + converterHome.string() + " " + bin +
                    "/ferrule convert --no-voices --source " + game.path(),
                log),
            0)
      << ReadText(log);
  EXPECT_TRUE(fs::exists(converterHome / ".local/share/velvin/data/grpack_v.mlz"))
      << ReadText(log);
  EXPECT_TRUE(fs::exists(converterHome / ".local/share/velvin/data/bgm/000.mp3"))
      << ReadText(log);  // the MP3 encoder was found in the plug-in folder

  // The player, with XDG_DATA_HOME set, plays the sample game from there and
  // keeps its files there; its decoder plug-ins come from the install.
  const fs::path xdg = scratch / "player-user/xdg";
  sample_game::MakeHome(xdg / "velvin");
  const fs::path shot = scratch / "shot.png";
  ASSERT_EQ(RunLogged("HOME=" + (scratch / "player-user").string() + " XDG_DATA_HOME=" + xdg.string() +
                    " " + bin + "/velvin --headless --frames 200 --scene s01_start --screenshot " +
                    shot.string(),
                log),
            0)
      << ReadText(log);
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_TRUE(fs::is_directory(xdg / "velvin/data/save"));
  EXPECT_EQ(ReadText(log).find("plug-in"), std::string::npos) << ReadText(log);
  EXPECT_FALSE(fs::exists(prefix / "bin/data"));  // nothing beside the program

  // --home still decides.
  const fs::path chosen = scratch / "chosen";
  sample_game::MakeHome(chosen);
  ASSERT_EQ(RunLogged("HOME=/nonexistent " + bin + "/velvin --home " + chosen.string() +
                    " --headless --frames 20",
                log),
            0)
      << ReadText(log);
  EXPECT_TRUE(fs::is_directory(chosen / "data/save"));
}

TEST(Install, APrefixInstallRunsFromAPerUserHome) {
  Scratch s;
  const fs::path prefix = s.path / "prefix";
  ASSERT_EQ(RunLogged("cmake --install " + kBuild + " --prefix " + prefix.string(), s.path / "i.txt"),
            0)
      << ReadText(s.path / "i.txt");
  CheckInstalledTree(prefix, s.path);
}

TEST(Install, TheDebianPackageUnpacksRunsAndPassesLintian) {
  Scratch s;
  const fs::path log = s.path / "cpack.txt";
  ASSERT_EQ(RunLogged("cpack -G DEB --config " + kBuild + "/CPackConfig.cmake -B " + s.path.string(),
                log),
            0)
      << ReadText(log);
  fs::path deb;
  for (const auto& e : fs::directory_iterator(s.path)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("velvin_" VELVIN_PROJECT_VERSION "_", 0) == 0 && e.path().extension() == ".deb")
      deb = e.path();
  }
  ASSERT_FALSE(deb.empty()) << ReadText(log);
  // The library dependencies were found by shlibdeps.
  ASSERT_EQ(RunLogged("dpkg-deb -f " + deb.string() + " Depends", log), 0);
  const std::string depends = ReadText(log);
  for (const char* library : {"libsdl2", "libfreetype", "libmpg123", "libvorbis", "libwx",
                              "fonts-ipafont-gothic"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  }
  EXPECT_EQ(RunLogged("lintian --fail-on error --no-tag-display-limit " + deb.string(), log), 0)
      << ReadText(log);
  const fs::path root = s.path / "root";
  ASSERT_EQ(RunLogged("dpkg-deb -x " + deb.string() + " " + root.string(), log), 0) << ReadText(log);
  CheckInstalledTree(root / "usr", s.path);
}

TEST(Install, DesktopEntriesAndMetadataValidate) {
  Scratch s;
  const fs::path log = s.path / "log.txt";
  for (const char* app : {"velvin", "ferrule"}) {
    const std::string base = kPackaging + "/net.velvin." + app;
    EXPECT_EQ(RunLogged("desktop-file-validate " + base + ".desktop", log), 0) << ReadText(log);
    EXPECT_EQ(RunLogged("appstreamcli validate --no-net --pedantic " + base + ".metainfo.xml", log), 0)
        << ReadText(log);
  }
}

}  // namespace
