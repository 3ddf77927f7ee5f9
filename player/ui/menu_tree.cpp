// The menu's tree. Labels are written here in UTF-8 and stored in Shift-JIS,
// as every text the menu draws.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "common/host_path.h"
#include "player/text/font.h"
#include "player/ui/menu_commands.h"

namespace {

using namespace menu_id;

// Small helper that adds items under a node. Sub and Cmd convert UTF-8 labels to Shift-JIS;
// Command, Volumes, Numbered and Names pass their text unconverted.
class TreeBuilder {
 public:
  explicit TreeBuilder(PopupMenu& menu) : menu_(menu) {}

  // Adds a submenu item with id 0, then creates the child node keyed by that item's index in the
  // parent. The caller fills the returned node.
  MenuNode* Sub(MenuNode* node, const char* label) {
    const int32_t index = menu_.AddMenuItem(node, 0, kMenuSubmenu, Sjis(label).c_str());
    return menu_.AddMenuNode(node, index);
  }
  void Command(MenuNode* node, int32_t id, const std::string& sjis) {
    menu_.AddMenuItem(node, id, kMenuCommand, sjis.c_str());
  }
  void Cmd(MenuNode* node, int32_t id, const char* label) { Command(node, id, Sjis(label)); }
  void Separator(MenuNode* node) { menu_.AddMenuItem(node, 0, kMenuSeparator, ""); }
  // "100%" ... "10%".
  void Volumes(MenuNode* node, int32_t first) {
    // Ten ids, first to first+9, with labels falling by ten: first is 100% and first+9 is 10%.
    for (int32_t i = 0; i < 10; ++i) Command(node, first + i, std::to_string(100 - 10 * i) + "%");
  }
  // Labels count from 1 while ids start at first. With count 15 and LOAD_%03d, the labels run from
  // LOAD_001 at kLoadFirst to LOAD_015 at kLoadFirst+14. format must take exactly one int, and
  // longer results are cut to the 32-byte buffer.
  void Numbered(MenuNode* node, int32_t first, int32_t count, const char* format) {
    for (int32_t i = 1; i <= count; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, format, static_cast<int>(i));
      Command(node, first + i - 1, text);
    }
  }
  // One command per array entry, with ids first to first+N-1, in array order.
  template <size_t N>
  void Names(MenuNode* node, int32_t first, const std::array<std::string, N>& names) {
    for (size_t i = 0; i < N; ++i) Command(node, first + static_cast<int32_t>(i), names[i]);
  }
  static std::string Sjis(const char* utf8) { return Utf8ToSjis(utf8); }

 private:
  PopupMenu& menu_;
};

}  // namespace

