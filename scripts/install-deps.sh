#!/usr/bin/env bash
# Installs the Debian 12 packages Tessellon needs to build, test and run.
# Does nothing when every package is already present. Run as root (or via sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgif-dev libjpeg62-turbo-dev libpng-dev libwebp-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  qt6-l10n-tools  # lrelease: the Russian standard texts compiled into the editor
  xvfb xauth
  fusefat exfat-fuse dosfstools exfatprogs  # FAT and exFAT images for the save-onto-a-card tests
  groff-base man-db appstream  # checking the manual pages and the AppStream data
  fonts-dejavu-core  # Latin and Cyrillic glyphs for the Help.pdf rendered at build time
  python3  # a strict JSON parser that checks the command line's --json output
  pngquant python3-pil  # the quality benchmark's baselines, run by hand
  libjxl-testdata libsdl2-image-tests  # the quality benchmark's photographs and damaged pictures
  mate-backgrounds  # more photographs for the quality benchmark
  emscripten  # the page: the editor compiled to WebAssembly
  chromium  # the page's tests in a real browser (playwright-core from npm)
)

# The page's tests run playwright-core under Node; a machine whose Node comes
# from elsewhere already has npm with it, and Debian's npm would clash.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
