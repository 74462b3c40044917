#!/usr/bin/env bash
# Regenerates the bundled samples: the texture image, the UV sphere's OBJ
# and both tvk models. Needs ImageMagick's convert and a built tvkconv.
# usage: tools/make_samples.sh [build-folder]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")/../samples"
tvkconv=$build/tvkconv/tvkconv

# Four flat, clearly distinct quadrants (red, green / blue, yellow) so a
# screenshot shows at once whether the texture is on the model. 64 by 64:
# OpenGL 1.1 needs power-of-two sizes, and rows need no padding. -strip
# keeps timestamps out so the file only changes when its pixels do.
convert -size 32x32 xc:'#ff0000' xc:'#00ff00' +append \
	\( -size 32x32 xc:'#0000ff' xc:'#ffff00' +append \) -append \
	-strip -define png:exclude-chunks=date,time PNG24:cube.png

# UV sphere of radius 1: 24 slices, 12 stacks; poles are triangle fans.
awk -v L=24 -v S=12 'BEGIN {
	pi = atan2(0, -1)
	print "# UV sphere of radius 1, made by tools/make_samples.sh"
	print "mtllib cube.mtl"
	print "v 0 1 0"; print "vn 0 1 0"
	for (i = 1; i < S; i++)
		for (j = 0; j < L; j++) {
			t = pi * i / S; p = 2 * pi * j / L
			x = sin(t) * sin(p); y = cos(t); z = sin(t) * cos(p)
			printf "v %.6f %.6f %.6f\nvn %.6f %.6f %.6f\n", x, y, z, x, y, z
		}
	print "v 0 -1 0"; print "vn 0 -1 0"
	for (i = 0; i <= S; i++)
		for (j = 0; j <= L; j++) {
			u = (i == 0 || i == S) ? (j + 0.5) / L : j / L
			printf "vt %.6f %.6f\n", u, 1 - i / S
		}
	print "usemtl cube"
	south = 2 + (S - 1) * L
	for (j = 0; j < L; j++)
		printf "f 1/%d/1 %d/%d/%d %d/%d/%d\n", 1 + j,
			ring(1, j), vt(1, j), ring(1, j), ring(1, j + 1), vt(1, j + 1), ring(1, j + 1)
	for (i = 1; i < S - 1; i++)
		for (j = 0; j < L; j++)
			printf "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n",
				ring(i + 1, j), vt(i + 1, j), ring(i + 1, j),
				ring(i + 1, j + 1), vt(i + 1, j + 1), ring(i + 1, j + 1),
				ring(i, j + 1), vt(i, j + 1), ring(i, j + 1),
				ring(i, j), vt(i, j), ring(i, j)
	for (j = 0; j < L; j++)
		printf "f %d/%d/%d %d/%d/%d %d/%d/%d\n",
			ring(S - 1, j), vt(S - 1, j), ring(S - 1, j),
			south, vt(S, j), south,
			ring(S - 1, j + 1), vt(S - 1, j + 1), ring(S - 1, j + 1)
}
function ring(i, j) { return 2 + (i - 1) * L + j % L }
function vt(i, j) { return 1 + i * (L + 1) + j }' >sphere.obj

# tvkconv prints the texture each model uses: cube.png for both.
"$tvkconv" cube.obj cube.tvk >/dev/null
"$tvkconv" sphere.obj sphere.tvk >/dev/null
