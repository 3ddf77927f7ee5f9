// The pages as text for the reader's own tools (dictionaries that watch a
// text stream or the clipboard): each page as it starts and each choice as
// it is put up, one UTF-8 line apiece, to the text-out stream; the page to
// the clipboard when the reader asks for it (C while Ctrl is held) or, with
// COPY_PAGES, as each page starts.
//
// A page's line is its text as the reader sees it (line breaks gone, ruby
// left out, its base kept), after its speaker's name in brackets when it has
// one: "【name】text". A choice's line lists its options in order:
// "> 1. first | 2. second".
#pragma once

#include <cstdio>
#include <string>

class Engine;
struct ChoiceState;

// The line of a page: speaker and text Shift-JIS as the script gives them.
std::string PageLine(const std::string& speaker, const std::string& text);
// The line of a choice's options.
std::string ChoiceLine(const ChoiceState& choice);

class PageText {
 public:
  // out: where the lines go, each flushed at once (a named pipe works);
  // null when the reader asked for none. Not owned.
  explicit PageText(std::FILE* out) : out_(out) {}
  PageText(const PageText&) = delete;
  PageText& operator=(const PageText&) = delete;

  void PageStarted(Engine& engine, const std::string& speaker, const std::string& text);
  void ChoiceShown(const ChoiceState& choice);
  // The game has no page any more (the title, a new game, a load).
  void Forget();

  // Ctrl went down. Ctrl is the skip key and moves on from the page at
  // once, so the page shown now is the one C copies while Ctrl is held.
  void MarkPage() { marked_ = current_; }
  // That page (or, when there was none, the page shown now) to the
  // clipboard.
  void CopyMarkedPage(Engine& engine);

  const std::string& currentLine() const { return current_; }

 private:
  void Write(const std::string& line);

  std::FILE* out_;
  bool writeFailed_ = false;
  std::string current_;  // the line of the page shown
  std::string marked_;   // the line of the page shown when Ctrl went down
};
