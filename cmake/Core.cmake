# The core: four libraries of plain C++, each on the floor below the next.
#   geometry -> logtext -> extended, and geometry -> raster.
# Each links only the floors under it, so a header from a floor above is
# not on its include path.

# The core keeps clear of shadowed names and of silent narrowing: every
# conversion of the arithmetic is written out where it is meant. (Clang's
# -Wconversion also takes in the sign conversions, which GCC's leaves out.)
function(tovanel_core_warnings target)
  target_compile_options(${target} PRIVATE -Wshadow -Wconversion $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)
endfunction()

set(TOVANEL_CORE_LIBRARIES extended logtext raster geometry)

# Adds the four libraries from the source tree's root; a build of its own
# (the fuzz targets) passes the root as it sees it.
macro(tovanel_add_core root)
  foreach(library IN LISTS TOVANEL_CORE_LIBRARIES)
    add_subdirectory(${root}/${library} ${CMAKE_BINARY_DIR}/${library})
  endforeach()
endmacro()
