// gyrel's allocator. The model arrives as hundreds of thousands of small
// allocations (a bead, a polygon and an index array per polygon), and Mesa
// makes as many again while it compiles the display list; with the C
// library's malloc most of the start-up is spent in the allocator and in
// page faults on its fresh 4 KiB pages. mimalloc is linked ahead of the C
// library, so it serves every allocation of the process (SDL's and Mesa's
// too). Users set no environment variable, so its options are set here.
// The sanitizer build keeps the sanitizers' own allocator, and these do
// nothing there.
#include "allocator.h"

#ifdef GYREL_MIMALLOC
#include <mimalloc.h>
#endif

// Large (2 MiB) OS pages while the model is read: its allocations fill
// every page they touch, so one fault per 2 MiB instead of one per 4 KiB.
void tune_allocator_for_load()
{
#ifdef GYREL_MIMALLOC
	mi_option_enable(mi_option_large_os_pages);
#endif
}

// Back to 4 KiB pages before the window and the display list: Mesa's
// allocations during the compile leave much of a 2 MiB page unused, and
// every large page is zeroed whole when first touched, so large pages there
// cost more time and memory than they save (measured: a first frame of the
// grid at about two thirds of the CPU time and 90 MiB less at its peak).
void tune_allocator_for_drawing()
{
#ifdef GYREL_MIMALLOC
	mi_option_disable(mi_option_large_os_pages);
#endif
}
