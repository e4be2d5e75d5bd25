#pragma once
// Picture decoding: the only part of the kit that talks to FreeImage.

#include <string>

#include "ofPixels.h"

// Decodes the picture named fileName (resolved with ofToDataPath) into
// pixels: 1 byte of grey, 3 of red, green, blue or 4 of red, green, blue,
// alpha per pixel, top row first, rows packed. The format is chosen by the
// file's content, else by the name's extension. The decoder prints nothing.
// Returns false, leaving pixels as they were, if it does not load; when
// memory runs out it also logs why.
bool ofLoadImage(ofPixels& pixels, std::string fileName);

// Shuts the decoder down; called once, at exit. Loading fails after it.
void ofCloseFreeImage();
