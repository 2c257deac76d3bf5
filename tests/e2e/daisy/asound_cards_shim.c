/* Preloaded into daisy-player alone, to let it play on a machine with no sound card.
   - The player refuses to start unless it can read ALSA's list of sound cards: every way the
     player or its libraries may open that one file answers with a listing of one card; every
     other path goes to the C library as it was asked.
   - Its sound goes to ALSA's null device (the test's ~/.asoundrc), which takes samples as fast
     as they come, so a book would rush through in a moment. Each write waits until a card at
     the stream's rate would have played it, as a sound card would take it.
   - The player's screen keeps time by its own clock, whether the sound plays or not. When
     DAISY_PLAYER_SOUND_LOG names a file, each audio file opened for reading ("open PATH") and
     each write to the sound device ("play FRAMES RATE") is added to it, which is what shows
     that the book's audio reached the device. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static const char kCardsPath[] = "/proc/asound/cards";
static const char kCards[] =
    " 0 [Dummy          ]: Dummy - Dummy\n"
    "                      Dummy 1\n";

static int is_cards(const char *path) { return path != NULL && strcmp(path, kCardsPath) == 0; }

/* One line a call, appended with one write so that the player's processes do not mix lines. */
static void note(const char *format, ...) {
  const char *log = getenv("DAISY_PLAYER_SOUND_LOG");
  if (log == NULL || *log == '\0') return;
  char line[4096];
  va_list args;
  va_start(args, format);
  int length = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length < 0) return;
  if ((size_t)length >= sizeof line) length = sizeof line - 1;
  int fd = (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, line, (size_t)length) < 0) { /* nothing to do: the check will miss the line */ }
  close(fd);
}

static int is_audio(const char *path) {
  size_t n = path ? strlen(path) : 0;
  return n > 4 && (strcasecmp(path + n - 4, ".wav") == 0 || strcasecmp(path + n - 4, ".mp3") == 0);
}

static int opened(const char *path, int fd) {
  if (fd >= 0 && is_audio(path)) note("open %s\n", path);
  return fd;
}

static FILE *opened_file(const char *path, FILE *f) {
  if (f != NULL && is_audio(path)) note("open %s\n", path);
  return f;
}

static int cards_fd(void) {
  int fd = memfd_create("asound-cards", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (write(fd, kCards, sizeof kCards - 1) != (ssize_t)(sizeof kCards - 1) || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

static FILE *cards_file(void) {
  int fd = cards_fd();
  if (fd < 0) return NULL;
  FILE *f = fdopen(fd, "r");
  if (f == NULL) close(fd);
  return f;
}

/* The real function, looked up once: the shim has no other way to reach it. */
#define REAL(name, type) \
  static type real_##name; \
  if (real_##name == NULL) real_##name = (type)dlsym(RTLD_NEXT, #name)

typedef FILE *(*fopen_fn)(const char *, const char *);
typedef int (*open_fn)(const char *, int, ...);
typedef int (*openat_fn)(int, const char *, int, ...);

FILE *fopen(const char *path, const char *mode) {
  if (is_cards(path)) return cards_file();
  REAL(fopen, fopen_fn);
  return opened_file(path, real_fopen(path, mode));
}

/* O_CREAT and O_TMPFILE are the only flags that bring a third argument. */
static mode_t mode_of(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

int open(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  if (is_cards(path)) return cards_fd();
  REAL(open, open_fn);
  return opened(path, real_open(path, flags, mode));
}

int openat(int dir, const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  if (is_cards(path)) return cards_fd();
  REAL(openat, openat_fn);
  return opened(path, real_openat(dir, path, flags, mode));
}

/* The 64-bit names are the same functions in a 64-bit C library: the same wrappers serve. */
FILE *fopen64(const char *path, const char *mode) __attribute__((alias("fopen")));
int open64(const char *path, int flags, ...) __attribute__((alias("open")));
int openat64(int dir, const char *path, int flags, ...) __attribute__((alias("openat")));

/* ALSA is loaded by the sound library's output module, out of the global scope that RTLD_NEXT
   searches: ask the loaded library itself, where its own definition comes first. */
static void *alsa_function(const char *name) {
  void *alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  void *found = alsa ? dlsym(alsa, name) : NULL;
  if (alsa) dlclose(alsa);
  return found;
}

typedef int (*set_rate_fn)(void *pcm, void *params, unsigned int *rate, int *dir);
typedef long (*writei_fn)(void *pcm, const void *buffer, unsigned long frames);

static unsigned int stream_rate;  /* frames a second, as the device agreed */
static double stream_start;       /* when the frames written so far began to play */
static double frames_written;

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int snd_pcm_hw_params_set_rate_near(void *pcm, void *params, unsigned int *rate, int *dir) {
  static set_rate_fn real;
  if (real == NULL) real = (set_rate_fn)alsa_function("snd_pcm_hw_params_set_rate_near");
  if (real == NULL) return -1;
  int rc = real(pcm, params, rate, dir);
  if (rc == 0 && rate != NULL) stream_rate = *rate;
  return rc;
}

long snd_pcm_writei(void *pcm, const void *buffer, unsigned long frames) {
  static writei_fn real;
  if (real == NULL) real = (writei_fn)alsa_function("snd_pcm_writei");
  if (real == NULL) return -1;
  long written = real(pcm, buffer, frames);
  if (written <= 0 || stream_rate == 0) return written;
  note("play %ld %u\n", written, stream_rate);
  const double at = now();
  /* A stream that was left idle (paused, or between clips) starts its clock again. */
  if (frames_written == 0 || at > stream_start + frames_written / stream_rate) {
    stream_start = at;
    frames_written = 0;
  }
  frames_written += (double)written;
  const double wait = stream_start + frames_written / stream_rate - at;
  if (wait > 0) {
    struct timespec pause = {(time_t)wait, (long)((wait - (double)(time_t)wait) * 1e9)};
    nanosleep(&pause, NULL);
  }
  return written;
}
