/*
 * Builds the sample game's scenario as a list of named assembler sources: six scenes written out
 * as raw string literals, eight short mini-game scenes made by MiniScene, and three endings made
 * by Ending. The scripts are tied together only by name: a JumpScript line names the next script,
 * so s01_start leads to s02_school, then s03_night, then minigame_a, whose scenes and mg_close0
 * lead on to s04_shore and its three endings. StoryScripts builds the list on its first call and
 * hands every caller the same vector after that.
 */
#include "tools/samplegame/story.h"

#include <initializer_list>
#include <string>

namespace {

// Prologue: the room, the first choice, figures with tints, variables.
constexpr const char* kStart = R"(; はじまりの朝
Music 1 0
Background bg\bg01_room
Effect 1 0
Weather 1 2
MessageNumber 0
Speaker *
Text "「……朝か。」"
PageWait
SoundEffect 1 0
MessageNumber 1
Voice VOICE\aki\aki_001
Speaker "明里"
Text "「おはよう！　遅刻するよ！」"
PageWait
FigurePlace 200 0 0
Figure 0 chara\aki_01
FigureOverlay 0 chara\aki_face01
MessageNumber 2
Voice VOICE\aki\aki_002
Speaker "明里"
Text "「ほら、早く起きて。/今日から｛しんがっき／新学期｝だよ。」"
PageWait
ChoiceBegin
ChoiceLabel go_now
ChoiceText "すぐに起きる"
ChoiceLabel sleep_more
ChoiceText "もう少し寝る"
ChoiceShow
Label go_now
Calc 10 0 1 0
Goto after_choice
Label sleep_more
Calc 10 0 2 0
Effect 3 0
Effect 4 0
MessageNumber 3
Voice VOICE\aki\aki_003
Speaker "明里"
Text "「起きてってば！」"
PageWait
Label after_choice
Weather 0 0
Figure 0 -
Background bg\bg02_slope
Effect 13 1
Weather 7 1
FigurePlace 60 0 1
Figure 1 chara\ayu_01@
FigurePlace 400 0 2
Figure 2 chara\chi_01*@
Effect 0 0
MessageNumber 4
Voice VOICE\ayu\ayu_001
Speaker "歩美"
Text "「二人とも、おはよう。桜がきれいだね。」"
PageWait
FigureMove 300 0 0 1
FigureMove 150 10 20 18
Figure 2 chara\chi_02
MessageNumber 5
Voice SE\004
Speaker "千尋"
Text "「きゃっ、何の音？」"
PageWait
Random 3
Compare 99 2 0 0
If 1
MessageNumber 6
Speaker *
Text "（今日は朝からなんだかついている気がする。きっといい一日になる。）"
PageWait
EndIf 1
CopyVariable 10 1 99 2
AddVariable 10 1 10 0
Calc 10 1 2 3
Calc 10 2 0x0A01 0x10
Wait 5 1
StopMusic
Effect 2 0
JumpScript s02_school
)";

// The school: background moves and pastes, weather of every kind, the
// three-way choice, every transition, and the map at the end of the day with
// four of its places taken and a line for each place.
constexpr const char* kSchool = R"(; 桜の坂道
SetDayPhase 0
Music 2 0
Background bg\bg07_panorama
Effect 0 0
BackgroundMove -400 0 2
BackgroundMove 0 0 1
OverlaySource bg\ov01_sign
OverlaySetup 100 100 0 0
OverlayPaste 200 120
MessageNumber 0
Speaker *
Text "（坂の上に学園が見えてきた。）"
PageWait
BackgroundMove -200 0 0
Background bg\bg03_school
Effect 13 2
SoundEffect 6 1
Weather 3 1
MessageNumber 1
Voice VOICE\chi\chi_001
Speaker "千尋"
Text "「四月なのに雪？」"
PageWait
SoundEffect 255 0
Weather 0 0
Weather 5 2
MessageNumber 2
Voice VOICE\eri\eri_001
Speaker "絵里"
Text "「花びらと雪がいっしょに舞ってる……。」"
PageWait
Weather 0 0
Weather 6 4
Weather 0 0
Weather 4 3
Weather 8 0
ChoiceBegin
ChoiceLabel to_library
ChoiceText "図書室へ行く"
ChoiceLabel to_roof
ChoiceText "屋上へ行く"
ChoiceLabel to_gym
ChoiceText "体育館へ行く"
ChoiceShow
Label to_library
SoundEffect 2 0
Effect 14 5
MessageNumber 3
Voice VOICE\hin\hin_001
Speaker "陽菜"
Text "「しーっ、図書室では静かにね。」"
PageWait
Calc 5 40 0 0
Goto day_end
Label to_roof
SoundEffect 4 0
Effect 6 0
MessageNumber 4
Voice VOICE\ayu\ayu_002
Speaker "歩美"
Text "「風が気持ちいいね。」"
PageWait
Goto day_end
Label to_gym
SoundEffect 5 0
Effect 5 0
MessageNumber 5
Voice VOICE\aki\aki_004
Speaker "明里"
Text "「バスケしよう！」"
PageWait
Label day_end
Figure 0 chara\aki_01
Figure 1 chara\ayu_01
Effect 2 0
Figure 0 -
Figure 1 -
Calc 5 0 1 0
Calc 5 20 0 0
Calc 5 1 1 0
Calc 5 21 5 0
Calc 5 2 1 0
Calc 5 22 2 0
Calc 5 9 1 0
Calc 5 29 3 0
Calc 5 41 0 0
DayEnd 0
Background bg\bg03_school
Effect 1 0
Compare 5 40 0 0
If 3
MessageNumber 8
Speaker "明里"
Text "「校門で待ってたんだ。いっしょに帰ろう。」"
PageWait
EndIf 3
Compare 5 40 2 0
If 4
MessageNumber 9
Speaker "千尋"
Text "「図書室って、夕方がいちばん静かなんだよ。」"
PageWait
EndIf 4
Compare 5 40 3 0
If 5
MessageNumber 10
Speaker "夏希"
Text "「屋上から見る夕焼け、きれいでしょ。」"
PageWait
EndIf 5
Compare 5 40 5 0
If 2
MessageNumber 6
Speaker *
Text "（体育館で汗を流した。）"
PageWait
EndIf 2
Compare 5 40 1 0
If 6
MessageNumber 11
Speaker *
Text "（教室には誰もいなかった。）"
PageWait
EndIf 6
Compare 5 40 6 0
If 7
MessageNumber 12
Speaker *
Text "（音楽室には誰もいなかった。）"
PageWait
EndIf 7
MessageNumber 7
Speaker *
Text "（長い一日が終わった。）"
PageWait
JumpScript s03_night
)";

