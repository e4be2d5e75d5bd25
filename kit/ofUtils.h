#pragma once
// Data paths, the executable's location, the clock and the random seed.

#include <string>

// Makes the folder that holds the executable the working directory, and
// root the data root that ofToDataPath puts in front of relative names.
void ofSetDataPathRoot(std::string root);

// name with the data root put in front, unless it is absolute ("/..." or a
// second character ":") or already under the root; "" gives the root itself.
std::string ofToDataPath(std::string name, bool makeAbsolute = false);

// The executable's full path, symbolic links resolved; "" if unknown.
std::string ofGetExecutablePath();

// Seeds the C library's random generator from the time of day and the pid.
void ofSeedRandom();
// Starts the kit's clock anew.
void ofResetElapsedTimeCounter();
