/*
 * Shares texture names between copies by counting holders, and passes texels and drawing on to the
 * store and the renderer. Each path that takes up a name calls retain and each that gives one up
 * calls release, which destroys it at zero. Name 0 means no texture and is never counted.
 */
#include "ofTexture.h"

#include <map>

#include "ofBaseRenderer.h"
#include "ofGraphics.h"

namespace {

ofBaseTextureStore* currentStore = nullptr;

// How many textures hold each name. Never destroyed, so that textures
// released by static destructors at exit still find it.
std::map<unsigned, int>& holderCounts() {
    static auto* counts = new std::map<unsigned, int>;
    return *counts;
}

void retain(unsigned name) {
    if (name != 0) ++holderCounts()[name];
}

void release(unsigned name) {
    if (name == 0) return;
    auto found = holderCounts().find(name);
    // The decrement happens inside this test: with two holders the count falls to 1 and the name
    // lives on; with one it falls to 0 and the code below runs.
    if (found == holderCounts().end() || --found->second > 0) return;
    holderCounts().erase(found);
    if (currentStore != nullptr) currentStore->destroy(name);
}

}  // namespace

ofTextureFormat ofTextureFormatForChannels(int channels) {
    switch (channels) {
        case 3: return OF_TEXTURE_RGB;
        case 4: return OF_TEXTURE_RGBA;
        default: return OF_TEXTURE_LUMINANCE;
    }
}

int ofTextureChannels(ofTextureFormat format) {
    switch (format) {
        case OF_TEXTURE_RGB: return 3;
        case OF_TEXTURE_RGBA: return 4;
        case OF_TEXTURE_LUMINANCE: break;
    }
    return 1;
}

void ofSetTextureStore(ofBaseTextureStore* store) { currentStore = store; }

ofTexture::ofTexture(const ofTexture& other)
    : name(other.name), width(other.width), height(other.height), format(other.format), allocated(other.allocated) {
    retain(name);
}

ofTexture& ofTexture::operator=(const ofTexture& other) {
    // Retain comes before release for self-assignment: a sole holder goes from 1 to 2 and back to
    // 1. The other order would reach 0 and destroy the name still in use.
    retain(other.name);
    release(name);
    name = other.name;
    width = other.width;
    height = other.height;
    format = other.format;
    allocated = other.allocated;
    return *this;
}

ofTexture::~ofTexture() { release(name); }

void ofTexture::allocate(int newWidth, int newHeight, ofTextureFormat newFormat) {
    // Other copies that hold the old name keep it, with their own sizes, and do not see the new
    // texture.
    release(name);
    name = currentStore != nullptr ? currentStore->create(newWidth, newHeight, newFormat) : 0;
    retain(name);
    width = newWidth;
    height = newHeight;
    format = newFormat;
    allocated = true;
}

void ofTexture::loadData(const ofPixels& pixels) {
    if (name == 0 || currentStore == nullptr) return;
    // The store gets a bare pointer without a length, so the buffer must match exactly. A
    // 2-channel buffer never loads: its format would be luminance, which counts 1 channel.
    if (!pixels.isAllocated() || pixels.getWidth() != width || pixels.getHeight() != height ||
        pixels.getNumChannels() != ofTextureChannels(format)) {
        return;
    }
    currentStore->upload(name, width, height, format, pixels.getPixels());
}

unsigned ofTexture::getTextureName() const {
    if (name != 0 && currentStore != nullptr) currentStore->makeReady(name);
    return name;
}

void ofTexture::draw(float x, float y) const {
    if (name == 0 || width == 0 || height == 0) return;
    ofGetCurrentRenderer().drawTexture(name, x, y, static_cast<float>(width), static_cast<float>(height));
}

void ofTexture::clear() {
    release(name);
    name = 0;
    width = 0;
    height = 0;
    allocated = false;
}
