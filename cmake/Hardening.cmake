# Debian's hardening flags (what `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives) for
# every target of every build: a stack protector, fortified libc calls, format checks, position
# independent executables and a read-only, eagerly bound relocation table.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_link_options(-Wl,-z,relro -Wl,-z,now)

# Fortified calls need the optimiser (glibc warns, and -Werror fails, without it), and the sanitizers
# and libFuzzer replace those calls with their own checked ones, so these builds go without.
if(NOT SANITIZE AND NOT TSAN AND NOT FUZZ)
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
