#pragma once
// Hostile picture files, built byte by byte: a few hundred bytes each whose
// headers claim a picture far larger than any the kit accepts, one or more
// per format the decoder reads. A decoder that trusts such a header
// allocates (and clears) gigabytes before it finds that the data is missing.
//
// Shared by the unit tests and the fuzz target's seed generator.

#include <cstdint>
#include <string>
#include <vector>

namespace hostile_corpus {

// Sides the files claim, where their formats' fields allow it. 65536 a side
// is 2^32 pixels, which wraps a 32-bit count to 0; 12000 a side is over four
// times the kit's limit and, for a decoder that trusted it, between a hundred
// megabytes (8 bits a pixel) and two gigabytes (96): enough to see, not
// enough to hurt.
constexpr uint32_t wrappingSide = 65536;
constexpr uint32_t overLimitSide = 12000;

struct HostileFile {
    std::string name;  // a file name with the format's extension
    std::string content;
};

namespace bytes {

inline void le16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}
inline void le32(std::string& out, uint32_t v) {
    le16(out, v & 0xffff);
    le16(out, v >> 16);
}
inline void be16(std::string& out, uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xff);
    out += static_cast<char>(v & 0xff);
}
inline void be32(std::string& out, uint32_t v) {
    be16(out, v >> 16);
    be16(out, v & 0xffff);
}
inline std::string zeros(size_t count) { return std::string(count, '\0'); }

