#!/usr/bin/env bash
# The OpenGL calls gyrel makes at start-up, into its display list and at
# the end, recorded for fixture models and read back.
source "$(dirname "$0")/harness.sh"

"$helpers/gyrel_fixtures" "$work" tree odd
convert -size 64x32 xc:'#ff0000' "$work/a.png"
convert -size 16x16 xc:'#0000ff' "$work/b.png"
start_xvfb 24

# corner S T NX NY NZ X Y Z: one corner as the list records it.
corner() {
	printf 'glTexCoord2f(s = %s, t = %s)\n' "$1" "$2"
	printf 'glNormal3f(nx = %s, ny = %s, nz = %s)\n' "$3" "$4" "$5"
	printf 'glVertex3f(x = %s, y = %s, z = %s)\n' "$6" "$7" "$8"
}

# tree_list NAME1 NAME2 NAME3 NAME4: the tree's polygons P1..P4 in pre-order,
# bound to the given texture names. Polygon i has corners (i, 0..2, 0).
tree_list() {
	echo 'glNewList(list = 1, mode = GL_COMPILE)'
	local i k names=("$@")
	for i in 1 2 3 4; do
		echo "glBindTexture(target = GL_TEXTURE_2D, texture = ${names[i - 1]})"
		echo 'glBegin(mode = GL_POLYGON)'
		for k in 0 1 2; do corner "$k" "$i" 0 0 1 "$i" "$k" 0; done
		echo 'glEnd()'
	done
	echo 'glEndList()'
}

start_up_calls() {	# FAR
	cat <<END
glGetIntegerv(pname = GL_VIEWPORT, params = {0, 0, 640, 480})
glMatrixMode(mode = GL_PROJECTION)
glLoadIdentity()
glFrustum(left = -1.333333333333333, right = 1.333333333333333, bottom = -1, top = 1, zNear = 1, zFar = $1)
glMatrixMode(mode = GL_MODELVIEW)
glLoadIdentity()
glEnable(cap = GL_TEXTURE_2D)
glEnable(cap = GL_LIGHT0)
glEnable(cap = GL_LIGHTING)
glEnable(cap = GL_CULL_FACE)
glEnable(cap = GL_DEPTH_TEST)
END
}

upload() {	# NAME WIDTH HEIGHT
	cat <<END
glBindTexture(target = GL_TEXTURE_2D, texture = $1)
glTexParameteri(target = GL_TEXTURE_2D, pname = GL_TEXTURE_MIN_FILTER, param = GL_LINEAR)
glTexParameteri(target = GL_TEXTURE_2D, pname = GL_TEXTURE_MAG_FILTER, param = GL_LINEAR)
glPixelStorei(pname = GL_UNPACK_ALIGNMENT, param = 1)
glTexImage2D(target = GL_TEXTURE_2D, level = 0, internalformat = GL_RGBA, width = $2, height = $3, border = 0, format = GL_BGRA, type = GL_UNSIGNED_BYTE, pixels = blob($(($2 * $3 * 4))))
END
}

# Tree R(P1, texture -1) -> first A(P2, 0) -> second B(P3, 1); R -> second
# C(P4, 7). With two texture files: pre-order P1..P4; -1 and 7 bind 0.
start_gyrel tree2 "$work/tree.tvk" "$work/a.png" "$work/b.png"
await_window
quit_gyrel tree2
calls tree2 >"$work/tree2.calls"

# Nothing comes before the projection, and the frustum follows the radius
# (50: far plane at 200).
start_up_calls 200 >"$work/want"
head -n 11 "$work/tree2.calls" >"$work/got"
expect_same "start-up calls" "$work/want" "$work/got"

{
	echo 'glGenTextures(n = 2, textures = {1, 2})'
	upload 1 64 32
	upload 2 16 16
	echo 'glGenLists(range = 1) = 1'
} >"$work/want"
sed -n '12,23p' "$work/tree2.calls" >"$work/got"
expect_same "texture upload" "$work/want" "$work/got"

tree_list 0 1 2 0 >"$work/want"
display_list tree2 >"$work/got"
expect_same "display list of the tree with two textures" "$work/want" "$work/got"

printf '%s\n' 'glDeleteLists(list = 1, range = 1)' 'glDeleteTextures(n = 2, textures = {1, 2})' >"$work/want"
tail -n 2 "$work/tree2.calls" >"$work/got"
expect_same "teardown" "$work/want" "$work/got"

# No other OpenGL state is touched anywhere in the run.
allowed='glGetIntegerv glMatrixMode glLoadIdentity glFrustum glEnable glGenTextures
glBindTexture glTexParameteri glPixelStorei glTexImage2D glGetError glGenLists glNewList
glEndList glBegin glTexCoord2f glNormal3f glVertex3f glEnd glTranslatef glRotatef glClear
glCallList glIsEnabled glDisable glPolygonMode glDeleteLists glDeleteTextures'
stray=$(sed 's/(.*//' "$work/tree2.calls" | grep -vx glXSwapBuffers | sort -u |
	grep -vxF -f <(tr ' ' '\n' <<<"$allowed" | grep .) || true)
[ -z "$stray" ] || fail "unexpected OpenGL calls: $stray"

# Without texture files every polygon binds 0, texture numbers 0 and 1
# included, and the teardown deletes no texture.
start_gyrel tree0 "$work/tree.tvk"
await_window
quit_gyrel tree0
tree_list 0 0 0 0 >"$work/want"
display_list tree0 >"$work/got"
expect_same "display list of the tree without textures" "$work/want" "$work/got"
! calls tree0 | grep '^glGenTextures' >/dev/null || fail "textures generated without texture files"
[ "$(calls tree0 | tail -n 1)" = 'glDeleteTextures(n = 0, textures = NULL)' ] ||
	fail "teardown without textures: $(calls tree0 | tail -n 2)"

# Beads that draw nothing still lead to their children: a type-3 root whose
# data is a real polygon record, a type-4 bead without data, a polygon with
# no corners; corners come in reference order (5, 2, 7), shared coordinates
# keep each vertex's own normal and texture coordinates, and two polygons in
# a row with the same texture each bind it.
start_gyrel odd "$work/odd.tvk" "$work/b.png"
await_window
quit_gyrel odd
{
	echo 'glNewList(list = 1, mode = GL_COMPILE)'
	echo 'glBindTexture(target = GL_TEXTURE_2D, texture = 0)'
	echo 'glBegin(mode = GL_POLYGON)'
	echo 'glEnd()'
	echo 'glBindTexture(target = GL_TEXTURE_2D, texture = 1)'
	echo 'glBegin(mode = GL_POLYGON)'
	corner 5 1.25 5 0 1 5 2.5 0
	corner 2 0.5 2 0 1 2 1 0
	corner 7 1.75 7 0 1 7 3.5 0
	echo 'glEnd()'
	echo 'glBindTexture(target = GL_TEXTURE_2D, texture = 1)'
	echo 'glBegin(mode = GL_POLYGON)'
	corner 8 2 8 0 1 0 0 0
	corner 9 2.25 9 0 1 1 0.5 0
	corner 3 0.75 3 0 1 3 1.5 0
	echo 'glEnd()'
	echo 'glEndList()'
} >"$work/want"
display_list odd >"$work/got"
expect_same "display list of beads without polygons" "$work/want" "$work/got"
# Radius 2: far plane at 8.
calls odd | grep -xF 'glFrustum(left = -1.333333333333333, right = 1.333333333333333, bottom = -1, top = 1, zNear = 1, zFar = 8)' >/dev/null ||
	fail "frustum for radius 2: $(calls odd | grep glFrustum)"

echo "gl_calls: ok"
