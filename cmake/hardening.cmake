# Optimised builds are the ones that get installed and packaged, so they
# get the hardening Debian gives its own packages: relocations resolved at
# start and their tables read-only after that, so that a memory fault
# cannot redirect a library call, and the C library's checked string and
# memory functions. Debug builds keep the faster lazy binding; fuzzing
# builds have the sanitizers instead.
add_link_options($<$<NOT:$<CONFIG:Debug>>:LINKER:-z,relro,-z,now>)
if(NOT FUZZ)
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
