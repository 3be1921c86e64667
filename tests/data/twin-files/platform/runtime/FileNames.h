// A header whose Windows twin includes <windows.h> itself.
#pragma once
