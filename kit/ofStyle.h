#pragma once
// The drawing style: what ofSetColor, ofFill and friends change, and what the
// renderer draws with.

struct ofColor {
    int r = 255, g = 255, b = 255, a = 255;
};

enum ofFillFlag { OF_OUTLINE = 0, OF_FILLED = 1 };
enum ofRectMode { OF_RECTMODE_CORNER = 0 };
enum ofBlendMode { OF_BLENDMODE_DISABLED = 0, OF_BLENDMODE_ALPHA = 1 };
enum ofDrawBitmapMode { OF_BITMAPMODE_SIMPLE = 0 };

struct ofStyle {
    ofColor color{255, 255, 255, 255};
    ofColor bgColor{200, 200, 200, 255};
    ofFillFlag fill = OF_FILLED;
    ofRectMode rectMode = OF_RECTMODE_CORNER;
    int circleResolution = 20;
    float lineWidth = 1.0f;
    ofBlendMode blendingMode = OF_BLENDMODE_DISABLED;
    bool smoothing = false;
    ofDrawBitmapMode drawBitmapMode = OF_BITMAPMODE_SIMPLE;
};
