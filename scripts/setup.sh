#!/usr/bin/env bash
# Shared set-up of ./run and ./test: install what is missing, configure, build.
# Usage: scripts/setup.sh PRESET [PACKAGE-SET...]   (package sets: build, test, tools)
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-default}
shift || true
sets=("build" "$@")

build_packages=(cmake ninja-build g++ pkg-config libx11-dev libxext-dev libxfixes-dev
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libfribidi-dev libutf8proc-dev fonts-dejavu-core
  libpng-dev libgtest-dev libsystemd-dev libwayland-dev libwayland-bin wayland-protocols
  libxkbcommon-dev libdecor-0-dev)
# The program links the archives of Xlib (with xcb, Xau, Xdmcp), fontconfig (with expat), FriBidi
# and utf8proc that the -dev packages hold.
build_packages+=(libxcb1-dev libxau-dev libxdmcp-dev libexpat1-dev)
# The X back end speaks the MIT-SHM and SYNC extensions through Xlib's XCB side.
build_packages+=(libx11-xcb-dev libxcb-shm0-dev libxcb-sync-dev)
# It builds HarfBuzz into itself from Debian's source package, which dpkg-source unpacks
# (scripts/debian-source.sh).
build_packages+=(dpkg-dev)
test_packages=(xvfb xdotool xclip libbenchmark-dev clang desktop-file-utils appstream dbus dbus-x11
  at-spi2-core python3-pyatspi fonts-noto-color-emoji)
# Window managers that the real-X tests run the program under.
test_packages+=(openbox icewm)
# The compositor that the real-Wayland tests run the program on, and the tools that drive it.
test_packages+=(sway grim wtype wl-clipboard)
# What tools/startup-order/regenerate runs the program under.
tools_packages=(valgrind xvfb xdotool)

wanted=()
for s in "${sets[@]}"; do
  case "$s" in
    build) wanted+=("${build_packages[@]}") ;;
    test) wanted+=("${test_packages[@]}") ;;
    tools) wanted+=("${tools_packages[@]}") ;;
  esac
done

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

cmake --preset "$preset" >/dev/null
# COMANDOS_TARGET limits the build to its targets, separated by blanks (the fuzz run needs only
# its fuzzers).
# shellcheck disable=SC2086
cmake --build --preset "$preset" ${COMANDOS_TARGET:+--target $COMANDOS_TARGET}
