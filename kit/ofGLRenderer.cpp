#include "ofGLRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

#include "ofAppRunner.h"
#include "ofBitmapFont.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofMessages.h"

namespace {

GLenum glFormat(ofTextureFormat format) {
    switch (format) {
        case OF_TEXTURE_RGB: return GL_RGB;
        case OF_TEXTURE_RGBA: return GL_RGBA;
        case OF_TEXTURE_LUMINANCE: break;
    }
    return GL_LUMINANCE;
}

// A texture's texels in the frame's own layout (bytes blue, green, red,
// alpha), as they are sampled: grey in all three colours, alpha 1 where the
// texture has none.
uint32_t packedTexel(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    return uint32_t{b} | uint32_t{g} << 8 | uint32_t{r} << 16 | uint32_t{a} << 24;
}

uint32_t packedColour(const ofColor& c) {
    return packedTexel(static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                       static_cast<unsigned char>(c.b), static_cast<unsigned char>(c.a));
}

constexpr uint32_t alphaMask = 0xFF000000u;
constexpr uint32_t colourMask = 0x00FFFFFFu;

}  // namespace

struct ofTexelSnapshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> texels;
    // Every texel's colour is white.
    bool white = true;
    // Every texel's alpha is 0 or 1.
    bool alphaAllOrNothing = true;
};

