#pragma once
// Picture decoding: the only part of the kit that talks to FreeImage.

#include <cstdint>
#include <string>

#include "ofPixels.h"

// The largest picture the kit decodes: at most ofMaxImagePixels pixels, and
// at most ofMaxImageDecodedBytes for the decoder's own picture in memory (the
// decoded picture at the depth the format gives it, or the decoder's working
// image where that is larger). The size is read from the file's header before
// anything is decoded.
inline constexpr uint64_t ofMaxImagePixels = uint64_t{1} << 25;
inline constexpr uint64_t ofMaxImageDecodedBytes = uint64_t{128} << 20;

// Decodes the picture named fileName (resolved with ofToDataPath) into
// pixels: 1 byte of grey, 3 of red, green, blue or 4 of red, green, blue,
// alpha per pixel, top row first, rows packed. The format is chosen by the
// file's content, else by the name's extension. The decoder prints nothing.
// Returns false, leaving pixels as they were, if it does not load: also when
// the name is not a regular file, when the picture is larger than the limits
// above, and when its format gives no way to learn its size before decoding
// (PICT). When memory runs out it also logs why.
bool ofLoadImage(ofPixels& pixels, std::string fileName);

// Starts the process that pictures are decoded under, if it is not running.
// Called before the program opens its window, while it is small and cheap
// to fork; ofLoadImage starts it when needed.
void ofStartImageDecoder();

// Shuts the decoder down, and ends and waits for the process it ran under;
// called at exit. Loading fails after it; calling it again does nothing.
void ofCloseFreeImage();
