# Sourced by the scripts that run the main program from a build: a registry of the run's own
# (QV_REGISTRY_DIR under WORK), with the controls the pages host registered as an install
# registers them. The machine's registry is left alone, so runs from other builds never
# point one another at libraries that are gone.
#   . private-registry.sh BIN WORK     (BIN: the folder of QVZOMain and qvdispatch, lib/ beside it)
qv_private_registry() {
  local bin=$1 work=$2 library
  export QV_REGISTRY_DIR=$work/registry
  mkdir -p "$QV_REGISTRY_DIR"
  for library in libQvPhotoPlayer.so libqvalbum.so libQvPack.so; do
    "$bin/qvdispatch" register "$bin/../lib/$library" > /dev/null ||
      { echo "private-registry: cannot register $bin/../lib/$library" >&2; return 1; }
  done
}
qv_private_registry "$@"
