/* Preloaded into a program to hold it at the door of its main loop: set-up
 * has run, its window is mapped, no frame has been drawn. glutMainLoop waits
 * until the file named by HOLD_MAIN_LOOP_UNTIL exists, then runs as usual.
 * Input sent meanwhile is queued and reaches the program before its first
 * frame, whatever the timing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

void glutMainLoop(void) {
    const char* releaseFile = getenv("HOLD_MAIN_LOOP_UNTIL");
    const struct timespec pause = {0, 1000000};
    while (releaseFile && access(releaseFile, F_OK) != 0) nanosleep(&pause, NULL);

    void (*realMainLoop)(void) = NULL;
    /* The POSIX way to turn dlsym's object pointer into a function pointer. */
    *(void**)(&realMainLoop) = dlsym(RTLD_NEXT, "glutMainLoop");
    if (realMainLoop) realMainLoop();
}
