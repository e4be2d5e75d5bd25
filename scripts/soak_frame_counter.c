/* Preloaded into the program by scripts/soak.sh: counts the frames the
 * program shows (its buffer swaps, which freeglut makes through
 * glXSwapBuffers) into the file that FRAME_COUNT_FILE names, as one 64-bit
 * count at its start, so that the soak driver can pace itself by frames. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

typedef void (*SwapBuffers)(void* display, unsigned long drawable);

void glXSwapBuffers(void* display, unsigned long drawable) {
    static SwapBuffers real;
    static int countFile = -2;
    static uint64_t frames;
    if (real == NULL) real = (SwapBuffers)dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    if (countFile == -2) {
        const char* name = getenv("FRAME_COUNT_FILE");
        countFile = name != NULL ? open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0600) : -1;
    }
    ++frames;
    if (countFile >= 0 && pwrite(countFile, &frames, sizeof frames, 0) != (ssize_t)sizeof frames) countFile = -1;
}
