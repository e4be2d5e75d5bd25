// Draws the program's picture and saves it as an 8-bit palette GIF:
//
//   make_picture data/Quiravel.gif
//
// A 480 x 480 scene with something to look at under the magnifier: shaded
// spheres on a checkered floor that runs to the horizon, a sky gradient with
// a rayed sun, a ring pattern whose rings grow finer outwards, a page of
// text-like glyphs and thin wires. Everything is computed from the pixel
// position alone, so every run writes the same file.
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int side = 480;
// Each pixel is the mean of samples x samples points, which smooths the
// edges without losing the one-pixel detail.
constexpr int samples = 4;
constexpr double pi = 3.14159265358979323846;
constexpr double horizon = 236.0;

struct Colour {
    double r, g, b;
};

Colour operator*(const Colour& c, double k) { return {c.r * k, c.g * k, c.b * k}; }
Colour operator+(const Colour& a, const Colour& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

Colour mix(const Colour& a, const Colour& b, double t) { return a * (1 - t) + b * t; }

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

struct Sphere {
    double x, y, radius;
    Colour base;
    bool striped;
};

const Sphere spheres[] = {
    {140, 338, 78, {0.95, 0.50, 0.22}, false},
    {318, 300, 50, {0.15, 0.62, 0.68}, false},
    {420, 382, 40, {0.95, 0.75, 0.15}, true},
    {262, 420, 26, {0.55, 0.25, 0.75}, false},
};

const Colour skyTop{0.03, 0.05, 0.20};
const Colour skyLow{0.55, 0.75, 0.90};
const Colour haze{0.75, 0.80, 0.85};

Colour sky(double x, double y) {
    Colour colour = mix(skyTop, skyLow, smoothstep(0, horizon, y));
    // The sun, its glow and alternating rays around it.
    const double sunX = 236, sunY = 150;
    const double dx = x - sunX, dy = y - sunY;
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double angle = std::atan2(dy, dx);
    const double ray = std::cos(angle * 36) > 0 ? 1.0 : 0.0;
    colour = colour + Colour{0.35, 0.25, 0.05} * (ray * std::exp(-distance / 70) * 0.8);
    colour = colour + Colour{1.0, 0.8, 0.4} * std::exp(-distance / 25) * 0.6;
    if (distance < 20) colour = Colour{1.0, 0.97, 0.80};
    return colour;
}

// The floor below the horizon: squares shrinking into the distance, fading
// into haze there.
Colour floorAt(double x, double y) {
    const double depth = 900.0 / (y - horizon);
    const double across = (x - side / 2.0) * depth / 300.0;
    const double along = depth;
    const bool light = (static_cast<int>(std::floor(across / 0.9)) + static_cast<int>(std::floor(along / 2.0))) % 2 != 0;
    const Colour square = light ? Colour{0.92, 0.88, 0.78} : Colour{0.12, 0.13, 0.20};
    return mix(square, haze, 1 - std::exp(-depth / 90));
}

// How much the spheres darken the floor at (x, y): soft ellipses beneath
// them, offset away from the light.
double shadowAt(double x, double y) {
    double light = 1.0;
    for (const Sphere& s : spheres) {
        const double dx = (x - (s.x + s.radius * 0.45)) / (s.radius * 1.1);
        const double dy = (y - (s.y + s.radius * 0.92)) / (s.radius * 0.28);
        light *= 1 - 0.65 * (1 - smoothstep(0.6, 1.0, std::sqrt(dx * dx + dy * dy)));
    }
    return light;
}

// Lambert shading with a specular highlight; the light comes from the upper left.
bool sphereAt(double x, double y, Colour& colour) {
    const double lx = -0.5, ly = -0.65, lz = 0.57;
    for (const Sphere& s : spheres) {
        const double nx = (x - s.x) / s.radius, ny = (y - s.y) / s.radius;
        const double rr = nx * nx + ny * ny;
        if (rr >= 1) continue;
        const double nz = std::sqrt(1 - rr);
        const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
        // The light reflected about the normal, seen from straight ahead.
        const double reflectedZ = 2 * (nx * lx + ny * ly + nz * lz) * nz - lz;
        const double specular = std::pow(std::max(0.0, reflectedZ), 40);
        Colour base = s.base;
        if (s.striped) {
            // Bands around the sphere's tilted axis.
            const double band = std::asin(std::clamp(nx * 0.6 + ny * 0.8, -1.0, 1.0));
            if (std::fmod(band + 4 * pi, pi / 5) < pi / 10) base = Colour{0.95, 0.95, 0.95};
        }
        colour = base * (0.12 + 0.88 * diffuse) + Colour{1, 1, 1} * (0.7 * specular);
        return true;
    }
    return false;
}

// A round panel of rings that grow finer outwards, with a dark rim.
bool ringsAt(double x, double y, Colour& colour) {
    const double cx = 92, cy = 92, radius = 76;
    const double dx = x - cx, dy = y - cy;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r > radius + 4) return false;
    if (r > radius) {
        colour = Colour{0.05, 0.03, 0.08};
        return true;
    }
    const double wave = 0.5 + 0.5 * std::cos(0.0125 * r * r);
    colour = mix(Colour{0.25, 0.05, 0.35}, Colour{1.0, 0.95, 0.70}, wave);
    return true;
}

