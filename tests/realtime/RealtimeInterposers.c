/* Interposes the C library's allocator and its locking, waiting and sleeping calls for the
 * real-time guard (RealtimeGuard.h). Written in C so the definitions need not repeat the
 * exception specifications of the C++ view of the glibc headers. */
#define _GNU_SOURCE
#include "RealtimeInterposers.h"

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <stddef.h>
#include <time.h>
#include <unistd.h>

/* The project builds with hidden visibility; these must be exported, or the shared libraries
 * (libstdc++'s operator new among them) keep calling the C library's own definitions. */
#define INTERPOSE __attribute__ ((visibility ("default")))

/* glibc's allocator under its internal names; the interposed malloc family forwards to them. */
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
void* __libc_memalign (size_t, size_t);
void* __libc_valloc (size_t);
void* __libc_pvalloc (size_t);

/* Thread-locals of the executable use the initial-exec model: reading them never allocates,
 * which matters inside malloc. */
static _Thread_local int armed;
static _Thread_local struct veltrane_rt_counts seen;

void veltrane_rt_arm (void)
{
    struct veltrane_rt_counts none = {0, 0, 0, 0, NULL};
    seen = none;
    armed = 1;
}

void veltrane_rt_disarm (void) { armed = 0; }

struct veltrane_rt_counts veltrane_rt_seen (void) { return seen; }

static void note (size_t* counter, const char* function)
{
    if (!armed)
        return;
    ++*counter;
    if (seen.first == NULL)
        seen.first = function;
}

INTERPOSE void* malloc (size_t size)
{
    note (&seen.allocations, "malloc");
    return __libc_malloc (size);
}

INTERPOSE void* calloc (size_t count, size_t size)
{
    note (&seen.allocations, "calloc");
    return __libc_calloc (count, size);
}

INTERPOSE void* realloc (void* pointer, size_t size)
{
    note (&seen.allocations, "realloc");
    return __libc_realloc (pointer, size);
}

INTERPOSE void free (void* pointer)
{
    if (pointer != NULL)
        note (&seen.frees, "free");
    __libc_free (pointer);
}

INTERPOSE void* memalign (size_t alignment, size_t size)
{
    note (&seen.allocations, "memalign");
    return __libc_memalign (alignment, size);
}

INTERPOSE void* aligned_alloc (size_t alignment, size_t size)
{
    note (&seen.allocations, "aligned_alloc");
    return __libc_memalign (alignment, size);
}

INTERPOSE int posix_memalign (void** result, size_t alignment, size_t size)
{
    note (&seen.allocations, "posix_memalign");
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign (alignment, size);
    if (p == NULL)
        return ENOMEM;
    *result = p;
    return 0;
}

INTERPOSE void* valloc (size_t size)
{
    note (&seen.allocations, "valloc");
    return __libc_valloc (size);
}

INTERPOSE void* pvalloc (size_t size)
{
    note (&seen.allocations, "pvalloc");
    return __libc_pvalloc (size);
}

/* The next definition after this program's own, looked up on first use. dlsym's own
 * bookkeeping uses glibc-internal locks, which are not interposed. */
#define FORWARD(counter, result, name, params, args)                                                                   \
    INTERPOSE result name params                                                                                       \
    {                                                                                                                  \
        static result (*original) params;                                                                              \
        note (&seen.counter, #name);                                                                                   \
        if (original == NULL)                                                                                          \
            *(void**)&original = dlsym (RTLD_NEXT, #name);                                                             \
        return original args;                                                                                          \
    }

FORWARD (locks, int, pthread_mutex_lock, (pthread_mutex_t * m), (m))
FORWARD (locks, int, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
FORWARD (locks, int, pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t), (m, t))
FORWARD (locks, int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
FORWARD (locks, int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
FORWARD (locks, int, pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
FORWARD (locks, int, pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
FORWARD (locks, int, pthread_spin_lock, (pthread_spinlock_t * l), (l))
FORWARD (waits, int, pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
FORWARD (waits, int, pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t),
         (c, m, t))
FORWARD (waits, int, sem_wait, (sem_t * s), (s))
FORWARD (waits, int, sem_timedwait, (sem_t * s, const struct timespec* t), (s, t))
FORWARD (waits, int, nanosleep, (const struct timespec* t, struct timespec* r), (t, r))
FORWARD (waits, int, clock_nanosleep, (clockid_t c, int f, const struct timespec* t, struct timespec* r), (c, f, t, r))
FORWARD (waits, int, usleep, (useconds_t u), (u))
FORWARD (waits, unsigned int, sleep, (unsigned int s), (s))
FORWARD (waits, int, sched_yield, (void), ())
