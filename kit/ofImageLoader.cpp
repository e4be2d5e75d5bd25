#include "ofImageLoader.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <utility>

#include "ofLog.h"
#include "ofMessages.h"
#include "ofUtils.h"

// FreeImage keeps colour pixels as blue, green, red (alpha) on little-endian
// machines; the copy below exchanges the first and third byte on that basis.
static_assert(FI_RGBA_RED == 2 && FI_RGBA_BLUE == 0, "pixels are copied assuming FreeImage's BGR byte order");

namespace {

struct BitmapUnloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnloader>;

void ignoreDecoderMessage(FREE_IMAGE_FORMAT, const char*) {}

// FreeImage crashes when asked for a file's format once it has been shut
// down, and the application's exit callback runs after that.
bool decoderClosed = false;

// Some of the format libraries under FreeImage (libtiff among them) write
// warnings straight to standard error rather than through FreeImage's message
// handler. While one of these lives, standard error goes nowhere.
class StandardErrorSilenced {
public:
    StandardErrorSilenced() {
        std::fflush(stderr);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere < 0) return;
        saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved >= 0) dup2(nowhere, STDERR_FILENO);
        close(nowhere);
    }
    ~StandardErrorSilenced() {
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    StandardErrorSilenced(const StandardErrorSilenced&) = delete;
    StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

private:
    int saved = -1;
};

// Samples of 0 to 1 (anything outside is clamped) to bytes of 0 to 255.
template <typename Sample>
BYTE byteOfUnitSample(Sample sample) {
    if (!(sample > 0)) return 0;  // NaN too
    if (sample >= 1) return 255;
    return static_cast<BYTE>(sample * 255 + Sample(0.5));
}

// Floating-point pictures (grey, RGB, RGBA) to 8 bits per channel, taking
// 0 as black and 1 as white. Null when memory runs out.
template <typename Sample>
Bitmap fromUnitSamples(FIBITMAP* source, int channels) {
    const unsigned width = FreeImage_GetWidth(source);
    const unsigned height = FreeImage_GetHeight(source);
    Bitmap result(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), channels * 8));
    if (!result) return result;
    for (unsigned y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const Sample*>(FreeImage_GetScanLine(source, static_cast<int>(y)));
        BYTE* out = FreeImage_GetScanLine(result.get(), static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, in += channels, out += channels) {
            if (channels == 1) {
                out[0] = byteOfUnitSample(in[0]);
                continue;
            }
            // Floating-point colour keeps red first, 8-bit colour blue first.
            out[FI_RGBA_RED] = byteOfUnitSample(in[0]);
            out[FI_RGBA_GREEN] = byteOfUnitSample(in[1]);
            out[FI_RGBA_BLUE] = byteOfUnitSample(in[2]);
            if (channels == 4) out[FI_RGBA_ALPHA] = byteOfUnitSample(in[3]);
        }
    }
    return result;
}

// Whether the picture has other than 8 bits per channel: more (16-bit and
// floating-point samples) or packed 16-bit colour.
bool needsEightBitsPerChannel(FIBITMAP* bitmap) {
    return FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) == 16;
}

// The picture at 8 bits per channel: grey, 24-bit colour or 32-bit colour
// with alpha. Null when memory runs out.
Bitmap toEightBitsPerChannel(FIBITMAP* bitmap) {
    switch (FreeImage_GetImageType(bitmap)) {
        case FIT_BITMAP: return Bitmap(FreeImage_ConvertTo24Bits(bitmap));  // packed 5-6-5 or 5-5-5 colour
        case FIT_UINT16: return Bitmap(FreeImage_ConvertTo8Bits(bitmap));   // keeps the high byte
        case FIT_RGB16: return Bitmap(FreeImage_ConvertTo24Bits(bitmap));
        case FIT_RGBA16: return Bitmap(FreeImage_ConvertTo32Bits(bitmap));
        case FIT_FLOAT: return fromUnitSamples<float>(bitmap, 1);
        case FIT_DOUBLE: return fromUnitSamples<double>(bitmap, 1);
        case FIT_RGBF: return fromUnitSamples<float>(bitmap, 3);
        case FIT_RGBAF: return fromUnitSamples<float>(bitmap, 4);
        default:
            // Integer samples of no fixed range: stretched from their least to
            // their greatest value over 0 to 255.
            return Bitmap(FreeImage_ConvertToStandardType(bitmap, TRUE));
    }
}

