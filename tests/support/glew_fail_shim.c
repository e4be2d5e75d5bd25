/* Preloaded into a program to make its extension loader report a failure:
 * glewInit still loads every entry point through the real call, so drawing
 * keeps working, but returns GLEW_ERROR_NO_GL_VERSION. With
 * GLEW_FAIL_SHIM_LOAD_NOTHING set it loads nothing at all, as a loader that
 * really failed would. */
#define _GNU_SOURCE
#include <GL/glew.h>
#include <dlfcn.h>
#include <stdlib.h>

GLenum GLEWAPIENTRY glewInit(void) {
    GLenum (*realInit)(void) = NULL;
    /* The POSIX way to turn dlsym's object pointer into a function pointer. */
    *(void**)(&realInit) = dlsym(RTLD_NEXT, "glewInit");
    if (realInit && !getenv("GLEW_FAIL_SHIM_LOAD_NOTHING")) realInit();
    return GLEW_ERROR_NO_GL_VERSION;
}
