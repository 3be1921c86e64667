// The information page (kelvane-info.html) that every package installs with the program: where it
// is, found from the program's own place so that a moved installation still finds it, and its
// file: address.
#pragma once

#include <string>
#include <vector>

namespace kv {

inline constexpr const char* InformationPageName = "kelvane-info.html";

// The places this system's packages put the page, for the program file `programFile`, in the
// order they are tried: beside the program (the build folder, Windows) and, on POSIX systems,
// ../share/kelvane/ from the program's bin/ folder. Each is an absolute path without dot segments.
std::vector<std::string> InformationPagePlaces(const std::string& programFile);

// The first place that holds the page. When none does, the last place: where the installed
// program keeps it. Its address then still names the program's own page, and the browser says
// plainly that the page is missing, which points at a damaged installation better than offering
// nothing, or somebody else's page, would.
std::string InformationPageFile();

// InformationPageFile as a file: address, without query.
std::string InformationPageAddress();

} // namespace kv