// Whether every entry of an 8-bit palette is a grey whose level is either
// its index or 255 minus its index.
bool hasGreyPalette(FIBITMAP* bitmap) {
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    const unsigned entries = FreeImage_GetColorsUsed(bitmap);
    for (unsigned i = 0; i < entries; ++i) {
        const RGBQUAD& entry = palette[i];
        if (entry.rgbRed != entry.rgbGreen || entry.rgbRed != entry.rgbBlue) return false;
        if (entry.rgbRed != i && entry.rgbRed != 255 - i) return false;
    }
    return true;
}

// Palette pictures are kept as one byte per pixel only when 8-bit with a grey
// palette; all others are expanded to colour.
bool needsPaletteExpansion(FIBITMAP* bitmap) {
    const unsigned bitsPerPixel = FreeImage_GetBPP(bitmap);
    return bitsPerPixel < 8 || (bitsPerPixel == 8 && !hasGreyPalette(bitmap));
}

// 24-bit colour, or 32-bit colour with alpha when the picture has
// transparency (alpha 0 at the transparent index). Null when memory runs out.
Bitmap expandPalette(FIBITMAP* bitmap) {
    return Bitmap(FreeImage_IsTransparent(bitmap) ? FreeImage_ConvertTo32Bits(bitmap)
                                                  : FreeImage_ConvertTo24Bits(bitmap));
}

// Copies an 8-bit grey, 24 or 32-bit bitmap into pixels: rows top first
// (FreeImage's run bottom up), packed, red first. An 8-bit picture goes
// through its palette, so that a reversed grey ramp reads 0 for black too.
bool copyIntoPixels(FIBITMAP* bitmap, ofPixels& pixels) {
    const int width = static_cast<int>(FreeImage_GetWidth(bitmap));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap));
    const int channels = static_cast<int>(FreeImage_GetBPP(bitmap) / 8);
    if (!pixels.allocate(width, height, channels)) return false;

    std::array<unsigned char, 256> greyOfIndex{};
    if (channels == 1) {
        const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        for (size_t i = 0; i < greyOfIndex.size(); ++i) greyOfIndex[i] = palette[i].rgbRed;
    }
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (int row = 0; row < height; ++row) {
        const BYTE* in = FreeImage_GetScanLine(bitmap, height - 1 - row);
        unsigned char* out = pixels.getPixels() + static_cast<size_t>(row) * rowBytes;
        if (channels == 1) {
            std::transform(in, in + rowBytes, out, [&](BYTE index) { return greyOfIndex[index]; });
            continue;
        }
        std::copy(in, in + rowBytes, out);
        for (size_t i = 0; i < rowBytes; i += static_cast<size_t>(channels)) std::swap(out[i], out[i + 2]);
    }
    return true;
}

// Moves a decoded picture into pixels. When memory runs out, logs and
// leaves pixels as they were.
bool putBmpIntoPixels(FIBITMAP* decoded, ofPixels& pixels) {
    Bitmap converted;
    FIBITMAP* current = decoded;
    if (needsEightBitsPerChannel(current)) {
        converted = toEightBitsPerChannel(current);
        current = converted.get();
    }
    if (current != nullptr && needsPaletteExpansion(current)) {
        converted = expandPalette(current);
        current = converted.get();
    }
    if (current == nullptr || !copyIntoPixels(current, pixels)) {
        ofLog(OF_LOG_ERROR, ofMessages::pixelsFromBitmapFailed);
        return false;
    }
    return true;
}

// Decodes the file at path with the format chosen by its content, else by its
// extension. Null if it does not decode.
Bitmap decode(const std::string& path) {
    FreeImage_SetOutputMessage(ignoreDecoderMessage);
    const StandardErrorSilenced silenced;
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return Bitmap();
    return Bitmap(FreeImage_Load(format, path.c_str(), 0));
}

}  // namespace

bool ofLoadImage(ofPixels& pixels, std::string fileName) {
    if (decoderClosed) return false;
    const Bitmap decoded = decode(ofToDataPath(fileName));
    return decoded && putBmpIntoPixels(decoded.get(), pixels);
}

void ofCloseFreeImage() {
    FreeImage_DeInitialise();
    decoderClosed = true;
}
