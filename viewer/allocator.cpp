// gyrel's allocator. The model arrives as hundreds of thousands of small
// allocations (a bead, a polygon and an index array per polygon), and Mesa
// makes as many again while it compiles the display list; with the C
// library's malloc most of the start-up is spent in the allocator and in
// page faults on its fresh 4 KiB pages. mimalloc is linked ahead of the C
// library, so it serves every allocation of the process (SDL's and Mesa's
// too), and its large OS pages cut the page faults; they are turned on here
// because users set no environment variable. The sanitizer build keeps the
// sanitizers' own allocator, and this does nothing there.
#include "allocator.h"

#ifdef GYREL_MIMALLOC
#include <mimalloc.h>
#endif

void tune_allocator()
{
#ifdef GYREL_MIMALLOC
	mi_option_enable(mi_option_large_os_pages);
#endif
}
