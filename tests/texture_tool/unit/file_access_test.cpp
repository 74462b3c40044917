// binary_file and text_stream: the contracts the reader and the driver
// rely on.
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "binary_file.h"
#include "text_stream.h"
#include "unit_files.h"

namespace {

bool is_open_descriptor(int fd)
{
	return fcntl(fd, F_GETFD) != -1;
}

TEST(binary_file, opening_and_closing_keep_one_file_per_side)
{
	scratch_dir dir;
	std::string a = dir.write("a", std::string("AAAA"));
	std::string b = dir.write("b", std::string("BBBB"));
	binary_file f;
	EXPECT_FALSE(f.open_in(dir.file("missing").c_str()));
	EXPECT_EQ(f.in, -1);
	EXPECT_FALSE(f.close_in());
	ASSERT_TRUE(f.open_in(a.c_str()));
	// The file holds "AAAA", so the two bytes 0x41 0x41 give 0x4141.
	EXPECT_EQ(f.read2(), 0x4141);
	EXPECT_FALSE(f.open_in(b.c_str()));	// the first file stays, unread
	// This read still comes from a, because b's bytes would read as 0x4242; the refused open_in
	// left the held descriptor in place.
	EXPECT_EQ(f.read2(), 0x4141);
	EXPECT_TRUE(f.close_in());
	EXPECT_EQ(f.in, -1);
	EXPECT_TRUE(f.open_in(b.c_str()));
	EXPECT_EQ(f.read2(), 0x4242);

	ASSERT_TRUE(f.open_out(dir.file("out").c_str()));
	EXPECT_FALSE(f.open_out(dir.file("other").c_str()));
	EXPECT_TRUE(f.close_out());
	EXPECT_EQ(f.out, -1);
	EXPECT_FALSE(f.close_out());
	EXPECT_TRUE(f.in != -1);	// each side closes alone

	// spare is only read-only, which is enough here because no bytes are written through it.
	// attach_out refuses -1, and refuses a second descriptor while out is already held, as the
	// check of f.out afterwards shows.
	int spare = open(a.c_str(), O_RDONLY | O_CLOEXEC);
	ASSERT_GE(spare, 0);
	EXPECT_FALSE(f.attach_out(-1));
	EXPECT_TRUE(f.attach_out(spare));
	EXPECT_FALSE(f.attach_out(spare));
	EXPECT_EQ(f.out, spare);
}

// Descriptor 0 is a file like any other: a run whose standard input was
// closed gets it for the first file it opens.
TEST(binary_file, a_file_given_descriptor_zero_opens_and_reads)
{
	scratch_dir dir;
	std::string a = dir.write("a", std::string("AB"));
	// Standard input is kept as a close-on-exec duplicate at 3 or above. Closing 0 then makes it
	// the lowest free descriptor, which open hands out first under POSIX.
	int saved = fcntl(0, F_DUPFD_CLOEXEC, 3);
	ASSERT_GE(saved, 0);
	close(0);
	bool opened, text_opened;
	int fd, text_fd = -1;
	uint16_t word;
	{
		binary_file f;
		opened = f.open_in(a.c_str());
		fd = f.in;
		// "AB" is 0x41 then 0x42; read little-endian that gives 0x4241.
		word = f.read2();
	}
	{
		text_stream t;
		text_opened = t.open_in(a.c_str()) != nullptr;
		if (text_opened)
			text_fd = fileno(t.in);
	}
	// Standard input is put back before any EXPECT runs, so failure output and later tests see it
	// again.
	dup2(saved, 0);
	close(saved);
	EXPECT_TRUE(opened);
	EXPECT_EQ(fd, 0);
	EXPECT_EQ(word, 0x4241);
	EXPECT_TRUE(text_opened);
	EXPECT_EQ(text_fd, 0);
}

TEST(binary_file, open_out_empties_an_existing_file_and_writes_bytes_as_given)
{
	scratch_dir dir;
	std::string path = dir.write("list", std::string(100, 'x'));
	binary_file f;
	ASSERT_TRUE(f.open_out(path.c_str()));
	EXPECT_EQ(read_bytes(path).size(), 0u);
	const unsigned char word[] = {0x44, 0x33, 0x22, 0x11};
	EXPECT_EQ(f.write(word, 4), 4);
	// whence 2 measures from the end and 0 from the start, and the result is the new offset: 4 is
	// the file's length and 1 is the absolute position. Moving the offset writes nothing, so the
	// file stays 4 bytes long.
	EXPECT_EQ(f.seek_out(0, 2), 4);
	EXPECT_EQ(f.seek_out(1, 0), 1);
	EXPECT_TRUE(f.close_out());
	EXPECT_EQ(read_bytes(path), (std::vector<unsigned char>{0x44, 0x33, 0x22, 0x11}));
	EXPECT_TRUE(f.open_out(path.c_str()));	// created writable
	// A negative offset from the start cannot be reached, so seek_out reports -1.
	EXPECT_EQ(f.seek_out(-1, 0), -1);
}

TEST(binary_file, eof_read2_and_read4_at_the_end_of_the_file)
{
	scratch_dir dir;
	binary_file f;
	// -1 means no input is open; 1 means the end has been reached; 0 means bytes remain.
	EXPECT_EQ(f.eof(), -1);

	ASSERT_TRUE(f.open_in(dir.write("empty", std::string()).c_str()));
	EXPECT_EQ(f.eof(), 1);
	EXPECT_EQ(f.read4(), 0);	// nothing there: a defined zero
	f.close_in();

	ASSERT_TRUE(f.open_in(dir.write("four", std::string("\xff\xff\xff\xff")).c_str()));
	EXPECT_EQ(f.eof(), 0);
	// Four 0xff bytes come back as -1, so read4 gives a signed 32-bit value that cannot tell data
	// from the end; eof has to decide that instead.
	EXPECT_EQ(f.read4(), -1);
	EXPECT_EQ(f.eof(), 1);
	f.close_in();

	ASSERT_TRUE(f.open_in(dir.write("three", std::string("\x12\x34\x56")).c_str()));
	EXPECT_EQ(f.read2(), 0x3412);	// little-endian: first byte lowest
	EXPECT_EQ(f.read2(), 0x0056);	// the missing byte reads as zero
	EXPECT_EQ(f.eof(), 1);
	// A zero-byte read returns 0, and so does any read at the end.
	EXPECT_EQ(f.read(nullptr, 0), 0);
	char c;
	EXPECT_EQ(f.read(&c, 1), 0);
	f.close_in();

	ASSERT_TRUE(f.open_in(dir.write("two", std::string("\xab\xcd")).c_str()));
	// Only two bytes exist: 0xab is lowest, 0xcd next, and the two missing upper bytes read as
	// zero, giving 0xcdab.
	EXPECT_EQ(f.read4(), 0xcdab);
}

// Reads of every size, across the buffer's refills, hand out the file's
// bytes in order, and eof turns to 1 exactly when the last one is gone.
TEST(binary_file, reads_of_any_size_keep_the_position)
{
	scratch_dir dir;
	// The file is 197608 bytes. The pattern i*7 + i/251 keeps changing along the file, so a chunk
	// that is repeated or misplaced would not match.
	std::vector<unsigned char> content(3 * 65536 + 1000);
	for (size_t i = 0; i < content.size(); i++)
		content[i] = (unsigned char)(i * 7 + i / 251);
	std::string path = dir.write("data", content);
	// The sizes cycle through small, odd, and large reads, some below 65536, one at it and one
	// above it.
	const size_t chunks[] = {1, 2, 3, 4, 7, 64, 1000, 65535, 65536, 70000};
	binary_file f;
	ASSERT_TRUE(f.open_in(path.c_str()));
	std::vector<unsigned char> got;
	for (size_t k = 0; f.eof() == 0; k++) {
		size_t n = chunks[k % (sizeof chunks / sizeof chunks[0])];
		std::vector<unsigned char> part(n);
		int32_t r = f.read(part.data(), n);
		ASSERT_GT(r, 0);
		// A read may come back short of n only when it hands out the file's last bytes.
		ASSERT_TRUE((size_t)r == n || got.size() + r == content.size());
		got.insert(got.end(), part.begin(), part.begin() + r);
	}
	EXPECT_EQ(got, content);
	EXPECT_EQ(f.eof(), 1);
}

TEST(binary_file, refuses_directories_and_pipes_without_waiting)
{
	scratch_dir dir;
	std::string fifo = dir.file("pipe");
	// A plain open of a FIFO for reading blocks until a writer appears, and none ever does here.
	// The test would therefore hang if open_in waited on it.
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	binary_file f;
	EXPECT_FALSE(f.open_in(dir.path.c_str()));
	EXPECT_FALSE(f.open_in(fifo.c_str()));
	EXPECT_EQ(f.in, -1);
	text_stream t;
	EXPECT_EQ(t.open_in(dir.path.c_str()), nullptr);
	EXPECT_EQ(t.open_in(fifo.c_str()), nullptr);
}

TEST(file_classes, destruction_closes_what_is_still_open)
{
	scratch_dir dir;
	std::string path = dir.write("a", std::string("x"));
	int in, out, text;
	{
		binary_file f;
		ASSERT_TRUE(f.open_in(path.c_str()));
		ASSERT_TRUE(f.open_out(dir.file("b").c_str()));
		in = f.in;
		out = f.out;
		text_stream t;
		ASSERT_NE(t.open_in(path.c_str()), nullptr);
		text = fileno(t.in);
		// The descriptors are checked here, while the objects are still alive, so the later false
		// results show that destruction closed them, not that they never opened.
		ASSERT_TRUE(is_open_descriptor(in) && is_open_descriptor(out));
	}
	EXPECT_FALSE(is_open_descriptor(in));
	EXPECT_FALSE(is_open_descriptor(out));
	EXPECT_FALSE(is_open_descriptor(text));
}

// The text layer: CR LF is one line end, 1A ends the file, a lone CR is
// an ordinary character.
TEST(text_stream, get_line_reads_through_the_text_mode_layer)
{
	struct line_case {
		const char *content;
		std::vector<std::string> lines;
	};
	// "a\r\r\nb" shows the rule: the first CR stays an ordinary character, and only the following
	// CR LF becomes "\n". Everything after 1A is never seen, and a file that starts with 1A yields
	// no lines.
	const line_case cases[] = {
		{"a\r\nb\r\n", {"a\n", "b\n"}},
		{"a\nb", {"a\n", "b"}},
		{"a\rb\n", {"a\rb\n"}},
		{"a\r", {"a\r"}},
		{"a\r\r\nb", {"a\r\n", "b"}},
		{"a\nb\x1a" "c\nd\n", {"a\n", "b"}},
		{"\x1a" "a\n", {}},
		{"", {}},
	};
	scratch_dir dir;
	for (const line_case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(std::string(c.content)));
		text_stream t;
		ASSERT_NE(t.open_in(dir.write("t", std::string(c.content)).c_str()), nullptr);
		// eof is 0 right after opening, even for the empty file; it turns on only after a read
		// meets the end.
		EXPECT_EQ(t.eof(), 0);
		std::vector<std::string> lines;
		// 16 bytes is more than every line in the table needs, so no line is split.
		char buffer[16];
		while (t.get_line(buffer, sizeof buffer))
			lines.push_back(buffer);
		EXPECT_EQ(lines, c.lines);
		EXPECT_NE(t.eof(), 0);
	}
}

