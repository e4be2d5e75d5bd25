// Loads a picture through the kit in a real OpenGL window, reads its texture
// back from OpenGL and compares it with the picture's buffer.
//
//   texture_readback PICTURE [grey]
//
// With "grey" the picture is turned into grey levels first. Exit status: 0
// when the texture holds the buffer's bytes, 1 when it differs, 2 when no
// picture is given or it does not load.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ofMain.h"

namespace {

GLenum glFormatOf(int channels) {
    switch (channels) {
        case 3: return GL_RGB;
        case 4: return GL_RGBA;
        default: return GL_LUMINANCE;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string picture = argv[1];
    const bool grey = argc > 2 && std::strcmp(argv[2], "grey") == 0;

    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 320, 240, OF_WINDOW);

    ofImage image;
    if (!image.loadImage(picture)) return 2;
    if (grey) image.setImageType(OF_IMAGE_GRAYSCALE);

    const ofPixels& pixels = image.getPixelsRef();
    const GLint expectedFormat = static_cast<GLint>(glFormatOf(pixels.getNumChannels()));
    std::vector<unsigned char> texels(pixels.size());
    GLint width = 0;
    GLint height = 0;
    GLint internalFormat = 0;
    glBindTexture(GL_TEXTURE_RECTANGLE, image.getTextureReference().getTextureName());
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    if (width != pixels.getWidth() || height != pixels.getHeight() || internalFormat != expectedFormat) {
        std::fprintf(stderr, "texture %dx%d of format 0x%x, buffer %dx%d of format 0x%x\n", width, height,
                     static_cast<unsigned>(internalFormat), pixels.getWidth(), pixels.getHeight(),
                     static_cast<unsigned>(expectedFormat));
        return 1;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_RECTANGLE, 0, static_cast<GLenum>(expectedFormat), GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        std::fprintf(stderr, "OpenGL error 0x%x\n", error);
        return 1;
    }
    if (std::memcmp(texels.data(), pixels.getPixels(), pixels.size()) != 0) {
        std::fprintf(stderr, "texels differ from the buffer\n");
        return 1;
    }
    return 0;
}
