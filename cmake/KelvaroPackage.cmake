# The Debian package (scripts/package.sh): the program, its desktop entry, icons, software
# centre description, manual page, licence and changelog, made by CPack from a Release build.
# Its version is the project's (project() in the top CMakeLists.txt); its run-time dependencies
# are computed from the binary by dpkg-shlibdeps.

set(KELVARO_PACKAGE_MAINTAINER "Kelvaro maintainers <maintainers@kelvaro.invalid>" CACHE STRING
    "Maintainer field of the Debian package: name <address>")
# Where the screenshots named in the AppStream description are published, one folder per
# version: software centres download them from there. They are packaging/screenshots, made by
# scripts/screenshots.sh.
set(KELVARO_SCREENSHOTS_URL "https://kelvaro.invalid/screenshots/${PROJECT_VERSION}" CACHE STRING
    "Public address of the folder holding the software centre screenshots")

# Installing (and so packaging) does not build every target first: the package holds the
# program alone, and package.sh builds what it installs (not the tests and benchmarks).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Files a package carries follow Debian's permissions whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(kelvaro_package_dir ${CMAKE_BINARY_DIR}/package)
configure_file(shell/linux/com.ostrevo.kelvaro.metainfo.xml.in
    ${kelvaro_package_dir}/com.ostrevo.kelvaro.metainfo.xml @ONLY)
install(FILES ${kelvaro_package_dir}/com.ostrevo.kelvaro.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian wants the changelog and the manual page compressed at the highest level, with no name
# or time stamp inside (gzip -9n), so equal sources give equal packages. The changelog's date
# follows SOURCE_DATE_EPOCH when it is set (package.sh sets it to the last commit's).
string(TIMESTAMP KELVARO_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(packaging/changelog.in ${kelvaro_package_dir}/changelog @ONLY)
find_program(KELVARO_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${kelvaro_package_dir}/changelog.gz ${kelvaro_package_dir}/kelvaro.1.gz
    COMMAND ${KELVARO_GZIP} -9n --stdout ${kelvaro_package_dir}/changelog
        > ${kelvaro_package_dir}/changelog.gz
    COMMAND ${KELVARO_GZIP} -9n --stdout ${CMAKE_SOURCE_DIR}/shell/linux/kelvaro.1
        > ${kelvaro_package_dir}/kelvaro.1.gz
    DEPENDS ${kelvaro_package_dir}/changelog ${CMAKE_SOURCE_DIR}/shell/linux/kelvaro.1
    VERBATIM)
add_custom_target(kelvaro_package_docs ALL
    DEPENDS ${kelvaro_package_dir}/changelog.gz ${kelvaro_package_dir}/kelvaro.1.gz)
install(FILES ${kelvaro_package_dir}/kelvaro.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${kelvaro_package_dir}/changelog.gz packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VENDOR Ostrevo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT ${KELVARO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Found at run time, so dpkg-shlibdeps cannot see them: Qt's own texts in French and Arabic,
# and the Arabic fonts the interface chooses.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "repair shop counter: tickets, repairs and sales")
set(CPACK_PACKAGE_DESCRIPTION
"Kelvaro is a desktop program for small shops that repair phones, tablets,
laptops, consoles and watches. At the counter it takes a device in, prints a
ticket with a barcode of the tracking number, follows the repair through its
statuses and records payments.

It also runs a point-of-sale counter with receipts and loyalty points, keeps
the shop's catalogue, reports revenue and profit, and can work with an ERPNext
site and a parts marketplace. It works offline first on one local database, in
English, French and Arabic, for several local users.")
include(CPack)
