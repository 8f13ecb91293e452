# Sourced by the asset scripts. output_folder GENERATED NAME: empties and makes GENERATED/NAME,
# the script's own output, and prints it. GENERATED must be a build's assets/generated folder,
# so that a call with another folder (the source tree's root, say) removes nothing.
output_folder() {
  if [ "$(basename "$1")" != generated ] || [ "$(basename "$(dirname "$1")")" != assets ]; then
    echo "$(basename "$0"): usage: $(basename "$0") BUILD/assets/generated (not $1)" >&2
    exit 2
  fi
  rm -rf "$1/$2"
  mkdir -p "$1/$2"
  echo "$1/$2"
}