namespace {

// Null when memory runs out: the texture is then drawn by OpenGL only.
std::shared_ptr<const ofTexelSnapshot> makeSnapshot(int width, int height, ofTextureFormat format,
                                                     const unsigned char* data) {
    try {
        auto snapshot = std::make_shared<ofTexelSnapshot>();
        snapshot->width = width;
        snapshot->height = height;
        snapshot->texels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        const int channels = ofTextureChannels(format);
        for (uint32_t& texel : snapshot->texels) {
            const unsigned char r = data[0];
            const unsigned char g = channels == 1 ? r : data[1];
            const unsigned char b = channels == 1 ? r : data[2];
            const unsigned char a = channels == 4 ? data[3] : 255;
            data += channels;
            texel = packedTexel(r, g, b, a);
            snapshot->white &= (texel & colourMask) == colourMask;
            snapshot->alphaAllOrNothing &= a == 0 || a == 255;
        }
        return snapshot;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Texels are kept on the CPU as uploaded, and handed to OpenGL only when it
// is to draw them, or when their name leaves the kit: the held drawing needs
// them only on the CPU, and most textures are never drawn by OpenGL at all.
// Their snapshot for held drawing is made when first asked for (a picture's
// colour texture, replaced by its grey one straight away, never is).
class GLTextureStore : public ofBaseTextureStore {
public:
    unsigned create(int width, int height, ofTextureFormat format) override {
        GLuint name = 0;
        glGenTextures(1, &name);
        Texture& texture = textures[name];
        texture = Texture{};
        texture.width = width;
        texture.height = height;
        texture.format = format;
        return name;
    }

    void upload(unsigned name, int width, int height, ofTextureFormat format, const unsigned char* data) override {
        Texture& texture = textures[name];
        texture.width = width;
        texture.height = height;
        texture.format = format;
        // Drawing held before keeps the snapshot it was given.
        texture.texels = nullptr;
        const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) *
                            static_cast<size_t>(ofTextureChannels(format));
        try {
            texture.uploaded.assign(data, data + size);
            texture.hasUploaded = true;
            texture.uploadPending = true;
            return;
        } catch (const std::bad_alloc&) {
            texture.uploaded = std::vector<unsigned char>{};
            texture.hasUploaded = false;
        }
        // Out of memory for a copy: straight to OpenGL.
        makeStorage(name, texture);
        uploadToGL(name, texture, data);
    }

    void destroy(unsigned name) override {
        const GLuint glName = name;
        glDeleteTextures(1, &glName);
        textures.erase(name);
    }

    void makeReady(unsigned name) override {
        const auto found = textures.find(name);
        if (found == textures.end()) return;
        Texture& texture = found->second;
        makeStorage(name, texture);
        if (!texture.uploadPending) return;
        uploadToGL(name, texture, texture.uploaded.data());
        texture.uploadPending = false;
    }

    // The texels as last uploaded; null if never uploaded, or if memory ran
    // out for them.
    std::shared_ptr<const ofTexelSnapshot> snapshot(unsigned name) {
        const auto found = textures.find(name);
        if (found == textures.end()) return nullptr;
        Texture& texture = found->second;
        if (texture.texels == nullptr && texture.hasUploaded) {
            texture.texels = makeSnapshot(texture.width, texture.height, texture.format, texture.uploaded.data());
        }
        return texture.texels;
    }

private:
    struct Texture {
        int width = 0;
        int height = 0;
        ofTextureFormat format = OF_TEXTURE_LUMINANCE;
        // Whether OpenGL has the texture's storage, and whether texels
        // uploaded since are yet to reach it.
        bool hasStorage = false;
        bool uploadPending = false;
        // The texels as uploaded, rows packed, and their snapshot once made.
        bool hasUploaded = false;
        std::vector<unsigned char> uploaded;
        std::shared_ptr<const ofTexelSnapshot> texels;
    };

    static void uploadToGL(unsigned name, const Texture& texture, const unsigned char* data) {
        glBindTexture(GL_TEXTURE_RECTANGLE, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, texture.width, texture.height, glFormat(texture.format),
                        GL_UNSIGNED_BYTE, data);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    }

    static void makeStorage(unsigned name, Texture& texture) {
        if (texture.hasStorage) return;
        glBindTexture(GL_TEXTURE_RECTANGLE, name);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const GLenum layout = glFormat(texture.format);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, static_cast<GLint>(layout), texture.width, texture.height, 0, layout,
                     GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        texture.hasStorage = true;
    }

    std::unordered_map<unsigned, Texture> textures;
};

GLTextureStore& glTextureStore() {
    // Never destroyed: textures are released while static objects are torn down.
    static GLTextureStore* store = new GLTextureStore;
    return *store;
}

// The font texture: every glyph's 8x14 cell side by side, in character
// order. Set pixels are opaque white, the rest fully transparent, so that
// drawn with alpha blending and modulated by the current colour only the set
// pixels show, in that colour.
void allocateBitmapFont(ofTexture& font) {
    const int width = ofBitmapCellWidth * ofBitmapFontCharacterCount;
    ofPixels texels;
    texels.allocate(width, ofBitmapCellHeight, 4);
    unsigned char* texel = texels.getPixels();
    for (int row = 0; row < ofBitmapCellHeight; ++row) {
        for (int column = 0; column < width; ++column) {
            const auto character = static_cast<unsigned char>(ofBitmapFontFirstCharacter + column / ofBitmapCellWidth);
            const bool set = ofBitmapGlyphPixel(character, column % ofBitmapCellWidth, row);
            *texel++ = 255;
            *texel++ = 255;
            *texel++ = 255;
            *texel++ = set ? 255 : 0;
        }
    }
    font.allocate(width, ofBitmapCellHeight, OF_TEXTURE_RGBA);
    font.loadData(texels);
}

}  // namespace

void ofLoadGLExtensions() {
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    if (result != GLEW_OK) {
        const char* text = reinterpret_cast<const char*>(glewGetErrorString(result));
        ofLog(OF_LOG_ERROR, ofFormatString(ofMessages::extensionLoaderFailed, text));
    }
}

ofBaseTextureStore& ofGLTextureStore() { return glTextureStore(); }

ofGLRenderer::~ofGLRenderer() {
    const GLuint framebuffer = heldFramebuffer;
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    const GLuint texture = heldTexture;
    if (texture != 0) glDeleteTextures(1, &texture);
}

void ofGLRenderer::setupGraphicDefaults() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    hasFramebufferCopy = GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object;
}

