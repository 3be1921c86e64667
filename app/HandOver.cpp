/*
 * Links runs over a channel: at start a run either passes its picture names on or keeps a
 * receiver, which is polled until it is dropped. All calls share that one receiver.
 */
#include "app/HandOver.h"

#include "app/DroppedFiles.h"
#include "app/HandOverChannel.h"
#include "platform/runtime/FileNames.h"
#include "platform/runtime/PictureHandOver.h"
#include "platform/services/Settings.h"
#include "platform/services/Trace.h"

#include <memory>

namespace {

std::unique_ptr<kv::PictureReceiver>& Receiver()
{
    static std::unique_ptr<kv::PictureReceiver> receiver;
    return receiver;
}

std::string HandOverChannel()
{
    if (const std::optional<std::string> named = kv::HandOverSetting())
        return *named;
    if (kv::BackendSetting() == kv::BackendChoice::Headless || kv::AnswersScripted())
        return {};
    return DesktopHandOverChannel();
}

} // namespace

bool HandedOverToRunningRun()
{
    const DroppedFiles dropped = DroppedFilesOfCommandLine();
    if (dropped.names.empty())
        return false;
    std::vector<std::string> pictures;
    // Made absolute because the receiving run may have another working directory; the character
    // cut is the added space.
    for (const std::string& name : dropped.names)
        pictures.push_back(kv::AbsoluteFileName(name.substr(0, name.size() - 1)));
    kv::HandOverResult result = kv::HandOverOrListen(HandOverChannel(), pictures);
    // Kept beyond this call, since the local result ends here.
    Receiver() = std::move(result.receiver);
    return result.handedOver;
}

std::vector<std::string> TakeHandedOverPictures()
{
    // Null before HandedOverToRunningRun and after StopTakingHandOvers, so a late poll gives an
    // empty list.
    if (!Receiver())
        return {};
    std::vector<std::string> pictures = Receiver()->TakeHandedOver();
    if (!pictures.empty())
        kv::TraceEvent("handed-over", {{"pictures", int(pictures.size())}});
    for (std::string& name : pictures)
        name += " ";
    return pictures;
}

void StopTakingHandOvers()
{
    // A repeated call finds null and changes nothing.
    Receiver().reset();
}
