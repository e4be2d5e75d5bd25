#include "ofImageLoader.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "ofLog.h"
#include "ofMessages.h"
#include "ofUtils.h"

#if defined(__SANITIZE_ADDRESS__)
#define OF_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OF_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(OF_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#endif

// FreeImage keeps colour pixels as blue, green, red (alpha) on little-endian
// machines; the copy below exchanges the first and third byte on that basis.
static_assert(FI_RGBA_RED == 2 && FI_RGBA_BLUE == 0, "pixels are copied assuming FreeImage's BGR byte order");

namespace {

struct BitmapUnloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnloader>;

// FreeImage crashes when asked for a file's format once it has been shut
// down, and the application's exit callback runs after that.
bool decoderClosed = false;

// ---- The picture's size, before decoding

// What a file's header says the decoder will hold in memory: the picture's
// size and the bits per pixel of the decoder's picture (or of its working
// image, where that is larger).
struct Extent {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t bitsPerPixel = 0;
};

bool withinLimits(const Extent& extent) {
    const uint64_t pixels = extent.width * extent.height;  // each at most 2^32: no overflow
    if (pixels > ofMaxImagePixels) return false;
    // Rows padded to 32 bits, as FreeImage keeps them. Under the pixel limit
    // this cannot overflow: it is about pixels times bits per pixel / 8, and
    // no reader gives more than 2^22 bits per pixel.
    const uint64_t rowBytes = (extent.width * extent.bitsPerPixel + 31) / 32 * 4;
    return rowBytes * extent.height <= ofMaxImageDecodedBytes;
}

// Reads a file's leading fields. A read past the end fails the reader, and
// reads then give 0.
class HeaderReader {
public:
    explicit HeaderReader(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {
        struct stat status {};
        if (file != nullptr && fstat(fileno(file), &status) == 0) size = static_cast<uint64_t>(status.st_size);
    }
    ~HeaderReader() {
        if (file != nullptr) std::fclose(file);
    }
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;

    bool good() const { return file != nullptr && !failed; }

    uint32_t u8() {
        if (!good()) return 0;
        const int c = std::fgetc(file);
        if (c == EOF) {
            failed = true;
            return 0;
        }
        return static_cast<uint32_t>(c);
    }
    uint32_t le16() {
        const uint32_t low = u8();
        return low | u8() << 8;
    }
    uint32_t be16() {
        const uint32_t high = u8();
        return high << 8 | u8();
    }
    uint32_t le32() {
        const uint32_t low = le16();
        return low | le16() << 16;
    }
    uint32_t be32() {
        const uint32_t high = be16();
        return high << 16 | be16();
    }
    uint64_t be64() {
        const uint64_t high = be32();
        return high << 32 | be32();
    }
    std::string text(size_t count) {
        std::string result;
        for (size_t i = 0; i < count && good(); ++i) result += static_cast<char>(u8());
        return result;
    }
    // Text up to a NUL, which is read too; fails without one in limit bytes.
    std::string nulTerminated(size_t limit) {
        std::string result;
        for (uint32_t c = u8(); good() && c != 0; c = u8()) {
            if (result.size() == limit) {
                failed = true;
                break;
            }
            result += static_cast<char>(c);
        }
        return result;
    }
    // A line without its end, at most limit bytes; fails at the end of the file.
    std::string line(size_t limit) {
        std::string result;
        while (result.size() < limit) {
            const uint32_t c = u8();
            if (!good() || c == '\n') break;
            result += static_cast<char>(c);
        }
        return result;
    }
    void skip(uint64_t count) {
        if (!good()) return;
        if (count > static_cast<uint64_t>(INT64_MAX) || fseeko(file, static_cast<off_t>(count), SEEK_CUR) != 0) {
            failed = true;
        }
    }
    uint64_t position() { return good() ? static_cast<uint64_t>(ftello(file)) : 0; }
    // The bytes after the current position.
    uint64_t remaining() {
        const uint64_t at = position();
        return at < size ? size - at : 0;
    }

private:
    std::FILE* file;
    uint64_t size = 0;
    bool failed = false;
};

using MaybeExtent = std::optional<Extent>;

// GIF: FreeImage decodes the first image at its own size, 8 bits per pixel
// at most, not the logical screen. Extensions before it are skipped.
MaybeExtent gifExtent(HeaderReader& in) {
    in.skip(6 + 4);
    const uint32_t screenFlags = in.u8();
    in.skip(2);
    if (screenFlags & 0x80) in.skip(3u << ((screenFlags & 7) + 1));
    while (in.good()) {
        const uint32_t block = in.u8();
        if (block == 0x2c) {
            in.skip(4);
            Extent extent{in.le16(), in.le16(), 8};
            return in.good() ? MaybeExtent(extent) : std::nullopt;
        }
        if (block != 0x21) return std::nullopt;
        in.skip(1);  // the extension's label, then its sub-blocks
        for (uint32_t size = in.u8(); in.good() && size != 0; size = in.u8()) in.skip(size);
    }
    return std::nullopt;
}

// WBMP: type 0, a fixed header byte (and extension bytes when its top bit is
// set), then width and height as multi-byte integers; 1 bit per pixel.
MaybeExtent wbmpExtent(HeaderReader& in) {
    const auto multiByte = [&in] {
        uint64_t value = 0;
        for (int i = 0; i < 6; ++i) {
            const uint32_t c = in.u8();
            value = value << 7 | (c & 0x7f);
            if (!(c & 0x80)) return value;
        }
        return ~uint64_t{0};  // longer than any size: refused
    };
    if (multiByte() != 0) return std::nullopt;
    if (in.u8() & 0x80) {
        while (in.good() && (in.u8() & 0x80)) {
        }
    }
    const uint64_t width = multiByte();
    const uint64_t height = multiByte();
    if (!in.good() || width > UINT32_MAX || height > UINT32_MAX) return std::nullopt;
    return Extent{width, height, 1};
}

// XBM: "#define <name>_width N" and "..._height N" before the data; every
// such number is taken and the largest kept. The data is text, at least two
// characters (a digit and a separator) for each byte of bits: FreeImage reads
// a file that ends before its data does for ever, so such a file is refused.
MaybeExtent xbmExtent(HeaderReader& in) {
    uint64_t width = 0;
    uint64_t height = 0;
    bool sawWidth = false;
    bool sawHeight = false;
    constexpr size_t longestLine = 4096;
    for (int lines = 0; lines < 64 && in.good(); ++lines) {
        const std::string text = in.line(longestLine);
        if (text.find('{') != std::string::npos) break;
        if (text.rfind("#define", 0) != 0) continue;
        const size_t digits = text.find_first_of("0123456789");
        if (digits == std::string::npos || text.find('-') != std::string::npos) continue;
        uint64_t value = 0;
        for (size_t i = digits; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[i] - '0'), UINT32_MAX);
        }
        if (text.find("width") != std::string::npos) {
            width = std::max(width, value);
            sawWidth = true;
        } else if (text.find("height") != std::string::npos) {
            height = std::max(height, value);
            sawHeight = true;
        }
    }
    if (!sawWidth || !sawHeight || !in.good()) return std::nullopt;
    const uint64_t dataBytes = (width + 7) / 8 * height;  // at most 2^61: no overflow below
    if (in.remaining() < 2 * dataBytes) return std::nullopt;
    return Extent{width, height, 1};
}

