# Shared settings of lumoView's targets.
#
# Every text the core handles is Shift-JIS, so the core, the command-line program
# and their tests are compiled with a Shift-JIS execution character set: a literal
# such as "情報" in a .cpp file becomes the same bytes the program reads from logs
# and writes into pages. Headers shared with the Qt shell must therefore hold
# ASCII literals only; Japanese texts live in .cpp files.
# (//TRANSLIT: the C++20 <chrono> header holds a micro sign that code page 932 lacks.)
set(LUMO_SJIS_FLAGS -finput-charset=UTF-8 -fexec-charset=CP932//TRANSLIT)

set(LUMO_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

if(ENABLE_SANITIZERS)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# A target whose literals are Shift-JIS (core libraries, CLI, core tests).
function(lumo_sjis_target target)
    target_compile_options(${target} PRIVATE ${LUMO_SJIS_FLAGS} ${LUMO_WARNINGS}
                           $<$<CONFIG:Debug>:-Werror>)
endfunction()

# A target of the Qt shell: literals stay UTF-8, as Qt expects.
function(lumo_utf8_target target)
    target_compile_options(${target} PRIVATE ${LUMO_WARNINGS} $<$<CONFIG:Debug>:-Werror>)
endfunction()

# A program of the application folder.
function(lumo_app_program target)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LUMO_APP_DIR}
                          BUILD_RPATH_USE_ORIGIN ON)
endfunction()

# lumo_library(NAME SOURCES... [USES LIBS...] [PRIVATE LIBS...] [UTF8]): the library of one folder of
# src/. Its headers are included as "folder/Header.h" through an include root that holds that
# folder alone, so a file sees only the folders of the libraries its target links to: an include
# from a folder above, or from one not named in USES, fails to build.
function(lumo_library name)
    cmake_parse_arguments(ARG "UTF8" "" "SOURCES;USES;PRIVATE" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    lumo_include_root(${name})
    target_link_libraries(${name} PUBLIC ${ARG_USES} PRIVATE ${ARG_PRIVATE})
    if(ARG_UTF8)
        lumo_utf8_target(${name})
    else()
        lumo_sjis_target(${name})
    endif()
endfunction()

# lumo_include_root(TARGET): gives TARGET the include root of the folder it is defined in.
function(lumo_include_root target)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${CMAKE_BINARY_DIR}/include/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()
