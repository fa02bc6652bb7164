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
