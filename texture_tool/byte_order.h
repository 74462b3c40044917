// Brings the multi-byte fields of a record from big-endian file order to
// host order, in place, driven by constant tables per opcode.
#ifndef BYTE_ORDER_H
#define BYTE_ORDER_H

#include <cstddef>
#include <cstdint>

struct flt_record;

// field_table: a count N, then N triples (count, offset, width): count
// consecutive values of width bytes from offset (header included).
// width_list: widths ended by -1; 2, 4 and 8 are values to decode, any
// other width is a run of bytes passed over.

// The table for an opcode, or nullptr when it has none of that kind.
const int32_t *field_table_for(int opcode);
const int32_t *width_list_for(int opcode);

// Converts a record that read_record returned, in place. Writes the switch
// message for a switch record with more than one mask. Character fields
// are never converted, but a name with no zero runs on over the values
// after its field: take names before this.
void convert_record(flt_record *record);

// Both convert only whole values that lie inside the size bytes given, so
// a record shorter than its table is converted as far as it reaches.
void swap_by_table(unsigned char *record, size_t size, const int32_t *table);
void swap_by_widths(unsigned char *start, size_t size, const int32_t *list);

#endif
