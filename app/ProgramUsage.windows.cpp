// The --help text's Windows parts: the program is started from Explorer (a dropped picture or
// the Send To menu) or from a console, and always has the Win32 desktop.
#include "app/ProgramUsage.h"

const ProgramUsage& ThisSystemsUsage()
{
    static const ProgramUsage usage {
        .starting = "エクスプローラーでは:\n"
                    "  画像ファイルを kelvane.exe またはそのショートカットのアイコンにドロップするか、\n"
                    "  画像ファイルを右クリックして [送る] から Kelvane を選びます。\n",
        .backends = "auto, win32, headless",
        .backendDefault = "既定: auto。Windows のデスクトップのウィンドウで",
    };
    return usage;
}
