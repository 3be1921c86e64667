// The one setting: the base address of the information page. The program's base name is
// appended to it, unencoded, as the value of the query key `sn`. Set at build time through the
// CMake cache variable KELVANE_INFO_PAGE_URL.
#pragma once

#ifndef KELVANE_INFO_PAGE_URL
#define KELVANE_INFO_PAGE_URL "http://www.example.com/info.php?pf=w&sn="
#endif

inline constexpr const char* InfoPageUrl = KELVANE_INFO_PAGE_URL;