// A small deterministic generator for the glyphs.
std::uint32_t scramble(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

// A sheet of paper with lines of 5 x 7 glyphs, one pixel apart.
bool pageAt(double x, double y, Colour& colour) {
    const int left = 284, top = 22, right = 460, bottom = 132;
    if (x < left || x >= right || y < top || y >= bottom) return false;
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    if (px == left || px == right - 1 || py == top || py == bottom - 1) {
        colour = Colour{0.20, 0.18, 0.15};
        return true;
    }
    colour = Colour{0.96, 0.94, 0.88};
    const int column = (px - left - 6) / 6, line = (py - top - 6) / 10;
    const int inX = (px - left - 6) % 6, inY = (py - top - 6) % 10;
    if (px < left + 6 || py < top + 6 || column >= 27 || line >= 10 || inX == 5 || inY >= 7) return true;
    // Words of 2 to 7 glyphs with a space after each.
    int start = 0;
    std::uint32_t word = 0;
    for (;;) {
        const int length = 2 + static_cast<int>(scramble(static_cast<std::uint32_t>(line * 131 + word)) % 6);
        if (column < start + length) break;
        if (column == start + length) return true;
        start += length + 1;
        ++word;
    }
    const std::uint32_t glyph = scramble(static_cast<std::uint32_t>(line * 1000 + column) * 2654435761U);
    if ((glyph >> (inY * 5 + inX) % 32) & 1) colour = Colour{0.08, 0.10, 0.22};
    return true;
}

// Two thin wires sagging across the sky.
bool wireAt(double x, double y) {
    for (int i = 0; i < 2; ++i) {
        const double sag = 190 + i * 14 - 40 * std::cosh((x - 240) / 300.0 * 1.5) + 40;
        if (std::fabs(y - sag) < 0.5) return true;
    }
    return false;
}

Colour sceneAt(double x, double y) {
    Colour colour{};
    if (ringsAt(x, y, colour) || pageAt(x, y, colour) || sphereAt(x, y, colour)) return colour;
    if (y < horizon) return wireAt(x, y) ? Colour{0.05, 0.05, 0.07} : sky(x, y);
    return floorAt(x, y) * shadowAt(x, y);
}

BYTE toByte(double value) { return static_cast<BYTE>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.gif\n", argv[0]);
        return 2;
    }
    FIBITMAP* colour = FreeImage_Allocate(side, side, 24);
    for (int y = 0; y < side; ++y) {
        // FreeImage keeps rows bottom up.
        BYTE* row = FreeImage_GetScanLine(colour, side - 1 - y);
        for (int x = 0; x < side; ++x) {
            Colour sum{};
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    sum = sum + sceneAt(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples);
                }
            }
            const Colour mean = sum * (1.0 / (samples * samples));
            row[x * 3 + FI_RGBA_RED] = toByte(mean.r);
            row[x * 3 + FI_RGBA_GREEN] = toByte(mean.g);
            row[x * 3 + FI_RGBA_BLUE] = toByte(mean.b);
        }
    }
    FIBITMAP* palette = FreeImage_ColorQuantizeEx(colour, FIQ_WUQUANT, 256);
    const bool saved = palette != nullptr && FreeImage_Save(FIF_GIF, palette, argv[1], 0);
    if (palette != nullptr) FreeImage_Unload(palette);
    FreeImage_Unload(colour);
    if (!saved) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
