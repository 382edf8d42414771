# Sourced by scripts/setup and scripts/fuzz: the Debian packages the suite needs, and a way to
# install the missing ones.
PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev qt6-image-formats-plugins libgl-dev fonts-dejavu-core
  libsqlite3-dev sqlite3 libpq-dev postgresql
  libzip-dev zlib1g-dev zip unzip libsodium-dev libsystemd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick poppler-utils fonts-liberation
  iproute2
)
# The fuzzing build: clang, and the compiler runtime with libFuzzer and the sanitizers.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# install_missing SAY PACKAGE...: installs those of the packages that are not installed;
# SAY is the function that tells what it is doing.
install_missing() {
  local say=$1 p sudo=""
  shift
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  "$say" "installing ${missing[*]}"
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}
