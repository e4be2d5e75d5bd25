/*
 * Passes each sound callback from its five-argument form through the three-argument one to the
 * plain handler, dropping device and tick count, so an override at any level takes effect.
 */
#include "ofBaseApp.h"

void ofBaseSoundInput::audioIn(float* input, int bufferSize, int nChannels, int, unsigned long long) {
    audioIn(input, bufferSize, nChannels);
}

void ofBaseSoundInput::audioIn(float* input, int bufferSize, int nChannels) {
    audioReceived(input, bufferSize, nChannels);
}

void ofBaseSoundOutput::audioOut(float* output, int bufferSize, int nChannels, int, unsigned long long) {
    audioOut(output, bufferSize, nChannels);
}

void ofBaseSoundOutput::audioOut(float* output, int bufferSize, int nChannels) {
    audioRequested(output, bufferSize, nChannels);
}
