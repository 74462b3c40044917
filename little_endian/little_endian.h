// 32-bit little-endian words, whatever the host's byte order: the tvk files
// and the texture lists store their numbers so. Bytes are assembled one by
// one, so the code is the same on either kind of host and needs no alignment.
#ifndef LITTLE_ENDIAN_WORDS_H
#define LITTLE_ENDIAN_WORDS_H

#include <cstdint>

inline uint32_t le32_load(const unsigned char *b)
{
	return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 |
	       (uint32_t)b[3] << 24;
}

inline void le32_store(unsigned char *b, uint32_t v)
{
	b[0] = (unsigned char)v;
	b[1] = (unsigned char)(v >> 8);
	b[2] = (unsigned char)(v >> 16);
	b[3] = (unsigned char)(v >> 24);
}

#endif
