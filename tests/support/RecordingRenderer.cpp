/*
 * Turns drawing calls into DrawCall values appended to one list. Each draw method starts from
 * record(), which copies the colour and fill in force at that moment, so a later setColor() leaves
 * earlier entries alone.
 */
#include "RecordingRenderer.h"

DrawCall RecordingRenderer::record(DrawCall::Kind kind, float x, float y) const {
    DrawCall call;
    call.kind = kind;
    call.x = x;
    call.y = y;
    call.color = color;
    call.fill = fill;
    return call;
}

void RecordingRenderer::drawCircle(float x, float y, float z, float radius) {
    DrawCall call = record(DrawCall::Circle, x, y);
    call.z = z;
    call.radius = radius;
    recorded.push_back(call);
}

void RecordingRenderer::drawRectangle(float x, float y, float z, float width, float height) {
    DrawCall call = record(DrawCall::Rectangle, x, y);
    call.z = z;
    call.width = width;
    call.height = height;
    recorded.push_back(call);
}

// z stays at its default of 0, since a texture call passes no depth.
void RecordingRenderer::drawTexture(unsigned textureName, float x, float y, float width, float height) {
    DrawCall call = record(DrawCall::Texture, x, y);
    call.width = width;
    call.height = height;
    call.textureName = textureName;
    recorded.push_back(call);
}

void RecordingRenderer::drawString(const std::string& text, float x, float y) {
    DrawCall call = record(DrawCall::String, x, y);
    call.text = text;
    recorded.push_back(call);
}

// Returns copies, so the result outlives a later forget(); with no match it is empty.
std::vector<DrawCall> RecordingRenderer::callsOf(DrawCall::Kind kind) const {
    std::vector<DrawCall> matching;
    for (const DrawCall& call : recorded) {
        if (call.kind == kind) matching.push_back(call);
    }
    return matching;
}
