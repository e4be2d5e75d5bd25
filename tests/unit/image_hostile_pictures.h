#pragma once
// Small, valid pictures in every format FreeImage writes, as file contents:
// the starting point for damaged files in the tests and for the fuzz
// target's seeds.

#include <FreeImage.h>

#include <string>
#include <vector>

#include "image_hostile_corpus.h"

namespace hostile_pictures {

struct PictureFile {
    std::string name;  // a file name with the format's extension
    std::string content;
};

// A 32 x 32 picture of the given type whose samples vary with the position:
// as small as JPEG-2000's default resolution levels and icons allow.
inline FIBITMAP* patternedPicture(FREE_IMAGE_TYPE type, int bitsPerPixel) {
    const int width = 32;
    const int height = 32;
    FIBITMAP* bitmap = FreeImage_AllocateT(type, width, height, bitsPerPixel);
    if (bitmap == nullptr) return nullptr;
    const unsigned rowBytes = FreeImage_GetLine(bitmap);
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (unsigned i = 0; i < rowBytes; ++i) row[i] = static_cast<BYTE>(i * 37 + static_cast<unsigned>(y) * 91);
    }
    if (type == FIT_RGBF) {
        for (int y = 0; y < height; ++y) {
            auto* samples = reinterpret_cast<float*>(FreeImage_GetScanLine(bitmap, y));
            for (int i = 0; i < width * 3; ++i) samples[i] = static_cast<float>((i + y) % 11) / 10.0f;
        }
    }
    if (bitsPerPixel == 8 && type == FIT_BITMAP) {
        RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
    }
    return bitmap;
}

// The bytes FreeImage writes for bitmap in format; empty if it cannot.
inline std::string encoded(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format) {
    std::string bytes;
    FIMEMORY* memory = FreeImage_OpenMemory();
    if (FreeImage_SaveToMemory(format, bitmap, memory, 0)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        if (FreeImage_AcquireMemory(memory, &data, &size)) bytes.assign(reinterpret_cast<const char*>(data), size);
    }
    FreeImage_CloseMemory(memory);
    return bytes;
}

// One picture per writable format, in the first of 24-bit colour, 8-bit
// palette, 1-bit or floating-point colour that the format takes; and a
// hand-made PSD.
inline std::vector<PictureFile> validPictures() {
    struct Kind {
        FREE_IMAGE_TYPE type;
        int bitsPerPixel;
    };
    const Kind kinds[] = {{FIT_BITMAP, 24}, {FIT_BITMAP, 8}, {FIT_BITMAP, 1}, {FIT_RGBF, 96}};
    std::vector<PictureFile> pictures;
    for (int index = 0; index < FreeImage_GetFIFCount(); ++index) {
        const auto format = static_cast<FREE_IMAGE_FORMAT>(index);
        if (!FreeImage_FIFSupportsWriting(format) || !FreeImage_FIFSupportsReading(format)) continue;
        // Debian's JPEG-XR writer writes nothing, and copies between
        // overlapping buffers on the way; its PSD writer leaks. A PSD of
        // the hostile corpus stands in (below).
        if (format == FIF_JXR || format == FIF_PSD) continue;
        for (const Kind& kind : kinds) {
            if (!FreeImage_FIFSupportsExportType(format, kind.type)) continue;
            if (kind.type == FIT_BITMAP && !FreeImage_FIFSupportsExportBPP(format, kind.bitsPerPixel)) continue;
            FIBITMAP* bitmap = patternedPicture(kind.type, kind.bitsPerPixel);
            const std::string bytes = bitmap != nullptr ? encoded(bitmap, format) : std::string();
            if (bitmap != nullptr) FreeImage_Unload(bitmap);
            if (bytes.empty()) continue;
            const std::string extensions = FreeImage_GetFIFExtensionList(format);
            pictures.push_back({std::string(FreeImage_GetFormatFromFIF(format)) + "." +
                                    extensions.substr(0, extensions.find(',')),
                                bytes});
            break;
        }
    }
    for (const hostile_corpus::HostileFile& file : hostile_corpus::hostileFiles(2)) {
        if (file.name == "rgb.psd") pictures.push_back({"PSD.psd", file.content});
    }
    return pictures;
}

}  // namespace hostile_pictures
