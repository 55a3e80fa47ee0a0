#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C"
{
#endif

    /* What the calling thread did while armed. */
    struct veltrane_rt_counts
    {
        size_t allocations;
        size_t frees;
        size_t locks;
        size_t waits;
        const char* first; /* the interposed function called first, or NULL */
    };

    void veltrane_rt_arm (void);
    void veltrane_rt_disarm (void);
    struct veltrane_rt_counts veltrane_rt_seen (void);

#ifdef __cplusplus
}
#endif
