#include "player/game/page_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/host_path.h"
#include "player/core/engine.h"
#include "player/script/script_state.h"
#include "player/text/message_window.h"

namespace {

// A line is one line: no control character of the text may break it.
std::string OneLine(std::string utf8) {
  utf8.erase(std::remove_if(utf8.begin(), utf8.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
             utf8.end());
  return utf8;
}

}  // namespace

std::string PageLine(const std::string& speaker, const std::string& text) {
  const std::string body = OneLine(SjisToUtf8(PlainPageText(text)));
  const std::string name = OneLine(SjisToUtf8(speaker));
  return name.empty() ? body : "【" + name + "】" + body;
}

std::string ChoiceLine(const ChoiceState& choice) {
  std::string line = ">";
  const int32_t count = std::min(choice.count, kChoiceOptionMax);
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) line += " |";
    line += ' ';
    line += std::to_string(i + 1);
    line += ". ";
    line += OneLine(SjisToUtf8(
        PlainPageText(std::string(choice.texts[i], strnlen(choice.texts[i], kChoiceTextSize)))));
  }
  return line;
}

void PageText::PageStarted(Engine& engine, const std::string& speaker, const std::string& text) {
  current_ = PageLine(speaker, text);
  // The clipboard first: a tool that reads the line finds the page there too.
  if (engine.settings.copyPages) engine.platform().SetClipboardText(current_);
  Write(current_);
}

void PageText::ChoiceShown(const ChoiceState& choice) { Write(ChoiceLine(choice)); }

void PageText::Forget() {
  current_.clear();
  marked_.clear();
}

void PageText::CopyMarkedPage(Engine& engine) {
  const std::string& line = marked_.empty() ? current_ : marked_;
  if (!line.empty()) engine.platform().SetClipboardText(line);
}

void PageText::Write(const std::string& line) {
  if (out_ == nullptr || writeFailed_) return;
  if (std::fputs(line.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF ||
      std::fflush(out_) != 0) {
    // A reader gone from the pipe, a full disk: said once, and the game goes on.
    std::fprintf(stderr, "velvin: --text-out: cannot write (%s); no more lines go out\n",
                 std::strerror(errno));
    writeFailed_ = true;
  }
}
