#pragma once
// Every text the kit prints, once. Formats are for ofFormatString.

namespace ofMessages {

inline constexpr char logModule[] = "OF";

inline constexpr char extensionLoaderFailed[] = "Error: %s\n";
inline constexpr char executablePathTooLong[] = "buffer too small; need size %u\n";
inline constexpr char imageLoadFailed[] = "Couldn't load image from ";
inline constexpr char appTerminating[] = "OF app is being terminated!";
inline constexpr char pixelsFromBitmapFailed[] = "ofImage::putBmpIntoPixels() unable to set ofPixels from FIBITMAP ";

}  // namespace ofMessages
