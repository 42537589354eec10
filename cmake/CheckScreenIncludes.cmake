# Fails when a screen or component includes a database header: screens hold records and call
# hooks (docs/ARCHITECTURE.md). Run by the kelvaro_screens_use_hooks target at every build.
file(GLOB_RECURSE sources ${SOURCE_DIR}/pages/*.h ${SOURCE_DIR}/pages/*.cpp
    ${SOURCE_DIR}/components/*.h ${SOURCE_DIR}/components/*.cpp)
set(offenders "")
foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"db/")
    if(includes)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        list(APPEND offenders "${shown}: ${includes}")
    endif()
endforeach()
if(offenders)
    list(JOIN offenders "\n  " listed)
    message(FATAL_ERROR "Screens must not include database headers; use records/ and hooks/:\n  "
        "${listed}")
endif()
