// Visits a model's beads in pre-order (a bead, then its whole first
// subtree, then its second) without recursion, so a tree of any depth is
// walked in constant native stack. visit(const tvk_bead *) is called once
// per bead; tvk_walk_depth's visit(const tvk_bead *, size_t depth) is told
// the bead's depth as well, 0 for the root, one more for each link below it.
#ifndef TVK_WALK_H
#define TVK_WALK_H

#include <cstddef>
#include <utility>
#include <vector>

#include "tvk_read.h"

template <typename Visit>
void tvk_walk_depth(const tvk_bead *root, Visit visit)
{
	std::vector<std::pair<const tvk_bead *, size_t>> pending;
	if (root)
		pending.emplace_back(root, 0);
	while (!pending.empty()) {
		const tvk_bead *b = pending.back().first;
		size_t depth = pending.back().second;
		pending.pop_back();
		visit(b, depth);
		if (b->child2)
			pending.emplace_back(b->child2, depth + 1);
		if (b->child1)
			pending.emplace_back(b->child1, depth + 1);
	}
}

template <typename Visit>
void tvk_walk(const tvk_bead *root, Visit visit)
{
	tvk_walk_depth(root, [&visit](const tvk_bead *b, size_t) { visit(b); });
}

#endif
