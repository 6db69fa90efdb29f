# The bridge test drives the bridge client tool as a person would.
add_dependencies(tst_bridge farlisten-bridge-client)
target_compile_definitions(tst_bridge PRIVATE
    BRIDGE_CLIENT_TOOL="$<TARGET_FILE:farlisten-bridge-client>")
