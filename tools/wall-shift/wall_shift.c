// Preloaded into one process, moves its wall clock and nothing else: CLOCK_REALTIME (and its
// coarse twin), gettimeofday and time read the real time plus the whole seconds held by the file
// that VELMO_WALL_SHIFT_FILE names, read again every 50 ms; CLOCK_MONOTONIC and CLOCK_BOOTTIME
// keep running as they do. The window checks set the system's clock this way without the rights
// to set it. The process's children start without it: the variables are taken out of its
// environment as it loads.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

static _Atomic long long shift_seconds;
static char shift_file[4096];

typedef int (*clock_gettime_function)(clockid_t, struct timespec *);

static clock_gettime_function real_clock_gettime(void) {
  static _Atomic(clock_gettime_function) found;
  clock_gettime_function real = atomic_load(&found);
  if (!real) {
    real = (clock_gettime_function)dlsym(RTLD_NEXT, "clock_gettime");
    atomic_store(&found, real);
  }
  return real;
}

static void read_shift(void) {
  FILE *file = fopen(shift_file, "re");
  if (!file) return;  // none yet: the shift stays as it was
  long long seconds = 0;
  if (fscanf(file, "%lld", &seconds) == 1) atomic_store(&shift_seconds, seconds);
  fclose(file);
}

static void *watch_shift(void *unused) {
  (void)unused;
  const struct timespec pause = {0, 50 * 1000 * 1000};
  for (;;) {
    read_shift();
    nanosleep(&pause, NULL);
  }
  return NULL;
}

__attribute__((constructor)) static void start_shift(void) {
  const char *name = getenv("VELMO_WALL_SHIFT_FILE");
  if (!name || strlen(name) >= sizeof shift_file) return;
  strcpy(shift_file, name);
  unsetenv("VELMO_WALL_SHIFT_FILE");
  unsetenv("LD_PRELOAD");
  read_shift();
  pthread_t watcher;
  if (pthread_create(&watcher, NULL, watch_shift, NULL) == 0) pthread_detach(watcher);
}

int clock_gettime(clockid_t clock, struct timespec *now) {
  const int result = real_clock_gettime()(clock, now);
  if (result == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)) {
    now->tv_sec += (time_t)atomic_load(&shift_seconds);
  }
  return result;
}

int gettimeofday(struct timeval *restrict now, void *restrict zone) {
  (void)zone;
  struct timespec wall;
  const int result = clock_gettime(CLOCK_REALTIME, &wall);
  if (result == 0) {
    now->tv_sec = wall.tv_sec;
    now->tv_usec = wall.tv_nsec / 1000;
  }
  return result;
}

time_t time(time_t *now) {
  struct timespec wall;
  if (clock_gettime(CLOCK_REALTIME, &wall) != 0) return (time_t)-1;
  if (now) *now = wall.tv_sec;
  return wall.tv_sec;
}
