# Installs the Debian packages the build needs, only those missing, and
# runs apt-get update only when something must be installed.
# Sourced by scripts/play, scripts/test and scripts/fuzz.

TV_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-freefont-ttf
  wesnoth-1.16-data wesnoth-1.16-music
)
# scripts/fuzz: clang with its libFuzzer runtime (Debian 12's clang 14).
TV_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

tv_install_deps() {
  tv_install_packages "${TV_PACKAGES[@]}"
}

tv_install_fuzz_deps() {
  tv_install_packages "${TV_FUZZ_PACKAGES[@]}"
}

tv_install_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local SUDO=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      SUDO=(sudo)
    else
      echo "error: need root or sudo to install: ${missing[*]}" >&2
      return 1
    fi
  fi
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q || return 1
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" || return 1
}

# Parallel jobs: TV_JOBS when set (a shared machine), else every core.
tv_jobs() {
  echo "${TV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}
