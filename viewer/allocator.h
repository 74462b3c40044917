// Tunes the process's allocator; call first thing in main, before the
// model is read.
#ifndef GYREL_ALLOCATOR_H
#define GYREL_ALLOCATOR_H

void tune_allocator();

#endif