inline uint32_t crc32(const std::string& data) {
    uint32_t crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// A PNG (or MNG) chunk with its length and CRC.
inline std::string pngChunk(const char* type, const std::string& data) {
    std::string chunk;
    be32(chunk, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    chunk += typed;
    be32(chunk, crc32(typed));
    return chunk;
}

// A zlib stream holding data in one stored (uncompressed) block.
inline std::string zlibStored(const std::string& data) {
    std::string out = "\x78\x01";
    out += '\x01';
    le16(out, static_cast<uint32_t>(data.size()));
    le16(out, static_cast<uint32_t>(~data.size() & 0xffff));
    out += data;
    uint32_t a = 1, b = 0;
    for (const char c : data) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    be32(out, (b << 16) | a);
    return out;
}

inline std::string pngIhdr(uint32_t width, uint32_t height, int bitDepth, int colourType) {
    std::string ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr += static_cast<char>(bitDepth);
    ihdr += static_cast<char>(colourType);
    ihdr += zeros(3);  // deflate, adaptive filtering, not interlaced
    return pngChunk("IHDR", ihdr);
}

// A PNG stream (without signature) of the given size: its first row's
// filter byte and a few pixels, then the end.
inline std::string pngBody(uint32_t width, uint32_t height) {
    return pngIhdr(width, height, 8, 2) + pngChunk("IDAT", zlibStored(zeros(16))) + pngChunk("IEND", "");
}

inline const std::string pngSignature = "\x89PNG\r\n\x1a\n";

// A BITMAPINFOHEADER for an uncompressed picture.
inline std::string bitmapInfoHeader(uint32_t width, uint32_t height, int bitsPerPixel) {
    std::string h;
    le32(h, 40);
    le32(h, width);
    le32(h, height);
    le16(h, 1);
    le16(h, static_cast<uint32_t>(bitsPerPixel));
    le32(h, 0);  // no compression
    le32(h, 0);
    le32(h, 2835);
    le32(h, 2835);
    le32(h, 0);
    le32(h, 0);
    return h;
}

// One TIFF directory entry of a single SHORT or LONG value.
inline void tiffEntry(std::string& out, uint32_t tag, uint32_t type, uint32_t value) {
    le16(out, tag);
    le16(out, type);
    le32(out, 1);
    le32(out, value);
}

// A JPEG-2000 codestream: SIZ for a one-component picture, the least coding
// and quantisation markers that let a decoder start, one tile part and a few
// bytes of data.
inline std::string j2kCodestream(uint32_t width, uint32_t height) {
    std::string c = "\xff\x4f\xff\x51";
    be16(c, 41);
    be16(c, 0);
    be32(c, width);
    be32(c, height);
    be32(c, 0);
    be32(c, 0);
    be32(c, width);  // one tile
    be32(c, height);
    be32(c, 0);
    be32(c, 0);
    be16(c, 1);  // components
    c += "\x07\x01\x01";  // 8-bit unsigned, no subsampling
    c += "\xff\x52";      // COD
    be16(c, 12);
    c += std::string("\x00\x00\x00\x01\x00\x05\x04\x04\x00\x01", 10);
    c += "\xff\x5c";  // QCD: no quantisation, one byte per subband
    be16(c, 3 + 16);
    c += '\x40';
    c += std::string(16, '\x48');
    c += "\xff\x90";  // SOT
    be16(c, 10);
    be16(c, 0);
    be32(c, 0);
    c += std::string("\x00\x01", 2);
    c += "\xff\x93";
    c += zeros(8);
    c += "\xff\xd9";
    return c;
}

// A GIF of one image with a two-colour table of its own and a few bytes of
// data, in a logical screen of the given size.
inline std::string gif(uint32_t screenWidth, uint32_t screenHeight, uint32_t width, uint32_t height) {
    std::string f = "GIF89a";
    le16(f, screenWidth);
    le16(f, screenHeight);
    f += std::string("\x00\x00\x00", 3);  // no global colour table
    f += ',';
    le16(f, 0);
    le16(f, 0);
    le16(f, width);
    le16(f, height);
    f += '\x80';
    f += std::string("\x00\x00\x00\xff\xff\xff", 6);
    f += std::string("\x02\x02\x4c\x01\x00", 5);  // LZW code size 2, one tiny block
    f += ';';
    return f;
}

// A baseline JPEG of three components with one-symbol Huffman tables and a
// few bytes of scan data.
inline std::string baselineJpeg(uint32_t width, uint32_t height) {
    std::string f = "\xff\xd8";
    f += "\xff\xdb";
    be16(f, 67);
    f += '\0';
    f += std::string(64, '\x01');
    f += "\xff\xc0";
    be16(f, 17);
    f += '\x08';
    be16(f, height);
    be16(f, width);
    f += '\x03';
    for (int component = 1; component <= 3; ++component) {
        f += static_cast<char>(component);
        f += std::string("\x11\x00", 2);
    }
    for (const char tableClass : {'\x00', '\x10'}) {
        f += "\xff\xc4";
        be16(f, 20);
        f += tableClass;
        f += '\x01';
        f += zeros(15);
        f += '\0';
    }
    f += "\xff\xda";
    be16(f, 12);
    f += '\x03';
    for (int component = 1; component <= 3; ++component) {
        f += static_cast<char>(component);
        f += '\0';
    }
    f += std::string("\x00\x3f\x00", 3);
    f += zeros(32);
    f += "\xff\xd9";
    return f;
}

inline std::string box(const char* type, const std::string& data) {
    std::string b;
    be32(b, static_cast<uint32_t>(data.size() + 8));
    return b + std::string(type, 4) + data;
}

// A multi-byte integer as WBMP writes its sizes: 7 bits a byte, high first.
inline std::string wbmpInteger(uint32_t value) {
    std::string out(1, static_cast<char>(value & 0x7f));
    for (value >>= 7; value != 0; value >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7f)));
    return out;
}

}  // namespace bytes

