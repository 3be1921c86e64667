// The one setting: the base address of the information page, to which the program's base name is
// appended, unencoded, as the value of the query key `sn`. InfoPageUrl is set at build time through
// the CMake cache variable KELVANE_INFO_PAGE_URL (a distributor's web page). Left empty, as it is by
// default, the page installed with the program is meant: its file: address with the same query.
#pragma once

#include <string>

#ifndef KELVANE_INFO_PAGE_URL
#define KELVANE_INFO_PAGE_URL ""
#endif

inline constexpr const char* InfoPageUrl = KELVANE_INFO_PAGE_URL;

// What follows the installed page's address, ready for the base name.
inline constexpr const char* InfoPageQuery = "?pf=w&sn=";

// InfoPageUrl, or when it is empty the installed page's address followed by InfoPageQuery.
std::string InfoPageBaseAddress();
