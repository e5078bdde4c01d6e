/* Preloaded into the exit runs of scripts/node_asan_lane.js after the ASan
 * runtime: holds the process for a moment once every other exit handler has
 * run (this one is registered before the program and the addon register
 * theirs, so it runs last), before the process is gone. The threads that
 * still run meet whatever those handlers freed, and the sanitizer's report
 * of it is printed whole instead of being cut by the end of the process. */
#include <stdlib.h>
#include <time.h>

static void pause_after_exit_handlers(void) {
  struct timespec moment = {0, 300 * 1000 * 1000};
  nanosleep(&moment, NULL);
}

__attribute__((constructor)) static void register_pause(void) { atexit(pause_after_exit_handlers); }
