# Precompiled headers. Most of a cold build was spent parsing the same Qt headers in every
# file, so two headers are compiled once and reused by every target: Qt Core for the libraries
# below the screens, Qt Widgets for the screens, the programs, the tests and the benchmarks.
# A reused header is only valid where the macros it depends on are the same, so the two
# header targets carry no definitions of their own beyond kelvaro_options and Qt's. CMake adds
# -Winvalid-pch, so a header the compiler refuses fails the development build instead of
# silently costing the gain.
option(KELVARO_PCH "Precompile the shared Qt headers" ON)

set(kelvaro_pch_core_headers
    <QByteArray> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFuture> <QHash> <QJsonArray>
    <QJsonDocument> <QJsonObject> <QJsonValue> <QList> <QLocale> <QObject> <QPointer>
    <QPromise> <QRegularExpression> <QStandardPaths> <QString> <QStringList> <QTimer> <QUrl>
    <QVariant>)
set(kelvaro_pch_widgets_headers ${kelvaro_pch_core_headers}
    <QApplication> <QCheckBox> <QComboBox> <QDialogButtonBox> <QFormLayout> <QFrame>
    <QGridLayout> <QHBoxLayout> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QListView>
    <QPainter> <QPlainTextEdit> <QPushButton> <QScrollArea> <QStackedWidget>
    <QStyledItemDelegate> <QTabWidget> <QToolButton> <QVBoxLayout> <QWidget>)

if(KELVARO_PCH)
    file(WRITE ${PROJECT_BINARY_DIR}/kelvaro_pch.cpp "// The precompiled headers' own unit.\n")
    foreach(kind IN ITEMS core widgets)
        add_library(kelvaro_pch_${kind} STATIC ${PROJECT_BINARY_DIR}/kelvaro_pch.cpp)
        target_precompile_headers(kelvaro_pch_${kind} PRIVATE ${kelvaro_pch_${kind}_headers})
    endforeach()
    target_link_libraries(kelvaro_pch_core PRIVATE kelvaro_options Qt6::Core)
    target_link_libraries(kelvaro_pch_widgets PRIVATE kelvaro_options Qt6::Widgets)
endif()

# Every library and program under `dir` reuses one of the two: a library that does not link
# Qt Widgets the Core one, everything else (programs, tests, benchmarks) the Widgets one.
function(kelvaro_reuse_pch dir)
    if(NOT KELVARO_PCH)
        return()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(target MATCHES "^kelvaro_pch_" OR NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(links ${target} LINK_LIBRARIES)
        if(type STREQUAL "STATIC_LIBRARY" AND NOT "Qt6::Widgets" IN_LIST links)
            target_precompile_headers(${target} REUSE_FROM kelvaro_pch_core)
        else()
            if(NOT "Qt6::Widgets" IN_LIST links)
                target_link_libraries(${target} PRIVATE Qt6::Widgets)
            endif()
            target_precompile_headers(${target} REUSE_FROM kelvaro_pch_widgets)
            # A program's generated moc unit is nearly always empty (a test includes its own
            # .moc): loading the precompiled header would cost it forty times its compile.
            get_target_property(binary_dir ${target} BINARY_DIR)
            set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        kelvaro_reuse_pch(${subdir})
    endforeach()
endfunction()
