// The fuzz targets' one way of using a reader of the picture pipeline: the file loaded and drawn
// as the program draws it (centred into a 587×571 content area), then drawn whole when the picture
// is small. The platform exception is a normal outcome.
#pragma once

#include "FuzzFile.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TPipelinePicture.h"
#include "platform/runtime/Exception.h"

#include <cstdint>

inline int LoadAndDraw(
    kv::PictureRecord (*reader)(const std::string&), const std::uint8_t* data, std::size_t size)
{
    try {
        kv::TPipelinePicture picture(reader);
        picture.LoadFromFile(FileHolding(data, size));
        kv::TBitmap content(587, 571);
        content.Canvas().Draw((587 - picture.Width()) / 2, (571 - picture.Height()) / 2, picture);
        if (std::int64_t(picture.Width()) * picture.Height() <= 1024 * 1024) {
            kv::TBitmap whole(picture.Width(), picture.Height());
            whole.Canvas().Draw(0, 0, picture);
        }
    } catch (const kv::Exception&) {
    }
    return 0;
}
