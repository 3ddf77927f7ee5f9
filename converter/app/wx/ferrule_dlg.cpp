/*
 * Builds and drives the converter window. Build lays out the controls and binds their events; the
 * constructor then fills in the folders, the encoder versions and the defaults, and starts a 100
 * ms timer that calls Tick. Start runs the shared front checks, turns the controls' current state
 * into JobParams through CurrentParams, and starts a CConvFileMake worker. Tick shows that
 * worker's progress and, once the job is done or its thread has ended, EndJob joins and drops it.
 * Closing while a job runs requests a stop and vetoes the close; the tick that sees the end closes
 * the window again.
 */
#include "converter/app/wx/ferrule_dlg.h"

#include <wx/dirdlg.h>
#include <wx/dnd.h>
#include <wx/statline.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/file_io.h"
#include "common/format_text.h"
#include "common/install_layout.h"
#include "common/host_path.h"
#include "converter/app/command_line.h"
#include "converter/app/front_checks.h"
#include "converter/pipeline/audio_encoders.h"
#include "converter/pipeline/game_rules.h"
#include "converter/pipeline/wine_registry.h"

namespace ferrule {

namespace {

// Every label here is UTF-8 source text. Converting it explicitly makes the result independent of
// the current locale's encoding.
wxString U(const char* utf8) {
  return wxString::FromUTF8(utf8);
}

// Each list gives a choice's entries in order. The selected index, not the text, goes into
// JobParams, so an entry's position is its meaning.
const char* const kBgmBitRates[] = {"16/8kbit",   "32/16kbit",  "48/24kbit",   "64/32kbit",
                                    "80/40kbit",  "96/48kbit",  "112/56kbit",  "128/64kbit",
                                    "160/80kbit", "192/96kbit", "224/112kbit", "256/128kbit",
                                    "320/160kbit"};
const char* const kVoiceBitRates[] = {"8kbit",   "16kbit",  "24kbit", "32kbit", "40kbit",
                                      "48kbit",  "56kbit",  "64kbit", "80kbit", "96kbit",
                                      "112kbit", "128kbit", "160kbit"};
const char* const kRates[] = {"22.05kHz", "44.10kHz"};
const char* const kScreens[] = {"320*240", "640*480"};
const char* const kQualities[] = {"高画質(100)", "標準(90)", "低画質(80)", "最低画質(70)"};

// N is deduced from the array, so no list needs a separate count. selected is the starting index:
// 3 picks the fourth entry.
template <size_t N>
wxChoice* MakeChoice(wxWindow* parent, int id, const char* const (&items)[N], int selected) {
  auto* c = new wxChoice(parent, id);
  for (const char* item : items) c->Append(U(item));
  c->SetSelection(selected);
  return c;
}

class FolderDropTarget : public wxFileDropTarget {
 public:
  explicit FolderDropTarget(CWinEdit* edit) : edit_(edit) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    // Only the first of several dropped paths is taken, and returning true accepts the drop either
    // way.
    if (!names.empty()) edit_->TakeDrop(names[0]);
    return true;
  }

 private:
  CWinEdit* edit_;
};

// The game folder recorded by the game's installer, read from the user
// registry of a Wine prefix when there is one.
std::string RegistryGameFolder() {
  // The key path is built in two steps in fixed 256-byte buffers. The DataDir value under it
  // becomes the initial source folder.
  char key[256];
  FormatText(key, sizeof key, "Software\\%s\\", "Corvane");
  char full[256];
  FormatText(full, sizeof full, "%s%s", key, "Quarto");
  return ReadWineRegistryPath(full, "DataDir");
}

}  // namespace

CWinEdit::CWinEdit(wxWindow* parent, wxWindowID id)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(360, -1), wxTE_READONLY) {
  // wxTE_READONLY keeps a path from being typed. The drop target gets a pointer to this control,
  // so a drop lands in TakeDrop.
  SetDropTarget(new FolderDropTarget(this));
}

void CWinEdit::TakeDrop(const wxString& path) {
  const wxScopedCharBuffer utf8 = path.utf8_str();
  // snprintf cuts the UTF-8 text to at most 255 bytes and always terminates dropped_.
  std::snprintf(dropped_, sizeof dropped_, "%s", utf8.data());
  droppedFlag_ = true;
}

