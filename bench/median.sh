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
