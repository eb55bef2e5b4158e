# Sourced by the project's commands: makes sure the Debian packages the build
# and the tests need are there. As root it installs what is missing; otherwise
# it names the packages and stops.
mrq_packages="cmake ninja-build g++ pkg-config gettext libsdl2-dev libpng-dev libgtest-dev libbenchmark-dev \
python3 python3-pil tmux xvfb xauth xdotool clang libclang-rt-14-dev \
libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libimagequant-dev \
xfonts-75dpi xfonts-100dpi xfonts-base ffmpeg strace \
emscripten chromium python3-websocket nodejs \
pngquant imagemagick python3-skimage python3-numpy python3-scipy gnome-backgrounds plasma-workspace-wallpapers \
mate-backgrounds lomiri-wallpapers"

mrq_ensure_packages() {
  local missing=()
  local package
  for package in $mrq_packages "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "These Debian packages are missing; install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

# Configures a build tree as the test command needs it: the tests built and
# warnings as errors, set explicitly so that values cached by an earlier
# configure (MRQ_TESTS=OFF, say) do not survive.
mrq_configure_tests() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMRQ_TESTS=ON -DMRQ_WERROR=ON >/dev/null
}
