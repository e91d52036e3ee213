# Read by cpack: the dpkg tools it runs take the package's architecture as
# the host's, for the symbols that differ between architectures.
set(ENV{DEB_HOST_ARCH} "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
