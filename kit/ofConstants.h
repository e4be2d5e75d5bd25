#pragma once
// Types and constants shared by every part of the kit.

#include <memory>

// The kit's reference-counted shared pointer.
template <typename T>
using ofPtr = std::shared_ptr<T>;

// Deleter for holders that must never destroy what they point at.
struct noopDeleter {
    template <typename T>
    void operator()(T*) const {}
};

// Window modes of ofSetupOpenGL: a plain window is the only one.
enum ofWindowMode { OF_WINDOW = 0 };

// Key codes as the kit delivers them: ordinary keys as their byte (0-255),
// special keys as the GLUT special-key code with this bit set.
constexpr int OF_KEY_MODIFIER = 0x0100;
constexpr int OF_KEY_ESC = 27;
constexpr int OF_KEY_LEFT = 100 | OF_KEY_MODIFIER;
constexpr int OF_KEY_UP = 101 | OF_KEY_MODIFIER;
constexpr int OF_KEY_RIGHT = 102 | OF_KEY_MODIFIER;
constexpr int OF_KEY_DOWN = 103 | OF_KEY_MODIFIER;

// What a pixel buffer holds, derived from its bytes per pixel.
enum ofImageType {
    OF_IMAGE_GRAYSCALE = 0,
    OF_IMAGE_COLOR = 1,
    OF_IMAGE_COLOR_ALPHA = 2,
    OF_IMAGE_UNDEFINED = 3,
};