// Night: a tall figure, an alarm instead of the map, then a movie and the
// mini-game.
constexpr const char* kNight = R"(; 夜の約束
Music 3 2
Weather 12 1
Background bg\bg04_night
Effect 1 0
FigurePlace 200 0 0
Figure 0 chara\aki_tall@
FigurePlace 500 0 1
Figure 1 chara\ayu_02@
FigureOverlay 1 chara\ayu_face01@
MessageNumber 0
Voice VOICE\aki\aki_005
Speaker "明里"
Text "「明日の朝、海に行こうよ。早起きできる？」"
PageWait
Figure 1 -
Effect 1 0
SetDayPhase 2
DayEnd 0
Label fast
Calc 50 3 1 0
Goto morning
Label normal
Calc 50 5 1 0
Goto morning
Label slow
Calc 50 8 1 0
Label morning
SetDayPhase 0
Music 255 0
Movie op
Background bg\bg04_night
Effect 1 0
MessageNumber 1
Speaker *
Text "（その夜、旧校舎で肝試しをすることになった。）"
PageWait
JumpScript minigame_a
)";

// One short scene of the mini-game; it returns to the game's own screen.
std::string MiniScene(const char* title, const char* line, const char* entry) {
  // The text is concatenated as is, so a "\\" in this C++ source becomes one backslash in the
  // script, just as in the raw literals. Each call gives a one-page narrator scene in bg06_hall
  // that jumps to entry. For example, MiniScene("屋上", line, "minigame_a") ends with "JumpScript
  // minigame_a". The line is placed between double quotes without escaping, so it must not contain
  // quotes of its own.
  return std::string("; ") + title +
         "\nBackground bg\\bg06_hall\nEffect 0 0\nMessageNumber 0\nSpeaker *\nText \"" + line +
         "\"\nPageWait\nJumpScript " + entry + "\n";
}

// After the movie, the Compare on "10 0" tests the same pair that the prologue's go_now branch
// sets with Calc 10 0 1 0 (sleep_more sets it to 2). The closing three-way choice can only leave
// through one of the three ending scripts.
constexpr const char* kShore = R"(; 海辺の記憶
Music 4 0
Background bg\bg05_shore
Effect 0 0
MessageNumber 0
Voice VOICE\mio\mio_001
Speaker "美緒"
Text "「やっと会えたね。」"
PageWait
Movie ed
Compare 10 0 1 0
If 3
MessageNumber 1
Speaker *
Text "（あの朝、すぐに起きてよかった。）"
PageWait
EndIf 3
ChoiceBegin
ChoiceLabel end_a
ChoiceText "明里を選ぶ"
ChoiceLabel end_m
ChoiceText "美緒を選ぶ"
ChoiceLabel end_s
ChoiceText "咲を選ぶ"
ChoiceShow
Label end_a
JumpScript end_aki
Label end_m
JumpScript end_mio
Label end_s
JumpScript end_sak
)";