// DDS: the surface description's height and width; FreeImage decodes to
// 32 bits per pixel at most.
MaybeExtent ddsExtent(HeaderReader& in) {
    in.skip(4 + 4 + 4);
    const uint32_t height = in.le32();
    const uint32_t width = in.le32();
    if (!in.good()) return std::nullopt;
    return Extent{width, height, 32};
}

// SGI: up to four channels of one or two bytes each.
MaybeExtent sgiExtent(HeaderReader& in) {
    in.skip(2 + 1);
    const uint32_t bytesPerChannel = in.u8();
    in.skip(2);
    const uint32_t width = in.be16();
    const uint32_t height = std::max(in.be16(), 1u);
    const uint32_t channels = std::max(in.be16(), 1u);
    if (!in.good() || channels > 4 || bytesPerChannel > 2) return std::nullopt;
    return Extent{width, height, 8u * std::max(bytesPerChannel, 1u) * channels};
}

// IFF (ILBM and PBM): every bitmap header before the body; decoded to
// 32 bits per pixel at most. A chunk longer than the rest of the file is
// refused.
MaybeExtent iffExtent(HeaderReader& in) {
    in.skip(4 + 4 + 4);
    Extent largest{0, 0, 32};
    bool sawHeader = false;
    while (in.good()) {
        const std::string chunk = in.text(4);
        const uint32_t size = in.be32();
        if (!in.good() || chunk == "BODY") break;
        if (size > in.remaining()) return std::nullopt;  // the decoder would reserve it all
        uint64_t read = 0;
        if (chunk == "BMHD") {
            largest.width = std::max<uint64_t>(largest.width, in.be16());
            largest.height = std::max<uint64_t>(largest.height, in.be16());
            read = 4;
            sawHeader = true;
        }
        const uint64_t padded = (uint64_t{size} + 1) & ~uint64_t{1};
        in.skip(padded - std::min(read, padded));
    }
    return sawHeader && in.good() ? MaybeExtent(largest) : std::nullopt;
}

