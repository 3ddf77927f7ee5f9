// The converter's window: the conversion settings, the checks before a
// start, and the progress of the running job.
#pragma once

#include <wx/wx.h>

#include <functional>
#include <memory>
#include <string>

#include "converter/pipeline/conv_file_make.h"

namespace ferrule {

// Control identifiers.
enum : int {
  kIdFolder = 1000,
  kIdStart = 1001,
  kIdBgmBitRate = 1002,
  kIdBgmRate = 1003,
  kIdStereo = 1004,
  kIdStatus = 1006,
  kIdBrowse = 1007,
  kIdVoiceBitRate = 1008,
  kIdVoiceRate = 1009,
  kIdQuality = 1010,
  kIdScreen = 1011,
  kIdImages = 1012,
  kIdMusic = 1013,
  kIdVoices = 1014,
  kIdMp3Version = 1015,
  kIdOggVersion = 1016,
  kIdOggNote = 1017,
  kIdMp3 = 1021,
  kIdOgg = 1022,
  kIdAbout = 16,  // the version item of the window's menu
  kIdProgressTimer = 1,
};

// The read-only folder field. It accepts dropped files: the first dropped
// path is kept in its own buffer and a flag is set, but nothing reads them,
// and the source folder stays as it was.
class CWinEdit : public wxTextCtrl {
 public:
  CWinEdit(wxWindow* parent, wxWindowID id);
  const char* DroppedPath() const { return dropped_; }
  bool Dropped() const { return droppedFlag_; }
  void TakeDrop(const wxString& path);

 private:
  char dropped_[256] = {};
  bool droppedFlag_ = false;
};

class CFerruleDlg : public wxDialog {
 public:
  CFerruleDlg();
  ~CFerruleDlg() override;

  // State that the window shows and the tests read.
  const std::string& SourceFolder() const { return sourceFolder_; }
  const std::string& OutputRoot() const { return outputRoot_; }
  void SetSourceFolder(const std::string& folder);
  JobParams CurrentParams() const;
  bool Running() const { return job_ != nullptr; }
  wxString StatusText() const;
  bool Mp3Present() const { return mp3Present_; }
  void SetMp3Present(bool present) { mp3Present_ = present; }

  // The window's own menu (a separator and the version item), opened with the
  // context-menu click or key: the window manager's menu cannot be extended.
  wxMenu* SystemMenu() const { return systemMenu_.get(); }

  // The button's action, also used by tests. Message boxes can be replaced so
  // that a test sees them instead of a modal window.
  void Start();
  std::function<void(const wxString& text, const wxString& caption)> showWarning;

  // One tick of the progress timer.
  void Tick();
  // True from a close request made while a job ran until the window closes.
  bool Closing() const { return closing_; }

 private:
  void Build();
  void AddSystemMenu();
  void DetectEncoders();
  void OnBrowse(wxCommandEvent&);
  void OnStartButton(wxCommandEvent&) { Start(); }
  void OnChoice(wxCommandEvent& event);
  void OnStereo(wxCommandEvent&) { stereo_ = stereo_ ? 0 : 1; }
  void OnTimer(wxTimerEvent&) { Tick(); }
  void OnContextMenu(wxContextMenuEvent&) { PopupMenu(systemMenu_.get()); }
  void OnClose(wxCloseEvent& event);
  void EndJob();

  CWinEdit* folder_ = nullptr;
  wxButton* start_ = nullptr;
  wxChoice* bgmBitRate_ = nullptr;
  wxChoice* bgmRate_ = nullptr;
  wxCheckBox* stereoBox_ = nullptr;
  wxChoice* voiceBitRate_ = nullptr;
  wxChoice* voiceRate_ = nullptr;
  wxRadioButton* mp3_ = nullptr;
  wxRadioButton* ogg_ = nullptr;
  wxChoice* screen_ = nullptr;
  wxChoice* quality_ = nullptr;
  wxCheckBox* images_ = nullptr;
  wxCheckBox* music_ = nullptr;
  wxCheckBox* voices_ = nullptr;
  wxStaticText* mp3Version_ = nullptr;
  wxStaticText* oggVersion_ = nullptr;
  wxStaticText* status_ = nullptr;
  wxTimer timer_;
  std::unique_ptr<wxMenu> systemMenu_;

  std::string sourceFolder_;
  std::string outputRoot_;
  int bgmBitRateIndex_ = 3;
  int bgmRateIndex_ = 0;
  int voiceBitRateIndex_ = 3;
  int voiceRateIndex_ = 0;
  int screenIndex_ = 1;
  int qualityIndex_ = 1;
  int stereo_ = 1;
  bool mp3Present_ = false;
  bool closing_ = false;
  std::unique_ptr<CConvFileMake> job_;
};

// The window's icon, drawn here: a ring over a shaft, edge sizes 16 and 32.
wxIconBundle FerruleIcons();

// Runs the window modally; returns when it closes.
int RunFerruleDialog(int argc, char** argv);

}  // namespace ferrule
