#pragma once
// Small pictures for the image tests, written with FreeImage into a fresh
// temporary folder that is removed with the fixture.

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace image_fixtures {

struct Rgb {
    BYTE r, g, b;
};

// A picture FreeImage builds; unloaded when saved or dropped.
class Picture {
public:
    explicit Picture(FIBITMAP* bitmap) : bitmap(bitmap) {}
    ~Picture() {
        if (bitmap != nullptr) FreeImage_Unload(bitmap);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    FIBITMAP* get() const { return bitmap; }

private:
    FIBITMAP* bitmap;
};

// Rows are given top first; FreeImage keeps them bottom up.
inline BYTE* rowFromTop(FIBITMAP* bitmap, int y) {
    return FreeImage_GetScanLine(bitmap, static_cast<int>(FreeImage_GetHeight(bitmap)) - 1 - y);
}

// 24-bit colour: colourAt(x, y) for every pixel.
inline FIBITMAP* colourPicture(int width, int height, const std::function<Rgb(int, int)>& colourAt) {
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE* row = rowFromTop(bitmap, y);
        for (int x = 0; x < width; ++x) {
            const Rgb colour = colourAt(x, y);
            row[x * 3 + FI_RGBA_RED] = colour.r;
            row[x * 3 + FI_RGBA_GREEN] = colour.g;
            row[x * 3 + FI_RGBA_BLUE] = colour.b;
        }
    }
    return bitmap;
}

// A palette picture of 1, 4 or 8 bits: indexAt(x, y) for every pixel. The
// palette's entries beyond those given are left as FreeImage makes them.
inline FIBITMAP* palettePicture(int width, int height, int bitsPerPixel, const std::vector<Rgb>& palette,
                                const std::function<BYTE(int, int)>& indexAt) {
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, bitsPerPixel);
    RGBQUAD* entries = FreeImage_GetPalette(bitmap);
    for (size_t i = 0; i < palette.size(); ++i) {
        entries[i].rgbRed = palette[i].r;
        entries[i].rgbGreen = palette[i].g;
        entries[i].rgbBlue = palette[i].b;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            BYTE index = indexAt(x, y);
            FreeImage_SetPixelIndex(bitmap, static_cast<unsigned>(x), FreeImage_GetHeight(bitmap) - 1 - y, &index);
        }
    }
    return bitmap;
}

// The palette of 256 entries in which entry i holds grey level 255 - i.
inline std::vector<Rgb> reversedGreyRamp() {
    std::vector<Rgb> ramp;
    for (int i = 0; i < 256; ++i) ramp.push_back(Rgb{BYTE(255 - i), BYTE(255 - i), BYTE(255 - i)});
    return ramp;
}

// A fresh folder, removed with its contents on destruction.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "image-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name) const { return (root / name).string(); }

    // Saves picture as name in format and returns its full path.
    std::string save(const Picture& picture, FREE_IMAGE_FORMAT format, const std::string& name,
                     int flags = 0) const {
        const std::string file = path(name);
        EXPECT_TRUE(FreeImage_Save(format, picture.get(), file.c_str(), flags)) << "could not write " << file;
        return file;
    }

    std::string write(const std::string& name, const std::string& content) const {
        const std::string file = path(name);
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path root;
};

}  // namespace image_fixtures