void BuildMenuTree(PopupMenu& menu, const FontList& fonts, const GameData& data) {
  TreeBuilder b(menu);
  // The order of the Sub calls on root fixes the root indices. Load must stay the first submenu
  // and save the second to match kRootLoadIndex and kRootSaveIndex.
  MenuNode* root = menu.AddMenuNode(nullptr, 0);

  b.Numbered(b.Sub(root, "ﾛｰﾄﾞ"), kLoadFirst, kMenuSaveSlots, "LOAD_%03d");
  b.Numbered(b.Sub(root, "ｾｰﾌﾞ"), kSaveFirst, kMenuSaveSlots, "SAVE_%03d");
  // Three quick-load items, SAVE_AUTO_01 to SAVE_AUTO_03, at kQuickLoadFirst to kQuickLoadFirst+2.
  b.Numbered(b.Sub(root, "ｸｲｯｸｾｰﾌﾞのﾛｰﾄﾞ"), kQuickLoadFirst, 3, "SAVE_AUTO_%02d");
  // The names are taken from the game data as built. LabelCharacterItems may later overwrite them
  // by id.
  b.Names(b.Sub(root, "ｾｰﾌﾞｷｬﾗｱｲｺﾝ"), kSaveIconFirst, data.saveIconNames);
  b.Separator(root);
  b.Cmd(b.Sub(root, "表示効果"), kEffectUse, "ｴﾌｪｸﾄ有効");

  MenuNode* settings = b.Sub(root, "設定");
  b.Volumes(b.Sub(settings, "基準音量"), kMasterVolFirst);
  {
    MenuNode* music = b.Sub(settings, "ﾐｭｰｼﾞｯｸ");
    b.Volumes(b.Sub(music, "音量"), kMusicVolFirst);
    b.Separator(music);
    b.Cmd(music, kPcm, "再生");
  }
  {
    MenuNode* voice = b.Sub(settings, "音声");
    b.Volumes(b.Sub(voice, "音量"), kVoiceVolFirst);
    b.Names(b.Sub(voice, "キャラ別再生"), kCharVoiceFirst, data.voiceCharacterNames);
    b.Separator(voice);
    b.Cmd(voice, kVoicePlay, "再生");
  }
  {
    MenuNode* effects = b.Sub(settings, "効果音");
    b.Volumes(b.Sub(effects, "音量"), kSeVolFirst);
    b.Separator(effects);
    b.Cmd(effects, kSePlay, "再生");
  }
  {
    MenuNode* movie = b.Sub(settings, "動画");
    b.Volumes(b.Sub(movie, "音量"), kMovVolFirst);
    b.Cmd(movie, kVgaQuality, "線形補間[VGA]");
  }
  {
    MenuNode* cut = b.Sub(settings, "音声ｶｯﾄﾓｰﾄﾞ");
    b.Cmd(cut, kVoiceCutFirst, "ﾃｷｽﾄ送りで停止");
    b.Cmd(cut, kVoiceCutFirst + 1, "次の台詞の音声まで");
    b.Cmd(cut, kVoiceCutFirst + 2, "音声ﾌｪｰﾄﾞｱｳﾄ");
  }
  {
    MenuNode* quality = b.Sub(settings, "音質");
    b.Cmd(quality, kQualityFirst, "標準");
    b.Cmd(quality, kQualityFirst + 1, "高音質");
  }
  {
    MenuNode* search = b.Sub(settings, "ｻｳﾝﾄﾞ検索");
    b.Cmd(search, kSearchFirst, "MP3優先");
    b.Cmd(search, kSearchFirst + 1, "OGG優先");
  }
  {
    MenuNode* centre = b.Sub(settings, "ｶｰｿﾙ中央");
    const char* labels[] = {"無効", "ﾒﾆｭｰ表示", "ｳｨﾝﾄﾞｳ消去", "ﾃｷｽﾄ回想", "ｸｲｯｸｾｰﾌﾞ", "ｸｲｯｸﾛｰﾄﾞ"};
    // Ids follow label order, from kCentreKeyFirst for the first label to kCentreKeyFirst+5 for
    // the last.
    for (int32_t i = 0; i < 6; ++i) b.Cmd(centre, kCentreKeyFirst + i, labels[i]);
    b.Separator(centre);
    b.Cmd(centre, kDoubleClick, "二度押し設定");
  }
  {
    MenuNode* cursor = b.Sub(settings, "ｶｰｿﾙ動作ﾓｰﾄﾞ");
    const char* labels[] = {"通常", "基本抑制", "横優先", "縦優先", "完全抑制"};
    // Five cursor modes at kCursorModeFirst to kCursorModeFirst+4, in label order.
    for (int32_t i = 0; i < 5; ++i) b.Cmd(cursor, kCursorModeFirst + i, labels[i]);
  }
  {
    MenuNode* manner = b.Sub(settings, "ﾏﾅｰﾓｰﾄﾞ");
    b.Cmd(manner, kDispFreeFirst, "気にしないよ");
    b.Cmd(manner, kDispFreeFirst + 1, "少しくらいなら……");
    b.Cmd(manner, kDispFreeFirst + 2, "見ちゃダメお兄ちゃん！");
    b.Separator(manner);
    b.Cmd(manner, kManaVoiceCut, "音声も恥ずかしいの……");
    b.Separator(manner);
    b.Cmd(manner, kManaFullCut, "エッチなのはいけません！！");
  }
  b.Cmd(b.Sub(settings, "ﾒﾓﾘ節約"), kMapAnimeUse, "ﾏｯﾌﾟｷｬﾗ表示");
  b.Cmd(settings, kLinerMode, "拡縮を綺麗に表示");
  b.Cmd(settings, kTransparency, "透明処理");
  b.Cmd(settings, kSacraMode, "天候効果を許可");

  MenuNode* message = b.Sub(root, "ﾒｯｾｰｼﾞ");
  {
    MenuNode* font = b.Sub(message, "ﾌｫﾝﾄ選択");
    // Capped at the id range kFontFirst..kFontLast, which holds 15 ids. Font names beyond the
    // fifteenth get no item.
    const int32_t count = std::min(FontCount(fonts), kFontLast - kFontFirst + 1);
    for (int32_t i = 0; i < count; ++i) {
      b.Command(font, kFontFirst + i, FontMenuLabel(FontNameAt(fonts, i)));
    }
  }
  {
    MenuNode* aa = b.Sub(message, "ｱﾝﾁｴｲﾘｱｽ");
    const char* labels[] = {"無効", "弱", "中", "強"};
    // Four antialias levels at kAntialiasFirst to kAntialiasFirst+3, weakest first.
    for (int32_t i = 0; i < 4; ++i) b.Cmd(aa, kAntialiasFirst + i, labels[i]);
    b.Separator(aa);
    b.Cmd(aa, kMessageSadow, "影文字");
  }
  {
    MenuNode* speed = b.Sub(message, "表示速度");
    b.Cmd(speed, kSpeedFirst, "LEVEL0(最速)");
    // Levels 1 to 8 at kSpeedFirst+1 to kSpeedFirst+8, between the named level 0 and level 9,
    // giving ten ids in all.
    b.Numbered(speed, kSpeedFirst + 1, 8, "LEVEL%d");
    b.Cmd(speed, kSpeedFirst + 9, "LEVEL9(激遅)");
  }
  {
    MenuNode* autoAdvance = b.Sub(message, "自動送り");
    b.Cmd(autoAdvance, kMessageAuto, "有効にする");
    MenuNode* base = b.Sub(autoAdvance, "基準");
    for (int32_t i = 0; i < 10; ++i) {
      // Base times from 200ms to 2000ms in 200ms steps. For example, i=9 gives 2000ms at
      // kAutoBaseFirst+9.
      b.Command(base, kAutoBaseFirst + i, b.Sjis(("基準：" + std::to_string(200 * (i + 1)) + "ms").c_str()));
    }
    MenuNode* perChar = b.Sub(autoAdvance, "文字");
    for (int32_t i = 0; i < 10; ++i) {
      // Per-character times from 0ms to 90ms, so kAutoOneFirst is labelled 0ms.
      b.Command(perChar, kAutoOneFirst + i, b.Sjis(("文字：" + std::to_string(10 * i) + "ms").c_str()));
    }
    b.Cmd(autoAdvance, kVoiceAutolock, "音声と同期させる");
  }
  {
    MenuNode* trans = b.Sub(message, "ｳｨﾝﾄﾞｳ透過値");
    // Eleven items, 0% to 100%. The last id, kWindowTransFirst+10, equals kWindowTransLast.
    for (int32_t i = 0; i <= 10; ++i) b.Command(trans, kWindowTransFirst + i, std::to_string(10 * i) + "%");
  }
  {
    MenuNode* skip = b.Sub(message, "ｽｷｯﾌﾟ制御");
    b.Cmd(skip, kReadSkip, "未読停止");
    b.Cmd(skip, kLockSkip, "ｽｷｯﾌﾟﾛｯｸ");
  }
  {
    MenuNode* log = b.Sub(message, "ログモード");
    b.Cmd(log, kLogStartFirst, "ｶｰｿﾙ上で起動");
    b.Cmd(log, kLogStartFirst + 1, "Ｂﾎﾞﾀﾝで起動");
  }
  b.Cmd(message, kTextCutMode, "あらすじ機能");

  // The system voice names are inserted as given and relabelled with the other two character
  // lists.
  b.Names(b.Sub(root, "ｼｽﾃﾑ音声"), kMascotVoiceFirst, data.systemVoiceNames);
  b.Separator(root);
  b.Cmd(root, kTitle, "ﾀｲﾄﾙに戻る");
  b.Separator(root);
  b.Cmd(root, kPause, "ｼｽﾃﾑ休止");
  b.Cmd(root, kQuit, "終了");
}

// Rewrites the texts of existing items by id without rebuilding anything. Each of the three name
// arrays must hold at least kMenuCharacterCount entries.
void LabelCharacterItems(PopupMenu& menu, const GameData& data) {
  for (int32_t i = 0; i < kMenuCharacterCount; ++i) {
    menu.SetMenuText(kSaveIconFirst + i, data.saveIconNames[i].c_str());
    menu.SetMenuText(kCharVoiceFirst + i, data.voiceCharacterNames[i].c_str());
    menu.SetMenuText(kMascotVoiceFirst + i, data.systemVoiceNames[i].c_str());
  }
}