// MNG: the frame header and every embedded PNG or JNG header; 64 bits per
// pixel (16-bit colour with alpha) at most. FreeImage reads each chunk whole
// into memory, so a chunk longer than the rest of the file is refused.
MaybeExtent mngExtent(HeaderReader& in) {
    in.skip(8);
    Extent largest{0, 0, 64};
    bool sawImage = false;
    while (in.good()) {
        const uint32_t size = in.be32();
        const std::string chunk = in.text(4);
        if (!in.good() || chunk == "MEND") break;
        if (uint64_t{size} + 4 > in.remaining()) return std::nullopt;
        uint64_t read = 0;
        if (chunk == "MHDR" || chunk == "IHDR" || chunk == "JHDR") {
            largest.width = std::max<uint64_t>(largest.width, in.be32());
            largest.height = std::max<uint64_t>(largest.height, in.be32());
            read = 8;
            sawImage = sawImage || chunk != "MHDR";
        }
        in.skip(uint64_t{size} - std::min<uint64_t>(read, size) + 4);  // the rest and the CRC
    }
    return sawImage ? MaybeExtent(largest) : std::nullopt;
}

// A JPEG-2000 codestream at the reader's position. OpenJPEG holds every
// component sample as 32 bits in its image, and as much again for the tile it
// decodes. Pictures cut into more tiles than any reasonable file has are
// refused: the decoder keeps state for each.
MaybeExtent codestreamExtent(HeaderReader& in) {
    constexpr uint64_t maxTiles = 4096;
    if (in.be16() != 0xff4f || in.be16() != 0xff51) return std::nullopt;
    in.skip(2 + 2);
    const uint32_t right = in.be32();
    const uint32_t bottom = in.be32();
    const uint32_t left = in.be32();
    const uint32_t top = in.be32();
    const uint32_t tileWidth = in.be32();
    const uint32_t tileHeight = in.be32();
    const uint32_t tileLeft = in.be32();
    const uint32_t tileTop = in.be32();
    const uint32_t components = in.be16();
    if (!in.good() || left > right || top > bottom || tileLeft > right || tileTop > bottom || tileWidth == 0 ||
        tileHeight == 0) {
        return std::nullopt;
    }
    const uint64_t tiles = ((uint64_t{right} - tileLeft + tileWidth - 1) / tileWidth) *
                           ((uint64_t{bottom} - tileTop + tileHeight - 1) / tileHeight);
    if (tiles > maxTiles) return std::nullopt;
    return Extent{right - left, bottom - top, 64 * uint64_t{std::max(components, 1u)}};
}

// JP2: the codestream box, found by walking the boxes.
MaybeExtent jp2Extent(HeaderReader& in) {
    while (in.good()) {
        uint64_t size = in.be32();
        const std::string box = in.text(4);
        uint64_t header = 8;
        if (size == 1) {
            size = in.be64();
            header = 16;
        }
        if (!in.good()) break;
        if (box == "jp2c") return codestreamExtent(in);
        if (size == 0 || size < header) break;  // the last box, or a broken one
        in.skip(size - header);
    }
    return std::nullopt;
}

