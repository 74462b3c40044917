// Brings the multi-byte fields of a record from big-endian file order to
// host order, in place, driven by constant tables per opcode.
#ifndef BYTE_ORDER_H
#define BYTE_ORDER_H

#include <cstdint>

struct flt_record;

// Big-endian values assembled from their bytes, so that the same code is
// right on hosts of either order; compilers turn each into one load and
// one byte swap (or a plain load on a big-endian host).
inline uint16_t big_endian16(const unsigned char *p)
{
	return (uint16_t)(p[0] << 8 | p[1]);
}

inline uint32_t big_endian32(const unsigned char *p)
{
	return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

inline uint64_t big_endian64(const unsigned char *p)
{
	return (uint64_t)big_endian32(p) << 32 | big_endian32(p + 4);
}

// Converts a record that read_record returned, in place. Writes the switch
// message for a switch record with more than one mask. Character fields
// are never converted, but a name with no zero runs on over the values
// after its field: take names before this.
void convert_record(flt_record *record);

#endif
