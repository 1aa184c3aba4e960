#!/usr/bin/env bash
# Makes the checked-in seed corpus of each fuzz target from tessellon-cli
# (first argument: its path) and a few bytes written here. Run it again after
# a change of format; the files are small on purpose.
set -euo pipefail
cli="$1"
cd "$(dirname "$0")/corpus"
rm -rf fuzz_mdb_reader fuzz_mdb_file_reader fuzz_mdb_salvage fuzz_picture_reader fuzz_picture_codec \
  fuzz_language_reader
mkdir -p fuzz_mdb_reader fuzz_mdb_file_reader fuzz_mdb_salvage fuzz_picture_reader fuzz_picture_codec \
  fuzz_language_reader
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Lists: empty, one game, three games.
m=fuzz_mdb_reader
"$cli" new "$m/empty.dat"
"$cli" add "$m/empty.dat" "Seed" -o "$m/one.dat"
"$cli" add "$m/one.dat" "Two" "Three" -o "$m/three.dat"

# Pictures: the game's picture in each format, and small hand-made ones that
# reach other paths: an RLE8 bitmap, a GIF frame placed off its screen.
p=fuzz_picture_reader
for extension in bmp jpg gif png; do
  "$cli" get-picture "$m/one.dat" 0 "$scratch/picture.$extension"
done
cp "$scratch"/picture.* "$p/"
printf 'BM\x4a\0\0\0\0\0\0\0\x3e\0\0\0\x28\0\0\0\x04\0\0\0\x02\0\0\0\x01\0\x08\0\x01\0\0\0\x0c\0\0\0\x13\x0b\0\0\x13\x0b\0\0\x02\0\0\0\x02\0\0\0\0\0\xff\0\xff\0\0\0\x04\0\0\0\x02\x01\x02\0\0\0\0\x01' > "$p/rle8.bmp"
printf 'GIF89a\x0a\0\x0a\0\x80\0\0\0\0\0\xff\xff\xff\x21\xf9\x04\x01\0\0\0\0\x2c\x02\0\x03\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3b' > "$p/frame.gif"

# The game's JPEG turned by an EXIF orientation of 6 (little-endian), so that
# the EXIF reader and the turned decode are reached.
python3 - "$p/picture.jpg" "$p/exif-6.jpg" <<'PY'
import struct, sys
jpeg = open(sys.argv[1], "rb").read()
ifd = struct.pack("<H", 1) + struct.pack("<HHIHH", 0x0112, 3, 1, 6, 0) + struct.pack("<I", 0)
payload = b"Exif\0\0II" + struct.pack("<HI", 42, 8) + ifd
open(sys.argv[2], "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload + jpeg[2:])
PY

# WebP, lossless with transparency and lossy, through Debian's Pillow.
/usr/bin/python3 - "$p" <<'PY'
import io, sys
from PIL import Image
picture = Image.new("RGBA", (40, 30), (10, 200, 30, 128))
picture.save(sys.argv[1] + "/lossless.webp", "WEBP", lossless=True)
picture.convert("RGB").save(sys.argv[1] + "/lossy.webp", "WEBP", quality=60)
PY

# Files that are no list: no signature (zeros), and a list with bytes after its end.
head -c 4096 /dev/zero > "$m/zeros.dat"
cp "$m/one.dat" "$m/trailing.dat"
printf 'not part of the list' >> "$m/trailing.dat"

# The file-backed reader starts from the same files; salvage from a whole
# list and lists cut short inside a picture block and inside the entries.
cp "$m"/*.dat fuzz_mdb_file_reader/
cp "$m/one.dat" fuzz_mdb_salvage/
head -c 40000 "$m/three.dat" > fuzz_mdb_salvage/three-cut.dat
head -c 300 "$m/three.dat" > fuzz_mdb_salvage/entries-cut.dat

# Pictures that once cost far more than their size to read.
python3 ../hostile-seeds.py "$p"

# A picture block as the codec reads it: the game's, unscrambled (the rest
# of each 16-bit word after the checksum xor-ed with the checksum's low bytes).
c=fuzz_picture_codec
blockAt=$((256 + 64 * 2))
perl -e 'local $/; my $d = <STDIN>; my @b = unpack("C*", substr($d, '"$blockAt"', 16384));
  for my $i (4 .. $#b) { $b[$i] ^= $b[$i % 2] } print pack("C*", @b)' < "$m/one.dat" > "$c/block.bin"
printf '\0' > "$c/zero.bin"

# Language files: UTF-16 with its mark, and 8-bit.
l=fuzz_language_reader
printf '\xff\xfeF\0i\0l\0e\0\r\0\n\0O\0p\0e\0n\0\r\0\n\0' > "$l/utf16.dat"
printf 'File\r\nOpen\r\n\r\nA\\nB\r\n' > "$l/ansi.dat"
