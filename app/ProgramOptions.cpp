// Usage and version texts for -h/--help and -V/--version, and the usage error of any other option.
#include "app/ProgramOptions.h"

#include "app/ProgramUsage.h"
#include "platform/graphics/PictureFormats.h"

#include "platform/runtime/CommandLine.h"
#include "platform/runtime/FileNames.h"
#include "platform/runtime/StandardOutput.h"

#include <string>

#ifndef KELVANE_VERSION
// Answers the two informational options before any window exists. AnswerProgramOption returns an
// empty optional when the run should go on, and a status when it has printed its text. The usage
// text is a template whose % placeholders are filled by ReplaceAll, partly from ThisSystemsUsage.
#define KELVANE_VERSION "0"
#endif

namespace {

constexpr const char* UsageText = R"(使い方: %PROGRAM% 画像ファイル
画像ファイル (%FORMATS%) に枠を付けてウィンドウを画面に滑り込ませ、
「Tessaro(OS9) ～ 名前.jpg」として画像と同じフォルダーに保存します。
画像ファイルを複数渡すと、1 枚ずつ順に保存し、最後に結果をまとめて知らせます。
  %PROGRAM% -h, --help     この説明を表示する
  %PROGRAM% -V, --version  版を表示する

%STARTING%
環境変数:
  KELVANE_BACKEND          %BACKENDS%
                           (%BACKEND_DEFAULT%)
  KELVANE_SCREEN           仮想画面の大きさ 幅x高さ (既定: 1024x768)
  KELVANE_CLOCK            プログラムが読む時刻 HH:MM (既定: 実際の時刻)
  KELVANE_ANSWERS          ボックスへの答え ok, yes, no, close をコンマ区切りで
  KELVANE_ANSWER_DELAY_MS  ボックスが答えられるまでの (仮想) 時間 (既定: 500)
  KELVANE_TRACE            トレース (JSON Lines) を書き出すファイル

終了コード: 0、実行中にエラーボックスが出たとき (複数の画像では、保存しなかったものがあるとき) は 1。
)";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the placeholder
    // is not expanded again. An empty from would match everywhere and never let the loop end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

std::optional<int> AnswerProgramOption()
{
    if (kv::ParamCount() != 1)
        return std::nullopt;
    const std::string option = kv::ParamStr(1);
    // A lone "-" is no option: it is a file name like any other.
    if (option.size() < 2 || option[0] != '-' || kv::FileExists(option))
        return std::nullopt;
    const std::string program = kv::ExtractFileName(kv::ParamStr(0));
    if (option == "-V" || option == "--version") {
        kv::WriteStandardOutput(program + " " + KELVANE_VERSION + "\n");
        return 0;
    }
    if (option != "-h" && option != "--help") {
        // The status of a usage error, as a shell's tools give it: a script tells it from a failed save (1).
        kv::WriteStandardError(program + ": 不明なオプションです: " + option + "\n使い方: " + program
            + " 画像ファイル (詳しくは " + program + " --help)\n");
        return 2;
    }
    const ProgramUsage& usage = ThisSystemsUsage();
    std::string text = ReplaceAll(UsageText, "%STARTING%", usage.starting);
    text = ReplaceAll(text, "%BACKENDS%", std::string(usage.backends));
    text = ReplaceAll(text, "%BACKEND_DEFAULT%", std::string(usage.backendDefault));
    text = ReplaceAll(text, "%FORMATS%", kv::PictureFormatsWithExtensions());
    kv::WriteStandardOutput(ReplaceAll(text, "%PROGRAM%", program));
    return 0;
}