// The extent of a picture whose format FreeImage cannot read the size of
// without decoding it.
MaybeExtent extentFromOwnReading(FREE_IMAGE_FORMAT format, const std::string& path) {
    HeaderReader in(path);
    switch (format) {
        case FIF_GIF: return gifExtent(in);
        case FIF_WBMP: return wbmpExtent(in);
        case FIF_XBM: return xbmExtent(in);
        case FIF_DDS: return ddsExtent(in);
        case FIF_SGI: return sgiExtent(in);
        case FIF_IFF: return iffExtent(in);
        case FIF_MNG: return mngExtent(in);
        case FIF_J2K: return codestreamExtent(in);
        case FIF_JP2: return jp2Extent(in);
        case FIF_KOALA: return Extent{320, 200, 24};  // the format's one size
        // PICT takes its size from its drawing commands, not its header.
        default: return std::nullopt;
    }
}

// OpenEXR: FreeImage reads a header cut short for ever, so every attribute of
// every header (a multi-part file has several, then an empty one) must lie
// within the file.
bool exrHeadersAreWhole(const std::string& path) {
    HeaderReader in(path);
    in.skip(4);
    const bool multiPart = in.le32() & 0x1000;
    bool headerEmpty = true;
    while (in.good()) {
        if (in.nulTerminated(255).empty()) {
            if (!in.good()) break;
            if (!multiPart || headerEmpty) return true;
            headerEmpty = true;
            continue;
        }
        headerEmpty = false;
        in.nulTerminated(255);  // the type
        const uint32_t size = in.le32();
        if (size > in.remaining()) break;
        in.skip(size);
    }
    return false;
}

// What the header promises, or nothing if it cannot be read.
MaybeExtent extentOf(FREE_IMAGE_FORMAT format, const std::string& path) {
    if (!FreeImage_FIFSupportsNoPixels(format)) return extentFromOwnReading(format, path);
    if (format == FIF_EXR && !exrHeadersAreWhole(path)) return std::nullopt;
    const Bitmap header(FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS));
    if (!header) return std::nullopt;
    Extent extent{FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get()), FreeImage_GetBPP(header.get())};
    // LibRaw holds the raw samples (16 bits), its four-channel working image
    // (64) and the developed picture (48) at once.
    if (format == FIF_RAW) extent.bitsPerPixel = std::max<uint64_t>(extent.bitsPerPixel, 128);
    return extent;
}

// ---- Conversion to the kit's pixels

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

// ---- Decoding, in a process of its own
//
// FreeImage's decoders read and write out of bounds, loop or allocate without
// end on some malformed files, and some of the libraries under them print to
// standard output or error: libtiff through handlers that could be replaced,
// but jxrlib and LibRaw's decoder objects with no way to stop them. So a
// picture is decoded in a worker process forked for it: it writes the pixels
// into memory shared with the program and ends. Whatever goes wrong in there
// ends that process only; the program sees a picture that did not load. The
// worker's standard output and error go nowhere, its memory is capped and it
// is killed when decoding takes too long.
//
// Workers are forked by a host process of the kit's, itself forked before
// the program opens its window and loads the graphics driver: forking that
// small process costs little, where forking the program once it has grown
// costs milliseconds, and so does waiting for such a copy to end.

// A decode that takes longer than this is abandoned.
constexpr std::chrono::milliseconds decodeTimeLimit{5000};
// How much longer than that the program waits for the host's answer before
// it takes the host to be stuck and ends it.
constexpr std::chrono::milliseconds answerMargin{1000};
// Paths this long or longer are not sent to the host; none can be opened.
constexpr size_t pathCapacity = 16384;

enum class Outcome : int32_t { notDecoded, decoded, outOfMemory };

// What the worker leaves in the shared memory: the outcome and the pixels as
// the kit lays them out, room for the largest picture the limits allow. A
// picture of 8-bit indices into a colour palette is left as its indices and
// palette, a third of the bytes, and made colour by the program.
struct SharedPicture {
    Outcome outcome;
    int32_t width;
    int32_t height;
    int32_t channels;
    int32_t indexed;
    unsigned char palette[256 * 3];
    static constexpr size_t capacity = ofMaxImagePixels * 4;
    unsigned char pixels[capacity];
};

