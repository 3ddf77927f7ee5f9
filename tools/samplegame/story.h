// The sample game's scenario: assembler sources of every script, one scene a
// script. Together they use every command at least once.
#pragma once

#include <string>
#include <vector>

struct StoryScript {
  std::string name;    // script name as LoadScript takes it
  std::string source;  // assembler source, UTF-8
};

const std::vector<StoryScript>& StoryScripts();