void ofGLRenderer::setColor(const ofColor& newColor) {
    color = newColor;
    glColor4f(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

void ofGLRenderer::setCircleResolution(int resolution) { unitCircle = ofMakeUnitCircle(resolution); }

void ofGLRenderer::setLineWidth(float width) {
    lineWidth = width;
    glLineWidth(width);
}

void ofGLRenderer::setBlendMode(ofBlendMode mode) {
    blendEnabled = mode != OF_BLENDMODE_DISABLED;
    if (blendEnabled) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        blendFactorsAlpha = true;
    } else {
        glDisable(GL_BLEND);
    }
}

void ofGLRenderer::setLineSmoothing(bool smooth) {
    lineSmoothing = smooth;
    if (smooth) {
        glEnable(GL_LINE_SMOOTH);
    } else {
        glDisable(GL_LINE_SMOOTH);
    }
}

void ofGLRenderer::viewport(float x, float y, float width, float height) {
    drawHeld();
    screenInPixels = false;
    viewportWidth = width;
    viewportHeight = height;
    const float bottom = static_cast<float>(ofGetHeight()) - (y + height);
    viewportLeft = static_cast<GLint>(x);
    viewportBottom = static_cast<GLint>(bottom);
    const auto glWidth = static_cast<GLsizei>(width);
    const auto glHeight = static_cast<GLsizei>(height);
    glViewport(viewportLeft, viewportBottom, glWidth, glHeight);

    // As OpenGL takes the viewport to window pixels, rows counted from the
    // top of the window.
    const float halfWidth = 0.5f * static_cast<float>(glWidth);
    const float halfHeight = 0.5f * static_cast<float>(glHeight);
    windowScaleX = halfWidth;
    windowOffsetX = halfWidth + static_cast<float>(viewportLeft);
    windowScaleY = -halfHeight;
    windowOffsetY = static_cast<float>(ofGetHeight()) - (halfHeight + static_cast<float>(viewportBottom));
    constexpr int32_t subpixels = 256;
    const int areaTop = ofGetHeight() - (viewportBottom + glHeight);
    areaCorner = ofSubpixelPoint{viewportLeft * subpixels, areaTop * subpixels};
    // Where the viewport meets the window's edge, nothing lies beyond it.
    openEdges = ofCoverageMask::OpenEdges{viewportLeft <= 0, areaTop <= 0, viewportLeft + glWidth >= ofGetWidth(),
                                          viewportBottom <= 0};
}

void ofGLRenderer::setupScreen() {
    drawHeld();
    // The mask needs whole pixels; any other viewport draws everything as it comes.
    const auto maskWidth = static_cast<int>(viewportWidth);
    const auto maskHeight = static_cast<int>(viewportHeight);
    screenInPixels = maskWidth > 0 && maskHeight > 0 && static_cast<float>(maskWidth) == viewportWidth &&
                     static_cast<float>(maskHeight) == viewportHeight;
    if (screenInPixels && (maskWidth != mask.getWidth() || maskHeight != mask.getHeight())) {
        mask.resize(maskWidth, maskHeight);
    }

    // A flat mapping of the viewport: one unit a pixel, origin top left, y down.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, viewportWidth, viewportHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The same mapping to clip coordinates, as OpenGL works it out.
    const float right = viewportWidth;
    const float bottom = viewportHeight;
    clipScaleX = 2.0f / right;
    clipOffsetX = -right / right;
    clipScaleY = 2.0f / -bottom;
    clipOffsetY = -bottom / -bottom;
}

void ofGLRenderer::clear(const ofColor& clearColor) {
    drawHeld();
    glClearColor(clearColor.r / 255.0f, clearColor.g / 255.0f, clearColor.b / 255.0f, clearColor.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Started now, on the rasteriser's threads, while held drawing is
    // worked out here.
    glFlush();
    frameIsClearColour = true;
    clearValue = packedColour(clearColor);
}

void ofGLRenderer::drawCircle(float x, float y, float z, float radius) {
    const size_t count = unitCircle.size();
    points.resize(count);
    for (size_t i = 0; i < count; ++i) points[i] = ofCirclePoint(unitCircle[i], x, y, radius);
    if (z == 0.0f && fill == OF_FILLED && canHold() && colourReplaces()) {
        // No pixel centre within reach, a 64th of a pixel to spare for
        // rounding and snapping: the circle is wholly outside the viewport,
        // or too small to hold a centre (the whole part of the last centre
        // column or row it could reach, when that is not negative, lies before
        // the first). It covers nothing.
        const float reach = std::abs(radius) + 1.0f / 64.0f;
        if (x + reach < 0.0f || y + reach < 0.0f || x - reach > viewportWidth || y - reach > viewportHeight) return;
        if (reach < 1.0f && (static_cast<float>(static_cast<int>(x + reach - 0.5f)) < x - reach - 0.5f ||
                             static_cast<float>(static_cast<int>(y + reach - 0.5f)) < y - reach - 0.5f)) {
            return;
        }
        if (holdFan(points.data(), count)) return;
    }
    if (z == 0.0f && fill == OF_OUTLINE && holdLines(points.data(), count, false)) return;
    beginDrawingAsItComes();
    vertices.clear();
    for (const ofPoint& p : points) vertices.insert(vertices.end(), {p.x, p.y, z});
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glDrawArrays(fill == OF_FILLED ? GL_TRIANGLE_FAN : GL_LINE_STRIP, 0, static_cast<GLsizei>(count));
}

void ofGLRenderer::drawRectangle(float x, float y, float z, float width, float height) {
    const ofPoint corners[] = {{x, y, z}, {x + width, y, z}, {x + width, y + height, z}, {x, y + height, z}};
    if (z == 0.0f && (fill == OF_FILLED ? holdFan(corners, 4) : holdLines(corners, 4, true))) return;
    beginDrawingAsItComes();
    vertices.clear();
    for (const ofPoint& p : corners) vertices.insert(vertices.end(), {p.x, p.y, p.z});
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glDrawArrays(fill == OF_FILLED ? GL_TRIANGLE_FAN : GL_LINE_LOOP, 0, 4);
}

void ofGLRenderer::drawTexture(unsigned textureName, float x, float y, float width, float height) {
    const std::shared_ptr<const ofTexelSnapshot> texels = glTextureStore().snapshot(textureName);
    if (texelsHoldable(texels, 0, x, y, width, height)) {
        holdTexels(texels, 0, x, y, width, height);
        return;
    }
    beginDrawingAsItComes();
    vertices.assign({x, y, x + width, y, x + width, y + height, x, y + height});
    texCoords.assign({0, 0, width, 0, width, height, 0, height});
    drawTexturedQuads(textureName);
}

void ofGLRenderer::drawString(const std::string& text, float x, float y) {
    // Blending is switched on and stays on; the factors go back to what
    // they were.
    const bool savedFactorsAlpha = blendFactorsAlpha;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    blendEnabled = true;
    blendFactorsAlpha = true;

    ofTexture& font = ofBitmapFontTexture();
    if (!font.isAllocated()) allocateBitmapFont(font);
    const std::vector<ofBitmapGlyphPlacement> glyphs = ofLayoutBitmapString(text, x, y);
    const std::shared_ptr<const ofTexelSnapshot> texels = glTextureStore().snapshot(font.getTextureName());
    const auto texelLeft = [](const ofBitmapGlyphPlacement& glyph) {
        return (glyph.character - ofBitmapFontFirstCharacter) * ofBitmapCellWidth;
    };
    const auto holdable = [&](const ofBitmapGlyphPlacement& glyph) {
        return texelsHoldable(texels, texelLeft(glyph), static_cast<float>(glyph.cellLeft()),
                              static_cast<float>(glyph.cellTop()), ofBitmapCellWidth, ofBitmapCellHeight);
    };
    if (std::all_of(glyphs.begin(), glyphs.end(), holdable)) {
        for (const ofBitmapGlyphPlacement& glyph : glyphs) {
            holdTexels(texels, texelLeft(glyph), static_cast<float>(glyph.cellLeft()),
                       static_cast<float>(glyph.cellTop()), ofBitmapCellWidth, ofBitmapCellHeight);
        }
    } else {
        beginDrawingAsItComes();
        vertices.clear();
        texCoords.clear();
        for (const ofBitmapGlyphPlacement& glyph : glyphs) {
            const auto left = static_cast<float>(glyph.cellLeft());
            const auto top = static_cast<float>(glyph.cellTop());
            const auto right = static_cast<float>(glyph.cellRight());
            const auto bottom = static_cast<float>(glyph.cellBottom());
            const auto texelsLeft = static_cast<float>(texelLeft(glyph));
            const float texelsRight = texelsLeft + ofBitmapCellWidth;
            vertices.insert(vertices.end(), {left, top, right, top, right, bottom, left, bottom});
            texCoords.insert(texCoords.end(), {texelsLeft, 0, texelsRight, 0, texelsRight, ofBitmapCellHeight,
                                               texelsLeft, ofBitmapCellHeight});
        }
        drawTexturedQuads(font.getTextureName());
    }

    if (savedFactorsAlpha) return;
    glBlendFunc(GL_ONE, GL_ZERO);
    blendFactorsAlpha = false;
}

void ofGLRenderer::drawTexturedQuads(unsigned textureName) {
    glTextureStore().makeReady(textureName);
    // Rectangle textures are addressed in texels, and nearest filtering with
    // quads on whole pixels puts each texel centre on a pixel centre.
    glEnable(GL_TEXTURE_RECTANGLE);
    glBindTexture(GL_TEXTURE_RECTANGLE, textureName);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices.size() / 2));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glDisable(GL_TEXTURE_RECTANGLE);
}