// Copies an 8-bit grey, 24 or 32-bit bitmap into the shared pixels: rows top
// first (FreeImage's run bottom up), packed, red first. An 8-bit picture goes
// through its palette, so that a reversed grey ramp reads 0 for black too.
bool copyIntoShared(FIBITMAP* bitmap, SharedPicture& shared) {
    const int width = static_cast<int>(FreeImage_GetWidth(bitmap));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap));
    const int channels = static_cast<int>(FreeImage_GetBPP(bitmap) / 8);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    if (width < 0 || height < 0 || rowBytes * static_cast<size_t>(height) > SharedPicture::capacity) return false;

    std::array<unsigned char, 256> greyOfIndex{};
    if (channels == 1) {
        const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        for (size_t i = 0; i < greyOfIndex.size(); ++i) greyOfIndex[i] = palette[i].rgbRed;
    }
    for (int row = 0; row < height; ++row) {
        const BYTE* in = FreeImage_GetScanLine(bitmap, height - 1 - row);
        unsigned char* out = shared.pixels + static_cast<size_t>(row) * rowBytes;
        if (channels == 1) {
            std::transform(in, in + rowBytes, out, [&](BYTE index) { return greyOfIndex[index]; });
            continue;
        }
        std::copy(in, in + rowBytes, out);
        for (size_t i = 0; i < rowBytes; i += static_cast<size_t>(channels)) std::swap(out[i], out[i + 2]);
    }
    shared.width = width;
    shared.height = height;
    shared.channels = channels;
    shared.indexed = 0;
    return true;
}

// Copies an 8-bit picture with a colour palette into the shared memory as
// its indices, rows top first, and its palette, red first.
bool copyIndexedIntoShared(FIBITMAP* bitmap, SharedPicture& shared) {
    const int width = static_cast<int>(FreeImage_GetWidth(bitmap));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap));
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    if (width < 0 || height < 0 || palette == nullptr ||
        static_cast<size_t>(width) * static_cast<size_t>(height) > SharedPicture::capacity) {
        return false;
    }
    for (size_t i = 0; i < 256; ++i) {
        shared.palette[i * 3] = palette[i].rgbRed;
        shared.palette[i * 3 + 1] = palette[i].rgbGreen;
        shared.palette[i * 3 + 2] = palette[i].rgbBlue;
    }
    for (int row = 0; row < height; ++row) {
        const BYTE* in = FreeImage_GetScanLine(bitmap, height - 1 - row);
        std::copy(in, in + width, shared.pixels + static_cast<size_t>(row) * static_cast<size_t>(width));
    }
    shared.width = width;
    shared.height = height;
    shared.channels = 3;
    shared.indexed = 1;
    return true;
}

// Moves a decoded picture into the shared pixels at 1, 3 or 4 bytes per pixel.
Outcome putBmpIntoShared(FIBITMAP* decoded, SharedPicture& shared) {
    Bitmap converted;
    FIBITMAP* current = decoded;
    if (needsEightBitsPerChannel(current)) {
        converted = toEightBitsPerChannel(current);
        current = converted.get();
    }
    if (current != nullptr && needsPaletteExpansion(current)) {
        // What expanding would give, each index's colour, is left to the
        // program.
        if (FreeImage_GetBPP(current) == 8 && !FreeImage_IsTransparent(current)) {
            return copyIndexedIntoShared(current, shared) ? Outcome::decoded : Outcome::notDecoded;
        }
        converted = expandPalette(current);
        current = converted.get();
    }
    if (current == nullptr) return Outcome::outOfMemory;
    return copyIntoShared(current, shared) ? Outcome::decoded : Outcome::notDecoded;
}

// Detects the format by content, else by extension; learns the size from the
// header; decodes only within the limits.
Outcome decodeInto(const std::string& path, SharedPicture& shared) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return Outcome::notDecoded;
    const MaybeExtent extent = extentOf(format, path);
    if (!extent || !withinLimits(*extent)) return Outcome::notDecoded;
    const Bitmap decoded(FreeImage_Load(format, path.c_str(), 0));
    return decoded ? putBmpIntoShared(decoded.get(), shared) : Outcome::notDecoded;
}

// The child's data (its heap and private mappings) may grow this much beyond
// what it inherits: the decoder's picture, its conversion and the decoder's
// own working memory. A cap on data, not on address space: a sanitizer's
// reserved shadow counts in the one and would exhaust the other.
constexpr uint64_t decoderDataGrowth = uint64_t{2} << 30;

