// Several pictures dropped at once: what became of each, and the one box that reports them all.
#pragma once

#include <string>
#include <vector>

struct PictureOutcome {
    std::string source; // the dropped name, as given
    std::string output; // the saved file; empty when nothing was saved
    int contentWidth = 0; // the content area of the saved frame
    int contentHeight = 0;
    std::string reason; // why nothing was saved

    bool Saved() const { return !output.empty(); }
};

// How many were saved and skipped (or that none was saved), then the saved files with their
// content sizes and the skipped ones with their reasons, each by its file name, in the order
// given; long lists end with how many more there are, so that the box fits any screen.
std::string SeveralPicturesSummary(const std::vector<PictureOutcome>& outcomes);
