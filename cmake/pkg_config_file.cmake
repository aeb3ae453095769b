# Writes efgcvt.pc at install time for the prefix being installed to: plain paths, with no
# ".." for pkg-config to pass on, so that -I and an rpath taken from libdir name the
# directories themselves. libdir and includedir are given under ${prefix} where they lie
# in it, so --define-variable=prefix=... still moves them together.
cmake_path(SET prefix NORMALIZE "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/+$" "" prefix "${prefix}")  # "/" is written as the empty prefix
while(EFGCVT_PC_DIRS)
  list(POP_FRONT EFGCVT_PC_DIRS name dir)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${prefix}/${dir}")
  endif()
  cmake_path(NORMAL_PATH dir)
  string(REGEX REPLACE "(.)/+$" "\\1" dir "${dir}")
  string(LENGTH "${prefix}" length)
  string(SUBSTRING "${dir}/" 0 ${length} head)
  string(SUBSTRING "${dir}/" ${length} 1 next)
  if(length GREATER 0 AND head STREQUAL prefix AND next STREQUAL "/")
    string(SUBSTRING "${dir}" ${length} -1 rest)
    set(dir "\${prefix}${rest}")
  endif()
  set(EFGCVT_PC_${name} "${dir}")
endwhile()
set(EFGCVT_PC_PREFIX "${prefix}")
configure_file("${EFGCVT_PC_TEMPLATE}" "${EFGCVT_PC_FILE}" @ONLY)
