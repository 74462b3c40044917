/*
 * Reads a text file with a text mode of its own: get_char folds a carriage return and line feed
 * into one line feed and stops at byte 1A, and every other read goes through get_char, so all of
 * them see the same characters. A two-slot pushback holds characters that a failed match gives
 * back, and they are returned before the file is read again. open_in clears the end flag and the
 * pushback; close may be called more than once, and the destructor calls it.
 */
#include "text_stream.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "binary_file.h"

static const int TEXT_END_BYTE = 0x1A;

text_stream::~text_stream()
{
	close();
}

FILE *text_stream::open_in(const char *name)
{
	// A second file is refused while one is open; the caller closes first.
	if (in)
		return nullptr;
	int fd = open_regular_file(name);
	if (fd < 0)
		return nullptr;
	in = fdopen(fd, "r");
	if (!in) {
		::close(fd);
		return nullptr;
	}
	at_end = false;
	n_pushed = 0;
	return in;
}

int text_stream::close()
{
	if (in)
		std::fclose(in);
	in = nullptr;
	return 0;
}

int text_stream::get_char()
{
	if (n_pushed > 0)
		return pushed[--n_pushed];
	if (at_end || !in)
		return EOF;
	int c = getc(in);
	// A lone carriage return stays a character; the byte peeked after it goes back with ungetc.
	if (c == '\r') {
		int next = getc(in);
		if (next == '\n')
			return '\n';
		if (next != EOF)
			ungetc(next, in);
		return '\r';
	}
	// Once set, at_end makes later reads return EOF without touching the file, even when bytes
	// follow the end byte.
	if (c == EOF || c == TEXT_END_BYTE) {
		at_end = true;
		return EOF;
	}
	return c;
}

void text_stream::unget_char(int c)
{
	// Only two slots: a third character is dropped, and EOF is never stored.
	if (c != EOF && n_pushed < 2)
		pushed[n_pushed++] = c;
}

char *text_stream::get_line(char *buffer, int size)
{
	if (size < 1)
		return nullptr;
	int n = 0;
	while (n < size - 1) {
		int c = get_char();
		if (c == EOF)
			break;
		buffer[n++] = (char)c;
		if (c == '\n')
			break;
	}
	buffer[n] = '\0';
	// nullptr only when nothing was read and size is above 1.
	return n > 0 || size == 1 ? buffer : nullptr;
}

// Passes over white space; returns the first other character, left unread,
// or EOF.
int text_stream::skip_space()
{
	int c;
	do
		c = get_char();
	while (c != EOF && std::isspace(c));
	unget_char(c);
	return c;
}

int text_stream::scan_int(int *target)
{
	if (skip_space() == EOF)
		return -1;
	int sign = get_char();
	if (sign != '-' && sign != '+') {
		unget_char(sign);
		sign = 0;
	}
	int c = get_char();
	if (c == EOF || !std::isdigit(c)) {
		// Leave the token whole for the next read.
		unget_char(c);
		if (sign)
			unget_char(sign);
		return 0;
	}
	long long value = 0;
	// value stops growing once past INT_MAX, so the long long cannot overflow, but the remaining
	// digits are still consumed; "-9999999999" ends as INT_MIN.
	for (; c != EOF && std::isdigit(c); c = get_char())
		if (value <= INT_MAX)
			value = value * 10 + (c - '0');
	unget_char(c);
	if (sign == '-')
		value = -value;
	if (value > INT_MAX)
		value = INT_MAX;
	if (value < INT_MIN)
		value = INT_MIN;
	*target = (int)value;
	return 1;
}

// Stores at most room - 1 characters of the next word; the rest of an
// over-long word stays in the stream.
int text_stream::scan_string(char *target, size_t room)
{
	if (skip_space() == EOF)
		return -1;
	size_t n = 0;
	int c;
	while (n + 1 < room && (c = get_char()) != EOF) {
		if (std::isspace(c)) {
			unget_char(c);
			break;
		}
		target[n++] = (char)c;
	}
	target[n] = '\0';
	return 1;
}

int text_stream::scan_value(const char *format, void *target, size_t target_size)
{
	if (!in || format[0] != '%' || target_size == 0)
		return 0;
	char *conv;
	// With no width, as in "%s", strtoul returns 0 and conv points at the conversion letter.
	unsigned long width = std::strtoul(format + 1, &conv, 10);
	if (conv[0] == '\0' || conv[1] != '\0')
		return 0;
	switch (conv[0]) {
	case 'd':
		if (target_size < sizeof(int))
			return 0;
		return scan_int((int *)target);
	case 's':
		// The width only narrows the bound: "%31s" into an 80-byte target stores at most 31
		// characters and the zero.
		if (width != 0 && width + 1 < target_size)
			target_size = width + 1;
		return scan_string((char *)target, target_size);
	case 'c': {
		int c = get_char();
		if (c == EOF)
			return -1;
		*(char *)target = (char)c;
		return 1;
	}
	default:
		return 0;
	}
}
