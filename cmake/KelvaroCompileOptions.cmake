# One place for the compile settings every target of the project shares.
add_library(kelvaro_options INTERFACE)
target_compile_features(kelvaro_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)

# Warnings fail development and CI builds (on in Debug; .ci/run turns it on for its optimised
# build too). A packager's or a user's release build only shows them: a newer compiler's new
# warning must not stop a shop from building a release.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(kelvaro_werror_default ON)
else()
    set(kelvaro_werror_default OFF)
endif()
option(KELVARO_WERROR "Treat compiler warnings as errors" ${kelvaro_werror_default})
target_compile_options(kelvaro_options INTERFACE -Wall -Wextra -Wpedantic
    $<$<BOOL:${KELVARO_WERROR}>:-Werror>)
# Optimised builds are what shops run: Debian's hardening (checked libc calls, stack protector,
# read-only relocations), which the package checks expect.
set(kelvaro_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
target_compile_options(kelvaro_options INTERFACE $<${kelvaro_optimised}:-fstack-protector-strong>)
target_link_options(kelvaro_options INTERFACE $<${kelvaro_optimised}:LINKER:-z,relro,-z,now>)
target_compile_definitions(kelvaro_options INTERFACE
    $<${kelvaro_optimised}:_FORTIFY_SOURCE=2>
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_NO_URL_CAST_FROM_STRING
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    $<$<CONFIG:Release>:KELVARO_RELEASE_BUILD>)

# Linking the programs, tests and benchmarks took a large part of a cold build with the default
# linker (about 11 s of processor time per test in Debug); lld links the same objects about four
# times faster. Used whenever the compiler can drive it.
option(KELVARO_LLD "Link with lld when it is installed" ON)
if(KELVARO_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld kelvaro_has_lld)
    if(kelvaro_has_lld)
        target_link_options(kelvaro_options INTERFACE -fuse-ld=lld)
    endif()
endif()
