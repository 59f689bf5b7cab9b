// Preloaded into one process, fills the disk under one folder on demand: while the file that
// VELMO_DISK_FULL_TRIGGER names exists (looked for every 50 ms), every write to a file under the
// folder VELMO_DISK_FULL_FOLDER names fails with ENOSPC, as on a full file system, and so does
// reserving space for one; reads and every other file go on. The window checks fill the disk
// this way where no small file system can be mounted. The process's children start without it:
// the variables are taken out of its environment as it loads.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static atomic_bool disk_full;
static char trigger_file[PATH_MAX];
static char full_folder[PATH_MAX];
static size_t full_folder_length;

static void look_for_trigger(void) {
  struct stat found;
  atomic_store(&disk_full, stat(trigger_file, &found) == 0);
}

static void *watch_trigger(void *unused) {
  (void)unused;
  const struct timespec pause = {0, 50 * 1000 * 1000};
  for (;;) {
    look_for_trigger();
    nanosleep(&pause, NULL);
  }
  return NULL;
}

__attribute__((constructor)) static void start_watch(void) {
  const char *trigger = getenv("VELMO_DISK_FULL_TRIGGER");
  const char *folder = getenv("VELMO_DISK_FULL_FOLDER");
  if (!trigger || !folder || strlen(trigger) >= sizeof trigger_file) return;
  // The folder as the kernel names an open file's path, links resolved.
  if (!realpath(folder, full_folder)) return;
  full_folder_length = strlen(full_folder);
  strcpy(trigger_file, trigger);
  unsetenv("VELMO_DISK_FULL_TRIGGER");
  unsetenv("VELMO_DISK_FULL_FOLDER");
  unsetenv("LD_PRELOAD");
  look_for_trigger();  // a process started on a full disk finds it full from its first write
  pthread_t watcher;
  if (pthread_create(&watcher, NULL, watch_trigger, NULL) == 0) pthread_detach(watcher);
}

// Whether a write to the descriptor meets the full disk; errno is left as it was.
static int refuses(int fd) {
  if (!atomic_load(&disk_full) || full_folder_length == 0) return 0;
  const int saved = errno;
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  errno = saved;
  if (length <= 0) return 0;
  path[length] = '\0';
  return strncmp(path, full_folder, full_folder_length) == 0 &&
         (path[full_folder_length] == '/' || path[full_folder_length] == '\0');
}

#define REAL(name) ((name##_function)dlsym(RTLD_NEXT, #name))

typedef ssize_t (*write_function)(int, const void *, size_t);
typedef ssize_t (*pwrite_function)(int, const void *, size_t, off_t);
typedef ssize_t (*pwrite64_function)(int, const void *, size_t, off64_t);
typedef ssize_t (*writev_function)(int, const struct iovec *, int);
typedef ssize_t (*pwritev_function)(int, const struct iovec *, int, off_t);
typedef int (*fallocate_function)(int, int, off_t, off_t);
typedef int (*posix_fallocate_function)(int, off_t, off_t);

ssize_t write(int fd, const void *data, size_t size) {
  if (size > 0 && refuses(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return REAL(write)(fd, data, size);
}

ssize_t pwrite(int fd, const void *data, size_t size, off_t offset) {
  if (size > 0 && refuses(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return REAL(pwrite)(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void *data, size_t size, off64_t offset) {
  if (size > 0 && refuses(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return REAL(pwrite64)(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec *parts, int count) {
  if (count > 0 && refuses(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return REAL(writev)(fd, parts, count);
}

ssize_t pwritev(int fd, const struct iovec *parts, int count, off_t offset) {
  if (count > 0 && refuses(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return REAL(pwritev)(fd, parts, count, offset);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
  if (refuses(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return REAL(fallocate)(fd, mode, offset, length);
}

// Answers its error rather than setting errno, as the standard has it.
int posix_fallocate(int fd, off_t offset, off_t length) {
  if (refuses(fd)) return ENOSPC;
  return REAL(posix_fallocate)(fd, offset, length);
}
