# One place for the compile settings every target of the project shares.
add_library(kelvaro_options INTERFACE)
target_compile_features(kelvaro_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(kelvaro_options INTERFACE -Wall -Wextra -Wpedantic -Werror)
target_compile_definitions(kelvaro_options INTERFACE
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_NO_URL_CAST_FROM_STRING
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    $<$<CONFIG:Release>:KELVARO_RELEASE_BUILD>)
