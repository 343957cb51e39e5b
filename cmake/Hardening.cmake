# Debian's hardening for every build but the debug one (which the sanitizers use): the flags that
# dpkg-buildflags gives with all hardening features on (stack protector, fortified functions,
# control-flow protection, read-only relocations bound at start-up), and position-independent
# executables. The build type keeps its own optimisation and debugging flags.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-O|^-g$|^-ffile-prefix-map=")
    foreach(flag ${flags})
      if(kind STREQUAL LDFLAGS)
        add_link_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
      else()
        add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
      endif()
    endforeach()
  endforeach()
endif()
# Control-flow protection, which Debian 13 gives among the flags above and Debian 12 does not yet.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fcf-protection WORLDPAGE_HAS_CF_PROTECTION)
get_directory_property(compile_options COMPILE_OPTIONS)
if(WORLDPAGE_HAS_CF_PROTECTION AND NOT compile_options MATCHES "-fcf-protection")
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-fcf-protection>")
endif()
