# Sourced by the picture checks. differing_pixels A B prints how many pixels of the pictures
# A and B differ (ImageMagick's AE metric: 0, or a count such as 1234 or 1.664e+06).
# An error is not a difference: a missing or unreadable picture, pictures of different sizes
# (which compare would search one inside the other) or output that is not a count make it
# print the reason and return 2, which stops a calling script that runs under set -e.
differing_pixels() {
  local a="$1" b="$2" size_a size_b result status=0
  size_a=$(identify -format '%wx%h' "$a") || { echo "differing_pixels: cannot read $a" >&2; return 2; }
  size_b=$(identify -format '%wx%h' "$b") || { echo "differing_pixels: cannot read $b" >&2; return 2; }
  if [ "$size_a" != "$size_b" ]; then
    echo "differing_pixels: $a is $size_a but $b is $size_b" >&2
    return 2
  fi
  # compare exits with 1 when the pictures differ and with 2 when it failed.
  result=$(compare -metric AE "$a" "$b" null: 2>&1) || status=$?
  if [ "$status" -gt 1 ] || ! [[ "$result" =~ ^[0-9]+(\.[0-9]+)?(e\+?[0-9]+)?$ ]]; then
    echo "differing_pixels: compare failed on $a and $b (status $status): $result" >&2
    return 2
  fi
  echo "$result"
}