// An ending's page shows its event picture (which the title's gallery then
// offers); the ending marks its own cells of bank 50 once its page is read;
// with the three alarm answers, the cells of all three endings open the
// title's third variant and the scenarios it offers.
std::string Ending(const char* series, const char* picture, const char* speaker, const char* voice,
                   const char* line, std::initializer_list<int> cells) {
  // One Calc line per cell, in the order given. The cells {1, 4} give "Calc 50 1 1 0" and then
  // "Calc 50 4 1 0".
  std::string marks;
  // The marks come after PageWait, so they run only once the ending's page has been shown.
  for (int cell : cells) marks += "Calc 50 " + std::to_string(cell) + " 1 0\n";
  // Wrapping the first piece in std::string makes every later + a string append rather than
  // pointer arithmetic. For series "edaki" the closing background is "ed\\edaki_01", followed by
  // EndingRoll 10 and a jump to SC_END.
  return std::string("; ending\nMusic 4 2\nBackground ") + picture + "\nEffect 0 0\n" +
         "MessageNumber 0\nVoice " + voice + "\nSpeaker \"" + speaker + "\"\nText \"" + line +
         "\"\nPageWait\n" + marks + "Background ed\\" + series +
         "_01\nEndingRoll 10\nJumpScript SC_END\n";
}

// A one-page hall scene that passes control to minigame_b. The scenes that return to minigame_b
// are the mg1_* scripts, and mg_close1 leads on to s04_shore.
constexpr const char* kSecond = R"(; もうひとつの春
Music 2 0
Background bg\bg06_hall
Effect 0 0
MessageNumber 0
Speaker *
Text "（講堂には誰もいない。）"
PageWait
JumpScript minigame_b
)";

// Choosing go leads to the same end_sak script that s04_shore uses, while back jumps to a script
// named main, which is not in this list.
constexpr const char* kThird = R"(; 三つ目の扉
Background bg\bg03_school
Effect 1 0
MessageNumber 0
Voice VOICE\sak\sak_001
Speaker "咲"
Text "「扉の向こうへ、行ってみる？」"
PageWait
ChoiceBegin
ChoiceLabel go
ChoiceText "行く"
ChoiceLabel back
ChoiceText "やめておく"
ChoiceShow
Label go
JumpScript end_sak
Label back
JumpScript main
)";

// Each name here is what a JumpScript line or LoadScript refers to, so renaming an entry breaks
// every jump that names it. The order of entries carries no meaning in the shown code.
std::vector<StoryScript> Build() {
  // The const char* literals and the strings from MiniScene and Ending both become std::string
  // fields of StoryScript.
  std::vector<StoryScript> s = {
      {"s01_start", kStart},
      {"s02_school", kSchool},
      {"s03_night", kNight},
      {"s04_shore", kShore},
      {"s21_second", kSecond},
      {"s31_third", kThird},
      {"mg_close0", MiniScene("肝試しの終わり", "（肝試しは無事に終わった。）", "s04_shore")},
      {"mg_close1", MiniScene("肝試しの終わり", "（講堂の探検は終わった。）", "s04_shore")},
      {"mg0_0", MiniScene("旧校舎", "（旧校舎の廊下がきしむ。）", "minigame_a")},
      {"mg0_1", MiniScene("音楽室", "（ピアノがひとりでに鳴った。）", "minigame_a")},
      {"mg0_2", MiniScene("図書室", "（本棚の影が揺れた。）", "minigame_a")},
      {"mg0_3b", MiniScene("屋上", "（星がよく見える。）", "minigame_a")},
      {"mg1_1", MiniScene("中庭", "（噴水の音だけが響く。）", "minigame_b")},
      {"mg1_2", MiniScene("体育館", "（ボールが転がってきた。）", "minigame_b")},
      {"mg1_3a", MiniScene("裏山", "（虫の声がする。）", "minigame_b")},
      {"mg1_3b", MiniScene("灯台", "（遠くで灯台が光った。）", "minigame_b")},
      {"end_aki", Ending("edaki", "ev\\ev01_aki", "明里", "VOICE\\aki\\aki_006",
                         "「ずっと一緒にいようね。」", {1, 4})},
      {"end_mio", Ending("edmio", "ev\\ev02_mio", "美緒", "VOICE\\mio\\mio_002",
                         "「また、この海で。」", {2, 6, 9})},
      {"end_sak", Ending("edsak", "ev\\ev03_sak", "咲", "VOICE\\sak\\sak_002",
                         "「扉の向こうで待ってる。」", {10, 11})},
  };
  // Both MiniScene and Ending run once per entry here, at build time.
  return s;
}

}  // namespace

// Returns a reference to one vector that lives until the program ends.
const std::vector<StoryScript>& StoryScripts() {
  // A function-local static is initialised exactly once, and C++11 makes that first call
  // thread-safe, so Build never runs twice.
  static const std::vector<StoryScript> scripts = Build();
  return scripts;
}
