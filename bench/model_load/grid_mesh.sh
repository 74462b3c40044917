# The benchmarks' mesh of 1,000,000 quads, as tvk and as binary PLY, made
# once in the load benchmark's data folder; sourced by their run.sh scripts.

# grid_mesh BUILD: makes the mesh where it is missing and sets grid_data
# to its folder (mesh.tvk, mesh.ply).
grid_mesh() {
	grid_data=$1/bench/model_load/data
	mkdir -p "$grid_data"
	if [ ! -s "$grid_data/mesh.tvk" ] || [ ! -s "$grid_data/mesh.ply" ]; then
		echo "generating the mesh in $grid_data"
		"$1/bench/model_load/model_load_gen" "$grid_data"
	fi
}
