# Sourced by ./run and ./test: installs the Debian packages the project needs, when any is missing.
VELTOR_PACKAGES="build-essential cmake ninja-build pkg-config ccache clang lld libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev libstb-dev liblua5.1-0-dev libcal3d12-dev zlib1g-dev libminizip-dev libjpeg62-turbo-dev libogg-dev libvorbis-dev libopenal-dev libalut-dev libsdl2-dev libgl-dev libgl1-mesa-dri libegl-mesa0 libdw-dev libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev vorbis-tools sox"

veltor_install_packages() {
    local missing=()
    local p
    for p in $VELTOR_PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $VELTOR_PACKAGES
}
