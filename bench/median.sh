# The benchmarks' one median, sourced by their run.sh scripts: the middle
# value of an odd count of values, the mean of the two middle values of an
# even count.

# An awk function median(a, n) of the values a[1..n], which it sorts in
# place; awk programs that need it begin with this text.
median_awk='
function median(a, n,   i, j, t) {
	for (i = 2; i <= n; i++)
		for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
	return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
'

# The median of the numbers on standard input, one a line.
median() {
	awk "$median_awk"'{ v[NR] = $1 } END { print median(v, NR) }'
}

# The median of one column of a file of numbers separated by spaces.
column_median() {	# file column
	cut -d' ' -f"$2" "$1" | median
}

# True when a run file of model_load_bench (each line: wall cpu peak-kB
# status) holds a run that failed.
failed_runs() {	# file
	awk '$4 != 0 { bad = 1 } END { exit !bad }' "$1"
}