uint64_t dataInUse() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    unsigned long long kib = 0;
    if (status != nullptr) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "VmData: %llu kB", &kib) == 1) break;
        }
        std::fclose(status);
    }
    return kib * 1024;
}

// What a worker writes to its host when the outcome is in the shared memory.
constexpr char workerFinished = 1;
// The host's answer to the program: the worker finished, or it did not.
constexpr char answerFinished = 1;
constexpr char answerFailed = 0;

void reap(pid_t child) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Runs in the worker; never returns.
[[noreturn]] void runWorker(const std::string& path, SharedPicture& shared, int finishedPipe) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A crash ends the worker at once, without a report or a core file.
    for (const int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(crash, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const rlim_t cap = dataInUse() + decoderDataGrowth;
    const rlimit data{cap, cap};
    setrlimit(RLIMIT_DATA, &data);
#if defined(OF_ADDRESS_SANITIZER)
    // In a sanitizer build, reports of faults in here still reach the
    // program's standard error.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(dup(STDERR_FILENO))));
#endif
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    shared.outcome = decodeInto(path, shared);
    // Said before the process ends, so that nobody waits while its memory
    // is released.
    [[maybe_unused]] const ssize_t said = write(finishedPipe, &workerFinished, 1);
    _exit(0);
}

// In the host: decodes path in a new worker and waits for its word, or for
// the time limit, after which the worker is killed. Returns whether it
// finished; worker is left to be reaped.
bool decodeInWorker(const std::string& path, SharedPicture& shared, pid_t& worker) {
    int finishedPipe[2];
    if (pipe2(finishedPipe, O_CLOEXEC) != 0) return false;
    shared.outcome = Outcome::notDecoded;
    worker = fork();
    if (worker == 0) {
        close(finishedPipe[0]);
        runWorker(path, shared, finishedPipe[1]);
    }
    close(finishedPipe[1]);
    bool finished = false;
    if (worker > 0) {
        const auto deadline = std::chrono::steady_clock::now() + decodeTimeLimit;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd said{finishedPipe[0], POLLIN, 0};
            const int ready = left.count() > 0 ? poll(&said, 1, static_cast<int>(left.count())) : 0;
            if (ready < 0 && errno == EINTR) continue;
            char word = 0;
            // A worker that crashed closed the pipe without a word.
            finished = ready > 0 && read(finishedPipe[0], &word, 1) == 1 && word == workerFinished;
            break;
        }
        if (!finished) kill(worker, SIGKILL);
    }
    close(finishedPipe[0]);
    return finished;
}

// Runs in the host; never returns. A path in, a byte out, until the program
// closes its end or ends.
[[noreturn]] void runHost(int requests, pid_t program, SharedPicture& shared) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != program) _exit(0);
    std::vector<char> path(pathCapacity);
    for (;;) {
        const ssize_t length = recv(requests, path.data(), path.size(), 0);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0) _exit(0);
        pid_t worker = -1;
        const bool finished = static_cast<size_t>(length) < path.size() &&
                              decodeInWorker(std::string(path.data(), static_cast<size_t>(length)), shared, worker);
        const char answer = finished ? answerFinished : answerFailed;
        if (send(requests, &answer, 1, MSG_NOSIGNAL) != 1) _exit(0);
        if (worker > 0) reap(worker);
    }
}

