/* Preloaded into a program to make its extension loader report a failure:
 * glewInit still loads every entry point through the real call, so drawing
 * keeps working, but returns GLEW_ERROR_NO_GL_VERSION. */
#define _GNU_SOURCE
#include <GL/glew.h>
#include <dlfcn.h>

GLenum GLEWAPIENTRY glewInit(void) {
    GLenum (*realInit)(void) = NULL;
    /* The POSIX way to turn dlsym's object pointer into a function pointer. */
    *(void**)(&realInit) = dlsym(RTLD_NEXT, "glewInit");
    if (realInit) realInit();
    return GLEW_ERROR_NO_GL_VERSION;
}