// Every file of the corpus, claiming side pixels a side (less where a format's
// fields hold less); the kit refuses each.
inline std::vector<HostileFile> hostileFiles(uint32_t side) {
    using namespace bytes;
    std::vector<HostileFile> files;
    const uint32_t short16 = std::min(side, 65535u);  // for 16-bit fields
    const std::string sides = std::to_string(side) + " " + std::to_string(side);

    files.push_back({"image_descriptor.gif", gif(1, 1, short16, short16)});
    files.push_back({"baseline.jpg", baselineJpeg(short16, short16)});
    {  // BMP: 24-bit, uncompressed.
        std::string f = "BM";
        le32(f, 54 + 16);
        le32(f, 0);
        le32(f, 54);
        f += bitmapInfoHeader(side, side, 24);
        f += zeros(16);
        files.push_back({"uncompressed.bmp", f});
    }
    {  // BMP: 8-bit run-length encoded, a run that fills nothing.
        std::string f = "BM";
        le32(f, 54 + 1024 + 4);
        le32(f, 0);
        le32(f, 54 + 1024);
        std::string info = bitmapInfoHeader(side, side, 8);
        info[16] = 1;  // BI_RLE8
        f += info;
        f += zeros(1024);
        f += std::string("\x00\x01", 2);  // end of picture
        f += zeros(2);
        files.push_back({"rle8.bmp", f});
    }
    files.push_back({"binary.pgm", "P5\n" + sides + "\n255\n" + zeros(16)});
    files.push_back({"ascii.ppm", "P3\n" + sides + "\n255\n0 0 0 1 1 1\n"});
    files.push_back({"binary.pbm", "P4\n" + sides + "\n" + zeros(16)});
    files.push_back({"colour.png", pngSignature + pngBody(side, side)});
    {  // PNG: 16-bit colour with alpha, 8 bytes per pixel.
        files.push_back({"deep.png", pngSignature + pngIhdr(side, side, 16, 6) +
                                         pngChunk("IDAT", zlibStored(zeros(16))) + pngChunk("IEND", "")});
    }
    {  // TIFF: grey, one uncompressed strip of 16 bytes.
        std::string f = "II";
        le16(f, 42);
        le32(f, 8);
        le16(f, 9);
        tiffEntry(f, 256, 4, side);
        tiffEntry(f, 257, 4, side);
        tiffEntry(f, 258, 3, 8);
        tiffEntry(f, 259, 3, 1);
        tiffEntry(f, 262, 3, 1);
        tiffEntry(f, 273, 4, 8 + 2 + 9 * 12 + 4);
        tiffEntry(f, 277, 3, 1);
        tiffEntry(f, 278, 4, side);
        tiffEntry(f, 279, 4, 16);
        le32(f, 0);
        f += zeros(16);
        files.push_back({"strip.tif", f});
    }
    {  // TIFF: 32-bit floating-point grey, one strip.
        std::string f = "II";
        le16(f, 42);
        le32(f, 8);
        le16(f, 10);
        tiffEntry(f, 256, 4, side);
        tiffEntry(f, 257, 4, side);
        tiffEntry(f, 258, 3, 32);
        tiffEntry(f, 259, 3, 1);
        tiffEntry(f, 262, 3, 1);
        tiffEntry(f, 273, 4, 8 + 2 + 10 * 12 + 4);
        tiffEntry(f, 277, 3, 1);
        tiffEntry(f, 278, 4, side);
        tiffEntry(f, 279, 4, 16);
        tiffEntry(f, 339, 3, 3);  // floating point
        le32(f, 0);
        f += zeros(16);
        files.push_back({"float_strip.tif", f});
    }
    files.push_back({"rle.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(side) + " +X " + std::to_string(side) + "\n" + zeros(16)});
    files.push_back({"colour.pfm", "PF\n" + sides + "\n-1.0\n" + zeros(16)});
    {  // TGA: run-length encoded 24-bit colour, with the version 2 footer.
        std::string f = zeros(2);
        f += '\x0a';
        f += zeros(9);
        le16(f, short16);
        le16(f, short16);
        f += '\x18';
        f += '\x20';
        f += std::string("\x80\x00\x00\x00", 4);  // one run of one black pixel
        f += zeros(8);
        f += "TRUEVISION-XFILE.";
        f += '\0';
        files.push_back({"rle.tga", f});
    }
    {  // PSD: version 1 holds at most 30000 a side; RGB, 8 bits, uncompressed.
        std::string f = "8BPS";
        be16(f, 1);
        f += zeros(6);
        be16(f, 3);
        be32(f, std::min(side, 30000u));
        be32(f, std::min(side, 30000u));
        be16(f, 8);
        be16(f, 3);
        be32(f, 0);
        be32(f, 0);
        be32(f, 0);
        be16(f, 0);
        f += zeros(16);
        files.push_back({"rgb.psd", f});
    }
    {  // PSB: version 2, the large document format.
        std::string f = "8BPS";
        be16(f, 2);
        f += zeros(6);
        be16(f, 3);
        be32(f, side);
        be32(f, side);
        be16(f, 8);
        be16(f, 3);
        be32(f, 0);
        be32(f, 0);
        be32(f, 0);
        be32(f, 0);
        be16(f, 0);
        f += zeros(16);
        files.push_back({"rgb.psb", f});
    }
    {  // ICO: one entry holding a bitmap whose own header claims the size.
        std::string f;
        le16(f, 0);
        le16(f, 1);
        le16(f, 1);
        f += std::string("\x00\x00\x00\x00", 4);
        le16(f, 1);
        le16(f, 32);
        le32(f, 40 + 16);
        le32(f, 22);
        f += bitmapInfoHeader(side, 2 * side, 32);
        f += zeros(16);
        files.push_back({"bitmap.ico", f});
    }
    {  // ICO: one entry holding a PNG.
        const std::string png = pngSignature + pngBody(side, side);
        std::string f;
        le16(f, 0);
        le16(f, 1);
        le16(f, 1);
        f += std::string("\x00\x00\x00\x00", 4);
        le16(f, 1);
        le16(f, 32);
        le32(f, static_cast<uint32_t>(png.size()));
        le32(f, 22);
        files.push_back({"png.ico", f + png});
    }
    {  // PCX: version 5, run-length encoded, three planes of 8 bits.
        std::string f = "\x0a\x05\x01\x08";
        le16(f, 0);
        le16(f, 0);
        le16(f, side - 1);
        le16(f, side - 1);
        le16(f, 72);
        le16(f, 72);
        f += zeros(48);
        f += '\0';
        f += '\x03';
        le16(f, short16);
        le16(f, 1);
        f += zeros(58);
        f += std::string("\xc1\x00", 2);
        files.push_back({"rle.pcx", f});
    }
    {  // Sun raster: 24-bit, run-length encoded.
        std::string f;
        be32(f, 0x59a66a95);
        be32(f, side);
        be32(f, side);
        be32(f, 24);
        be32(f, 4);
        be32(f, 2);
        be32(f, 0);
        be32(f, 0);
        f += std::string("\x80\x00\x00\x00", 4);
        files.push_back({"rle.ras", f});
    }
    {  // Dr. Halo CUT: run-length encoded 8-bit.
        std::string f;
        le16(f, short16);
        le16(f, short16);
        le16(f, 0);
        f += std::string("\x81\x00\x00\x00", 4);
        files.push_back({"rle.cut", f});
    }
    files.push_back({"one_colour.xpm",
                     "/* XPM */\nstatic char *p[] = {\n\"" + sides + " 1 1\",\n\"  c #000000\",\n\"  \"\n};\n"});
    files.push_back({"bits.xbm",
                     "#define p_width " + std::to_string(side) + "\n#define p_height " + std::to_string(side) +
                         "\nstatic char p_bits[] = {\n0x00, 0x00,\n};\n"});
    {  // WBMP: type 0, the sizes as multi-byte integers.
        std::string f = std::string("\x00\x00", 2);
        f += wbmpInteger(side) + wbmpInteger(side);
        f += zeros(16);
        files.push_back({"plain.wbmp", f});
    }
    {  // DDS: uncompressed 32-bit colour.
        std::string f = "DDS ";
        le32(f, 124);
        le32(f, 0x100f);  // caps, height, width, pitch, pixel format
        le32(f, side);
        le32(f, side);
        le32(f, side * 4);
        le32(f, 0);
        le32(f, 1);
        f += zeros(44);
        le32(f, 32);
        le32(f, 0x41);  // RGB with alpha
        le32(f, 0);
        le32(f, 32);
        le32(f, 0x00ff0000);
        le32(f, 0x0000ff00);
        le32(f, 0x000000ff);
        le32(f, 0xff000000);
        le32(f, 0x1000);
        f += zeros(16);
        f += zeros(16);
        files.push_back({"rgba.dds", f});
    }
    {  // DDS: DXT1 blocks.
        std::string f = "DDS ";
        le32(f, 124);
        le32(f, 0x81007);  // caps, height, width, pixel format, linear size
        le32(f, side);
        le32(f, side);
        le32(f, 0);
        le32(f, 0);
        le32(f, 1);
        f += zeros(44);
        le32(f, 32);
        le32(f, 0x4);  // four-character code
        f += "DXT1";
        f += zeros(20);
        le32(f, 0x1000);
        f += zeros(16);
        f += zeros(16);
        files.push_back({"dxt1.dds", f});
    }
    {  // SGI: run-length encoded, three channels; 16-bit sizes.
        std::string f;
        be16(f, 474);
        f += '\x01';
        f += '\x01';
        be16(f, 3);
        be16(f, short16);
        be16(f, short16);
        be16(f, 3);
        be32(f, 0);
        be32(f, 255);
        f += zeros(4 + 80);
        be32(f, 0);
        f += zeros(404);
        f += zeros(16);
        files.push_back({"rle.sgi", f});
    }
    {  // IFF ILBM: 24 bit-planes, run-length encoded body.
        std::string bmhd;
        be16(bmhd, short16);
        be16(bmhd, short16);
        be16(bmhd, 0);
        be16(bmhd, 0);
        bmhd += '\x18';
        bmhd += '\0';
        bmhd += '\x01';
        bmhd += '\0';
        be16(bmhd, 0);
        bmhd += '\x01';
        bmhd += '\x01';
        be16(bmhd, 320);
        be16(bmhd, 200);
        std::string form = "ILBM";
        form += "BMHD";
        be32(form, 20);
        form += bmhd;
        form += "BODY";
        be32(form, 4);
        form += std::string("\x81\x00\x81\x00", 4);
        std::string f = "FORM";
        be32(f, static_cast<uint32_t>(form.size()));
        files.push_back({"planes.iff", f + form});
    }
    {  // PICT version 2: a 512-byte preamble, then a frame of the largest size.
        std::string f = zeros(512);
        be16(f, 0);
        be16(f, 0);
        be16(f, 0);
        be16(f, 32000);
        be16(f, 32000);
        f += std::string("\x00\x11\x02\xff\x0c\x00", 6);
        be32(f, 0xfffe0000);
        f += zeros(20);
        f += std::string("\x00\x1e", 2);  // default highlight
        be16(f, 0x0001);                  // clip region: the frame
        be16(f, 10);
        be16(f, 0);
        be16(f, 0);
        be16(f, 32000);
        be16(f, 32000);
        be16(f, 0x009a);  // direct bits rectangle
        be32(f, 0xff);
        be16(f, 0x8000 | (32000 * 4 & 0x3fff));
        be16(f, 0);
        be16(f, 0);
        be16(f, 32000);
        be16(f, 32000);
        f += zeros(40);
        be16(f, 0x00ff);
        files.push_back({"direct.pict", f});
    }
    files.push_back({"codestream.j2k", j2kCodestream(side, side)});
    {  // JP2: signature, file type and header boxes, then the codestream.
        std::string ihdr;
        be32(ihdr, side);
        be32(ihdr, side);
        be16(ihdr, 1);
        ihdr += std::string("\x07\x07\x00\x00", 4);
        std::string colour = std::string("\x01\x00\x00", 3);
        be32(colour, 17);  // grey
        std::string f = box("jP  ", "\r\n\x87\n");
        f += box("ftyp", std::string("jp2 \x00\x00\x00\x00jp2 ", 12));
        f += box("jp2h", box("ihdr", ihdr) + box("colr", colour));
        f += box("jp2c", j2kCodestream(side, side));
        files.push_back({"boxes.jp2", f});
    }
    {  // MNG: a small frame holding an embedded PNG of the huge size.
        std::string mhdr;
        be32(mhdr, 16);
        be32(mhdr, 16);
        be32(mhdr, 1);
        be32(mhdr, 0);
        be32(mhdr, 1);
        be32(mhdr, 0);
        be32(mhdr, 1);
        std::string f = "\x8aMNG\r\n\x1a\n";
        f += pngChunk("MHDR", mhdr);
        f += pngBody(side, side);
        f += pngChunk("MEND", "");
        files.push_back({"embedded_png.mng", f});
    }
    {  // JNG: the header claims the size; a JPEG follows in JDAT.
        std::string jhdr;
        be32(jhdr, side);
        be32(jhdr, side);
        jhdr += std::string("\x0a\x08\x08\x00\x00\x00\x00\x00", 8);
        std::string f = "\x8bJNG\r\n\x1a\n";
        f += pngChunk("JHDR", jhdr);
        f += pngChunk("JDAT", baselineJpeg(short16, short16));
        f += pngChunk("IEND", "");
        files.push_back({"colour.jng", f});
    }
    {  // WebP lossless: 14-bit sizes, the largest the format holds.
        std::string vp8l = "\x2f";
        const uint32_t bits = (16383u - 1) | ((16383u - 1) << 14) | (1u << 28);
        le32(vp8l, bits);
        vp8l += zeros(9);  // an even chunk size needs no padding
        std::string riff = "WEBP";
        riff += "VP8L";
        le32(riff, static_cast<uint32_t>(vp8l.size()));
        riff += vp8l;
        std::string f = "RIFF";
        le32(f, static_cast<uint32_t>(riff.size()));
        files.push_back({"lossless.webp", f + riff});
    }
    {  // OpenEXR: scan lines of half-float RGB, no compression.
        auto attribute = [](const std::string& name, const std::string& type, const std::string& value) {
            std::string a = name + '\0' + type + '\0';
            le32(a, static_cast<uint32_t>(value.size()));
            return a + value;
        };
        std::string channels;
        for (const char* channel : {"B", "G", "R"}) {
            channels += std::string(channel) + '\0';
            le32(channels, 1);  // half
            channels += zeros(4);
            le32(channels, 1);
            le32(channels, 1);
        }
        channels += '\0';
        std::string window;
        le32(window, 0);
        le32(window, 0);
        le32(window, side - 1);
        le32(window, side - 1);
        std::string one;
        le32(one, 0x3f800000);
        std::string f = "\x76\x2f\x31\x01";
        le32(f, 2);
        f += attribute("channels", "chlist", channels);
        f += attribute("compression", "compression", std::string(1, '\0'));
        f += attribute("dataWindow", "box2i", window);
        f += attribute("displayWindow", "box2i", window);
        f += attribute("lineOrder", "lineOrder", std::string(1, '\0'));
        f += attribute("pixelAspectRatio", "float", one);
        f += attribute("screenWindowCenter", "v2f", zeros(8));
        f += attribute("screenWindowWidth", "float", one);
        f += '\0';
        f += zeros(64);
        files.push_back({"scanlines.exr", f});
    }
    return files;
}

}  // namespace hostile_corpus
