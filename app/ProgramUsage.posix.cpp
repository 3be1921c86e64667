// The --help text's Linux parts: how the program is started (the two commands of a source tree,
// or the desktop where it is installed), and the Qt backend.
#include "app/ProgramUsage.h"

#include "platform/runtime/CommandLine.h"
#include "platform/runtime/FileNames.h"

namespace {

// A program built in a build folder of the source tree (./kelvane builds build/) lies beside the
// folder's CMakeCache.txt; an installed one never does.
bool RunsFromABuildFolder()
{
    return kv::FileExists(kv::ExtractFilePath(kv::RunningProgramFile()) + "CMakeCache.txt");
}

} // namespace

const ProgramUsage& ThisSystemsUsage()
{
    static const ProgramUsage usage {
        .starting = RunsFromABuildFolder()
            ? "ソースの置き場所では:\n"
              "  ./kelvane 画像ファイル   足りないものを入れてビルドし、画像を枠に入れて保存する\n"
              "  ./run-tests              テストを全部ビルドして実行する\n"
            : "デスクトップでは:\n"
              "  画像ファイルをケルヴェインのアイコンにドロップするか、ファイルマネージャーで\n"
              "  画像ファイルを右クリックして [別のアプリケーションで開く] からケルヴェインを選びます。\n"
              "詳しくは man kelvane。\n",
        .backends = "auto, headless, qt",
        .backendDefault = "既定: auto。デスクトップがあればそのウィンドウで、なければ headless",
    };
    return usage;
}
