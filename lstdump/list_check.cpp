#include "list_check.h"

#include <cstring>

#include "hash_table.h"
#include "list_listing.h"
#include "little_endian.h"
#include "printable_name.h"

namespace {

// Entries are kept in the tables as their index plus one, since a word of
// 0 marks an empty slot.
uint64_t word_of(size_t index)
{
	return (uint64_t)index + 1;
}

size_t index_of(uint64_t word)
{
	return (size_t)(word - 1);
}

uint64_t id_hash(const texture_list_entry &e)
{
	return hash_bytes(&e.id, sizeof e.id);
}

bool same_id(const texture_list_entry &a, const texture_list_entry &b)
{
	return a.id == b.id;
}

// Names are one when Sarnic takes them for one: on the characters the list
// keeps, up to a zero byte.
uint64_t name_hash(const texture_list_entry &e)
{
	return hash_bytes(e.field, texture_key_length(e.field));
}

bool same_name(const texture_list_entry &a, const texture_list_entry &b)
{
	return same_texture_key(a.field, b.field);
}

// The entry before the one at index that is the same by hash and same, or
// null; the entry is kept in the table when it is the first. False when no
// memory was left.
template <typename Hash, typename Same>
bool earlier_entry(hash_table &table, const texture_list &list, size_t index, Hash hash,
                   Same same, const texture_list_entry *&earlier)
{
	auto hash_of = [&](uint64_t w) { return hash(list.entries[index_of(w)]); };
	if (!hash_reserve(table, hash_of))
		return false;
	const texture_list_entry &e = list.entries[index];
	size_t slot = hash_probe(table, hash(e),
	                         [&](uint64_t w) { return same(list.entries[index_of(w)], e); });
	uint64_t found = table.slots[slot];
	earlier = found ? &list.entries[index_of(found)] : nullptr;
	if (!found)
		hash_put(table, slot, word_of(index));
	return true;
}

// The problems of one entry that need no other entry.
void check_entry(const texture_list &list, const texture_list_entry &e, const problem_sink &say)
{
	if (e.id < 0)
		say(identifier_words(e.id) + " is negative");
	else if (e.id >= list.next_id)
		say(identifier_words(e.id) + " is not below the first word " + std::to_string(list.next_id));
	if (e.field[TEXTURE_NAME_SIZE - 1] != '\0')
		say(identifier_words(e.id) + ": the name " + quoted_name(e.name()) + " has no zero in byte 31");
	else if (e.name().size() == (size_t)TEXTURE_KEY_LENGTH)
		say(identifier_words(e.id) + ": the name " + quoted_name(e.name()) +
		    " has 31 characters and may have been cut");
}

std::string ends_at(size_t size)
{
	return "the file ends at byte " + std::to_string(size);
}

// The bytes after the end mark. An entry whose identifier is -1 ends the
// list early: its name, the entries after it and the real end mark follow,
// which is a whole number of entries ending in -1.
std::string trailing_problem(const unsigned char *bytes, size_t size, const texture_list &list)
{
	size_t after = size - list.end_offset;
	std::string mark = std::to_string(list.end_offset - TEXTURE_LIST_WORD_SIZE);
	if (after % TEXTURE_LIST_ENTRY_SIZE == 0 &&
	    (int32_t)le32_load(bytes + size - TEXTURE_LIST_WORD_SIZE) == TEXTURE_LIST_END_MARK)
		return "identifier -1 at byte " + mark + " ends the list early: " + ends_at(size) +
		       " with another end mark";
	return "bytes after the end mark at byte " + mark + ": " + ends_at(size);
}

} // namespace

std::string identifier_words(int32_t id)
{
	return "identifier " + std::to_string(id);
}

std::string quoted_name(const std::string &name)
{
	return "\"" + printable_name(name) + "\"";
}

std::string unended_problem(const texture_list &list)
{
	if (list.end == TEXTURE_LIST_WHOLE || list.end == TEXTURE_LIST_TRAILING)
		return "";
	return (has_first_word(list) ? "no end mark: " : "no first word: ") + ends_at(list.end_offset);
}

bool check_texture_list(const unsigned char *bytes, size_t size, const texture_list &list,
                        const problem_sink &say, size_t &problems)
{
	problems = 0;
	auto count = [&](const std::string &problem) {
		problems++;
		say(problem);
	};
	if (has_first_word(list) && list.next_id < 0)
		count("the first word " + std::to_string(list.next_id) + " is negative");
	hash_table ids, names;
	for (size_t i = 0; i < list.entries.size(); i++) {
		const texture_list_entry &e = list.entries[i];
		check_entry(list, e, count);
		const texture_list_entry *earlier = nullptr;
		if (!earlier_entry(ids, list, i, id_hash, same_id, earlier))
			return false;
		if (earlier)
			count(identifier_words(e.id) + " at bytes " + std::to_string(earlier->offset) + " and " +
			      std::to_string(e.offset));
		if (!earlier_entry(names, list, i, name_hash, same_name, earlier))
			return false;
		if (earlier)
			count("identifiers " + std::to_string(earlier->id) + " and " +
			      std::to_string(e.id) + " have one name: " +
			      quoted_name(e.name().substr(0, TEXTURE_KEY_LENGTH)));
	}
	if (list.end == TEXTURE_LIST_TRAILING)
		count(trailing_problem(bytes, size, list));
	else if (list.end != TEXTURE_LIST_WHOLE)
		count(unended_problem(list));
	return true;
}
