#!/usr/bin/env bash
# Installs every Debian 12 package that Velmora's build, tests, benchmarks
# and the application need. Safe to run again: apt-get skips what is there.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build ccache pkg-config git python3 lld
    # JUCE 7 module sources and the system libraries Debian's JUCE builds against
    juce-modules-source libasound2-dev libcurl4-openssl-dev libflac-dev libvorbis-dev libogg-dev
    libpng-dev libjpeg-dev libfreetype-dev libfontconfig1-dev libgl-dev libx11-dev libxext-dev
    libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libxrender-dev
    # JACK headers: JUCE loads libjack at run time, so Velmora starts where JACK is absent
    libjack-jackd2-dev
    # JSON and media
    nlohmann-json3-dev libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth ffmpeg fonts-dejavu-core
    # the benchmarks: drawing on the display (DAMAGE), xmessage as the start-up's yardstick,
    # and a loaded processor beside the start and the playback (bench/playback-under-load.sh)
    libxdamage-dev x11-utils stress-ng
    # a desktop for the display tests: a window manager, compositors and real input (XTest)
    openbox picom xcompmgr libxtst-dev xdotool
    # a paced audio device without a sound card for the end-to-end tests (JACK's dummy back end)
    jackd2
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

export DEBIAN_FRONTEND=noninteractive
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
