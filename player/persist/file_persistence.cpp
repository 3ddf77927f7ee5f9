#include "player/persist/file_persistence.h"

#include <cstdio>
#include <string>

#include "player/core/engine.h"
#include "player/persist/configuration.h"
#include "player/persist/stale_temporaries.h"
#include "player/persist/system_data_file.h"
#include "player/script/script_state.h"

FilePersistence::FilePersistence() : systemData_(std::make_unique<SystemDataFile>()) {}

FilePersistence::~FilePersistence() = default;

void FilePersistence::ReadConfiguration(Engine& engine) {
  LoadSettings(engine);
}

void FilePersistence::ReadSystemData(Engine& engine) {
  if (!engine.script || engine.paths.saveFolder.empty()) return;
  // The first use of the save folder: what a killed write left is cleared.
  RemoveStaleTemporaries(engine.paths.saveFolder);
  systemData_->Read(engine.paths.saveFolder, engine.script->variables, engine.script->systemData);
}

bool FilePersistence::WriteSystemData(Engine& engine) {
  if (!engine.script || engine.paths.saveFolder.empty() || !systemData_->wasRead()) return false;
  std::string why;
  if (systemData_->Write(engine.paths.saveFolder, engine.script->variables,
                         engine.script->systemData, &why)) {
    return true;
  }
  // An unreadable file was named at start, and a fault already named needs
  // no second line at the next save or at the end.
  if (!systemData_->unreadable() && !systemData_->faultRepeated()) {
    std::fprintf(stderr, "velvin: %s\n", why.c_str());
  }
  engine.hooks().ShowStatus(engine, why.c_str());
  return false;
}

void FilePersistence::WriteConfiguration(Engine& engine) {
  SaveSettings(engine);
}
