// Visits a model's beads in pre-order (a bead, then its whole first
// subtree, then its second) without recursion, so a tree of any depth is
// walked in constant native stack. visit(const tvk_bead *) is called once
// per bead.
#ifndef TVK_WALK_H
#define TVK_WALK_H

#include <vector>

#include "tvk_read.h"

template <typename Visit>
void tvk_walk(const tvk_bead *root, Visit visit)
{
	std::vector<const tvk_bead *> pending;
	if (root)
		pending.push_back(root);
	while (!pending.empty()) {
		const tvk_bead *b = pending.back();
		pending.pop_back();
		visit(b);
		if (b->child2)
			pending.push_back(b->child2);
		if (b->child1)
			pending.push_back(b->child1);
	}
}

#endif
