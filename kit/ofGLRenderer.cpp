#include "ofGLRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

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

class GLTextureStore : public ofBaseTextureStore {
public:
    unsigned create(int width, int height, ofTextureFormat format) override {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_RECTANGLE, name);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const GLenum layout = glFormat(format);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, static_cast<GLint>(layout), width, height, 0, layout,
                     GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        return name;
    }

    void upload(unsigned name, int width, int height, ofTextureFormat format, const unsigned char* data) override {
        glBindTexture(GL_TEXTURE_RECTANGLE, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, width, height, glFormat(format), GL_UNSIGNED_BYTE, data);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    }

    void destroy(unsigned name) override {
        const GLuint glName = name;
        glDeleteTextures(1, &glName);
    }
};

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

ofBaseTextureStore& ofGLTextureStore() {
    // Never destroyed: textures are released while static objects are torn down.
    static GLTextureStore* store = new GLTextureStore;
    return *store;
}

ofGLRenderer::~ofGLRenderer() {
    const GLuint framebuffer = discFramebuffer;
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    const GLuint texture = discTexture;
    if (texture != 0) glDeleteTextures(1, &texture);
}

void ofGLRenderer::setupGraphicDefaults() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    canHoldDiscs = GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object;
}

void ofGLRenderer::setColor(const ofColor& newColor) {
    if (newColor.r != color.r || newColor.g != color.g || newColor.b != color.b || newColor.a != color.a) {
        drawHeldDiscs();
        color = newColor;
    }
    glColor4f(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

void ofGLRenderer::setFillMode(ofFillFlag fillMode) { fill = fillMode; }

void ofGLRenderer::setCircleResolution(int resolution) { unitCircle = ofMakeUnitCircle(resolution); }

void ofGLRenderer::setLineWidth(float width) { glLineWidth(width); }

void ofGLRenderer::setBlendMode(ofBlendMode mode) {
    drawHeldDiscs();
    if (mode == OF_BLENDMODE_DISABLED) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void ofGLRenderer::setLineSmoothing(bool smooth) {
    if (smooth) {
        glEnable(GL_LINE_SMOOTH);
    } else {
        glDisable(GL_LINE_SMOOTH);
    }
}

void ofGLRenderer::viewport(float x, float y, float width, float height) {
    drawHeldDiscs();
    screenInPixels = false;
    viewportWidth = width;
    viewportHeight = height;
    const float bottom = static_cast<float>(ofGetHeight()) - (y + height);
    viewportLeft = static_cast<GLint>(x);
    viewportBottom = static_cast<GLint>(bottom);
    glViewport(viewportLeft, viewportBottom, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}

void ofGLRenderer::setupScreen() {
    drawHeldDiscs();
    // The mask needs whole pixels; any other viewport draws circles one by one.
    const auto maskWidth = static_cast<int>(viewportWidth);
    const auto maskHeight = static_cast<int>(viewportHeight);
    screenInPixels = maskWidth > 0 && maskHeight > 0 && static_cast<float>(maskWidth) == viewportWidth &&
                     static_cast<float>(maskHeight) == viewportHeight;
    if (screenInPixels && (maskWidth != discMask.getWidth() || maskHeight != discMask.getHeight())) {
        discMask.resize(maskWidth, maskHeight);
    }

    // A flat mapping of the viewport: one unit a pixel, origin top left, y down.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, viewportWidth, viewportHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ofGLRenderer::clear(const ofColor& clearColor) {
    drawHeldDiscs();
    glClearColor(clearColor.r / 255.0f, clearColor.g / 255.0f, clearColor.b / 255.0f, clearColor.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ofGLRenderer::drawCircle(float x, float y, float z, float radius) {
    // Held back only where the mask can stand in for the fan exactly: filled,
    // opaque (both blend modes then write the colour unchanged, so overlaps
    // look the same), in the plane z = 0 and drawing coordinates in pixels.
    if (fill == OF_FILLED && color.a == 255 && z == 0.0f && screenInPixels && canHoldDiscs) {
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
        if (!discsHeld) {
            // What was drawn before is rasterised meanwhile, so that reading
            // it back when the circles go in need not wait for it.
            glFlush();
            discsHeld = true;
        }
        const size_t count = unitCircle.size();
        discPoints.resize(count);
        ofPoint* const points = discPoints.data();
        const ofPoint* const units = unitCircle.data();
        for (size_t i = 0; i < count; ++i) points[i] = ofCirclePoint(units[i], x, y, radius);
        if (discMask.addFan(points, count)) return;
    }
    drawHeldDiscs();
    vertices.clear();
    for (const ofPoint& unit : unitCircle) {
        const ofPoint p = ofCirclePoint(unit, x, y, radius);
        vertices.insert(vertices.end(), {p.x, p.y, z});
    }
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glDrawArrays(fill == OF_FILLED ? GL_TRIANGLE_FAN : GL_LINE_STRIP, 0, static_cast<GLsizei>(unitCircle.size()));
}

void ofGLRenderer::drawRectangle(float x, float y, float z, float width, float height) {
    drawHeldDiscs();
    const float corners[] = {x, y, z, x + width, y, z, x + width, y + height, z, x, y + height, z};
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glDrawArrays(fill == OF_FILLED ? GL_TRIANGLE_FAN : GL_LINE_LOOP, 0, 4);
}

void ofGLRenderer::drawTexture(unsigned textureName, float x, float y, float width, float height) {
    drawHeldDiscs();
    vertices.assign({x, y, x + width, y, x + width, y + height, x, y + height});
    texCoords.assign({0, 0, width, 0, width, height, 0, height});
    drawTexturedQuads(textureName);
}

void ofGLRenderer::drawString(const std::string& text, float x, float y) {
    drawHeldDiscs();
    GLint savedSource = GL_ONE;
    GLint savedDestination = GL_ZERO;
    glGetIntegerv(GL_BLEND_SRC, &savedSource);
    glGetIntegerv(GL_BLEND_DST, &savedDestination);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    ofTexture& font = ofBitmapFontTexture();
    if (!font.isAllocated()) allocateBitmapFont(font);
    vertices.clear();
    texCoords.clear();
    for (const ofBitmapGlyphPlacement& glyph : ofLayoutBitmapString(text, x, y)) {
        const auto left = static_cast<float>(glyph.cellLeft());
        const auto top = static_cast<float>(glyph.cellTop());
        const auto right = static_cast<float>(glyph.cellRight());
        const auto bottom = static_cast<float>(glyph.cellBottom());
        const auto texelLeft = static_cast<float>((glyph.character - ofBitmapFontFirstCharacter) * ofBitmapCellWidth);
        const float texelRight = texelLeft + ofBitmapCellWidth;
        vertices.insert(vertices.end(), {left, top, right, top, right, bottom, left, bottom});
        texCoords.insert(texCoords.end(), {texelLeft, 0, texelRight, 0, texelRight, ofBitmapCellHeight, texelLeft,
                                           ofBitmapCellHeight});
    }
    drawTexturedQuads(font.getTextureName());

    // Blending stays on; the factors go back to what they were.
    glBlendFunc(static_cast<GLenum>(savedSource), static_cast<GLenum>(savedDestination));
}

void ofGLRenderer::drawTexturedQuads(unsigned textureName) {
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

void ofGLRenderer::drawHeldDiscs() {
    discsHeld = false;
    const ofPixelRect area = discMask.getTouched();
    if (area.isEmpty()) return;
    const int columns = area.x1 - area.x0;
    const int rows = area.y1 - area.y0;

    // The texture grows to the largest rectangle touched so far.
    if (discFramebuffer == 0 || columns > discTextureWidth || rows > discTextureHeight) {
        discTextureWidth = std::max(columns, discTextureWidth);
        discTextureHeight = std::max(rows, discTextureHeight);
        GLuint texture = discTexture;
        if (texture == 0) glGenTextures(1, &texture);
        discTexture = texture;
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Unsized, so that the texture takes the layout of the upload, which
        // is the frame's own: uploading then converts nothing.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, discTextureWidth, discTextureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        GLuint framebuffer = discFramebuffer;
        if (framebuffer == 0) glGenFramebuffers(1, &framebuffer);
        discFramebuffer = framebuffer;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }

    // The touched rectangle as the frame has it now (which waits for what
    // was drawn before). OpenGL hands rows over from the bottom; they are
    // turned round here to count from the top, as the spans do. (Mesa's
    // reversed read-back is not used: while the window is being resized the
    // rectangle can reach past the drawable, and clipped that way it writes
    // before the start of the buffer.)
    const int bottom = viewportBottom + discMask.getHeight() - area.y1;
    discPixels.resize(static_cast<size_t>(columns) * rows);
    uint32_t* const pixels = discPixels.data();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(viewportLeft + area.x0, bottom, columns, rows, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    for (int row = 0; row < rows / 2; ++row) {
        uint32_t* const upper = pixels + static_cast<size_t>(row) * columns;
        std::swap_ranges(upper, upper + columns, pixels + static_cast<size_t>(rows - 1 - row) * columns);
    }

    // The covered pixels take the colour, in the bytes blue, green, red,
    // alpha, as drawing would leave it.
    const uint32_t value = static_cast<uint32_t>(color.b) | static_cast<uint32_t>(color.g) << 8 |
                           static_cast<uint32_t>(color.r) << 16 | static_cast<uint32_t>(color.a) << 24;
    for (const ofPixelSpan& span : discMask.getSpans()) {
        uint32_t* const first = pixels + static_cast<size_t>(span.row - area.y0) * columns + (span.x0 - area.x0);
        std::fill(first, first + (span.x1 - span.x0), value);
    }
    discMask.clear();

    // Back as a straight copy, nothing shaded or blended. The texture keeps
    // the rows from the top, as the frame itself does underneath, and the
    // copy turns them round: so no row has to be turned round on the way,
    // and the copy is a plain one.
    glBindTexture(GL_TEXTURE_2D, discTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, columns, rows, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, discFramebuffer);
    glBlitFramebuffer(0, rows, columns, 0, viewportLeft + area.x0, bottom, viewportLeft + area.x1, bottom + rows,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}
