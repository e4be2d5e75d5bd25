/* Preloaded into programs that a sanitizer build's end-to-end tests start:
 * libraries are never unloaded, so that the leak check at exit can still name
 * the graphics driver's libraries (which the suppressions list) instead of
 * reporting their allocations from unknown, already unloaded modules. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
