#pragma once
// A texture store that keeps textures in memory and records what is done to
// them, for tests that run without a display. Installs itself for its life.

#include <map>
#include <string>
#include <vector>

#include "ofTexture.h"

class RecordingTextureStore : public ofBaseTextureStore {
public:
    struct Texture {
        int width = 0;
        int height = 0;
        ofTextureFormat format = OF_TEXTURE_LUMINANCE;
        std::vector<unsigned char> texels;
    };

    RecordingTextureStore();
    ~RecordingTextureStore() override;

    unsigned create(int width, int height, ofTextureFormat format) override;
    void upload(unsigned name, int width, int height, ofTextureFormat format, const unsigned char* data) override;
    void destroy(unsigned name) override;

    // Textures created and not yet destroyed, by name.
    const std::map<unsigned, Texture>& live() const { return textures; }
    // Every call, in order: "create 1 4x3 luminance", "upload 1", "destroy 1".
    const std::vector<std::string>& calls() const { return history; }

private:
    unsigned nextName = 1;
    std::map<unsigned, Texture> textures;
    std::vector<std::string> history;
};
