# Fails when the program's own files name a toolkit type, or when the layer's core includes
# anything but the standard library and itself.
#   cmake -DSOURCE_DIR=<checkout> -P check_toolkit_free.cmake

cmake_minimum_required(VERSION 3.25)

# The same on every platform: they name the layer's types only.
set(program_files src/Project1.cpp src/Unit1.h src/Unit1.cpp)
# The layer's core, as src/CMakeLists.txt lists it: it includes the standard library and itself.
file(READ ${SOURCE_DIR}/src/CMakeLists.txt build_file)
if(NOT build_file MATCHES "add_library\\(vclcore STATIC([^)]*)\\)")
    message(FATAL_ERROR "src/CMakeLists.txt defines no vclcore library")
endif()
string(REGEX MATCHALL "[^ \t\n]+\\.(h|cpp)" core_files "${CMAKE_MATCH_1}")
list(TRANSFORM core_files PREPEND src/)
# What has moved into the core stays there.
foreach(required
        "vcl/Published.h;the binding by name"
        "vcl/Types.h;the layer's object root, its cast and its sets"
        "vcl/Component.h;components and their ownership"
        "vcl/Events.h;the events bound by name"
        "vcl/Properties.h;the tables of stored properties"
        "vcl/Alignment.h;the alignment of controls"
        "vcl/ControlGeometry.h;the hit test of controls"
        "vcl/ControlScrollBar.h;the scroll bars' settings"
        "vcl/ScrollRanges.h;the scroll ranges and which bars show"
        "vcl/ScreenCursors.cpp;the screen's cursor table"
        "vcl/CursorPlatform.h;what the screen asks of a platform"
        "vcl/Bitmap.cpp;the bitmap-file decoder"
        "vcl/Dib.cpp;the DIB decoder"
        "vcl/Resources.cpp;the resources by name"
        "vcl/Placement.cpp;the form's placement"
        "vcl/Errors.cpp;the error reports"
        "vcl/ApplicationPlatform.h;what the application asks of a platform"
        "vcl/ApplicationRun.cpp;the application's course from start to end"
        "vcl/FontHeight.cpp;what a font's stored height asks for")
    list(GET required 0 path)
    list(GET required 1 what)
    if(NOT src/${path} IN_LIST core_files)
        message(FATAL_ERROR "${what} (${path}) is not in the core")
    endif()
endforeach()
# Outside the core still, since the screen object is a QObject for now; it includes nothing of the
# platform folder.
set(platform_free_files src/vcl/Screen.h src/vcl/Screen.cpp)

set(failures "")
foreach(file IN LISTS program_files)
    file(READ ${SOURCE_DIR}/${file} text)
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" identifiers "${text}")
    foreach(identifier IN LISTS identifiers)
        # Qt's types and macros (QString, Q_OBJECT) and its free functions (qobject_cast, qWarning).
        if(identifier MATCHES "^(Q[A-Z_]|q[A-Z]|q[a-z]+_cast$)")
            list(APPEND failures "${file} names the toolkit: ${identifier}")
        endif()
    endforeach()
    string(REGEX MATCHALL "#[ \t]*include[ \t]*<Q[^>]*>" includes "${text}")
    foreach(include IN LISTS includes)
        list(APPEND failures "${file} includes a toolkit header: ${include}")
    endforeach()
endforeach()

foreach(file IN LISTS platform_free_files)
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(include IN LISTS includes)
        if(include MATCHES "\"(qt/|vcl/qt/)|<(xcb|X11/|windows)")
            list(APPEND failures "${file} includes a platform header: ${include}")
        endif()
    endforeach()
endforeach()

foreach(file IN LISTS core_files)
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(include IN LISTS includes)
        if(include MATCHES "\"([^\"]+)\"")
            get_filename_component(directory ${file} DIRECTORY)
            if(NOT "${directory}/${CMAKE_MATCH_1}" IN_LIST core_files)
                list(APPEND failures
                    "${file} includes ${CMAKE_MATCH_1}, which is not in the core")
            endif()
        elseif(include MATCHES "<(Q|qt|xcb|X11/|windows)")
            list(APPEND failures "${file} includes a platform header: ${include}")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n" report)
    message(FATAL_ERROR "${report}")
endif()
