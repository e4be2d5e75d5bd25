/* Preloaded into a program to count the draw calls it sends to OpenGL:
 * glDrawArrays and glDrawElements pass on to the real ones and add one to
 * drawCallsSent(), which a program can read through a weak reference. */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>

static unsigned long sent;

unsigned long drawCallsSent(void) { return sent; }

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static void (*real)(GLenum, GLint, GLsizei);
    /* The POSIX way to turn dlsym's object pointer into a function pointer. */
    if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "glDrawArrays");
    ++sent;
    real(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    static void (*real)(GLenum, GLsizei, GLenum, const void*);
    if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "glDrawElements");
    ++sent;
    real(mode, count, type, indices);
}
