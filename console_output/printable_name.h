// File names come from command lines and from inside model files, so they
// may hold any byte but '/' and NUL. Printed raw, a line feed splits one
// message into two and an escape sequence works the terminal (retitles the
// window, clears the screen). printable_name writes such bytes the way C
// writes them in a string: \n \t \r \a \b \f \v by name, backslash as \\,
// every other control byte, and each byte that is not part of well-formed
// UTF-8, as three octal digits (ESC is \033). Well-formed UTF-8 stays as it
// is, but for the C1 controls U+0080..U+009F, which some terminals obey.
// Spaces are left alone: the message is for reading, not for a shell.
#ifndef PRINTABLE_NAME_H
#define PRINTABLE_NAME_H

#include <cstddef>
#include <string>

namespace printable_name_detail {

// Length of the well-formed, printable UTF-8 sequence at s[i], 0 when the
// byte there does not start one.
inline size_t utf8_length(const std::string &s, size_t i)
{
	const unsigned char b0 = (unsigned char)s[i];
	size_t n;
	unsigned char low = 0x80, high = 0xbf;   // bounds of the second byte
	if (b0 >= 0xc2 && b0 <= 0xdf)
		n = 2;
	else if (b0 >= 0xe0 && b0 <= 0xef) {
		n = 3;
		if (b0 == 0xe0)
			low = 0xa0;   // shorter forms are overlong
		if (b0 == 0xed)
			high = 0x9f;  // UTF-16 surrogates
	} else if (b0 >= 0xf0 && b0 <= 0xf4) {
		n = 4;
		if (b0 == 0xf0)
			low = 0x90;
		if (b0 == 0xf4)
			high = 0x8f;  // beyond U+10FFFF
	} else
		return 0;
	if (s.size() - i < n)
		return 0;
	const unsigned char b1 = (unsigned char)s[i + 1];
	if (b1 < low || b1 > high)
		return 0;
	for (size_t k = 2; k < n; k++)
		if (((unsigned char)s[i + k] & 0xc0) != 0x80)
			return 0;
	if (b0 == 0xc2 && b1 <= 0x9f)
		return 0;   // a C1 control
	return n;
}

} // namespace printable_name_detail

inline std::string printable_name(const std::string &name)
{
	static const char named[] = "\aa\bb\tt\nn\vv\ff\rr\\\\";
	std::string out;
	out.reserve(name.size());
	for (size_t i = 0; i < name.size();) {
		const unsigned char c = (unsigned char)name[i];
		if (c >= 0x20 && c < 0x7f && c != '\\') {
			out += (char)c;
			i++;
			continue;
		}
		if (c >= 0x80) {
			size_t n = printable_name_detail::utf8_length(name, i);
			if (n > 0) {
				out.append(name, i, n);
				i += n;
				continue;
			}
		}
		out += '\\';
		const char *pair = nullptr;
		for (const char *p = named; *p != '\0'; p += 2)
			if ((unsigned char)*p == c)
				pair = p;
		if (pair != nullptr) {
			out += pair[1];
		} else {
			out += (char)('0' + (c >> 6));
			out += (char)('0' + ((c >> 3) & 7));
			out += (char)('0' + (c & 7));
		}
		i++;
	}
	return out;
}

#endif