// The shared memory, mapped once for the process's life. Only the pages a
// worker writes are ever backed, and only until the picture is copied out.
SharedPicture* sharedPicture() {
    static void* const address = mmap(nullptr, sizeof(SharedPicture), PROT_READ | PROT_WRITE,
                                      MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return address == MAP_FAILED ? nullptr : static_cast<SharedPicture*>(address);
}

void releaseSharedPages() {
    if (SharedPicture* shared = sharedPicture()) madvise(shared, sizeof(SharedPicture), MADV_REMOVE);
}

// The program's end of the host. A process forked from the program (a test's
// child, say) does not share its host: it starts one of its own.
struct DecoderHost {
    pid_t owner = -1;
    pid_t pid = -1;
    int requests = -1;
};
DecoderHost host;

bool hostIsOurs() { return host.pid > 0 && host.owner == getpid(); }

// Ends the host: asked to by closing its requests, or killed if told so or
// if it does not end at once. Its workers' resource use then counts as the
// program's children's, as when it forked them itself.
void endHost(bool kill) {
    if (!hostIsOurs()) {
        if (host.pid > 0) close(host.requests);
        host = DecoderHost{};
        return;
    }
    close(host.requests);
    if (kill) ::kill(host.pid, SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + answerMargin;
    while (waitpid(host.pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(host.pid, SIGKILL);
            reap(host.pid);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    host = DecoderHost{};
}

bool startHost() {
    if (hostIsOurs()) return true;
    // One inherited from the process this one was forked from is left alone.
    endHost(false);
    SharedPicture* shared = sharedPicture();
    int ends[2];
    if (shared == nullptr || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const pid_t program = getpid();
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        runHost(ends[1], program, *shared);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return false;
    }
    host = DecoderHost{program, pid, ends[0]};
    return true;
}

// Has the host decode path; true if its worker finished, the outcome then in
// the shared memory. A host that is gone is started again, once.
bool decodeInHost(const std::string& path) {
    if (path.empty() || path.size() >= pathCapacity) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!startHost()) return false;
        if (send(host.requests, path.data(), path.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(path.size())) break;
        endHost(true);
        if (attempt == 1) return false;
    }
    pollfd answered{host.requests, POLLIN, 0};
    const int limit = static_cast<int>((decodeTimeLimit + answerMargin).count());
    int ready = 0;
    do {
        ready = poll(&answered, 1, limit);
    } while (ready < 0 && errno == EINTR);
    char answer = answerFailed;
    if (ready <= 0 || recv(host.requests, &answer, 1, 0) != 1) {
        endHost(true);
        return false;
    }
    return answer == answerFinished;
}

// Writes the colours of the shared picture's indices, red, green, blue.
void expandIndices(const SharedPicture& picture, unsigned char* out) {
    // Each colour as 4 bytes, written whole and overlapped by the next
    // pixel's; the last pixel's is written byte by byte.
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        std::memcpy(&colours[i], picture.palette + i * 3, 3);
    }
    const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    if (count == 0) return;
    for (size_t i = 0; i + 1 < count; ++i, out += 3) std::memcpy(out, &colours[picture.pixels[i]], 4);
    std::memcpy(out, picture.palette + picture.pixels[count - 1] * 3, 3);
}

// Decodes path in a worker and copies the result into pixels. The worker's
// word is checked before anything is copied.
bool decodeIsolated(const std::string& path, ofPixels& pixels) {
    // The host keeps the working directory the program had when it started
    // it: only an absolute path names the same file there.
    if (path.front() != '/') return false;
    const bool finished = decodeInHost(path);
    SharedPicture* shared = sharedPicture();
    if (!finished || shared == nullptr) {
        releaseSharedPages();
        return false;
    }
    const SharedPicture& result = *shared;
    bool loaded = false;
    if (result.outcome == Outcome::outOfMemory) {
        ofLog(OF_LOG_ERROR, ofMessages::pixelsFromBitmapFailed);
    } else if (result.outcome == Outcome::decoded && result.width >= 0 && result.height >= 0 &&
               (result.channels == 1 || result.channels == 3 || result.channels == 4) &&
               uint64_t(result.width) * uint64_t(result.height) <= ofMaxImagePixels) {
        if (result.indexed != 0 && result.channels == 3 && pixels.allocate(result.width, result.height, 3)) {
            expandIndices(result, pixels.getPixels());
            loaded = true;
        } else if (result.indexed == 0 && pixels.allocate(result.width, result.height, result.channels)) {
            std::memcpy(pixels.getPixels(), result.pixels, pixels.size());
            loaded = true;
        } else {
            ofLog(OF_LOG_ERROR, ofMessages::pixelsFromBitmapFailed);
        }
    }
    releaseSharedPages();
    return loaded;
}

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// Anything but a regular file (a folder, a pipe that would block, a device)
// is not read at all.
bool ofLoadImage(ofPixels& pixels, std::string fileName) {
    if (decoderClosed) return false;
    const std::string path = ofToDataPath(fileName, true);
    return isRegularFile(path) && decodeIsolated(path, pixels);
}

void ofStartImageDecoder() {
    if (!decoderClosed) startHost();
}

void ofCloseFreeImage() {
    if (decoderClosed) return;
    FreeImage_DeInitialise();
    decoderClosed = true;
    endHost(false);
}