// ---- Held drawing ----------------------------------------------------------------

void ofGLRenderer::beginDrawingAsItComes() {
    drawHeld();
    frameIsClearColour = false;
}

void ofGLRenderer::beginHolding() {
    // What was drawn before is rasterised meanwhile, so that reading it back
    // when the held drawing goes in need not wait for it.
    if (held.empty() && !frameIsClearColour) glFlush();
}

namespace {

ofPixelRect unite(const ofPixelRect& a, const ofPixelRect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return ofPixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

ofPixelRect intersect(const ofPixelRect& a, const ofPixelRect& b) {
    return ofPixelRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

int64_t pixelCount(const ofPixelRect& r) { return r.isEmpty() ? 0 : int64_t{r.x1 - r.x0} * (r.y1 - r.y0); }

// Rectangles are painted together when that adds no more than this many
// pixels that nothing held touches.
constexpr int64_t joiningSlack = 4096;

// The rectangles of rects joined where joining costs little, none overlapping.
std::vector<ofPixelRect> joinedRegions(std::vector<ofPixelRect> rects) {
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < rects.size() && !joined; ++i) {
            for (size_t j = i + 1; j < rects.size() && !joined; ++j) {
                const ofPixelRect both = unite(rects[i], rects[j]);
                if (!intersect(rects[i], rects[j]).isEmpty() ||
                    pixelCount(both) <= pixelCount(rects[i]) + pixelCount(rects[j]) + joiningSlack) {
                    rects[i] = both;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
        }
    }
    return rects;
}

}  // namespace

void ofGLRenderer::holdSpansAdded() {
    const std::vector<ofPixelSpan>& spans = mask.getSpans();
    if (spans.size() == heldSpanCount) return;
    ofPixelRect added;
    for (size_t i = heldSpanCount; i < spans.size(); ++i) {
        added = unite(added, ofPixelRect{spans[i].x0, spans[i].row, spans[i].x1, spans[i].row + 1});
    }
    // A shape joins the run before it when it has the run's colour and lies
    // near it; one apart starts a run of its own, so that the two can be
    // painted in regions of their own.
    const uint32_t value = packedColour(color);
    const bool joins = !held.empty() && held.back().texels == nullptr && held.back().value == value &&
                       pixelCount(unite(held.back().rect, added)) <=
                           pixelCount(held.back().rect) + pixelCount(added) + joiningSlack;
    if (!joins) {
        HeldPaint paint;
        paint.value = value;
        paint.spanEnd = heldSpanCount;
        held.push_back(std::move(paint));
    }
    HeldPaint& run = held.back();
    run.rect = unite(run.rect, added);
    run.spanEnd = spans.size();
    heldSpanCount = spans.size();
}

bool ofGLRenderer::holdFan(const ofPoint* fan, size_t count) {
    if (!canHold() || !colourReplaces()) return false;
    beginHolding();
    if (!mask.addFan(fan, count)) return false;
    holdSpansAdded();
    return true;
}

bool ofGLRenderer::holdLines(const ofPoint* linePoints, size_t count, bool closed) {
    if (!canHold() || !colourReplaces() || lineSmoothing || lineWidth != 1.0f) return false;
    const size_t lines = count < 2 ? 0 : closed ? count : count - 1;
    lineQuads.clear();
    for (size_t i = 0; i < lines; ++i) {
        ofLineQuad quad;
        bool drawsNothing = false;
        if (!lineQuad(linePoints[i], linePoints[(i + 1) % count], quad, drawsNothing)) return false;
        if (drawsNothing) continue;
        if (!mask.fits(quad, areaCorner, openEdges)) return false;
        lineQuads.push_back(quad);
    }
    beginHolding();
    for (const ofLineQuad& quad : lineQuads) mask.addQuad(quad, areaCorner);
    holdSpansAdded();
    return true;
}

// OpenGL takes a point to clip coordinates with the projection (one
// multiplication and one addition a coordinate here, the other terms being
// 0) and then to window pixels with the viewport (another of each). Either
// pair may be fused into one rounding or not, depending on how the
// rasteriser's vertex code was compiled for this processor; rounding is
// one of the four ways.
bool ofGLRenderer::windowPoint(ofPoint point, int rounding, ofPoint& window) const {
    const bool fusedProjection = (rounding & 1) != 0;
    const bool fusedViewport = (rounding & 2) != 0;
    const float clipX = fusedProjection ? std::fma(clipScaleX, point.x, clipOffsetX) : clipScaleX * point.x + clipOffsetX;
    const float clipY = fusedProjection ? std::fma(clipScaleY, point.y, clipOffsetY) : clipScaleY * point.y + clipOffsetY;
    // Beyond the clip volume the line would be cut short (also false for NaN).
    if (!(std::abs(clipX) <= 1.0f && std::abs(clipY) <= 1.0f)) return false;
    window.x = fusedViewport ? std::fma(clipX, windowScaleX, windowOffsetX) : clipX * windowScaleX + windowOffsetX;
    window.y = fusedViewport ? std::fma(clipY, windowScaleY, windowOffsetY) : clipY * windowScaleY + windowOffsetY;
    window.z = 0;
    return true;
}

bool ofGLRenderer::lineQuad(ofPoint a, ofPoint b, ofLineQuad& quad, bool& drawsNothing) const {
    constexpr int roundings = 4;
    for (int rounding = 0; rounding < roundings; ++rounding) {
        ofPoint windowA, windowB;
        if (!windowPoint(a, rounding, windowA) || !windowPoint(b, rounding, windowB)) return false;
        ofLineQuad candidate;
        const bool draws = ofMakeLineQuad(windowA, windowB, 1, candidate);
        if (rounding == 0) {
            drawsNothing = !draws;
            quad = candidate;
        } else if (draws == drawsNothing || (draws && !(candidate == quad))) {
            return false;
        }
    }
    return true;
}

bool ofGLRenderer::texelsHoldable(const std::shared_ptr<const ofTexelSnapshot>& texels, int texelLeft, float x,
                                  float y, float width, float height) const {
    if (!canHold() || texels == nullptr) return false;
    // White leaves the texels as they are; so does any opaque colour texels
    // that are all white.
    const bool white = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
    if (!white && !(texels->white && color.a == 255)) return false;
    // Blended, a texel must either cover or leave the frame alone.
    if (blendsAlpha() && !texels->alphaAllOrNothing) return false;
    // Whole pixels, a texel each, all inside the texture and the viewport.
    if (x != std::floor(x) || y != std::floor(y) || width != std::floor(width) || height != std::floor(height)) {
        return false;
    }
    return width >= 1.0f && height >= 1.0f && x >= 0.0f && y >= 0.0f && x + width <= viewportWidth &&
           y + height <= viewportHeight && texelLeft >= 0 &&
           static_cast<float>(texelLeft) + width <= static_cast<float>(texels->width) &&
           height <= static_cast<float>(texels->height);
}

void ofGLRenderer::holdTexels(const std::shared_ptr<const ofTexelSnapshot>& texels, int texelLeft, float x, float y,
                              float width, float height) {
    beginHolding();
    HeldPaint paint;
    paint.texels = texels;
    paint.useTexelColour = color.r == 255 && color.g == 255 && color.b == 255;
    paint.value = packedColour(color);
    paint.skipTransparent = blendsAlpha();
    paint.texelLeft = texelLeft;
    const auto left = static_cast<int>(x);
    const auto top = static_cast<int>(y);
    paint.rect = ofPixelRect{left, top, left + static_cast<int>(width), top + static_cast<int>(height)};
    held.push_back(std::move(paint));
}

void ofGLRenderer::drawHeld() {
    if (held.empty()) return;
    // Painted in regions: what lies apart (the picture, the discs beside it,
    // the help line below) is not painted, uploaded and copied as one
    // rectangle with the space between.
    std::vector<ofPixelRect> rects;
    for (const HeldPaint& paint : held) {
        if (!paint.rect.isEmpty()) rects.push_back(paint.rect);
    }
    for (const ofPixelRect& region : joinedRegions(std::move(rects))) paintRegion(region);
    held.clear();
    mask.clear();
    heldSpanCount = 0;
    frameIsClearColour = false;
}

void ofGLRenderer::paintRegion(const ofPixelRect& region) {
    const int columns = region.x1 - region.x0;
    const int rows = region.y1 - region.y0;

    // The texture grows to the largest region painted so far.
    if (heldFramebuffer == 0 || columns > heldTextureWidth || rows > heldTextureHeight) {
        heldTextureWidth = std::max(columns, heldTextureWidth);
        heldTextureHeight = std::max(rows, heldTextureHeight);
        GLuint texture = heldTexture;
        if (texture == 0) glGenTextures(1, &texture);
        heldTexture = texture;
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Unsized, so that the texture takes the layout of the upload, which
        // is the frame's own: uploading then converts nothing, and the copy
        // back is a plain copy of memory.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, heldTextureWidth, heldTextureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        GLuint framebuffer = heldFramebuffer;
        if (framebuffer == 0) glGenFramebuffers(1, &framebuffer);
        heldFramebuffer = framebuffer;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }

    // The region as the frame has it now: the clear colour, or read back
    // (which waits for what was drawn before). OpenGL hands rows over from
    // the bottom; they are turned round here to count from the top, as the
    // spans do. (Mesa's reversed read-back is not used: while the window is
    // being resized the rectangle can reach past the drawable, and clipped
    // that way it writes before the start of the buffer.)
    const int bottom = viewportBottom + mask.getHeight() - region.y1;
    heldPixels.resize(static_cast<size_t>(columns) * rows);
    uint32_t* const pixels = heldPixels.data();
    // Texels that cover the whole region first leave nothing of the frame
    // under them to take.
    const auto coversRegion = [&](const HeldPaint& paint) {
        return paint.texels != nullptr && paint.useTexelColour && !paint.skipTransparent &&
               paint.rect.x0 <= region.x0 && paint.rect.y0 <= region.y0 && paint.rect.x1 >= region.x1 &&
               paint.rect.y1 >= region.y1;
    };
    const auto firstInRegion = std::find_if(held.begin(), held.end(), [&](const HeldPaint& paint) {
        return !intersect(paint.rect, region).isEmpty();
    });
    if (firstInRegion != held.end() && coversRegion(*firstInRegion)) {
        // Nothing to take.
    } else if (frameIsClearColour) {
        std::fill(heldPixels.begin(), heldPixels.end(), clearValue);
    } else {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(viewportLeft + region.x0, bottom, columns, rows, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        for (int row = 0; row < rows / 2; ++row) {
            uint32_t* const upper = pixels + static_cast<size_t>(row) * columns;
            std::swap_ranges(upper, upper + columns, pixels + static_cast<size_t>(rows - 1 - row) * columns);
        }
    }

    // Painted in the order drawn, as drawing would leave the pixels.
    const auto at = [&](int x, int y) {
        return pixels + static_cast<size_t>(y - region.y0) * columns + (x - region.x0);
    };
    const std::vector<ofPixelSpan>& spans = mask.getSpans();
    size_t spanStart = 0;
    for (const HeldPaint& paint : held) {
        const ofPixelRect clipped = intersect(paint.rect, region);
        if (paint.texels == nullptr) {
            for (size_t i = spanStart; i < paint.spanEnd && !clipped.isEmpty(); ++i) {
                const ofPixelSpan& span = spans[i];
                if (span.row < region.y0 || span.row >= region.y1) continue;
                const int x0 = std::max(span.x0, region.x0);
                const int x1 = std::min(span.x1, region.x1);
                if (x0 < x1) std::fill(at(x0, span.row), at(x1, span.row), paint.value);
            }
            spanStart = paint.spanEnd;
            continue;
        }
        if (clipped.isEmpty()) continue;
        const ofTexelSnapshot& texels = *paint.texels;
        const int width = clipped.x1 - clipped.x0;
        for (int row = clipped.y0; row < clipped.y1; ++row) {
            const uint32_t* in = texels.texels.data() + static_cast<size_t>(row - paint.rect.y0) * texels.width +
                                 paint.texelLeft + (clipped.x0 - paint.rect.x0);
            uint32_t* out = at(clipped.x0, row);
            if (paint.useTexelColour && !paint.skipTransparent) {
                std::copy(in, in + width, out);
                continue;
            }
            for (int i = 0; i < width; ++i) {
                const uint32_t texel = in[i];
                if (paint.skipTransparent && (texel & alphaMask) == 0) continue;
                out[i] = paint.useTexelColour ? texel : (paint.value & colourMask) | (texel & alphaMask);
            }
        }
    }

    // Back as a straight copy, nothing shaded or blended. The texture keeps
    // the rows from the top, as the frame itself does underneath, and the
    // copy turns them round: so no row has to be turned round on the way,
    // and the copy is a plain one.
    glBindTexture(GL_TEXTURE_2D, heldTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, columns, rows, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, heldFramebuffer);
    glBlitFramebuffer(0, rows, columns, 0, viewportLeft + region.x0, bottom, viewportLeft + region.x1, bottom + rows,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}