TEST(text_stream, get_line_stops_at_its_field)
{
	scratch_dir dir;
	text_stream t;
	ASSERT_NE(t.open_in(dir.write("t", std::string("abcdefg\n")).c_str()), nullptr);
	// A buffer of 4 holds three characters plus the terminator, so "abcdefg\n" comes out as "abc",
	// "def", "g\n".
	char buffer[4];
	ASSERT_NE(t.get_line(buffer, sizeof buffer), nullptr);
	EXPECT_STREQ(buffer, "abc");
	ASSERT_NE(t.get_line(buffer, sizeof buffer), nullptr);
	EXPECT_STREQ(buffer, "def");
	ASSERT_NE(t.get_line(buffer, sizeof buffer), nullptr);
	EXPECT_STREQ(buffer, "g\n");
	// Reading "g\n" stopped at the line end, so only the next call meets the end of the file.
	EXPECT_EQ(t.eof(), 0);	// nothing has met the end yet
	EXPECT_EQ(t.get_line(buffer, sizeof buffer), nullptr);
	EXPECT_NE(t.eof(), 0);
}

TEST(text_stream, scan_value_reads_numbers_words_and_characters)
{
	scratch_dir dir;
	text_stream t;
	// The leading blanks and CR LF are skipped before the first number. The " 5" after 1A is never
	// reached.
	ASSERT_NE(t.open_in(dir.write("t", std::string(" \r\n -12 x-y +7z - 99999999999 abcdefgh\x1a 5")).c_str()),
	          nullptr);
	int n = 0;
	char word[5];
	char c;
	EXPECT_EQ(t.scan_value("%d", &n, sizeof n), 1);
	EXPECT_EQ(n, -12);
	EXPECT_EQ(t.scan_value("%d", &n, sizeof n), 0);	// "x-y" is no number...
	EXPECT_EQ(t.scan_value("%s", word, sizeof word), 1);	// ...and stays whole
	EXPECT_STREQ(word, "x-y");
	EXPECT_EQ(t.scan_value("%d", &n, sizeof n), 1);
	EXPECT_EQ(n, 7);
	EXPECT_EQ(t.scan_value("%c", &c, 1), 1);
	EXPECT_EQ(c, 'z');
	EXPECT_EQ(t.scan_value("%d", &n, sizeof n), 0);	// a lone sign stays too
	EXPECT_EQ(t.scan_value("%s", word, sizeof word), 1);
	EXPECT_STREQ(word, "-");
	EXPECT_EQ(t.scan_value("%d", &n, sizeof n), 1);
	// 99999999999 is larger than 2147483647 (2^31 - 1).
	EXPECT_EQ(n, 2147483647);	// held at the largest int
	// word has 5 bytes: four characters plus the terminator. The rest of "abcdefgh" stays unread
	// for the calls that follow.
	EXPECT_EQ(t.scan_value("%s", word, sizeof word), 1);	// cut at the field
	EXPECT_STREQ(word, "abcd");
	EXPECT_EQ(t.scan_value("%2s", word, sizeof word), 1);	// or at the width
	EXPECT_STREQ(word, "ef");
	EXPECT_EQ(t.scan_value("%s", word, sizeof word), 1);
	EXPECT_STREQ(word, "gh");
	EXPECT_NE(t.eof(), 0);	// the word ended at 1A, the end of the file
	// Once at the end, scan_value returns -1 rather than 0, which tells the caller that nothing is
	// left, as opposed to input that did not match.
	EXPECT_EQ(t.scan_value("%d", &n, sizeof n), -1);
	EXPECT_NE(t.eof(), 0);
	EXPECT_EQ(t.scan_value("%c", &c, 1), -1);
}

} // namespace
