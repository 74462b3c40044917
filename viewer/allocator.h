// Tunes the process's allocator for the two phases of the start-up: call
// the first before the model is read, the second right after.
#ifndef GYREL_ALLOCATOR_H
#define GYREL_ALLOCATOR_H

void tune_allocator_for_load();
void tune_allocator_for_drawing();

#endif
