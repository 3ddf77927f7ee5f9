// The settings and system data kept in files: the configuration file through
// the profile routines (LoadSettings and SaveSettings), and "system.dat" in
// the save folder into the script's global variables and system-data records
// and back.
#pragma once

#include <memory>

#include "player/core/engine_hooks.h"

class SystemDataFile;

class FilePersistence : public PersistenceHooks {
 public:
  FilePersistence();
  ~FilePersistence() override;
  void ReadConfiguration(Engine& engine) override;
  void ReadSystemData(Engine& engine) override;
  bool WriteSystemData(Engine& engine) override;
  void WriteConfiguration(Engine& engine) override;

 private:
  std::unique_ptr<SystemDataFile> systemData_;
};
