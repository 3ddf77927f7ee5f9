// The commands of the mlz tool. Each source file of the tool defines a table
// of commands and registers it with a static MlzCommandTable, so a new group
// of commands is a new file:
//
//   const MlzCommand kPictureCommands[] = {
//       {"png", "png PACK NAME -o FILE", "writes an image record as PNG", RunPng},
//   };
//   const MlzCommandTable kPictureTable(kPictureCommands);
#pragma once

#include <span>
#include <string>
#include <vector>

struct MlzCommand {
  const char* name;
  const char* usage;    // the arguments, after the program name
  const char* summary;  // one line for the help
  // args are the arguments after the command name. Returns the exit status:
  // 0 done, 1 failed (a message was printed), 2 bad arguments.
  int (*run)(const std::vector<std::string>& args);
};

class MlzCommandTable {
 public:
  explicit MlzCommandTable(std::span<const MlzCommand> commands);
};

// Every registered command, in registration order.
const std::vector<MlzCommand>& MlzCommands();

// Prints "mlz: " and the message to standard error; returns 1.
int MlzFail(const std::string& message);
// Prints the command's usage line to standard error; returns 2.
int MlzUsage(const MlzCommand& command);
int MlzUsage(const char* commandName);
