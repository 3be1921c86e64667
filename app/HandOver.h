// One run per drop: a run started while another of the user's frames pictures hands its own to
// that one and ends; the one that frames takes them in after its own, as one run with one box.
// Scripted and headless runs stand alone unless KELVANE_HAND_OVER names a channel for them.
#pragma once

#include <string>
#include <vector>

// Hands this run's pictures over and gives true (the run then ends at once, with status 0), or
// makes this run the one that takes pictures handed over. False also where neither can be done.
bool HandedOverToRunningRun();

// The pictures handed to this run since the last call (absolute names, each followed by one
// space, as the dropped names are); none once it takes no more.
std::vector<std::string> TakeHandedOverPictures();

// This run takes no more: runs started from now on go on alone. Called before the run's last box.
void StopTakingHandOvers();
