// The entry point: the application object, the main window, the message loop.
#include "app/HandOver.h"
#include "app/MainWindow1.h"
#include "app/ProgramOptions.h"
#include "platform/forms/TApplication.h"
#include "platform/runtime/CommandLine.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Texts.h"

#include <optional>

int main(int argc, char** argv)
{
    kv::SetCommandLine(argc, argv);
    if (const std::optional<int> status = AnswerProgramOption())
        return *status;
    // Before the desktop starts: a run whose pictures another run takes shows nothing at all.
    if (HandedOverToRunningRun())
        return 0;
    try {
        kv::Application->Initialize();
        kv::Application->SetTitle(kv::Texts::ApplicationTitle);
        // The window shows itself once it is parked off screen for its picture (Timer1Timer), so
        // nothing is seen of a run that frames nothing.
        kv::Application->SetShowMainForm(false);
        kv::Application->CreateForm(MainForm1);
        kv::Application->Run();
    } catch (const kv::Exception& exception) {
        StopTakingHandOvers();
        // Without a backend nothing can be shown; the reason is already on standard error.
        if (!kv::Application->Initialized())
            return 1;
        kv::Application->ShowException(exception);
    } catch (...) {
        StopTakingHandOvers();
        if (!kv::Application->Initialized())
            return 1;
        kv::Application->ShowException(kv::Exception(""));
    }
    // 1 when an error box was shown, so that a script can tell a failed save from a success.
    return kv::Application->Shutdown();
}
