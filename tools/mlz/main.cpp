// mlz: the pack archive tool. Dispatches to the registered command tables.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/mlz/mlz_command.h"

namespace {

// A function-local static is built on first use, so MlzCommandTable objects constructed during
// static initialisation in other files can register safely, whatever order those files are
// initialised in.
std::vector<MlzCommand>& Registry() {
  static std::vector<MlzCommand> commands;
  return commands;
}

void PrintHelp(std::FILE* out) {
  std::fprintf(out, "usage: mlz COMMAND ARGS...\n\ncommands:\n");
  for (const MlzCommand& c : MlzCommands()) {
    std::fprintf(out, "  mlz %s\n      %s\n", c.usage, c.summary);
  }
  std::fprintf(out,
               "\nMember names are given and listed in UTF-8; inside a pack they are "
               "Shift-JIS with '\\' separators ('/' is accepted on the command line).\n");
}

}  // namespace

// Appends in table order. Registry order is both help order and lookup order, so if two commands
// share a name, the one registered first runs.
MlzCommandTable::MlzCommandTable(std::span<const MlzCommand> commands) {
  Registry().insert(Registry().end(), commands.begin(), commands.end());
}

const std::vector<MlzCommand>& MlzCommands() {
  return Registry();
}

int MlzFail(const std::string& message) {
  std::fprintf(stderr, "mlz: %s\n", message.c_str());
  return 1;
}

int MlzUsage(const MlzCommand& command) {
  std::fprintf(stderr, "usage: mlz %s\n", command.usage);
  return 2;
}

// A name that matches no command prints nothing but still returns 2.
int MlzUsage(const char* commandName) {
  for (const MlzCommand& c : MlzCommands()) {
    if (std::strcmp(c.name, commandName) == 0) return MlzUsage(c);
  }
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintHelp(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "help" || name == "-h" || name == "--help") {
    PrintHelp(stdout);
    return 0;
  }
  for (const MlzCommand& c : MlzCommands()) {
    // The run function gets argv[2..argc), so neither the program name nor the command name
    // reaches it.
    if (name == c.name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "mlz: unknown command '%s'\n\n", name.c_str());
  PrintHelp(stderr);
  return 2;
}
