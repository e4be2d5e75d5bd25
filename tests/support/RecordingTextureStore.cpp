/*
 * Hands out texture names, keeps the texels in a map and checks uploads and destroys against it
 * with test assertions, so misuse fails the running test instead of throwing. Both log the call
 * before checking it, so a rejected one shows in the history too.
 */
#include "RecordingTextureStore.h"

#include <gtest/gtest.h>

namespace {

const char* nameOf(ofTextureFormat format) {
    switch (format) {
        case OF_TEXTURE_RGB: return "rgb";
        case OF_TEXTURE_RGBA: return "rgba";
        case OF_TEXTURE_LUMINANCE: break;
    }
    return "luminance";
}

}  // namespace

RecordingTextureStore::RecordingTextureStore() { ofSetTextureStore(this); }

RecordingTextureStore::~RecordingTextureStore() { ofSetTextureStore(nullptr); }

unsigned RecordingTextureStore::create(int width, int height, ofTextureFormat format) {
    // Names start at 1 and are not reused, so a name kept after destroy() finds nothing in the
    // map.
    const unsigned name = nextName++;
    textures[name] = Texture{width, height, format, {}};
    history.push_back("create " + std::to_string(name) + " " + std::to_string(width) + "x" + std::to_string(height) +
                      " " + nameOf(format));
    return name;
}

void RecordingTextureStore::upload(unsigned name, int width, int height, ofTextureFormat format,
                                   const unsigned char* data) {
    history.push_back("upload " + std::to_string(name));
    auto found = textures.find(name);
    // ASSERT_NE returns from this function on failure, so the end iterator is not dereferenced
    // below.
    ASSERT_NE(found, textures.end()) << "upload to a texture that does not exist: " << name;
    Texture& texture = found->second;
    EXPECT_EQ(texture.width, width);
    EXPECT_EQ(texture.height, height);
    EXPECT_EQ(texture.format, format);
    // data must hold this many bytes: 4x3 at 3 channels reads 36.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height) * ofTextureChannels(format);
    texture.texels.assign(data, data + count);
}

void RecordingTextureStore::destroy(unsigned name) {
    history.push_back("destroy " + std::to_string(name));
    EXPECT_EQ(textures.erase(name), 1u) << "destroying a texture that does not exist: " << name;
}
