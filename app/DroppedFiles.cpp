/*
 * Asks the file system whether the arguments are one path or several names.
 */
#include "app/DroppedFiles.h"

#include "platform/runtime/CommandLine.h"
#include "platform/runtime/FileNames.h"

DroppedFiles DroppedFilesOfCommandLine()
{
    std::string joined;
    for (int i = 1; i <= kv::ParamCount(); ++i)
        joined += kv::ParamStr(i) + " ";
    if (joined.empty())
        return {};
    // For a.png and b.png, "a.png b.png " names no file, so each is then tried alone.
    if (kv::ParamCount() < 2 || kv::FileExists(joined))
        return {{joined}, false};
    DroppedFiles each {{}, true};
    int named = 0; // the arguments that name a file or a folder
    for (int i = 1; i <= kv::ParamCount(); ++i) {
        each.names.push_back(kv::ParamStr(i) + " ");
        // Folders count too: one picture and one folder make two.
        if (kv::FileExists(each.names.back()) || kv::DirectoryExists(each.names.back()))
            ++named;
    }
    return named >= 2 ? each : DroppedFiles {{joined}, false};
}
