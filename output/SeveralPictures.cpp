// The closing box of a run over several pictures.
#include "output/SeveralPictures.h"

#include "platform/runtime/FileNames.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <algorithm>
#include <functional>

// Sorts every outcome by Saved() alone, so a picture counts as saved exactly when its output name
// is non-empty. The counts come first, then one pass over the list per section, which keeps the
// given order within each. A section with no entries loses its heading too, and an empty list
// gives just the saved line with 0.
std::string SeveralPicturesSummary(const std::vector<PictureOutcome>& outcomes)
{
    const int saved
        = int(std::count_if(outcomes.begin(), outcomes.end(), std::mem_fn(&PictureOutcome::Saved)));
    // Whatever is not saved is skipped, so the two counts add up to the list: three outcomes, one
    // without output, give 2 and 1.
    const int skipped = int(outcomes.size()) - saved;
    std::string text = kv::FormatText(kv::Texts::SeveralSaved, {saved});
    if (skipped > 0) {
        text += '\n';
        text += kv::FormatText(kv::Texts::SeveralSkipped, {skipped});
    }
    if (saved > 0) {
        text += "\n\n";
        text += kv::Texts::SeveralSavedHeading;
        for (const PictureOutcome& outcome : outcomes) {
            if (!outcome.Saved())
                continue;
            text += '\n';
            text += kv::FormatText(kv::Texts::SeveralSavedLine,
                {kv::ExtractFileName(outcome.output), outcome.contentWidth, outcome.contentHeight});
        }
    }
    if (skipped > 0) {
        text += "\n\n";
        text += kv::Texts::SeveralSkippedHeading;
        for (const PictureOutcome& outcome : outcomes) {
            if (outcome.Saved())
                continue;
            text += '\n';
            // Named by source, since a skipped picture's output is empty.
            text += kv::FormatText(
                kv::Texts::SeveralSkippedLine, {kv::ExtractFileName(outcome.source), outcome.reason});
        }
    }
    return text;
}
