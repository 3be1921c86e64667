// The closing box of a run over several pictures.
#include "output/SeveralPictures.h"

#include "platform/runtime/FileNames.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <algorithm>
#include <functional>

namespace {

// The most files the box lists, saved and not saved together, so that it fits a small screen
// whatever the count; the lists end with how many more there are. Reasons matter more than
// successes, so the files not saved keep at least half of the lines.
constexpr int ListedFilesAtMost = 12;

void AppendList(std::string& text, const char* heading, const std::vector<const PictureOutcome*>& outcomes,
    int shown, const std::function<std::string(const PictureOutcome&)>& line)
{
    text += "\n\n";
    text += heading;
    for (int i = 0; i < shown; ++i) {
        text += '\n';
        text += line(*outcomes[std::size_t(i)]);
    }
    if (int(outcomes.size()) > shown) {
        text += '\n';
        text += kv::FormatText(kv::Texts::SeveralMore, {int(outcomes.size()) - shown});
    }
}

} // namespace

std::string SeveralPicturesSummary(const std::vector<PictureOutcome>& outcomes)
{
    std::vector<const PictureOutcome*> saved, skipped;
    for (const PictureOutcome& outcome : outcomes)
        (outcome.Saved() ? saved : skipped).push_back(&outcome);
    const int skippedShown = std::min(
        int(skipped.size()), std::max(ListedFilesAtMost / 2, ListedFilesAtMost - int(saved.size())));
    const int savedShown = std::min(int(saved.size()), ListedFilesAtMost - skippedShown);

    std::string text = saved.empty() ? std::string(kv::Texts::SeveralNoneSaved)
                                     : kv::FormatText(kv::Texts::SeveralSaved, {int(saved.size())});
    if (!saved.empty() && !skipped.empty()) {
        text += '\n';
        text += kv::FormatText(kv::Texts::SeveralSkipped, {int(skipped.size())});
    }
    if (!saved.empty())
        AppendList(
            text, kv::Texts::SeveralSavedHeading, saved, savedShown, [](const PictureOutcome& outcome) {
                return kv::FormatText(kv::Texts::SeveralSavedLine,
                    {kv::ExtractFileName(outcome.output), outcome.contentWidth, outcome.contentHeight});
            });
    if (!skipped.empty())
        AppendList(
            text, kv::Texts::SeveralSkippedHeading, skipped, skippedShown, [](const PictureOutcome& outcome) {
                return kv::FormatText(
                    kv::Texts::SeveralSkippedLine, {kv::ExtractFileName(outcome.source), outcome.reason});
            });
    return text;
}
