// The frame artwork as the platform's bitmap resources, under the names the main window's form
// description uses.
#pragma once

// Makes the eight frame bitmaps known as resources.
void RegisterFrameBitmaps();