CFerruleDlg::CFerruleDlg()
    : wxDialog(nullptr, 102, U("Ferrule[ver.1.00]Quarto専用コンバータ"), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      timer_(this, kIdProgressTimer) {
  // Warnings default to a modal box owned by this window. Tests replace showWarning before calling
  // Start.
  showWarning = [this](const wxString& text, const wxString& caption) {
    wxMessageBox(text, caption, wxOK | wxICON_WARNING, this);
  };
  Build();
  AddSystemMenu();
  SetIcons(FerruleIcons());
  // Folders: both empty, then the output root is the current directory, or
  // for an installed program the installed player's home.
  sourceFolder_.clear();
  outputRoot_.clear();
  std::error_code ec;
  // current_path with an error_code does not throw; on failure it yields an empty path, so
  // outputRoot_ becomes empty.
  outputRoot_ = IsInstalledLayout(ExecutableFolder()) ? DefaultHomeFolder()
                                                      : std::filesystem::current_path(ec).string();
  // Encoders are detected before any start can happen, because Start's check depends on
  // mp3Present_.
  DetectEncoders();
  // An empty registry result leaves the field empty, and Start then does nothing without a
  // message.
  SetSourceFolder(RegistryGameFolder());
  images_->SetValue(true);
  music_->SetValue(true);
  voices_->SetValue(true);
  status_->SetLabel(wxEmptyString);
  // Every 100 ms the timer calls Tick, which returns at once while no job exists.
  timer_.Start(100);
}

CFerruleDlg::~CFerruleDlg() {
  // The timer is stopped first so that no Tick runs against a job being torn down.
  timer_.Stop();
  job_.reset();  // stops a job still running and waits for it
}

void CFerruleDlg::Build() {
  auto* top = new wxBoxSizer(wxVERTICAL);

  auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
  folder_ = new CWinEdit(this, kIdFolder);
  // Proportion 1 gives the folder field the row's spare width, while the buttons keep their own
  // size.
  folderRow->Add(folder_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  folderRow->Add(new wxButton(this, kIdBrowse, U("参照(&F)")), 0, wxRIGHT, 4);
  start_ = new wxButton(this, kIdStart, U("開始(&S)"));
  folderRow->Add(start_, 0);
  top->Add(folderRow, 0, wxEXPAND | wxALL, 6);

  // Adds a static label and then its control, with 8 pixels after the control.
  auto labelled = [this](wxSizer* sizer, const char* label, wxWindow* control) {
    sizer->Add(new wxStaticText(this, wxID_ANY, U(label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    sizer->Add(control, 0, wxRIGHT, 8);
  };

  auto* audioRow = new wxBoxSizer(wxHORIZONTAL);
  auto* bgm = new wxStaticBoxSizer(wxHORIZONTAL, this, U("ＢＧＭ設定"));
  // Index 3 selects the fourth entry of each bit-rate list: 64/32kbit for music and 32kbit for
  // voice. Rate index 0 is the first rate.
  bgmBitRate_ = MakeChoice(this, kIdBgmBitRate, kBgmBitRates, 3);
  bgmRate_ = MakeChoice(this, kIdBgmRate, kRates, 0);
  stereoBox_ = new wxCheckBox(this, kIdStereo, U("ｽﾃﾚｵ"));
  // OnStereo flips stereo_ on each click rather than reading the box, so the box and stereo_ agree
  // because both start as on.
  stereoBox_->SetValue(true);
  labelled(bgm, "BIT", bgmBitRate_);
  labelled(bgm, "RATE", bgmRate_);
  bgm->Add(stereoBox_, 0, wxALIGN_CENTER_VERTICAL);
  audioRow->Add(bgm, 0, wxRIGHT, 6);
  auto* voice = new wxStaticBoxSizer(wxHORIZONTAL, this, U("音声設定(モノラル)"));
  voiceBitRate_ = MakeChoice(this, kIdVoiceBitRate, kVoiceBitRates, 3);
  voiceRate_ = MakeChoice(this, kIdVoiceRate, kRates, 0);
  labelled(voice, "BIT", voiceBitRate_);
  labelled(voice, "RATE", voiceRate_);
  audioRow->Add(voice, 0);
  top->Add(audioRow, 0, wxLEFT | wxRIGHT, 6);

  auto* encoderRow = new wxBoxSizer(wxHORIZONTAL);
  auto* encoders = new wxStaticBoxSizer(wxHORIZONTAL, this, U("エンコーダ選択"));
  // wxRB_GROUP on the first button makes the pair mutually exclusive. CurrentParams reads only
  // ogg_ to pick the encoder.
  mp3_ = new wxRadioButton(this, kIdMp3, U("GOGO.DLL[MP3]"), wxDefaultPosition, wxDefaultSize,
                           wxRB_GROUP);
  ogg_ = new wxRadioButton(this, kIdOgg, U("OGGENC.DLL[OGG]"));
  mp3_->SetValue(true);
  encoders->Add(mp3_, 0, wxRIGHT, 8);
  encoders->Add(ogg_, 0);
  encoderRow->Add(encoders, 0, wxRIGHT, 6);
  screen_ = MakeChoice(this, kIdScreen, kScreens, 1);
  quality_ = MakeChoice(this, kIdQuality, kQualities, 1);
  labelled(encoderRow, "画面", screen_);
  labelled(encoderRow, "画質", quality_);
  top->Add(encoderRow, 0, wxALL, 6);

  auto* stageRow = new wxBoxSizer(wxHORIZONTAL);
  images_ = new wxCheckBox(this, kIdImages, U("画像＆シナリオ"));
  music_ = new wxCheckBox(this, kIdMusic, U("ＢＧＭ＆効果音"));
  voices_ = new wxCheckBox(this, kIdVoices, U("音声"));
  for (wxCheckBox* box : {images_, music_, voices_}) stageRow->Add(box, 0, wxRIGHT, 10);
  top->Add(stageRow, 0, wxLEFT | wxRIGHT, 6);

  top->Add(new wxStaticText(this, kIdOggNote,
                            U("[OGG]の場合は[32/16kbit]以下は[48/24kbit]に強制設定。")),
           0, wxALL, 6);
  mp3Version_ = new wxStaticText(this, kIdMp3Version, wxEmptyString);
  oggVersion_ = new wxStaticText(this, kIdOggVersion, wxEmptyString);
  top->Add(mp3Version_, 0, wxLEFT | wxRIGHT, 6);
  top->Add(oggVersion_, 0, wxLEFT | wxRIGHT, 6);
  top->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 4);
  // A fixed 480-pixel width with wxST_NO_AUTORESIZE keeps long progress lines from resizing the
  // dialog on every tick.
  status_ = new wxStaticText(this, kIdStatus, wxEmptyString, wxDefaultPosition, wxSize(480, -1),
                             wxST_NO_AUTORESIZE);
  top->Add(status_, 0, wxEXPAND | wxALL, 6);
  SetSizerAndFit(top);

  Bind(wxEVT_BUTTON, &CFerruleDlg::OnBrowse, this, kIdBrowse);
  Bind(wxEVT_BUTTON, &CFerruleDlg::OnStartButton, this, kIdStart);
  // All six choices share OnChoice, which tells them apart by event id.
  for (int id : {kIdBgmBitRate, kIdBgmRate, kIdVoiceBitRate, kIdVoiceRate, kIdScreen, kIdQuality}) {
    Bind(wxEVT_CHOICE, &CFerruleDlg::OnChoice, this, id);
  }
  Bind(wxEVT_CHECKBOX, &CFerruleDlg::OnStereo, this, kIdStereo);
  Bind(wxEVT_TIMER, &CFerruleDlg::OnTimer, this, kIdProgressTimer);
  Bind(wxEVT_CLOSE_WINDOW, &CFerruleDlg::OnClose, this);
}

void CFerruleDlg::AddSystemMenu() {
  // The menu is owned by this object rather than by a window, and OnContextMenu pops it up on
  // demand.
  systemMenu_ = std::make_unique<wxMenu>();
  systemMenu_->AppendSeparator();
  systemMenu_->Append(kIdAbout, U("Ferrule のﾊﾞｰｼﾞｮﾝ情報(&A)..."));
  // The item is there to be seen; choosing it does nothing.
  Bind(
      wxEVT_MENU, [](wxCommandEvent&) {}, kIdAbout);
  Bind(wxEVT_CONTEXT_MENU, &CFerruleDlg::OnContextMenu, this);
}

wxIconBundle FerruleIcons() {
  wxIconBundle icons;
  for (int size : {16, 32}) {
    wxImage image(size, size);
    image.InitAlpha();
    // c is the centre of the pixel grid, 7.5 for size 16. dx and dy are offsets in fractions of
    // the edge, so r does not depend on the size.
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // A brass ring around a dark shaft, on a transparent ground.
        const double dx = (x - c) / size, dy = (y - c) / size;
        const double r = std::sqrt(dx * dx + dy * dy);
        // dy > -0.5 holds for every row at both sizes (the top row of 16 gives -7.5/16), so the
        // shaft runs the full height. It is painted only outside the ring, which is tested first.
        const bool shaft = std::abs(dx) < 0.12 && dy > -0.5;
        unsigned char red = 0, green = 0, blue = 0, alpha = 0;
        if (r > 0.28 && r < 0.46) {
          // light falls from top-left to bottom-right. Where dx + dy is -0.6 it is about 0.97;
          // where dx + dy is +0.6 it is about 0.55. It scales the brass colour.
          const double light = 1.0 - (dx + dy + 0.7) * 0.35;
          red = static_cast<unsigned char>(std::clamp(220 * light, 0.0, 255.0));
          green = static_cast<unsigned char>(std::clamp(170 * light, 0.0, 255.0));
          blue = static_cast<unsigned char>(std::clamp(60 * light, 0.0, 255.0));
          alpha = 255;
        } else if (shaft) {
          red = 40, green = 52, blue = 96, alpha = 255;
        }
        image.SetRGB(x, y, red, green, blue);
        // Pixels outside both shapes keep alpha 0 and show as transparent.
        image.SetAlpha(x, y, alpha);
      }
    }
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    icons.AddIcon(icon);
  }
  return icons;
}

void CFerruleDlg::DetectEncoders() {
  // An empty version string alone sets mp3Present_ to false. The OGG version is only displayed
  // here.
  const std::string mp3 = Mp3EncoderVersion();
  mp3Version_->SetLabel(U("GOGO.DLL : ") + U(mp3.c_str()));
  mp3Present_ = !mp3.empty();
  oggVersion_->SetLabel(U("OGGENC.DLL : ") + U(OggEncoderVersion().c_str()));
}

void CFerruleDlg::SetSourceFolder(const std::string& folder) {
  // At most 1023 bytes are kept. The field shows them without one trailing separator.
  sourceFolder_ = folder.substr(0, 1023);
  folder_->SetValue(U(FolderForDisplay(sourceFolder_).c_str()));
}

wxString CFerruleDlg::StatusText() const {
  return status_->GetLabel();
}

void CFerruleDlg::OnChoice(wxCommandEvent& event) {
  // The new selection is stored in the field for the event's id; ids not listed are ignored.
  const int index = event.GetSelection();
  switch (event.GetId()) {
    case kIdBgmBitRate:
      bgmBitRateIndex_ = index;
      break;
    case kIdBgmRate:
      bgmRateIndex_ = index;
      break;
    case kIdVoiceBitRate:
      voiceBitRateIndex_ = index;
      break;
    case kIdVoiceRate:
      voiceRateIndex_ = index;
      break;
    case kIdScreen:
      screenIndex_ = index;
      break;
    case kIdQuality:
      qualityIndex_ = index;
      break;
  }
}

void CFerruleDlg::OnBrowse(wxCommandEvent&) {
  // wxDD_DIR_MUST_EXIST limits the choice to existing folders. Cancelling leaves the source folder
  // unchanged.
  wxDirDialog chooser(this, U("フォルダを選択して下さい。"), wxEmptyString,
                      wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (chooser.ShowModal() == wxID_OK) {
    SetSourceFolder(std::string(chooser.GetPath().utf8_str().data()));
  }
}

JobParams CFerruleDlg::CurrentParams() const {
  JobParams p;
  p.sourceFolder = sourceFolder_;
  p.outputRoot = outputRoot_;
  // Selections are read from the controls at call time.
  p.bgmBitRateIndex = bgmBitRate_->GetSelection();
  p.voiceBitRateIndex = voiceBitRate_->GetSelection();
  p.bgmRateIndex = bgmRate_->GetSelection();
  p.voiceRateIndex = voiceRate_->GetSelection();
  // stereo_ is 1 or 0 as toggled by OnStereo. Voices are always mono (0).
  p.bgmStereo = stereo_;
  p.voiceStereo = 0;
  p.scalePercent = ScaleForScreen(screen_->GetSelection());
  p.qualityType = QualityTypeForIndex(quality_->GetSelection());
  p.doImages = images_->GetValue() ? 1 : 0;
  p.doMusic = music_->GetValue() ? 1 : 0;
  p.doVoices = voices_->GetValue() ? 1 : 0;
  p.encoder = ogg_->GetValue() ? 1 : 0;
  p.compressImageRecords = 0;
  // hardware_concurrency returns 0 when it cannot tell, and one worker is used then. Otherwise
  // there is one worker per reported thread, e.g. 8 on an 8-thread machine.
  const unsigned cores = std::thread::hardware_concurrency();
  p.workers = cores == 0 ? 1 : static_cast<int>(cores);
  return p;
}

void CFerruleDlg::Start() {
  // Only one job runs at a time: while job_ exists, a second press does nothing.
  if (job_) return;
  // kNoFolder returns without a message. The other failures show their warning and create no job.
  switch (CheckBeforeStart(sourceFolder_, mp3Present_)) {
    case StartCheck::kNoFolder:
      return;
    case StartCheck::kMp3Missing:
      showWarning(U(kMp3MissingText), U(kMp3MissingCaption));
      return;
    case StartCheck::kWrongFolder:
      showWarning(U(kWrongFolderText), U(kWrongFolderCaption));
      return;
    case StartCheck::kReady:
      break;
  }
  const JobParams params = CurrentParams();
  // The name rules are loaded from the chosen folder before the job exists.
  job_ = std::make_unique<CConvFileMake>(params, LoadNameRules(params.sourceFolder),
                                         DefaultConversionServices());
  job_->Start();  // CCtrlFailed reaches the caller, as a failed thread start must
  // The button stays disabled until EndJob enables it again.
  start_->Enable(false);
  Refresh();
}

void CFerruleDlg::OnClose(wxCloseEvent& event) {
  // Without a job the close goes ahead at once.
  if (!job_) {
    event.Skip();  // the dialog's own handling ends it
    return;
  }
  // Closing stops the conversion. The window stays until the worker has let
  // go of the files it writes; the next tick that finds it ended closes it.
  closing_ = true;
  job_->RequestStop();
  // When the close can be vetoed, the window stays. Tick later sees the job end, calls EndJob and,
  // because closing_ is set, calls Close again, which now takes the no-job path.
  if (event.CanVeto()) {
    event.Veto();
    return;
  }
  // A close that cannot be vetoed waits here for the worker instead.
  EndJob();
  event.Skip();
}

void CFerruleDlg::EndJob() {
  status_->SetLabel(wxEmptyString);
  // The stop is requested before Wait, so a job still running is told to end before the join
  // blocks on it.
  job_->RequestStop();
  job_->Wait();
  job_.reset();
  start_->Enable(true);
}

void CFerruleDlg::Tick() {
  if (!job_) return;
  const JobProgress p = job_->Progress();
  // The job counts as running only while its progress is not done and its thread has not ended;
  // either sign sends it to EndJob below.
  if (!p.done && !job_->Ended()) {
    char line[512];
    // For example, 12 of 340 items gives "12 / 340".
    FormatText(line, sizeof line, "%d / %d", p.processed, p.total);
    wxString times = U("　経過 ") + U(DurationText(p.elapsedSeconds).c_str());
    // A negative remaining time means no estimate exists yet, so a waiting note replaces it.
    times += p.remainingSeconds < 0 ? U("　残り時間を計算中")
                                    : U("　残り約 ") + U(DurationText(p.remainingSeconds).c_str());
    // currentName passes through SjisToUtf8 before it is put into the label.
    status_->SetLabel(U("変換データ数：") + U(line) + times + U(" (") +
                      U(SjisToUtf8(p.currentName).c_str()) + U(")"));
    return;
  }
  EndJob();
  // A close that was vetoed completes here.
  if (closing_) Close();
}

// The application does nothing but run the window modally and end with it.
class CFerruleApp : public wxApp {
 public:
  // Overriding OnRun makes the app run only the modal dialog and return 0 once it closes.
  int OnRun() override {
    CFerruleDlg dialog;
    dialog.ShowModal();
    return 0;
  }
};

int RunFerruleDialog(int argc, char** argv) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is unset or empty counts as absent. With neither display set, the process
  // exits with 1 before wx starts.
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    std::fprintf(stderr,
                 "ferrule: no display to open the window on; use 'ferrule convert' instead\n");
    return 1;
  }
  // The instance must be set before wxEntry, which then creates the app and calls its OnRun.
  wxApp::SetInstance(new CFerruleApp);
  return wxEntry(argc, argv);
}

}  // namespace ferrule
