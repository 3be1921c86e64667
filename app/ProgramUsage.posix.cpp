// The --help text's Linux parts: the two commands of a source tree, and the Qt backend.
#include "app/ProgramUsage.h"

const ProgramUsage& ThisSystemsUsage()
{
    static const ProgramUsage usage {
        .starting = "ソースの置き場所では:\n"
                    "  ./kelvane 画像ファイル   足りないものを入れてビルドし、画像を枠に入れて保存する\n"
                    "  ./run-tests              テストを全部ビルドして実行する\n",
        .backends = "auto, headless, qt",
        .backendDefault = "既定: auto。デスクトップがあればそのウィンドウで、なければ headless",
    };
    return usage;
}
