#pragma once
// Everything an application uses of the kit.

#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofConstants.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofLog.h"
#include "ofTypes.h"
#include "ofUtils.h"
