#pragma once
// Small value types that the application callbacks receive.

#include <string>
#include <vector>

struct ofPoint {
    float x = 0, y = 0, z = 0;
};

// Files dropped on the window: their paths in the order given, and where.
struct ofDragInfo {
    std::vector<std::string> files;
    ofPoint position;
};

struct ofMessage {
    std::string message;
};
