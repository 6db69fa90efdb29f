# The bridge test drives the bridge client tool as a person would.
add_dependencies(tst_bridge farlisten-bridge-client)
target_compile_definitions(tst_bridge PRIVATE
    BRIDGE_CLIENT_TOOL="$<TARGET_FILE:farlisten-bridge-client>")
# The end-to-end test runs in real time (about a minute) and can be run alone
# with "ctest -L endtoend".
set_tests_properties(tst_endtoend PROPERTIES LABELS endtoend TIMEOUT 180)

# Two simulated hours on each receiver rate, and real jt9 runs behind a
# delayed receiver.
set_tests_properties(tst_receivertiming PROPERTIES TIMEOUT 900)

# The version text names the commit the checkout is at when the test runs.
target_compile_definitions(tst_commandline PRIVATE FARLISTEN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                           GIT_PROGRAM="${GIT_EXECUTABLE}")

# The headless test runs the program itself as a child process, also with the
# service unit's own command; its first decode takes up to a minute of real
# time.
add_dependencies(tst_headless torv-farlisten)
target_compile_definitions(tst_headless PRIVATE FARLISTEN_PROGRAM="$<TARGET_FILE:torv-farlisten>"
                           FARLISTEN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_tests_properties(tst_headless PROPERTIES TIMEOUT 180)

# The simulator test also runs the simulator program with its options.
add_dependencies(tst_kiwisim torv-kiwisim)
target_compile_definitions(tst_kiwisim PRIVATE KIWISIM_PROGRAM="$<TARGET_FILE:torv-kiwisim>")

# The channels test runs the program with three channels on two simulated
# receivers until every band has decoded a slot.
add_dependencies(tst_channels torv-farlisten)
target_compile_definitions(tst_channels PRIVATE FARLISTEN_PROGRAM="$<TARGET_FILE:torv-farlisten>")
set_tests_properties(tst_channels PROPERTIES TIMEOUT 180)
# The start-up test runs the program itself on its data folder: two runs at
# once, a killed run's lock, a named file that is no profile.
add_dependencies(tst_startup torv-farlisten)
target_compile_definitions(tst_startup PRIVATE FARLISTEN_PROGRAM="$<TARGET_FILE:torv-farlisten>")
