#pragma once
// Picture decoding: the only part of the kit that talks to FreeImage.

#include <string>

#include "ofPixels.h"

// Decodes the picture named fileName (resolved against the data folder) into
// pixels: 1, 3 or 4 bytes per pixel, top row first, red before blue.
// Returns false, leaving pixels as they were, if it does not load.
bool ofLoadImage(ofPixels& pixels, std::string fileName);

// Converts pixels to one byte per pixel of grey. Returns false, leaving
// pixels as they were, if memory runs out.
bool ofConvertToGrey(ofPixels& pixels);

// Shuts the decoder down; called once, at exit.
void ofCloseFreeImage();
