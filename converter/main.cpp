// ferrule: with no arguments the window; "ferrule convert ..." from a terminal.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/program_version.h"
#include "converter/app/command_line.h"
#ifdef FERRULE_HAVE_DIALOG
#include "converter/app/wx/ferrule_dlg.h"
#endif

int main(int argc, char** argv) {
  // "convert" is checked first, so it wins whatever follows. Only the arguments after it are
  // passed on.
  if (argc >= 2 && std::strcmp(argv[1], "convert") == 0) {
    const std::vector<std::string> args(argv + 2, argv + argc);
    return ferrule::RunConvertCommand(args, stdout, stderr);
  }
  // Help and version are recognised only as the sole argument. With anything after them they fall
  // through to the unknown-command case.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(ferrule::ConvertUsage().c_str(), stdout);
    std::fputs(ferrule::ConvertHelp().c_str(), stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("ferrule %s\n", ProgramVersion());
    return 0;
  }
  // With no arguments the window opens when it was built in; otherwise the program exits with 1.
  if (argc == 1) {
#ifdef FERRULE_HAVE_DIALOG
    return ferrule::RunFerruleDialog(argc, argv);
#else
    std::fputs("ferrule: built without its window; use 'ferrule convert'\n", stderr);
    return 1;
#endif
  }
  // Anything else prints the usage to stderr and exits with kExitBadArguments (2).
  std::fprintf(stderr, "ferrule: unknown command '%s'\n%s", argv[1],
               ferrule::ConvertUsage().c_str());
  return ferrule::kExitBadArguments;
}
