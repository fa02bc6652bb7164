# The open-and-report commands, in the core and through lumoview-cli on a copied
# application folder (so the program has to be built first).
lumo_add_test(open_commands_tests
    SOURCES OpenCommandsTest.cpp OpenCliTest.cpp
    LIBS lumo_report_commands lumo_archive_testkit)
add_dependencies(open_commands_tests lumoview-cli)
